#include "app/platform_check.h"
#include "app/tessoran_app.h"
#include "app/theme.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (const auto problem = platform_check::find_problem(argc, argv)) {
        std::fputs(platform_check::failure_message(*problem).toLocal8Bit().constData(), stderr);
        return 1;
    }
    QApplication app(argc, argv);
    theme::apply_dark_theme(app);

    // The window is the application's root: destroying it ends the event loop.
    auto* window = new TessoranApp;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    window->show();
    app.exec();
    return 0;
}
