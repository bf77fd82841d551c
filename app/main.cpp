/*
 * Builds the application, shows the main window, then runs the event loop.
 */
#include "app/startup.h"
#include "app/tessoran_app.h"

#include <QApplication>

int main(int argc, char** argv)
{
    const auto app = startup::make_application(argc, argv);
    startup::make_main_window(*app)->show();
    app->exec();
    return 0;
}
