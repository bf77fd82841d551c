// Undo and history: reading the journals back.

#include "commands/commands.h"
#include "commands/journal.h"
#include "engine/fs/folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace commands {

namespace {

using namespace Qt::StringLiterals;
using engine::Event;
using engine::EventKind;
using Outcome = JournalChange::Outcome;
using Kind = JournalChange::Kind;

// True when something, even a link that leads nowhere, has this name.
bool name_taken(const Path& path)
{
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path.native(), ec);
    return std::filesystem::exists(status) || status.type() == std::filesystem::file_type::unknown;
}

QString command_label(const QString& command)
{
    if (command == u"apply")
        return u"Apply"_s;
    if (command == u"cleanup")
        return u"Cleanup"_s;
    if (command == u"undo")
        return u"Undo"_s;
    return command;
}

QString when(const QDateTime& started)
{
    return started.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// The folder a change was made in, below `root` (the root as the user gave
// it, which names the journal's root).
Path place_of(const Path& root, const JournalChange& change)
{
    return change.in.isEmpty() ? root : root.child(change.in);
}

// A change that may have been made: its outcome line says so, or the run
// ended before it could say.
bool may_be_made(const JournalChange& change)
{
    return change.outcome != Outcome::Failed;
}

qint64 made_count(const JournalRun& run)
{
    qint64 count = 0;
    for (const JournalChange& change : run.changes)
        count += may_be_made(change) ? 1 : 0;
    return count;
}

// Undo runs of `target`, and whether one of them ran to its end.
struct UndoState
{
    bool completed = false;
    bool started = false;
    QHash<qint64, Outcome> reversals; // merged, oldest undo first
};

UndoState undo_state(const std::vector<JournalRun>& runs, const JournalRun& target)
{
    UndoState state;
    // `runs` is newest first; merge the oldest first so the latest try counts.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (it->command != u"undo" || it->undoes != target.file_name)
            continue;
        state.started = true;
        state.completed = state.completed || it->ended;
        for (auto r = it->reversals.cbegin(); r != it->reversals.cend(); ++r) {
            if (state.reversals.value(r.key(), Outcome::Unknown) != Outcome::Done)
                state.reversals.insert(r.key(), r.value());
        }
    }
    return state;
}

// The journals of one folder, newest first, read only as far as a question
// needs: the first and last line of each at once, and the whole of a
// journal only when its changes are asked for. A journal of a large Apply
// holds tens of thousands of lines, while most questions are about one root.
class Journals
{
public:
    explicit Journals(const QString& directory)
        : m_dir(directory)
    {
        for (const QString& name : journal_names(directory)) {
            if (std::optional<JournalRun> run = read_journal(m_dir.filePath(name), false)) {
                m_runs.push_back(std::move(*run));
                m_whole.push_back(false);
            }
        }
    }

    std::size_t size() const { return m_runs.size(); }

    // The header of journal `i` and whether it ended.
    const JournalRun& header(std::size_t i) const { return m_runs[i]; }

    // Journal `i` with its changes and reversals.
    const JournalRun& whole(std::size_t i)
    {
        if (!m_whole[i]) {
            if (std::optional<JournalRun> run = read_journal(m_dir.filePath(m_runs[i].file_name)))
                m_runs[i] = std::move(*run);
            m_whole[i] = true;
        }
        return m_runs[i];
    }

private:
    QDir m_dir;
    std::vector<JournalRun> m_runs;
    std::vector<bool> m_whole;
};

// The run an undo on a root reverses, and what is left of it to reverse.
struct UndoTarget
{
    JournalRun run;
    UndoState state;
    // Newest first: the changes that may have been made and are not
    // reversed yet, in the order an undo reverses them.
    std::vector<JournalChange> to_reverse;
    qint64 already = 0; // changes an interrupted undo reversed
    qint64 count = 0;   // the changes an undo would reverse
};

