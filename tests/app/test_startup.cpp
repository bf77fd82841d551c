#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Starting the program where no window-system integration can load ends it
// with status 1 and two lines naming the package to install, not with Qt's abort.
class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void no_window_system_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("package");

        QTest::newRow("no display for the default plugin") << QString() << u"libqt6gui6"_s;
        QTest::newRow("no display for xcb") << u"xcb"_s << u"libqt6gui6"_s;
        QTest::newRow("plugin not installed") << u"no-such-platform"_s << u"libqt6gui6"_s;
        QTest::newRow("wayland without its plugin or display") << u"wayland"_s << u"qt6-wayland"_s;
    }

    void no_window_system()
    {
        QFETCH(QString, platform);
        QFETCH(QString, package);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        if (!platform.isEmpty()) {
            env.insert(u"QT_QPA_PLATFORM"_s, platform);
        }
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TESSORAN_GUI_PATH), {});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QString expected = u"This application requires the '%1' package.\n"
                                 u"Install it with: sudo apt install %1\n"_s.arg(package);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), expected);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "test_startup.moc"
