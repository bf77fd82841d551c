#include "app/wheel_routing.h"

#include "app/wheel_router.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWidget>

namespace wheel {

namespace {

void scroll_units(QScrollBar* bar, int units)
{
    bar->setValue(bar->value() + units * bar->singleStep());
}

} // namespace

Routing::Routing(QWidget& window,
                 QAbstractScrollArea* log,
                 QAbstractScrollArea* list,
                 QAbstractScrollArea* page)
    : m_window(window)
    , m_log(log)
    , m_list(list)
    , m_page(page)
{}

Routing::~Routing()
{
    delete m_router;
}

void Routing::setup()
{
    if (m_binding_added)
        return;
    auto* app = QCoreApplication::instance();
    if (app == nullptr)
        return; // no application to bind to: the window works without routing
    for (QAbstractScrollArea* frame : {m_list.data(), m_page.data()}) {
        if (frame != nullptr)
            frame->verticalScrollBar()->setSingleStep(FRAME_SCROLL_INCREMENT);
    }
    m_router = new Router(&m_window,
                          [this](QWidget* source, int delta) { return on_global_mousewheel(source, delta); });
    app->installEventFilter(m_router);
    m_binding_added = true;
}

bool Routing::on_global_mousewheel(QWidget* source, int delta)
{
    if (m_router == nullptr || source == nullptr || source->window() != &m_window)
        return false; // the first-run notice and hint pop-ups keep their own wheel
    const int steps = m_router->steps(delta);
    if (steps == 0)
        return true;
    const int amount = steps * UNITS_PER_STEP;
    // The log box's own scroll bars are hidden; the two beside and below it
    // stand outside it, so the wheel over them moves the page.
    if (m_log != nullptr && widget_is_descendant(source, m_log)) {
        // One unit of a plain text box's bar is one line.
        m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->value() + amount);
        return true;
    }
    // The choice goes by the pointer alone: a list at its end still takes the wheel.
    if (m_list != nullptr && widget_is_descendant(source, m_list)) {
        scroll_units(m_list->verticalScrollBar(), amount);
        return true;
    }
    if (m_page != nullptr)
        scroll_units(m_page->verticalScrollBar(), amount);
    return true;
}

} // namespace wheel