// The newest Apply or Cleanup on `key` (a journal root) that made a change
// and has not been undone to its end. Without `with_changes` only `count`
// is wanted: a run that ended and that no undo has touched is then counted
// from its closing line, and its changes are not read.
std::optional<UndoTarget> find_undo_target(Journals& journals, const Path& key, bool with_changes)
{
    for (std::size_t i = 0; i < journals.size(); ++i) {
        const JournalRun& head = journals.header(i);
        if ((head.command != u"apply" && head.command != u"cleanup") || head.root != key)
            continue;
        // Its undo runs, newest first; one that ended settles it without
        // reading any journal whole.
        std::vector<std::size_t> undos;
        bool completed = false;
        for (std::size_t u = 0; u < journals.size(); ++u) {
            const JournalRun& other = journals.header(u);
            if (other.command == u"undo" && other.undoes == head.file_name) {
                undos.push_back(u);
                completed = completed || other.ended;
            }
        }
        if (completed)
            continue;
        if (!with_changes && undos.empty() && head.made_at_end) {
            if (*head.made_at_end <= 0)
                continue;
            UndoTarget target;
            target.run = head;
            target.count = *head.made_at_end;
            return target;
        }
        const JournalRun& run = journals.whole(i);
        if (made_count(run) == 0)
            continue;
        std::vector<JournalRun> undo_runs;
        for (const std::size_t u : undos)
            undo_runs.push_back(journals.whole(u));
        UndoTarget target;
        target.state = undo_state(undo_runs, run);
        if (target.state.completed)
            continue;
        target.run = run;
        for (auto it = run.changes.rbegin(); it != run.changes.rend(); ++it) {
            if (!may_be_made(*it))
                continue;
            if (target.state.reversals.value(it->n, Outcome::Failed) == Outcome::Done) {
                ++target.already;
                continue;
            }
            target.to_reverse.push_back(*it);
        }
        target.count = qint64(target.to_reverse.size());
        return target;
    }
    return std::nullopt;
}

QString journal_folder(const JournalDirectory& journal)
{
    return journal ? *journal : journal_directory();
}

// Where journals are read from: journal/ also when runs write none.
QString journal_source(const JournalDirectory& journal)
{
    const QString directory = journal_folder(journal);
    return directory.isEmpty() ? journal_directory() : directory;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// Where an item went in the home trash when the run ended before its journal
// could say: the newest record naming its path whose entry is still there.
std::optional<TrashedItem> find_in_trash(const Path& original)
{
    const QString data_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data_home.isEmpty())
        return std::nullopt;
    const Path trash = Path(data_home).child(u"Trash"_s);
    const Path info_dir = trash.child(u"info"_s);
    const QByteArray wanted = engine::encode_bytes(original.text());
    std::optional<TrashedItem> found;
    QByteArray found_date;
    // Listed and read by their exact bytes: a record of an item whose name is
    // not valid UTF-8 has such a name too, which QDir and QFile would mangle.
    const engine::OpenFolder records(info_dir);
    for (const engine::NamedEntry& record : records.entries()) {
        if (record.kind != engine::EntryKind::File || !record.name.endsWith(u".trashinfo"_s))
            continue;
        const Path record_path = info_dir.child(record.name);
        std::ifstream file(record_path.native(), std::ios::binary);
        if (!file)
            continue;
        QByteArray path;
        QByteArray date;
        for (std::string line; std::getline(file, line);) {
            const QByteArray bytes = QByteArray::fromStdString(line);
            if (bytes.startsWith("Path="))
                path = QByteArray::fromPercentEncoding(bytes.mid(5));
            else if (bytes.startsWith("DeletionDate="))
                date = bytes.mid(13);
        }
        if (path != wanted || (found && date < found_date))
            continue;
        TrashedItem item;
        item.file = trash.child(u"files"_s).child(record.name.chopped(qsizetype(qstrlen(".trashinfo"))));
        item.info = record_path;
        if (!name_taken(item.file))
            continue;
        found = item;
        found_date = date;
    }
    return found;
}
#else
std::optional<TrashedItem> find_in_trash(const Path&)
{
    return std::nullopt;
}
#endif

