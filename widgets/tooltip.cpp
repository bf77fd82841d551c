#include "widgets/tooltip.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

Tooltip::Tooltip(QWidget* widget, const QString& text, int delay)
    : _widget(widget)
    , _text(text)
    , _delay(delay)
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
    if (watched == _widget) {
        if (event->type() == QEvent::Enter) {
            _on_enter();
        } else if (event->type() == QEvent::Leave) {
            _on_leave();
        }
    }
    return false;
}

void Tooltip::set_text(const QString& text)
{
    _text = text;
    if (_tip_window != nullptr) {
        if (auto* label = _tip_window->findChild<QLabel*>()) {
            label->setText(text);
        }
    }
}

QPoint Tooltip::position(const QRect& control, const QSize& size, const QRect& available)
{
    QPoint place(control.left() + 20, control.bottom() + 1 + 4);
    if (available.isEmpty()) {
        return place;
    }
    if (place.x() + size.width() > available.right() + 1) {
        place.setX(available.right() + 1 - size.width());
    }
    if (place.y() + size.height() > available.bottom() + 1) {
        // Above the control where it fits there, else as low as it fits.
        const int above = control.top() - 4 - size.height();
        place.setY(above >= available.top() ? above : available.bottom() + 1 - size.height());
    }
    // A pop-up larger than the area keeps its left and top edges on it.
    place.setX(std::max(place.x(), available.left()));
    place.setY(std::max(place.y(), available.top()));
    return place;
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
    _id.start(_delay);
}

void Tooltip::_unschedule()
{
    _id.stop();
}

void Tooltip::_show_tip()
{
    if (_tip_window != nullptr || _text.isEmpty() || _widget == nullptr) {
        return;
    }
    // A borderless pop-up owned by the control, drawn with the toolkit's plain
    // light look rather than the window's dark theme.
    auto* tip = new QWidget(_widget, Qt::ToolTip | Qt::FramelessWindowHint);
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    tip->setObjectName(QStringLiteral("tooltip_window"));
    const QPalette plain = QApplication::style()->standardPalette();
    tip->setPalette(plain);

    auto* label = new QLabel(_text, tip);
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
    // 4 pixels below the control, indented by 20, unless that would put a
    // part of the pop-up off the screen the control is on.
    const QRect control(_widget->mapToGlobal(QPoint(0, 0)), _widget->size());
    const QScreen* screen = QGuiApplication::screenAt(control.center());
    if (screen == nullptr) {
        screen = _widget->screen();
    }
    tip->adjustSize();
    tip->move(position(control, tip->size(), screen != nullptr ? screen->availableGeometry() : QRect()));
    tip->show();
}

void Tooltip::_hide_tip()
{
    QWidget* tip = _tip_window;
    _tip_window = nullptr;
    delete tip;
}
