#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Display numbers from here on are tried until one has no X server: nothing
// listens on its socket, so a connection to it is refused.
constexpr int FIRST_FREE_DISPLAY = 97;

bool x_display_is_free(int number)
{
    return !QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(number)) &&
           !QFile::exists(u"/tmp/.X%1-lock"_s.arg(number));
}

QString closed_x_display()
{
    for (int number = FIRST_FREE_DISPLAY; number < FIRST_FREE_DISPLAY + 100; ++number) {
        if (x_display_is_free(number))
            return u":%1"_s.arg(number);
    }
    return QString();
}

} // namespace

// Starting the program where no window system can start ends it with status
// 1 and two lines saying why, not with Qt's abort: a display that cannot be
// opened, or a platform plugin that cannot be loaded.
class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void no_window_system_data()
    {
        QTest::addColumn<QString>("platform"); // empty: the build's default
        QTest::addColumn<QString>("display");  // empty: DISPLAY not set
        QTest::addColumn<QString>("expected");

        const QString display = closed_x_display();
        QVERIFY(!display.isEmpty());
        const QString unset =
            u"No X display to open: DISPLAY is not set.\n"
            u"Start the program from a desktop session, or set DISPLAY to a running X server.\n"_s;
        const QString closed =
            u"Cannot open the X display '%1': no X server runs there, or it refuses the connection.\n"
            u"Start the program from a desktop session, or set DISPLAY to a running X server.\n"_s.arg(
                display);
        const QString package = u"This application requires the '%1' package.\n"
                                u"Install it with: sudo apt install %1\n"_s;

        QTest::newRow("no display for the default plugin") << QString() << QString() << unset;
        QTest::newRow("no display for xcb") << u"xcb"_s << QString() << unset;
        QTest::newRow("closed display for xcb") << u"xcb"_s << display << closed;
        QTest::newRow("closed display for the default plugin") << QString() << display << closed;
        QTest::newRow("plugin not installed")
            << u"no-such-platform"_s << display << package.arg(u"libqt6gui6"_s);
        QTest::newRow("wayland without its plugin")
            << u"wayland"_s << QString() << package.arg(u"qt6-wayland"_s);
        QTest::newRow("the display of a fallback plugin") << u"wayland;xcb"_s << display << closed;
    }

    void no_window_system()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, expected);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        if (!platform.isEmpty())
            env.insert(u"QT_QPA_PLATFORM"_s, platform);
        if (!display.isEmpty())
            env.insert(u"DISPLAY"_s, display);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TESSORAN_GUI_PATH), {});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), expected);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }

    // The start's watch ends with the start: a window system that starts
    // passes its warnings on, and the window comes up.
    void a_working_platform_starts()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TESSORAN_GUI_PATH), {});
        // Still running after a while: the event loop runs.
        QVERIFY(!program.waitForFinished(1500));
        program.kill();
        QVERIFY(program.waitForFinished(10000));
        QVERIFY(!program.readAllStandardError().contains("This application requires"));
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "test_startup.moc"