class Undoer
{
public:
    Undoer(const Path& root, JournalWriter* writer, const EventSink& sink)
        : m_root(root)
        , m_writer(writer)
        , m_sink(sink)
    {}

    qint64 reversed = 0;
    qint64 errors = 0;
    bool stopped = false;

    void fail(const QString& text, const JournalChange& change, const Path& place)
    {
        Event event;
        event.kind = EventKind::UndoFailed;
        event.folder = place;
        event.name = change.new_name;
        event.new_name = change.old_name;
        event.path = place.child(change.old_name);
        event.is_folder = change.is_folder;
        event.text = text;
        m_sink(event);
        ++errors;
    }

    // Records the attempt first; false when the journal refused it.
    bool begin(qint64 n)
    {
        if (!m_writer)
            return true;
        if (const auto refused = m_writer->before_reversal(n)) {
            Event event;
            event.kind = EventKind::UndoFailed;
            event.text = u"Cannot write the undo journal, so nothing more is changed: "_s + *refused;
            m_sink(event);
            ++errors;
            stopped = true;
            return false;
        }
        return true;
    }

    void end(qint64 n, const std::optional<QString>& error)
    {
        if (m_writer)
            m_writer->after_reversal(n, error);
    }

    void reverse_rename(const JournalChange& change)
    {
        const Path place = place_of(m_root, change);
        const Path now = place.child(change.new_name);
        const Path before = place.child(change.old_name);
        const QString what = change.is_folder ? u"folder"_s : u"file"_s;
        const QString head =
            u"Cannot rename %1 '%2' back to '%3': "_s.arg(what, change.new_name, change.old_name);
        if (change.outcome == Outcome::Unknown) {
            // The run ended between the intent and its outcome: the disk
            // tells whether the rename was made.
            const bool has_new = name_taken(now);
            const bool has_old = name_taken(before);
            if (has_old && !has_new)
                return; // never made: nothing to reverse
            if (has_old && has_new) {
                fail(head + u"both names exist, so it cannot tell which one the run made"_s, change, place);
                return;
            }
        }
        if (!name_taken(now)) {
            fail(head + u"'%1' is no longer there"_s.arg(change.new_name), change, place);
            return;
        }
        if (name_taken(before)) {
            fail(head + u"'%1' is taken"_s.arg(change.old_name), change, place);
            return;
        }
        if (!begin(change.n))
            return;
        const std::optional<QString> error = engine::rename_no_replace(now, before);
        end(change.n, error);
        if (error) {
            fail(head + *error, change, place);
            return;
        }
        Event event;
        event.kind = EventKind::UndoRenamed;
        event.folder = place;
        event.name = change.new_name;
        event.new_name = change.old_name;
        event.is_folder = change.is_folder;
        m_sink(event);
        ++reversed;
    }

    void restore(const JournalChange& change)
    {
        const Path place = place_of(m_root, change);
        const Path original = place.child(change.old_name);
        TrashedItem trashed{change.trashed, change.trash_info};
        if (change.outcome == Outcome::Unknown || trashed.file.text().isEmpty()) {
            if (name_taken(original) && change.outcome == Outcome::Unknown)
                return; // never moved
            if (const auto found = find_in_trash(original)) {
                trashed = *found;
            } else {
                fail(u"Cannot restore '%1': it is not in the trash"_s.arg(original.text()), change, place);
                return;
            }
        }
        if (!begin(change.n))
            return;
        const std::optional<QString> error = restore_from_trash(trashed, original);
        end(change.n, error);
        if (error) {
            fail(u"Cannot restore '%1': %2"_s.arg(original.text(), *error), change, place);
            return;
        }
        Event event;
        event.kind = EventKind::UndoRestored;
        event.folder = place;
        event.name = change.old_name;
        event.path = original;
        event.is_folder = change.is_folder;
        event.trashed = trashed.file;
        event.trash_info = trashed.info;
        m_sink(event);
        ++reversed;
    }

private:
    Path m_root;
    JournalWriter* m_writer;
    const EventSink& m_sink;
};

