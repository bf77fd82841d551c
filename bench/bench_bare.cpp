// tessoran_bench_bare: a bare Qt window, the yardstick for the main window's
// start-up. Reports the moment its first frame is shown and ends.
//
// `tessoran_bench_bare startup` shows an empty window, as the start-up target
// is defined. `tessoran_bench_bare label` adds one line of text in the
// toolkit's default font: the least a window that shows any text pays for,
// the first read of the system's font configuration and one font. Both
// figures are reported; the target stays against the empty window.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

#include "bench/first_frame.h"

int main(int argc, char** argv)
{
    const bool with_label = argc >= 2 && std::strcmp(argv[1], "label") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(960, 810);
    if (with_label) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Pellucar - Tessoran v1.0.0"), &window), 0, Qt::AlignTop);
    }
    bench::FirstFrame first_frame;
    window.installEventFilter(&first_frame);
    window.show();
    app.exec();
    return 1;
}
