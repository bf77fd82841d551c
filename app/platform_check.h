#pragma once

// Finds out, before any QGuiApplication exists, whether a window-system
// integration can start, so that a missing display or platform plugin ends
// the program with a clear message instead of Qt's abort.

#include <QString>

#include <optional>

namespace platform_check {

struct Problem
{
    QString package;         // the package that provides the integration
    QString install_command; // the command that installs it
};

// Nothing when a QGuiApplication can be built with these arguments and the
// current environment.
std::optional<Problem> find_problem(int argc, char** argv);

// The two lines written to the standard error stream.
QString failure_message(const Problem& problem);

} // namespace platform_check
