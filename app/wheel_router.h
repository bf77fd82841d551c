#pragma once

// Mouse wheel routing for the main window: one application-wide filter hands
// every vertical wheel turn over the window to the window's handler, which
// moves the log box, the subfolder list area or the page container, by where
// the pointer is (TessoranApp::_on_global_mousewheel).

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QWidget;

namespace wheel {

// How a platform's wheel delta becomes steps.
enum class StepRule
{
    Quotient, // Windows, X11 and the rest: one step per 120 of delta
    SignOnly, // macOS: every event is one step in the delta's direction
};

StepRule platform_step_rule();

// Units one step moves the chosen area.
inline constexpr int UNITS_PER_STEP = 30;

// Pixels in one scroll unit of the page container and the list area.
inline constexpr int FRAME_SCROLL_INCREMENT = 2;

// Steps for one wheel event; negative scrolls up. A delta of 0 is no step;
// with `SignOnly` a positive delta is -1 and a negative one +1; with
// `Quotient` it is -delta / 120 truncated toward zero (120 gives -1, 180
// gives -1, 119 gives 0).
int wheel_step(StepRule rule, int delta);

// True when `widget` is `ancestor` or lies inside it in the widget tree.
bool widget_is_descendant(const QWidget* widget, const QWidget* ancestor);

// The application-wide filter. Every vertical wheel event delivered to a
// widget goes to `handler` with that widget and the event's delta (120 to a
// notch); the event stops there when the handler takes it. Sideways turns
// pass through untouched.
class Router : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<bool(QWidget* source, int delta)>;

    Router(QObject* parent, Handler handler, StepRule rule = platform_step_rule());

    // Whole steps for one event's delta. Under `Quotient`, the parts of a
    // notch that high-resolution wheels and touchpads report add up while
    // they keep their direction and keep coming.
    int steps(int delta);

    StepRule step_rule() const { return m_rule; }
    // A new rule also drops any part of a notch counted so far.
    void set_step_rule(StepRule rule)
    {
        m_rule = rule;
        m_partial_delta = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
    StepRule m_rule;
    int m_partial_delta = 0;
    QElapsedTimer m_since_last_part;
};

} // namespace wheel
