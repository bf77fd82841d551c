#include "app/platform_check.h"

#include <QGuiApplication>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace platform_check {

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

// The platform plugin Qt would load: the -platform argument, else the
// environment's choice, else the build's default.
QString requested_platform(int argc, char** argv)
{
    QString name;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            name = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    if (name.isEmpty()) {
        name = qEnvironmentVariable("QT_QPA_PLATFORM");
    }
    name = name.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
    return name.isEmpty() ? QStringLiteral("xcb") : name;
}

Problem problem_for(const QString& platform)
{
    const QString package = platform.startsWith(QStringLiteral("wayland")) ? QStringLiteral("qt6-wayland")
                                                                           : QStringLiteral("libqt6gui6");
    return {package, QStringLiteral("sudo apt install %1").arg(package)};
}

// Builds a QGuiApplication in a child process: that is where Qt aborts when
// no integration can start.
std::optional<Problem> probe(int argc, char** argv)
{
    const pid_t child = fork();
    if (child < 0) {
        return std::nullopt; // cannot tell; let Qt try
    }
    if (child == 0) {
        // Qt's own abort text is replaced by the caller's message, and an
        // abort here leaves no core file behind.
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, STDERR_FILENO);
        }
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        int child_argc = argc;
        QGuiApplication app(child_argc, argv);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return std::nullopt;
    }
    return problem_for(requested_platform(argc, argv));
}

#endif

} // namespace

std::optional<Problem> find_problem(int argc, char** argv)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return probe(argc, argv);
#else
    // Windows and macOS builds carry their platform plugin with them.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return std::nullopt;
#endif
}

QString failure_message(const Problem& problem)
{
    return QStringLiteral("This application requires the '%1' package.\nInstall it with: %2\n")
        .arg(problem.package, problem.install_command);
}

} // namespace platform_check
