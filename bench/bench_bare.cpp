// tessoran_bench_bare: a bare Qt window, the yardstick for the main window's
// start-up. Reports the moment its first frame is shown and ends.

#include <QApplication>
#include <QWidget>

#include "bench/first_frame.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(960, 810);
    bench::FirstFrame first_frame;
    window.installEventFilter(&first_frame);
    window.show();
    app.exec();
    return 1;
}