// The question an undo asks before it changes anything.
QString undo_question(const QString& command, const Path& root, qint64 count)
{
    if (command == u"cleanup")
        return u"Undo the last Cleanup on %1? %2 items will be restored from the trash."_s.arg(root.text())
            .arg(count);
    return u"Undo the last Apply on %1? %2 changes will be reversed."_s.arg(root.text()).arg(count);
}

void info(const EventSink& sink, EventKind kind, const QString& text)
{
    Event event;
    event.kind = kind;
    event.text = text;
    sink(event);
}

} // namespace

std::optional<UndoableRun> undoable_run(const QString& root_text, const JournalDirectory& journal)
{
    const QString text = root_text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const Path root(text);
    if (!root.is_dir())
        return std::nullopt;
    Journals journals(journal_source(journal));
    const std::optional<UndoTarget> found = find_undo_target(journals, journal_root(root), false);
    if (!found)
        return std::nullopt;
    return UndoableRun{found->run.command, found->count};
}

UndoResult
run_undo(const QString& root_text, Prompter& prompter, const EventSink& sink, const JournalDirectory& journal)
{
    const QString text = root_text.trimmed();
    if (text.isEmpty()) {
        prompter.show_error(u"Missing root folder"_s, u"Please choose a root folder first."_s);
        return UndoResult::Refused;
    }
    const Path root(text);
    if (!root.is_dir()) {
        prompter.show_error(u"Invalid root folder"_s,
                            u"The selected path is not a folder:\n"_s + root.text());
        return UndoResult::Refused;
    }
    Journals journals(journal_source(journal));
    const std::optional<UndoTarget> found = find_undo_target(journals, journal_root(root), true);
    if (!found) {
        info(sink, EventKind::UndoInfo, u"Nothing to undo on '%1'."_s.arg(root.text()));
        return UndoResult::NothingToUndo;
    }
    const JournalRun* target = &found->run;
    const UndoState& state = found->state;
    const qint64 already = found->already;
    const qint64 count = found->count;
    if (!prompter.ask_yes_no(UNDO_QUESTION_TITLE, undo_question(target->command, root, count))) {
        info(sink, EventKind::UndoInfo, u"Operation cancelled by user."_s);
        return UndoResult::Declined;
    }

    info(sink, EventKind::Text, u"=== UNDO ==="_s);
    info(sink, EventKind::Text, u"Root folder: "_s + root.text());
    info(sink, EventKind::UndoInfo,
         u"Undoing the %1 of %2: %3 change(s)."_s.arg(command_label(target->command), when(target->started))
             .arg(count));
    if (state.started && already > 0)
        info(sink, EventKind::UndoInfo,
             u"An earlier undo of this run was interrupted; %1 change(s) were already reversed."_s.arg(
                 already));

    std::unique_ptr<JournalWriter> writer;
    const QString journal_dir = journal_folder(journal);
    if (!journal_dir.isEmpty()) {
        QString error;
        writer = JournalWriter::create(journal_dir, u"undo"_s, root, QByteArray(), target->file_name, &error);
        if (!writer) {
            Event event;
            event.kind = EventKind::UndoFailed;
            event.text = u"Cannot write the undo journal, so nothing is changed: "_s + error;
            sink(event);
            return UndoResult::Ran;
        }
    }

    Undoer undoer(root, writer.get(), sink);
    for (const JournalChange& reversal : found->to_reverse) {
        const JournalChange* change = &reversal;
        if (undoer.stopped)
            break;
        // A reversal an interrupted undo may have made: the disk tells.
        if (state.reversals.value(change->n, Outcome::Failed) == Outcome::Unknown) {
            const Path place = place_of(root, *change);
            const Path away = change->kind == Kind::Trash ? change->trashed : place.child(change->new_name);
            if (!away.text().isEmpty() && !name_taken(away) && name_taken(place.child(change->old_name))) {
                if (writer) {
                    writer->before_reversal(change->n);
                    writer->after_reversal(change->n, std::nullopt);
                }
                ++undoer.reversed;
                continue;
            }
        }
        if (change->kind == Kind::Trash)
            undoer.restore(*change);
        else
            undoer.reverse_rename(*change);
    }
    // The undo counts as finished only when it reached its end.
    if (writer && !undoer.stopped)
        writer->finish();
    info(sink, EventKind::UndoInfo,
         u"Completed. Reversed %1 change(s), %2 error(s)."_s.arg(undoer.reversed).arg(undoer.errors));
    return UndoResult::Ran;
}

