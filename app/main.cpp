#include "app/startup.h"
#include "app/tessoran_app.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (startup::report_missing_platform(argc, argv))
        return 1;
    QApplication app(argc, argv);
    startup::make_main_window(app)->show();
    app.exec();
    return 0;
}
