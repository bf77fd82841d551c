#include "app/tessoran_app.h"
#include "app/wheel_router.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollArea>

// Installs the application-wide mouse wheel routing, once.
void TessoranApp::_bind_wheel_routing()
{
    _setup_mousewheel_scrolling();
}

void TessoranApp::_setup_mousewheel_scrolling()
{
    if (_mousewheel_binding_added)
        return;
    auto* app = QCoreApplication::instance();
    if (app == nullptr)
        return; // no application to bind to: the window works without routing
    _wheel_router = new wheel::Router(this, log_text, _subfolder_list_frame, _main_scroll_frame);
    app->installEventFilter(_wheel_router);
    _mousewheel_binding_added = true;
}

// Moves one area for one wheel event over `source`; see wheel::Router.
void TessoranApp::_on_global_mousewheel(QWidget* source, std::optional<int> button, std::optional<int> delta)
{
    if (_wheel_router == nullptr)
        return;
    if (source != nullptr && source->window() != this)
        return; // the first-run notice and hint pop-ups keep their own wheel
    _wheel_router->route(source, button, delta);
}

bool TessoranApp::_widget_is_descendant(const QWidget* widget, const QWidget* ancestor)
{
    return wheel::widget_is_descendant(widget, ancestor);
}
