#pragma once

// A text or boolean value that controls show and edit: a bound control writes
// every user edit back at once, writing from code updates every bound control,
// and one observer can be told of every write.

#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QObject;
class QRadioButton;

class BoundValue
{
public:
    explicit BoundValue(const QString& text);
    explicit BoundValue(bool truth);

    BoundValue(const BoundValue&) = delete;
    BoundValue& operator=(const BoundValue&) = delete;

    // The current content: the text, or for a boolean value "1" or "0".
    QString get() const;
    // The truth of the value: a boolean as it is, a text when it is neither
    // empty nor "0".
    bool truth() const;

    void set(const QString& text);
    void set(bool truth);

    // The entry shows the text and writes each edit back.
    void bind(QLineEdit* entry);
    // The check box is ticked while the value is true; a click writes its tick.
    void bind(QAbstractButton* check_box);
    // The radio button is selected while the text equals `value`; every click
    // on it writes `value`, also when it was already selected.
    void bind(QRadioButton* radio, const QString& value);
    // The drop-down shows the item whose data is the text; choosing an item
    // writes its data. A text no item has is added as an item of its own.
    void bind(QComboBox* combo);

    // Called after every write, from code or from a control.
    void set_observer(std::function<void()> observer);

private:
    static bool truth_of_text(const QString& text);
    void write(const QString& text, bool truth, const QObject* source);

    bool m_is_bool;
    QString m_text;
    bool m_truth = false;
    std::vector<std::function<void(const QObject* source)>> m_views;
    std::function<void()> m_observer;
};
