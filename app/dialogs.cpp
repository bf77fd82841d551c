#include "app/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QQueue>

namespace dialogs {

namespace {

struct Presets
{
    bool enabled = false;
    QQueue<bool> answers;
    QQueue<QString> directories;
    QList<Record> records;
};

Presets& preset_state()
{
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
        return !p.answers.isEmpty() && p.answers.dequeue();
    }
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

QList<Record> take_records()
{
    QList<Record> records;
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
