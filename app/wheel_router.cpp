#include "app/wheel_router.h"

#include <QEvent>
#include <QOperatingSystemVersion>
#include <QWheelEvent>
#include <QWidget>

namespace wheel {

namespace {

constexpr int NOTCH = 120;

// Parts of one notch that arrive further apart than this start a new notch.
constexpr qint64 PARTIAL_TURN_TIMEOUT_MS = 400;

} // namespace

StepRule platform_step_rule()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::MacOS ? StepRule::SignOnly
                                                                                    : StepRule::Quotient;
}

int wheel_step(StepRule rule, int delta)
{
    if (delta == 0)
        return 0;
    if (rule == StepRule::SignOnly)
        return delta > 0 ? -1 : 1;
    return -delta / NOTCH; // C++ division truncates toward zero
}

bool widget_is_descendant(const QWidget* widget, const QWidget* ancestor)
{
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (current == ancestor)
            return true;
    }
    return false;
}

Router::Router(QObject* parent, Handler handler, StepRule rule)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_rule(rule)
{}

bool Router::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    // A wheel event reaches the native window object first and its widget
    // next; only the widget delivery is routed.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    const QPoint angle = static_cast<QWheelEvent*>(event)->angleDelta();
    if (angle.y() == 0 && angle.x() != 0)
        return false; // a sideways turn is not routed: the widget scrolls itself
    return m_handler(widget, angle.y());
}

int Router::steps(int delta)
{
    if (m_rule != StepRule::Quotient)
        return wheel_step(m_rule, delta);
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
    const int steps = wheel_step(m_rule, total);
    m_partial_delta = total % NOTCH;
    m_since_last_part.start();
    return steps;
}
} // namespace wheel
