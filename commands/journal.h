#pragma once

// The undo journal: every Apply, Cleanup, Organize and Undo writes one JSON
// Lines file in journal/ of the per-user directory, a header line and then
// one line before and one line after each change, so that a run killed at any
// moment leaves a record from which undo can put everything back. The lines
// are described, and their keys named, in commands/journal_schema.h; the sync
// that makes them durable is the one part written per system
// (commands/journal_sync.h).

#include "commands/executor.h"
#include "engine/events.h"
#include "engine/path.h"
#include "engine/plan.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commands {

using engine::Path;

class FileSyncer;

inline constexpr int JOURNAL_FORMAT = 1;
inline constexpr int JOURNALS_KEPT = 100;

// journal/ in the per-user directory.
QString journal_directory();

// Removes all but the `kept` newest journals of `directory`. The commands
// call it once their run's journal is finished.
void keep_newest_journals(const QString& directory, int kept = JOURNALS_KEPT);

// The root as journals record it: absolute, with "." and ".." resolved, so a
// run and its undo agree however the root was typed.
Path journal_root(const Path& root);

// Writes one run's journal. Every intent goes out with one write call on a
// file opened for appending (unbuffered, so each line is one write() to the
// system) before its change is made, so whatever was written survives the
// process being killed; the outcome of a rename goes out with the next line;
// finish() syncs the file. Thread-safe.
class JournalWriter : public StepJournal
{
public:
    // Creates a new journal in `directory` and writes its header. `options`
    // is a JSON object text ("{…}"); `undoes` the file name of the run an
    // undo reverses. Returns nothing and sets `error` when it cannot.
    static std::unique_ptr<JournalWriter> create(const QString& directory,
                                                 const QString& command,
                                                 const Path& root,
                                                 const QByteArray& options,
                                                 const QString& undoes,
                                                 QString* error);
    ~JournalWriter() override;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    const QString& file_path() const { return m_path; }

    // The executor's hook (StepJournal). A step that reverses change N of
    // the run an undo reverses is journaled as {"undo":N}.
    std::optional<QString> before_steps(std::span<const engine::Step* const> steps) override;
    void after_step(const engine::Step& step, const engine::Event& outcome, bool made) override;

    // Writes the closing line and hands the file to the disk. A journal with
    // nothing to undo (no change, or only failed ones) is removed.
    void finish();

private:
    JournalWriter(QString path, Path root, Path given_root);
    std::optional<QString> write_line(QByteArray& line);
    // Writes the pending outcomes and `data` in one call (the lock held).
    std::optional<QString> write_out(const char* data, qsizetype size);
    // "in" for an entry of `folder`: nothing for the root itself. The lock
    // held.
    void append_place(std::string& line, const Path& folder);
    // A member naming `path` below the root.
    void append_relative(std::string& line, std::string_view key, const Path& path);
    // The intent line of one step (the lock held).
    void append_intent(std::string& lines, const engine::Step& step);

    QString m_path;
    QFile m_file;
    Path m_root;       // as journals record it: absolute
    Path m_given_root; // as the run names it, the start of every path it reports
    QMutex m_mutex;
    std::string m_pending;  // outcome lines that go out with the next line
    std::string m_lines;    // the intents being written, kept for its capacity
    QString m_place_folder; // the folder of the last "in" made, and that "in"
    std::string m_place;
    qint64 m_unsynced = 0; // bytes written since a sync was last asked for
    static constexpr qint64 SYNC_STEP = 1 << 20;
    std::unique_ptr<FileSyncer> m_syncer; // made once the file outgrows SYNC_STEP
    qint64 m_next = 1;
    qint64 m_changes = 0;
    std::atomic<qint64> m_failed = 0; // changes whose outcome was a failure
    std::optional<QString> m_failure;
    bool m_finished = false;
    bool m_undo = false; // it records an undo
};

// One change as a journal recorded it.
struct JournalChange
{
    enum class Kind
    {
        Folder,
        File,
        Trash,
        Move,         // old_name and new_name are paths below the root, names joined by "/"
        MakeFolder,   // new_name is the folder made
        RemoveFolder, // old_name is the folder removed
    };
    enum class Outcome
    {
        Unknown, // the run ended between the intent and the outcome
        Done,
        Failed
    };
    qint64 n = 0;
    Kind kind = Kind::Folder;
    QString in; // variant folder name, empty for the root
    QString old_name;
    QString new_name;
    bool is_folder = false;
    Outcome outcome = Outcome::Unknown;
    Path trashed;
    Path trash_info;
};

// One journaled run.
struct JournalRun
{
    QString file_name;
    QString command; // "apply", "cleanup" or "undo"
    Path root;
    QDateTime started;
    QString version;
    QString undoes;     // undo runs: the file name of the run reversed
    bool ended = false; // its closing line is there
    // Apply and Cleanup: the changes that were made, as its closing line
    // counts them (announced less failed); nothing when it does not say.
    std::optional<qint64> made_at_end;
    std::vector<JournalChange> changes;
    // Undo runs: the changes of the undone run they reversed (Done), tried
    // (Unknown) or could not reverse (Failed).
    QHash<qint64, JournalChange::Outcome> reversals;
};

// Every readable journal in `directory`, newest first. Lines that cannot be
// read (a line cut short by a power cut) are skipped.
std::vector<JournalRun> read_journals(const QString& directory);

// The journal file names in `directory`, newest first.
QStringList journal_names(const QString& directory);

// One journal file, read as read_journals reads it; nothing when it cannot be
// opened or has no header. Without `with_changes` only its header and its
// last line are read: `changes` and `reversals` stay empty, `ended` is set.
std::optional<JournalRun> read_journal(const QString& path, bool with_changes = true);

} // namespace commands
