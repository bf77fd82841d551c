#pragma once

// Reports the moment the first frame of the watched window has been painted
// and handed to the platform ("first_frame_monotonic=<seconds>" on standard
// output, CLOCK_MONOTONIC), then ends the process.

#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <time.h>
#include <unistd.h>

namespace bench {

inline double monotonic_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

class FirstFrame : public QObject
{
    Q_OBJECT

public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // The flush follows the paint within the same sync: report after it.
            QTimer::singleShot(0, [] {
                std::printf("first_frame_monotonic=%.6f\n", monotonic_seconds());
                std::fflush(stdout);
                _exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace bench
