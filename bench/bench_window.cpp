// tessoran_bench_window: the main window driven as a user drives it, for the
// benchmarks (offscreen).
//
//   tessoran_bench_window preview ROOT   type ROOT into the root field,
//                                        choose group naming, click
//                                        "Preview changes"
//   tessoran_bench_window apply ROOT     the same, then "Apply changes",
//                                        answering Yes through the dialog seam
//   tessoran_bench_window checklist ROOT type ROOT and press Return: the time
//                                        the subfolder checklist takes to fill
//                                        until its rows are laid out and
//                                        painted, and the memory the filled
//                                        list holds beyond the window with an
//                                        empty one
//   tessoran_bench_window select ROOT    fill the checklist as above, then click
//                                        "Select None" and "Select All": the
//                                        time each click takes until the list
//                                        is repainted
//
// Reports "key=value" lines on standard output: the time from the click to the
// handler's return, and the heap the filled log box holds beyond the window
// with an empty log.

#include "app/dialogs.h"
#include "app/startup.h"
#include "app/tessoran_app.h"
#include "state/state_files.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

namespace {

// Heap in use: small chunks plus the large ones malloc maps on its own.
double heap_in_use()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// Resident memory of the process.
double resident_bytes()
{
    long pages_total = 0;
    long pages_resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2)
            pages_resident = 0;
        std::fclose(statm);
    }
    return double(pages_resident) * double(sysconf(_SC_PAGESIZE));
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QTest::qWait(20);
    }
}

template <typename T> T* child(QWidget* window, const char* name)
{
    T* widget = window->findChild<T*>(QString::fromLatin1(name));
    if (!widget) {
        std::fprintf(stderr, "tessoran_bench_window: no widget %s\n", name);
        _exit(3);
    }
    return widget;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "preview") != 0 && std::strcmp(argv[1], "apply") != 0 &&
                      std::strcmp(argv[1], "checklist") != 0 && std::strcmp(argv[1], "select") != 0)) {
        std::fputs("usage: tessoran_bench_window preview|apply|checklist|select ROOT\n", stderr);
        return 2;
    }
    const bool apply = std::strcmp(argv[1], "apply") == 0;
    const bool checklist = std::strcmp(argv[1], "checklist") == 0;
    const bool select = std::strcmp(argv[1], "select") == 0;

    QApplication app(argc, argv);
    // A user who accepted the first-run notice before.
    state::store_disclaimer_acknowledged();
    auto* window = startup::make_main_window(app);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 4;
    settle();

    auto* entry = child<QLineEdit>(window, "path_entry");
    // Typed key by key, as the field takes only the user's edits. The entry
    // never holds the focus, so no focus-out rebuilds the checklist: with no
    // rows, the pass takes every subfolder, and its time is the pass's own.
    // "checklist" times that rebuild (Return in the root field) instead.
    QTest::keyClicks(entry, QString::fromLocal8Bit(argv[2]));
    if (checklist) {
        auto* list = child<QAbstractItemView>(window, "_subfolder_list_frame");
        settle();
        const double heap_before = heap_in_use();
        const double resident_before = resident_bytes();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(entry, Qt::Key_Return);
        const double handler_seconds = double(timer.nsecsElapsed()) * 1e-9;
        // The rows are laid out and painted from the event loop, once the
        // handler has returned: the list is filled when that is done too.
        QCoreApplication::processEvents();
        list->viewport()->repaint();
        const double filled_seconds = double(timer.nsecsElapsed()) * 1e-9;
        settle();
        std::printf("checklist_seconds=%.6f\n", filled_seconds);
        std::printf("checklist_handler_seconds=%.6f\n", handler_seconds);
        std::printf("checklist_rows=%d\n", list->model()->rowCount());
        std::printf("checklist_heap_bytes=%.0f\n", heap_in_use() - heap_before);
        std::printf("checklist_resident_bytes=%.0f\n", resident_bytes() - resident_before);
        std::fflush(stdout);
        _exit(0);
    }
    if (select) {
        QTest::keyClick(entry, Qt::Key_Return);
        settle();
        // The click, and the repaint of the list that follows it.
        for (const char* name : {"select_none_btn", "select_all_btn"}) {
            QAbstractButton* button = child<QAbstractButton>(window, name);
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            std::printf("%s_seconds=%.6f\n", name, double(timer.nsecsElapsed()) * 1e-9);
            settle();
        }
        std::fflush(stdout);
        _exit(0);
    }
    QTest::mouseClick(child<QAbstractButton>(window, "mode2_radio"), Qt::LeftButton);
    auto* log = child<QPlainTextEdit>(window, "log_text");
    settle();

    // Every box answers from the presets: Apply's question gets Yes, and any
    // other box would show up in the records below instead of blocking.
    dialogs::presets::enable();
    if (apply)
        dialogs::presets::set_next_answer(true);
    const double heap_before = heap_in_use();
    QAbstractButton* button = child<QAbstractButton>(window, apply ? "run_btn" : "preview_btn");
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(button, Qt::LeftButton);
    const double click_seconds = double(timer.nsecsElapsed()) * 1e-9;
    settle();
    const double heap_after = heap_in_use();

    const QTextDocument* document = log->document();
    // characterCount() counts one paragraph separator per line, as the text's
    // newlines, plus one for the document's end.
    const double utf16_bytes = double(document->characterCount() - 1) * 2;
    std::printf("click_seconds=%.6f\n", click_seconds);
    std::printf("log_lines=%d\n", document->blockCount());
    std::printf("log_utf16_bytes=%.0f\n", utf16_bytes);
    std::printf("log_heap_bytes=%.0f\n", heap_after - heap_before);
    const auto records = dialogs::presets::take_records();
    std::fflush(stdout);
    // Apply asks one question; anything else means the run did not happen.
    if (records.size() != (apply ? 1 : 0)) {
        for (const dialogs::Record& r : records)
            std::fprintf(stderr, "tessoran_bench_window: unexpected box '%s': %s\n", qPrintable(r.title),
                         qPrintable(r.text));
        _exit(5);
    }
    // The measurement is done; the window's teardown is not part of it.
    _exit(0);
}
