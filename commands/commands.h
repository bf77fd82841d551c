#pragma once

// The commands behind the action buttons, free of any widget: the main window
// and tessoran-cli both run them, so both follow one set of rules.

#include "commands/command_events.h"
#include "commands/trash.h"
#include "engine/events.h"
#include "engine/path.h"
#include "engine/rename_pass.h"
#include "state/state_files.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace commands {

using engine::EventSink;
using engine::Logger;
using engine::Path;

// The ten option values of the form, as the user typed them.
struct FormValues
{
    QString root_dir;
    QString category;
    QString subcategory;
    QString start_index = QStringLiteral("1");
    QString index_width = QStringLiteral("2");
    QString naming_mode = engine::MODE_CATEGORY_SUBCATEGORY;
    QString remove_tokens;
    QString base_tokens_left = QStringLiteral("2");
    bool rename_folders = true;
    bool rename_files = true;
    // The "Extended map detection" check box.
    bool extended_detection = false;
    // The "Map names" drop-down: the scheme the images are named by.
    QString map_names = engine::DEFAULT_SCHEME_NAME;
    // The rules file a scheme that is not built in comes from, instead of
    // the per-user one (the command line's --rules).
    std::optional<QString> rules_file;
};

// The modal questions and boxes a command may need. The window answers with
// message boxes, the command line on its terminal, tests with preset answers.
class Prompter
{
public:
    virtual ~Prompter() = default;
    virtual void show_error(const QString& title, const QString& text) = 0;
    virtual void show_warning(const QString& title, const QString& text) = 0;
    // True only for Yes.
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
};

// The checks every command makes first: a root that is given (white space
// around it ignored) and is a folder. A failed check shows its error box and
// gives nothing.
std::optional<Path> checked_root(const QString& root_text, Prompter& prompter);
// The same checks without a box, for what is asked while a root is typed.
std::optional<Path> checked_root(const QString& root_text);

// The warning box for a checklist on which nothing is ticked.
void warn_nothing_selected(Prompter& prompter);

// The current selection of the subfolder checklist: nothing when no selection
// is in force, else the exact list of ticked subfolders of `root`.
using SelectionQuery = std::function<std::optional<QList<Path>>(const Path& root)>;

// One checklist row: the subfolder's full path as text, and its tick.
using SelectionRow = QPair<QString, bool>;

// The checklist's query over its rows, in row order: nothing when there are no
// rows; otherwise the ticked rows whose parent is `root`.
std::optional<QList<Path>> selected_subfolders(const QList<SelectionRow>& rows, const Path& root);

// A lenient whole number: surrounding white space ignored, an optional sign
// and ASCII digits; anything else, or nothing, gives `default_value`.
// Values beyond the range of int saturate.
int parse_int(const QString& value, int default_value);

// The remove-tokens field as a list: comma-separated, each piece trimmed,
// empty pieces dropped; order and repeats stay.
QStringList parse_remove_tokens(const QString& text);

// The pass parameters the form gives: the numeric fields read leniently and
// raised to their floors (start 0, width 1, base tokens 0), the tokens split.
// The root, the selection and whether to apply are the caller's.
engine::RenameParameters read_parameters(const FormValues& form);

// Where Apply, Cleanup and Undo keep their undo journals: nothing for journal/
// in the per-user directory; an empty text for no journal at all (only the
// benchmarks measure a run without one).
using JournalDirectory = std::optional<QString>;

// Preview (`apply_changes` false) or Apply: checks the form (a failed check
// shows one box and logs nothing; so does a scheme that cannot be had, see
// scheme_for_run in commands/map_rules_file.h), writes the header, runs the rename pass
// and writes the closing lines; any failure leaving the pass becomes a
// "[FATAL]" line. Returns false when a check stopped it. Apply journals every
// change first; when the journal cannot be written it changes nothing and
// says so in an "[ERROR]" line. `workers` is the pass's
// engine::RenameParameters::workers (0 chooses).
bool run_renamer(const FormValues& form,
                 bool apply_changes,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 const EventSink& sink,
                 const JournalDirectory& journal = std::nullopt,
                 int workers = 0);
bool run_renamer(const FormValues& form,
                 bool apply_changes,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 const Logger& logger);

inline const QString APPLY_QUESTION_TITLE = QStringLiteral("Apply changes");
inline const QString APPLY_QUESTION_TEXT =
    QStringLiteral("Are you sure you want to apply the renaming changes?\n"
                   "This will rename folders and/or files on disk.");

// Apply: asks first, then runs. Returns false when the answer was not Yes or
// a check stopped the run.
bool run_apply(const FormValues& form,
               Prompter& prompter,
               const SelectionQuery& selection,
               const EventSink& sink,
               const JournalDirectory& journal = std::nullopt);
bool run_apply(const FormValues& form,
               Prompter& prompter,
               const SelectionQuery& selection,
               const Logger& logger);

// What Cleanup keeps besides the images in the variant folders and their
// sidecars.
struct CleanupOptions
{
    // Keep the files whose names match `library_files`, with their sidecars,
    // and inside a nested folder that holds such a file only those files
    // (the folder itself is not binned whole).
    bool keep_library_files = false;
    QStringList library_files = state::DEFAULT_LIBRARY_FILES;
};

// Cleanup: lists every non-image file and nested folder in the selected
// variant folders, asks, and moves them to the trash. Returns false when a
// box stopped it before anything was listed. Every move is journaled first,
// with where the item went. The listings and moves of `workers` variant
// folders run side by side (the moves only where Trash::concurrent()); 1 does
// one after another on the caller's thread; 0 chooses:
// engine::DEFAULT_WORKERS where the root lies on a share, else 1. Either way
// the events, the tree and the names in the trash are those of a run that
// does one after another, and the sink is called on the caller's thread only.
bool run_cleanup(const QString& root_text,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 Trash& trash,
                 const EventSink& sink,
                 const JournalDirectory& journal = std::nullopt,
                 int workers = 0,
                 const CleanupOptions& options = {});
bool run_cleanup(const QString& root_text,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 Trash& trash,
                 const Logger& logger);

} // namespace commands
