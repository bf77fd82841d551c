#pragma once

// The window's modal boxes and its directory chooser. The program shows the
// platform's standard dialogs; tests switch on preset answers, and then no
// dialog opens: each one is recorded and answered from the presets.

#include "commands/commands.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace dialogs {

void show_error(QWidget* parent, const QString& title, const QString& text);
void show_warning(QWidget* parent, const QString& title, const QString& text);
// True only for Yes; closing the box counts as No.
bool ask_yes_no(QWidget* parent, const QString& title, const QString& text);
// The chosen folder, or an empty text when the user cancelled.
QString choose_directory(QWidget* parent, const QString& initial_dir, const QString& title);
// A line of text the user typed, or nothing when cancelled.
std::optional<QString>
ask_text(QWidget* parent, const QString& title, const QString& label, const QString& text);

// One dialog as it would have opened.
struct Record
{
    enum Kind
    {
        Error,
        Warning,
        Question,
        Directory,
        Text,
    };
    Kind kind;
    QString title;
    QString text; // for the directory chooser: its initial directory; for a text: its label

    friend bool operator==(const Record& a, const Record& b)
    {
        return a.kind == b.kind && a.title == b.title && a.text == b.text;
    }
};

// The preset-answer hook. While it is on, questions take the next preset
// answer (No when none is left) and the chooser the next preset folder
// (cancelled when none is left).
namespace presets {
void enable();
void disable();
void set_next_answer(bool yes);
void set_next_directory(const QString& directory);
// The next text asked for; cancelled when none is left.
void set_next_text(const QString& text);
// The dialogs recorded since the last call, oldest first.
QList<Record> take_records();
} // namespace presets

// The commands' boxes and questions, as modal dialogs of `parent`.
class WindowPrompter : public commands::Prompter
{
public:
    explicit WindowPrompter(QWidget* parent)
        : m_parent(parent)
    {}
    void show_error(const QString& title, const QString& text) override;
    void show_warning(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;

private:
    QWidget* m_parent;
};

} // namespace dialogs
