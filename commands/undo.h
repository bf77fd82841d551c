#pragma once

// Undo and history: reading the undo journals back (commands/journal.h). Undo
// reverses a root's newest journaled run that is not undone yet, change by
// change, newest first, through the one executor; history lists the runs.
// Both check the root as every command does (checked_root) and take the same
// test of whether a name is taken.

#include "commands/commands.h"
#include "engine/events.h"
#include "engine/path.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace commands {

// How an undo ended.
enum class UndoResult
{
    Refused,       // a box stopped it (no root, not a folder)
    NothingToUndo, // no journaled run on the root is left to undo
    Declined,      // the answer was not Yes
    Ran,           // it ran; its events say whether everything came back
};

inline const QString UNDO_QUESTION_TITLE = QStringLiteral("Undo last run");

// Undo: reverses the most recent journaled Apply, Cleanup or Organize on the
// root that has not been undone, in reverse order, after asking. Never overwrites and
// never deletes: a change that cannot be reversed gets an "[ERROR][UNDO]"
// line and stays. Journaled itself, so an interrupted undo finishes when run
// again.
UndoResult run_undo(const QString& root_text,
                    Prompter& prompter,
                    const EventSink& sink,
                    const JournalDirectory& journal = std::nullopt);

// The run run_undo would reverse on `root_text`: its command ("apply",
// "cleanup" or "organize") and how many changes an undo would reverse. Nothing when the
// root is not given, is not a folder, or has no run left to undo. Asks
// nothing and changes nothing; cheap enough to ask as a root is typed: it
// reads the first and last line of each journal, and a journal in full only
// when its run was killed or an undo of it was interrupted.
struct UndoableRun
{
    QString command;
    qint64 changes = 0;
};
std::optional<UndoableRun> undoable_run(const QString& root_text,
                                        const JournalDirectory& journal = std::nullopt);

// The newest run that run_undo could reverse on any root whose folder is
// there: what "Undo last run" offers while no root is given. Its root is the
// journal's (absolute), which run_undo takes as it is. Asks nothing and
// changes nothing; reads the journals as undoable_run does.
struct NewestUndoableRun
{
    Path root;
    UndoableRun run;
};
std::optional<NewestUndoableRun> newest_undoable_run(const JournalDirectory& journal = std::nullopt);

// One journaled run, as history lists it.
struct HistoryEntry
{
    QString journal; // the journal's file name
    QString command; // "apply", "cleanup", "organize" or "undo"
    Path root;
    QDateTime started;
    qint64 changes = 0;  // made, or for an undo reversed
    bool undone = false; // an undo of this run reached its end
    QString status;      // what the line adds in parentheses, or empty
    QString undoes;      // an undo: the journal of the run it reverses
};

using HistorySink = std::function<void(const HistoryEntry& entry, const engine::Event& event)>;

// The journaled runs, newest first, on `root_text` only when it is not empty:
// one HistoryEntry event each, to `entries` with the run's facts when given,
// else to `sink`; other lines go to `sink`.
void run_history(const QString& root_text,
                 const EventSink& sink,
                 const JournalDirectory& journal = std::nullopt,
                 const HistorySink& entries = {});

} // namespace commands
