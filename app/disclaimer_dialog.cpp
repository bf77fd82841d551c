/*
 * Builds the first-run notice dialog and computes where it sits over the main window. The
 * constructor nests a framed column holding a heading, a read-only wrapping notice and a row of
 * two equal-width buttons. Everything is styled through object names matched by one style sheet
 * built from theme colours. Buttons, the title-bar close and the Escape key are routed so that
 * only the two callbacks decide what happens: neither button closes the dialog, a close request
 * runs the cancel callback, and Escape is swallowed.
 */
#include "app/disclaimer_dialog.h"

#include "app/theme.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Floor division, toward minus infinity.
int floor_div(int a, int b)
{
    const int q = a / b;
    // Plain division truncates toward zero, so one is taken off when the remainder is nonzero and
    // the signs differ: floor_div(-7, 2) gives -4, floor_div(7, 2) gives 3.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QString css(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

QString style_sheet()
{
    using namespace theme::colors;
    // Placeholders follow the arg order: %1 panel background, %2 secondary border, %3 accent, %4
    // text, %5 accent text, %6 accent hover, %7 main background. %1 is reused for the cancel
    // button's hover.
    return QStringLiteral(
               "QFrame#disclaimer_container { background-color: %1; border: 1px solid %2; border-radius: 8px; }"
               "QLabel#disclaimer_heading { color: %3; background: transparent; border: none; }"
               "QPlainTextEdit#disclaimer_notice { background-color: %1; color: %4; border: 1px solid %2; }"
               "QFrame#disclaimer_buttons { background: transparent; border: none; }"
               "QPushButton#disclaimer_accept_btn { background-color: %3; color: %5; border: none;"
               " border-radius: 6px; }"
               "QPushButton#disclaimer_accept_btn:hover { background-color: %6; }"
               "QPushButton#disclaimer_cancel_btn { background-color: %7; color: %4; border: 1px solid %2;"
               " border-radius: 6px; }"
               "QPushButton#disclaimer_cancel_btn:hover { background-color: %1; }")
        .arg(css(bg_panel), css(secondary), css(accent), css(fg_text), css(accent_text), css(accent_hover),
             css(bg_main));
}

} // namespace

QRect disclaimer_geometry(const QRect& main)
{
    // For an 801 by 600 interior at (100, 50): width 400, height 300, x = 100 + floor(401 / 2) =
    // 300, y = 50 + 150 = 200. The floor of 1 keeps a 1-pixel interior from giving a zero-sized
    // dialog.
    const int width = std::max(1, floor_div(main.width(), 2));
    const int height = std::max(1, floor_div(main.height(), 2));
    const int x = main.x() + floor_div(main.width() - width, 2);
    const int y = main.y() + floor_div(main.height() - height, 2);
    return QRect(x, y, width, height);
}

DisclaimerDialog::DisclaimerDialog(QWidget* parent,
                                   std::function<void()> on_accept,
                                   std::function<void()> on_cancel)
    : QDialog(parent)
    , m_on_accept(std::move(on_accept))
    , m_on_cancel(std::move(on_cancel))
{
    setObjectName(QStringLiteral("disclaimer_window"));
    // The sheet set on the dialog reaches its children by object name, so the names set below must
    // match those in style_sheet.
    setStyleSheet(style_sheet());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(0);

    auto* container = new QFrame(this);
    container->setObjectName(QStringLiteral("disclaimer_container"));
    outer->addWidget(container);

    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto* heading = new QLabel(DISCLAIMER_TITLE, container);
    heading->setObjectName(QStringLiteral("disclaimer_heading"));
    heading->setFont(theme::title_font());
    heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(heading, 0, Qt::AlignLeft);
    column->addSpacing(8);

    m_notice = new QPlainTextEdit(container);
    m_notice->setObjectName(QStringLiteral("disclaimer_notice"));
    m_notice->setFont(theme::base_font());
    m_notice->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_notice->setWordWrapMode(QTextOption::WordWrap);
    m_notice->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_notice->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notice->setPlainText(DISCLAIMER_TEXT);
    m_notice->setReadOnly(true);
    // Stretch 1 gives the notice all spare height, while the heading and the buttons keep their
    // natural size.
    column->addWidget(m_notice, 1);
    column->addSpacing(12);

    auto* buttons = new QFrame(container);
    buttons->setObjectName(QStringLiteral("disclaimer_buttons"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16); // 8 right of "I Agree" and 8 left of "Cancel"
    column->addWidget(buttons);

    m_accept_button = new QPushButton(QStringLiteral("I Agree"), buttons);
    m_accept_button->setObjectName(QStringLiteral("disclaimer_accept_btn"));
    m_cancel_button = new QPushButton(QStringLiteral("Cancel"), buttons);
    m_cancel_button->setObjectName(QStringLiteral("disclaimer_cancel_btn"));
    for (QPushButton* button : {m_accept_button, m_cancel_button}) {
        button->setFont(theme::base_font());
        button->setFixedHeight(30);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Return and Enter do nothing special in this dialog.
        button->setAutoDefault(false);
        button->setDefault(false);
        // Equal stretch with an expanding width policy makes both buttons share the row's width
        // evenly.
        row->addWidget(button, 1);
    }

    // A click neither accepts nor closes the dialog; only the callback acts, and without one the
    // button does nothing.
    connect(m_accept_button, &QPushButton::clicked, this, [this] {
        if (m_on_accept)
            m_on_accept();
    });
    connect(m_cancel_button, &QPushButton::clicked, this, [this] {
        if (m_on_cancel)
            m_on_cancel();
    });
}

void DisclaimerDialog::closeEvent(QCloseEvent* event)
{
    // The title-bar close button answers like "Cancel"; the handler decides
    // what happens to the dialog.
    event->ignore();
    // Without a cancel callback the close request is simply refused.
    if (m_on_cancel)
        m_on_cancel();
}

void DisclaimerDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // QDialog would otherwise reject and hide the dialog on Escape, bypassing the cancel
        // callback.
        event->accept(); // no shortcut to refuse
        return;
    }
    // All other keys get the normal dialog handling.
    QDialog::keyPressEvent(event);
}
