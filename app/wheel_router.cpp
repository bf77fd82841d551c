#include "app/wheel_router.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QOperatingSystemVersion>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>

namespace wheel {

namespace {

constexpr int NOTCH = 120;

// Parts of one notch that arrive further apart than this start a new notch.
constexpr qint64 PARTIAL_TURN_TIMEOUT_MS = 400;

void scroll_units(QScrollBar* bar, int units)
{
    if (bar)
        bar->setValue(bar->value() + units * bar->singleStep());
}

} // namespace

StepRule platform_step_rule()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::MacOS ? StepRule::SignOnly
                                                                                    : StepRule::Quotient;
}

int wheel_step(StepRule rule, std::optional<int> button, std::optional<int> delta)
{
    if (button == 4)
        return -1;
    if (button == 5)
        return 1;
    const int d = delta.value_or(0);
    if (d == 0)
        return 0;
    if (rule == StepRule::SignOnly)
        return d > 0 ? -1 : 1;
    return -d / NOTCH; // C++ division truncates toward zero
}

bool widget_is_descendant(const QWidget* widget, const QWidget* ancestor)
{
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (current == ancestor)
            return true;
    }
    return false;
}

Router::Router(QWidget* window,
               QPlainTextEdit* log_box,
               QAbstractScrollArea* list_area,
               QAbstractScrollArea* page,
               StepRule rule)
    : QObject(window)
    , m_window(window)
    , m_log_box(log_box)
    , m_list_area(list_area)
    , m_page(page)
    , m_rule(rule)
{
    for (QAbstractScrollArea* frame : {list_area, page}) {
        if (frame)
            frame->verticalScrollBar()->setSingleStep(FRAME_SCROLL_INCREMENT);
    }
}

bool Router::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    // A wheel event reaches the native window object first and its widget
    // next; only the widget delivery is routed.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_window || widget->window() != m_window)
        return false;
    const auto* wheel_event = static_cast<QWheelEvent*>(event);
    const QPoint angle = wheel_event->angleDelta();
    if (angle.y() == 0 && angle.x() != 0)
        return false; // a sideways turn is not routed: the widget scrolls itself
    const int delta = angle.y();
    if (m_rule == StepRule::Quotient)
        scroll_by_steps(widget, _steps_with_partial_turns(delta));
    else
        route(widget, std::nullopt, delta);
    return true; // the routed area moved instead of the widget's own scrolling
}

int Router::_steps_with_partial_turns(int delta)
{
    if (delta == 0)
        return 0;
    // Whole notches pass straight through; partial ones add up while they keep
    // their direction and keep coming.
    const bool continues = m_partial_delta != 0 && (m_partial_delta > 0) == (delta > 0) &&
                           m_since_last_part.isValid() &&
                           m_since_last_part.elapsed() < PARTIAL_TURN_TIMEOUT_MS;
    if (!continues)
        m_partial_delta = 0;
    const int total = m_partial_delta + delta;
    const int steps = wheel_step(m_rule, std::nullopt, total);
    m_partial_delta = total % NOTCH;
    m_since_last_part.start();
    return steps;
}

Target Router::route(QWidget* source, std::optional<int> button, std::optional<int> delta)
{
    return scroll_by_steps(source, wheel_step(m_rule, button, delta));
}

bool Router::_is_in_log_box(const QWidget* source) const
{
    if (!m_log_box || !widget_is_descendant(source, m_log_box))
        return false;
    // The box's scroll bars stand beside the text, not in it.
    for (const QWidget* current = source; current && current != m_log_box;
         current = current->parentWidget()) {
        if (current == m_log_box->verticalScrollBar() || current == m_log_box->horizontalScrollBar())
            return false;
    }
    return source != m_log_box->verticalScrollBar()->parentWidget() &&
           source != m_log_box->horizontalScrollBar()->parentWidget();
}

Target Router::scroll_by_steps(QWidget* source, int steps)
{
    if (steps == 0)
        return Target::None;
    const int amount = steps * UNITS_PER_STEP;
    if (source && _is_in_log_box(source)) {
        // One unit of a plain text box's bar is one line.
        m_log_box->verticalScrollBar()->setValue(m_log_box->verticalScrollBar()->value() + amount);
        return Target::Log;
    }
    if (source && m_list_area && widget_is_descendant(source, m_list_area)) {
        scroll_units(m_list_area->verticalScrollBar(), amount);
        return Target::List;
    }
    if (m_page) {
        scroll_units(m_page->verticalScrollBar(), amount);
        return Target::Page;
    }
    return Target::None;
}

} // namespace wheel
