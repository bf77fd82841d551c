#pragma once

// A hint that appears in a small light pop-up below a control once the
// pointer has rested on it for `delay` milliseconds, and disappears as soon
// as the pointer leaves. It knows nothing but its control and its text.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

class Tooltip : public QObject
{
    Q_OBJECT

public:
    Tooltip(QWidget* widget, const QString& text, int delay = 500);
    ~Tooltip() override;

    QWidget* widget() const { return _widget; }
    const QString& text() const { return _text; }
    // A new text shows the next time the pop-up opens, or at once in the one
    // open.
    void set_text(const QString& text);
    int delay() const { return _delay; }
    // The timer that shows the pop-up: active from the pointer's entry until
    // the pop-up shows or the pointer leaves.
    const QTimer& delay_timer() const { return _id; }
    // The pop-up while it is shown, else null.
    QWidget* tip_window() const { return _tip_window; }

    // Where a pop-up of `size` goes for a control at `control` (its rectangle
    // on the screen): 20 pixels right of its left edge and 4 below it. Only a
    // pop-up that would leave `available` (the screen's available area) is
    // moved: left as far as the right edge needs, and above the control when
    // the bottom edge is in the way (as low as it fits when it fits in
    // neither place). One larger than the area keeps its left and top edges
    // on it. An empty `available` moves nothing.
    static QPoint position(const QRect& control, const QSize& size, const QRect& available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _on_enter();
    void _on_leave();
    void _schedule();
    void _unschedule();
    void _show_tip();
    void _hide_tip();

    QPointer<QWidget> _widget;
    QString _text;
    int _delay;
    QTimer _id;
    QPointer<QWidget> _tip_window;
};
