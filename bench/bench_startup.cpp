// tessoran_bench_startup: starts as the program does and reports the moment
// its first frame is shown. Built apart from tessoran_bench_window so that it
// loads exactly the libraries the program loads (no Qt Test).

#include "app/startup.h"
#include "app/tessoran_app.h"

#include <QApplication>

#include "bench/first_frame.h"

int main(int argc, char** argv)
{
    const auto app = startup::make_application(argc, argv);
    auto* window = startup::make_main_window(*app);
    bench::FirstFrame first_frame;
    window->installEventFilter(&first_frame);
    window->show();
    app->exec();
    return 1;
}
