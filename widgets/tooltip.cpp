#include "widgets/tooltip.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QWidget>

Tooltip::Tooltip(QWidget* widget, const QString& text, int delay)
    : m_widget(widget)
    , m_text(text)
    , m_delay(delay)
{
    _id.setSingleShot(true);
    connect(&_id, &QTimer::timeout, this, &Tooltip::_show_tip);
    // An event filter adds to whatever the control does on enter and leave.
    if (widget != nullptr) {
        widget->installEventFilter(this);
    }
}

Tooltip::~Tooltip()
{
    _hide_tip();
}

bool Tooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        if (event->type() == QEvent::Enter) {
            _on_enter();
        } else if (event->type() == QEvent::Leave) {
            _on_leave();
        }
    }
    return false;
}

void Tooltip::_on_enter()
{
    _schedule();
}

void Tooltip::_on_leave()
{
    _unschedule();
    _hide_tip();
}

void Tooltip::_schedule()
{
    _unschedule();
    _id.start(m_delay);
}

void Tooltip::_unschedule()
{
    _id.stop();
}

void Tooltip::_show_tip()
{
    if (_tip_window != nullptr || m_text.isEmpty() || m_widget == nullptr) {
        return;
    }
    const QPoint origin = m_widget->mapToGlobal(QPoint(0, 0));
    const QPoint position(origin.x() + 20, origin.y() + m_widget->height() + 4);

    // A borderless pop-up owned by the control, drawn with the toolkit's plain
    // light look rather than the window's dark theme.
    auto* tip = new QWidget(m_widget, Qt::ToolTip | Qt::FramelessWindowHint);
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    tip->setObjectName(QStringLiteral("tooltip_window"));
    const QPalette plain = QApplication::style()->standardPalette();
    tip->setPalette(plain);

    auto* label = new QLabel(m_text, tip);
    label->setObjectName(QStringLiteral("tooltip_label"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = QApplication::font();
    font.setPixelSize(14);
    label->setFont(font);
    const QString text_colour = plain.color(QPalette::WindowText).name();
    label->setStyleSheet(QStringLiteral("QLabel { background: #ffffe0; color: %1; border: 1px solid %1;"
                                        " padding: 2px 4px; }")
                             .arg(text_colour));

    auto* layout = new QHBoxLayout(tip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label);

    _tip_window = tip;
    tip->move(position);
    tip->show();
}

void Tooltip::_hide_tip()
{
    QWidget* tip = _tip_window;
    _tip_window = nullptr;
    delete tip;
}
