/*
 * Turns Qt's abort at a failed window-system start into a short message on standard error.
 * StartWatch installs on_message as Qt's message handler and shares one Watch with it through
 * g_watch. on_message keeps the first display failure it recognises, holds back every qt.qpa.*
 * message and passes the rest to the handler it replaced. On Qt's fatal message it writes the
 * display message when one was seen, else the package message for the requested platform. Ending
 * the watch restores the old handler and replays the held messages.
 */
#include "app/platform_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform_check {

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

// One start at a time, watched from Qt's message handler.
struct Watch
{
    QtMessageHandler previous = nullptr;
    int argc = 0;
    char** argv = nullptr;
    std::optional<DisplayProblem> display;
    QList<HeldMessage> held;
};

// Shared by StartWatch and on_message, since a plain function-pointer handler carries no context
// of its own; non-null only while a StartWatch lives.
Watch* g_watch = nullptr;

QString argument_value(int argc, char** argv, const char* name)
{
    QString value;
    // The last match wins, and a name in the final position has no value after it and is ignored;
    // "-platform" also matches "--platform".
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0 || (argv[i][0] == '-' && std::strcmp(argv[i] + 1, name) == 0)) {
            value = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    return value;
}

// The platform plugin Qt would load: the -platform argument, else the
// environment's choice, else the build's default.
QString requested_platform(int argc, char** argv)
{
    QString name = argument_value(argc, argv, "-platform");
    if (name.isEmpty()) {
        name = qEnvironmentVariable("QT_QPA_PLATFORM");
    }
    // Only the first plugin and its bare name are kept: "wayland;xcb" gives "wayland",
    // "xcb:option=1" gives "xcb".
    name = name.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
    return name.isEmpty() ? QStringLiteral("xcb") : name;
}

Problem problem_for(const QString& platform)
{
    // Any wayland variant, such as "wayland-egl", points to the Wayland package, and every other
    // plugin to the base GUI package.
    const QString package = platform.startsWith(QStringLiteral("wayland")) ? QStringLiteral("qt6-wayland")
                                                                           : QStringLiteral("libqt6gui6");
    return {package, QStringLiteral("sudo apt install %1").arg(package)};
}

// A display the platform plugin could not reach, from its warning.
std::optional<DisplayProblem> display_problem(const char* category, const QString& text, const Watch& watch)
{
    static const QString X_FAILURE = QStringLiteral("could not connect to display");
    if (category != nullptr && std::strcmp(category, "qt.qpa.xcb") == 0 && text.startsWith(X_FAILURE)) {
        // The rest of the warning is the display's name: "could not connect to display :1" gives
        // ":1". When the warning names none, the -display argument, then DISPLAY, stand in.
        QString display = text.mid(X_FAILURE.size()).trimmed();
        if (display.isEmpty()) {
            display = argument_value(watch.argc, watch.argv, "-display");
        }
        if (display.isEmpty()) {
            display = qEnvironmentVariable("DISPLAY");
        }
        return DisplayProblem{QStringLiteral("X"), QStringLiteral("X server"), display,
                              QStringLiteral("DISPLAY")};
    }
    // Checked by text alone, whatever the category; an unset WAYLAND_DISPLAY is reported as the
    // usual socket name wayland-0.
    if (text.startsWith(QStringLiteral("Failed to create wl_display"))) {
        const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
        return DisplayProblem{QStringLiteral("Wayland"), QStringLiteral("Wayland compositor"),
                              display.isEmpty() ? QStringLiteral("wayland-0") : display,
                              QStringLiteral("WAYLAND_DISPLAY")};
    }
    return std::nullopt;
}

bool is_platform_category(const char* category)
{
    return category != nullptr && std::strncmp(category, "qt.qpa.", 7) == 0;
}

void on_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Watch& watch = *g_watch;
    if (type == QtFatalMsg) {
        // Qt ends the program after this; it ends here with a message a user can act on.
        const QString lines = watch.display
                                  ? failure_message(*watch.display)
                                  : failure_message(problem_for(requested_platform(watch.argc, watch.argv)));
        std::fputs(lines.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        // std::_Exit ends the process at once, with no exit handlers and no return to Qt's abort.
        std::_Exit(1);
    }
    // Every message is examined for a display failure before any is held back, and only the first
    // failure found is kept.
    if (!watch.display) {
        watch.display = display_problem(context.category, text, watch);
    }
    if (is_platform_category(context.category)) {
        watch.held.append({type, QByteArray(context.category), text});
        return;
    }
    if (watch.previous != nullptr) {
        watch.previous(type, context, text);
    }
}

} // namespace

QString failure_message(const Problem& problem)
{
    return QStringLiteral("This application requires the '%1' package.\nInstall it with: %2\n")
        .arg(problem.package, problem.install_command);
}

QString failure_message(const DisplayProblem& problem)
{
    const QString what =
        problem.display.isEmpty()
            ? QStringLiteral("No %1 display to open: %2 is not set.").arg(problem.system, problem.variable)
            : QStringLiteral(
                  "Cannot open the %1 display '%2': no %3 runs there, or it refuses the connection.")
                  .arg(problem.system, problem.display, problem.server);
    return QStringLiteral("%1\nStart the program from a desktop session, or set %2 to a running %3.\n")
        .arg(what, problem.variable, problem.server);
}

StartWatch::StartWatch(int argc, char** argv)
{
    g_watch = new Watch;
    g_watch->argc = argc;
    g_watch->argv = argv;
    g_watch->previous = qInstallMessageHandler(on_message);
}

StartWatch::~StartWatch()
{
    // The previous handler goes back first, so the replayed messages reach it rather than
    // on_message, whose watch is deleted next.
    qInstallMessageHandler(g_watch->previous);
    // The start went through: the platform's warnings are shown as usual.
    const QList<HeldMessage> held = std::move(g_watch->held);
    delete g_watch;
    g_watch = nullptr;
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace platform_check
