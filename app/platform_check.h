#pragma once

// Tells why the window system could not start, in place of Qt's abort: a
// display that cannot be opened, or a platform plugin that cannot be loaded.
// Nothing is tried beforehand: Qt's own messages during the start are watched,
// so a normal start costs nothing.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace platform_check {

// A platform plugin that cannot be loaded, and the package that provides it.
struct Problem
{
    QString package;         // the package that provides the integration
    QString install_command; // the command that installs it
};

// A display server that could not be reached.
struct DisplayProblem
{
    QString system;   // "X" or "Wayland"
    QString server;   // what serves it: "X server" or "Wayland compositor"
    QString display;  // the display's name; empty when none is set
    QString variable; // the environment variable that names it
};

// The two lines written to the standard error stream for each kind.
QString failure_message(const Problem& problem);
QString failure_message(const DisplayProblem& problem);

// While it lives, Qt's fatal message about a window system that cannot start
// is replaced by the matching two lines on standard error, and the program
// ends with status 1. Qt's platform warnings are held back meanwhile, and
// passed on when the start succeeds. Build it right before the application
// object and drop it right after.
class StartWatch
{
public:
    StartWatch(int argc, char** argv);
    ~StartWatch();
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;
};

} // namespace platform_check
