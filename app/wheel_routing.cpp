#include "app/tessoran_app.h"
#include "app/wheel_router.h"
#include "widgets/log_box.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

namespace {

void scroll_units(QScrollBar* bar, int units)
{
    bar->setValue(bar->value() + units * bar->singleStep());
}

} // namespace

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
    for (QAbstractScrollArea* frame : {static_cast<QAbstractScrollArea*>(_subfolder_list_frame),
                                       static_cast<QAbstractScrollArea*>(_main_scroll_frame)}) {
        if (frame != nullptr)
            frame->verticalScrollBar()->setSingleStep(wheel::FRAME_SCROLL_INCREMENT);
    }
    _wheel_router = new wheel::Router(
        this, [this](QWidget* source, int delta) { return _on_global_mousewheel(source, delta); });
    app->installEventFilter(_wheel_router);
    _mousewheel_binding_added = true;
}

bool TessoranApp::_on_global_mousewheel(QWidget* source, int delta)
{
    if (_wheel_router == nullptr || source == nullptr || source->window() != this)
        return false; // the first-run notice and hint pop-ups keep their own wheel
    const int steps = _wheel_router->steps(delta);
    if (steps == 0)
        return true;
    const int amount = steps * wheel::UNITS_PER_STEP;
    // The box's own scroll bars are hidden; the two beside and below it stand
    // outside it, so the wheel over them moves the page.
    if (log_text != nullptr && _widget_is_descendant(source, log_text)) {
        // One unit of a plain text box's bar is one line.
        log_text->verticalScrollBar()->setValue(log_text->verticalScrollBar()->value() + amount);
        return true;
    }
    // The choice goes by the pointer alone: a list at its end still takes the wheel.
    if (_subfolder_list_frame != nullptr && _widget_is_descendant(source, _subfolder_list_frame)) {
        scroll_units(_subfolder_list_frame->verticalScrollBar(), amount);
        return true;
    }
    if (_main_scroll_frame != nullptr)
        scroll_units(_main_scroll_frame->verticalScrollBar(), amount);
    return true;
}

bool TessoranApp::_widget_is_descendant(const QWidget* widget, const QWidget* ancestor)
{
    return wheel::widget_is_descendant(widget, ancestor);
}
