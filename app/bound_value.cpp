/*
 * Keeps one text or boolean value in step with any number of Qt controls. Each bind shows the
 * current value in the control, adds a view callback to m_views and connects the control's signal
 * to write. Every write, whether from set or from a control, stores the value and runs every view
 * with the causing control as source, so that control is not redrawn from its own edit. It then
 * calls the observer. A boolean value reads as "1" or "0", and a text value stores whatever it is
 * given, so set(true) on a text value stores "1".
 */
#include "app/bound_value.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

BoundValue::BoundValue(const QString& text)
    : m_is_bool(false)
    , m_text(text)
{}

BoundValue::BoundValue(bool truth)
    : m_is_bool(true)
    , m_truth(truth)
{}

QString BoundValue::get() const
{
    if (m_is_bool) {
        return m_truth ? QStringLiteral("1") : QStringLiteral("0");
    }
    return m_text;
}

bool BoundValue::truth() const
{
    if (m_is_bool) {
        return m_truth;
    }
    // Same rule as truth_of_text: only the exact text "0" and the empty text are false, so "00" or
    // "false" count as true.
    return !m_text.isEmpty() && m_text != QStringLiteral("0");
}

void BoundValue::set(const QString& text)
{
    // On a boolean value only the truth is kept, so set("no") stores true because the text is
    // neither empty nor "0".
    write(text, truth_of_text(text), nullptr);
}

void BoundValue::set(bool truth)
{
    write(truth ? QStringLiteral("1") : QStringLiteral("0"), truth, nullptr);
}

bool BoundValue::truth_of_text(const QString& text)
{
    return !text.isEmpty() && text != QStringLiteral("0");
}

void BoundValue::bind(QLineEdit* entry)
{
    entry->setText(get());
    m_views.push_back([this, entry](const QObject* source) {
        // The source check leaves the entry alone during its own edit; the text comparison skips a
        // setText when the entry already shows the value.
        if (source != entry && entry->text() != get()) {
            entry->setText(get());
        }
    });
    // Every change of the entry's text, typed, pasted or undone, reaches the value.
    QObject::connect(entry, &QLineEdit::textChanged, entry, [this, entry](const QString& text) {
        // setText from a view also emits textChanged; the text then equals the stored value, so no
        // second write and no loop follow.
        if (text != get()) {
            write(text, truth_of_text(text), entry);
        }
    });
}

void BoundValue::bind(QAbstractButton* check_box)
{
    check_box->setChecked(truth());
    m_views.push_back([this, check_box](const QObject* source) {
        if (source != check_box) {
            check_box->setChecked(truth());
        }
    });
    // Clicks, the space key and any other change of the tick reach the value.
    QObject::connect(check_box, &QAbstractButton::toggled, check_box, [this, check_box](bool checked) {
        // Guards the same loop: setChecked from a view emits toggled with the tick that is already
        // stored.
        if (checked != truth()) {
            write(checked ? QStringLiteral("1") : QStringLiteral("0"), checked, check_box);
        }
    });
}

void BoundValue::bind(QRadioButton* radio, const QString& value)
{
    radio->setChecked(get() == value);
    // The source is ignored because clicks write with a null source, so every radio bound to this
    // value, the clicked one included, is brought in line. Each compares against its own value, so
    // at most the one matching the text stays checked; if none matches, all are cleared.
    m_views.push_back([this, radio, value](const QObject*) {
        const bool selected = get() == value;
        if (radio->isChecked() != selected) {
            // An exclusive group refuses to clear its only checked button.
            radio->setAutoExclusive(false);
            radio->setChecked(selected);
            radio->setAutoExclusive(true);
        }
    });
    // Clicks, and arrow keys moving the selection in the group, arrive as clicks.
    QObject::connect(radio, &QAbstractButton::clicked, radio,
                     [this, value] { write(value, truth_of_text(value), nullptr); });
}

void BoundValue::bind(QComboBox* combo)
{
    auto show = [this, combo] {
        // findData matches item data against the text. An unknown text such as "custom" is
        // appended as an item whose label and data are both "custom", so the combo can still show
        // it.
        int index = combo->findData(get());
        if (index < 0) {
            combo->addItem(get(), get());
            index = combo->count() - 1;
        }
        if (combo->currentIndex() != index) {
            combo->setCurrentIndex(index);
        }
    };
    show();
    m_views.push_back([show, combo](const QObject* source) {
        if (source != combo) {
            show();
        }
    });
    // activated fires only for user choices, not for setCurrentIndex, so a view changing the index
    // never writes back.
    QObject::connect(combo, &QComboBox::activated, combo, [this, combo](int index) {
        const QString value = combo->itemData(index).toString();
        if (value != get()) {
            write(value, truth_of_text(value), combo);
        }
    });
}

void BoundValue::set_observer(std::function<void()> observer)
{
    m_observer = std::move(observer);
}

// Only the field for the value's kind changes. Views run in bind order before the observer, so the
// observer sees every control already updated.
void BoundValue::write(const QString& text, bool truth, const QObject* source)
{
    if (m_is_bool) {
        m_truth = truth;
    } else {
        m_text = text;
    }
    for (const auto& view : m_views) {
        view(source);
    }
    if (m_observer) {
        m_observer();
    }
}