void run_history(const QString& root_text,
                 const EventSink& sink,
                 const JournalDirectory& journal,
                 const HistorySink& entries)
{
    const std::vector<JournalRun> runs = read_journals(journal_source(journal));
    const QString text = root_text.trimmed();
    const std::optional<Path> key = text.isEmpty() ? std::nullopt : std::optional(journal_root(Path(text)));
    qint64 shown = 0;
    for (const JournalRun& run : runs) {
        if (key && run.root != *key)
            continue;
        HistoryEntry entry;
        if (run.command == u"undo") {
            for (const JournalRun& other : runs) {
                if (other.file_name == run.undoes)
                    entry.status =
                        u"undoes the %1 of %2"_s.arg(command_label(other.command), when(other.started));
            }
            if (!run.ended)
                entry.status += entry.status.isEmpty() ? u"interrupted"_s : u", interrupted"_s;
        } else {
            const UndoState state = undo_state(runs, run);
            entry.undone = state.completed;
            entry.status = state.completed ? u"undone"_s : state.started ? u"undo interrupted"_s : QString();
            if (!run.ended)
                entry.status =
                    entry.status.isEmpty() ? u"run interrupted"_s : u"run interrupted, "_s + entry.status;
        }
        entry.journal = run.file_name;
        entry.command = run.command;
        entry.root = run.root;
        entry.started = run.started;
        entry.undoes = run.undoes;
        entry.changes = run.command == u"undo"
                            ? qint64(std::count_if(run.reversals.cbegin(), run.reversals.cend(),
                                                   [](Outcome o) { return o == Outcome::Done; }))
                            : made_count(run);
        Event event;
        event.kind = EventKind::HistoryEntry;
        event.folder = run.root;
        event.name = run.command;
        event.new_name = run.file_name;
        event.text = u"%1  %2  '%3'  %4 change(s)"_s
                         .arg(when(run.started), command_label(run.command).leftJustified(7), run.root.text())
                         .arg(entry.changes) +
                     (entry.status.isEmpty() ? QString() : u"  ("_s + entry.status + u')');
        if (entries)
            entries(entry, event);
        else
            sink(event);
        ++shown;
    }
    if (shown == 0)
        info(sink, EventKind::Info,
             key ? u"No journaled runs on '%1'."_s.arg(key->text()) : u"No journaled runs."_s);
}

std::optional<NewestUndoableRun> newest_undoable_run(const JournalDirectory& journal)
{
    Journals journals(journal_source(journal));
    // Each root's newest undoable run and its journal, looked for once.
    QHash<Path, std::optional<NewestUndoableRun>> on_root;
    QHash<Path, QString> journal_of;
    for (std::size_t i = 0; i < journals.size(); ++i) {
        const JournalRun& head = journals.header(i);
        if (head.command != u"apply" && head.command != u"cleanup")
            continue;
        if (!on_root.contains(head.root)) {
            std::optional<UndoTarget> found;
            if (head.root.is_dir())
                found = find_undo_target(journals, head.root, false);
            on_root.insert(head.root, found ? std::optional(NewestUndoableRun{
                                                  head.root, UndoableRun{found->run.command, found->count}})
                                            : std::nullopt);
            journal_of.insert(head.root, found ? found->run.file_name : QString());
        }
        // Journals come newest first: the first run met that is its root's
        // newest undoable one is the newest of all.
        if (journal_of.value(head.root) == head.file_name)
            return on_root.value(head.root);
    }
    return std::nullopt;
}

} // namespace commands
