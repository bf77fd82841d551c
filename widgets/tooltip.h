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

    QWidget* widget() const { return m_widget; }
    const QString& text() const { return m_text; }
    int delay() const { return m_delay; }
    // The pop-up while it is shown, else null.
    QWidget* tip_window() const { return _tip_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _on_enter();
    void _on_leave();
    void _schedule();
    void _unschedule();
    void _show_tip();
    void _hide_tip();

    QPointer<QWidget> m_widget;
    QString m_text;
    int m_delay;
    QTimer _id;
    QPointer<QWidget> _tip_window;
};
