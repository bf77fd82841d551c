/*
 * Builds the application under a StartWatch, then the themed main window, whose destruction on
 * close quits the event loop.
 */
#include "app/startup.h"

#include "app/platform_check.h"
#include "app/tessoran_app.h"
#include "app/theme.h"

#include <QApplication>

namespace startup {

std::unique_ptr<QApplication> make_application(int& argc, char** argv)
{
    // Ends on return, after the application exists, replaying held platform warnings.
    const platform_check::StartWatch watch(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

TessoranApp* make_main_window(QApplication& app)
{
    theme::apply_dark_theme(app);
    auto* window = new TessoranApp;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    return window;
}

} // namespace startup
