// tessoran_bench_bare: a bare Qt window, the yardstick for the main window's
// start-up. Reports the moment its first frame is shown and ends.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

class FirstFrame : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                timespec ts;
                clock_gettime(CLOCK_MONOTONIC, &ts);
                std::printf("first_frame_monotonic=%.6f\n", double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9);
                std::fflush(stdout);
                _exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(960, 810);
    FirstFrame first_frame;
    window.installEventFilter(&first_frame);
    window.show();
    app.exec();
    return 1;
}
