/*
 * Each dialog function first checks one process-wide preset state. When that state is enabled, the
 * call appends a Record and answers from a queue; otherwise it opens the matching Qt dialog.
 * presets::enable resets the queues and records and turns the state on, disable resets it to off,
 * and take_records hands over the recorded calls. WindowPrompter forwards the commands' prompts to
 * these functions with its parent widget.
 */
#include "app/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QQueue>

namespace dialogs {

namespace {

// Each queue is consumed front first, one entry per matching call; records grow with every call
// while enabled.
struct Presets
{
    bool enabled = false;
    QQueue<bool> answers;
    QQueue<QString> directories;
    QQueue<QString> texts;
    QList<Record> records;
};

Presets& preset_state()
{
    // A function-local static, created on first use and shared by every call in the process.
    static Presets state;
    return state;
}

} // namespace

void show_error(QWidget* parent, const QString& title, const QString& text)
{
    auto& p = preset_state();
    if (p.enabled) {
        p.records.append({Record::Error, title, text});
        return;
    }
    QMessageBox::critical(parent, title, text);
}

void show_warning(QWidget* parent, const QString& title, const QString& text)
{
    auto& p = preset_state();
    if (p.enabled) {
        p.records.append({Record::Warning, title, text});
        return;
    }
    QMessageBox::warning(parent, title, text);
}

bool ask_yes_no(QWidget* parent, const QString& title, const QString& text)
{
    auto& p = preset_state();
    if (p.enabled) {
        p.records.append({Record::Question, title, text});
        // An empty answer queue answers No.
        return !p.answers.isEmpty() && p.answers.dequeue();
    }
    // Yes is the default button; any other result, closing the box included, returns false.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

QString choose_directory(QWidget* parent, const QString& initial_dir, const QString& title)
{
    auto& p = preset_state();
    if (p.enabled) {
        p.records.append({Record::Directory, title, initial_dir});
        return p.directories.isEmpty() ? QString() : p.directories.dequeue();
    }
    return QFileDialog::getExistingDirectory(parent, title, initial_dir);
}

std::optional<QString>
ask_text(QWidget* parent, const QString& title, const QString& label, const QString& text)
{
    auto& p = preset_state();
    if (p.enabled) {
        // A text request records its label, not the initial text it would show.
        p.records.append({Record::Text, title, label});
        if (p.texts.isEmpty())
            return std::nullopt;
        return p.texts.dequeue();
    }
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    // Cancel gives nullopt, while OK on an empty line gives an empty text.
    if (!ok)
        return std::nullopt;
    return typed;
}

namespace presets {

void enable()
{
    preset_state() = Presets{};
    preset_state().enabled = true;
}

void disable()
{
    preset_state() = Presets{};
}

void set_next_answer(bool yes)
{
    preset_state().answers.enqueue(yes);
}

void set_next_directory(const QString& directory)
{
    preset_state().directories.enqueue(directory);
}

void set_next_text(const QString& text)
{
    preset_state().texts.enqueue(text);
}

QList<Record> take_records()
{
    QList<Record> records;
    // The swap leaves the stored list empty, so the next take returns only later calls.
    records.swap(preset_state().records);
    return records;
}

} // namespace presets

void WindowPrompter::show_error(const QString& title, const QString& text)
{
    dialogs::show_error(m_parent, title, text);
}

void WindowPrompter::show_warning(const QString& title, const QString& text)
{
    dialogs::show_warning(m_parent, title, text);
}

bool WindowPrompter::ask_yes_no(const QString& title, const QString& text)
{
    return dialogs::ask_yes_no(m_parent, title, text);
}

} // namespace dialogs
