#pragma once

// Mouse wheel routing for the main window: one application-wide filter sends
// every wheel turn over the window to the log box, the subfolder list area or
// the page container, by where the pointer is.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <optional>

class QAbstractScrollArea;
class QPlainTextEdit;
class QWidget;

namespace wheel {

// How a platform's wheel delta becomes steps.
enum class StepRule {
    Quotient, // Windows, X11 and the rest: one step per 120 of delta
    SignOnly, // macOS: every event is one step in the delta's direction
};

StepRule platform_step_rule();

// Units one step moves the chosen area.
inline constexpr int UNITS_PER_STEP = 30;

// Pixels in one scroll unit of the page container and the list area.
inline constexpr int FRAME_SCROLL_INCREMENT = 2;

// Steps for one wheel event; negative scrolls up. Button 4 is one step up and
// button 5 one step down (X11 wheel buttons), whatever the delta. Otherwise
// the delta decides: 0 or absent is no step; with `SignOnly` a positive delta
// is -1 and a negative one +1; with `Quotient` it is -delta / 120 truncated
// toward zero (120 gives -1, 180 gives -1, 119 gives 0).
int wheel_step(StepRule rule, std::optional<int> button, std::optional<int> delta);

// True when `widget` is `ancestor` or lies inside it in the widget tree.
bool widget_is_descendant(const QWidget* widget, const QWidget* ancestor);

// Which area one wheel event moved, for callers that want to know.
enum class Target { None, Log, List, Page };

// The application-wide filter. It takes every vertical wheel event aimed at
// a widget of `window` and moves exactly one area; wheel events of other
// windows (the first-run notice, hint pop-ups) and sideways turns pass
// through untouched.
class Router : public QObject
{
public:
    Router(QWidget* window,
           QPlainTextEdit* log_box,
           QAbstractScrollArea* list_area,
           QAbstractScrollArea* page,
           StepRule rule = platform_step_rule());

    // Routes one event whose pointer is over `source` (null when it cannot
    // be told). `delta` is in the platform's wheel units, 120 to a notch.
    Target route(QWidget* source, std::optional<int> button, std::optional<int> delta);

    // Moves by `steps` whole steps, chosen by `source`.
    Target scroll_by_steps(QWidget* source, int steps);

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
    bool _is_in_log_box(const QWidget* source) const;
    int _steps_with_partial_turns(int delta);

    QPointer<QWidget> m_window;
    QPointer<QPlainTextEdit> m_log_box;
    QPointer<QAbstractScrollArea> m_list_area;
    QPointer<QAbstractScrollArea> m_page;
    StepRule m_rule;

    // High-resolution wheels and touchpads report a notch in several small
    // parts; they add up here until a notch is complete.
    int m_partial_delta = 0;
    QElapsedTimer m_since_last_part;
};

} // namespace wheel
