#include "app/startup.h"

#include "app/platform_check.h"
#include "app/tessoran_app.h"
#include "app/theme.h"

#include <QApplication>

#include <cstdio>

namespace startup {

bool report_missing_platform(int argc, char** argv)
{
    const auto problem = platform_check::find_problem(argc, argv);
    if (!problem)
        return false;
    std::fputs(platform_check::failure_message(*problem).toLocal8Bit().constData(), stderr);
    return true;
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
