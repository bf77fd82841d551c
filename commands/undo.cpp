// Undo and history: reading the journals back.

#include "commands/undo.h"

#include "commands/executor.h"
#include "commands/journal.h"
#include "commands/support.h"
#include "engine/fs/folder.h"
#include "engine/plan.h"

#include <QDir>

#include <algorithm>

namespace commands {

namespace {

using namespace Qt::StringLiterals;
using engine::Event;
using engine::EventKind;
using Outcome = JournalChange::Outcome;
using Kind = JournalChange::Kind;

QString command_label(const QString& command)
{
    if (command == u"apply")
        return u"Apply"_s;
    if (command == u"cleanup")
        return u"Cleanup"_s;
    if (command == u"organize")
        return u"Organize"_s;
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

// The commands whose runs an undo reverses.
bool undoable_command(const QString& command)
{
    return command == u"apply" || command == u"cleanup" || command == u"organize";
}

// A path below `root` as the journal writes it: names joined by "/".
Path below(const Path& root, const QString& relative)
{
    Path path = root;
    for (const QString& name : relative.split(u'/', Qt::SkipEmptyParts))
        path = path.child(name);
    return path;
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
        if (!undoable_command(head.command) || head.root != key)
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

// Plans the reversal of one change, as the disk is when its turn comes: an
// earlier reversal may have freed its name or made its folder again.
class Reverser
{
public:
    Reverser(const Path& root,
             const UndoState& state,
             const std::vector<JournalChange>& changes,
             qint64& recorded)
        : m_root(root)
        , m_state(state)
        , m_recorded(recorded)
    {
        for (const JournalChange& change : changes) {
            if (const std::optional<QString> key = new_key(change)) {
                m_claims[*key].push_back(&change);
                m_vacated[*old_key(change)].push_back(change.n);
            }
        }
    }

    engine::StepGroup plan(const JournalChange& change) const
    {
        engine::StepGroup group;
        // A reversal an interrupted undo may have made: the disk tells.
        if (m_state.reversals.value(change.n, Outcome::Failed) == Outcome::Unknown && made_already(change)) {
            engine::Step step;
            step.action = engine::Action::Record;
            step.event.kind = event_kind(CommandKind::UndoRenamed);
            step.reverses = change.n;
            group.steps.push_back(std::move(step));
            ++m_recorded;
            return group;
        }
        switch (change.kind) {
        case Kind::Trash:
            restore(change, group);
            break;
        case Kind::Folder:
        case Kind::File:
            rename_back(change, group);
            break;
        case Kind::Move:
            move_back(change, group);
            break;
        case Kind::MakeFolder:
            remove_made(change, group);
            break;
        case Kind::RemoveFolder:
            make_again(change, group);
            break;
        }
        return group;
    }

private:
    // Where a rename or a move put its entry, and where it took it from, as
    // one text per place: the folder it was made in and the name, or the
    // path below the root.
    static std::optional<QString> new_key(const JournalChange& change)
    {
        if (change.kind == Kind::File || change.kind == Kind::Folder)
            return change.in + u'\n' + change.new_name;
        if (change.kind == Kind::Move)
            return u'\n' + change.new_name;
        return std::nullopt;
    }
    static std::optional<QString> old_key(const JournalChange& change)
    {
        if (change.kind == Kind::File || change.kind == Kind::Folder)
            return change.in + u'\n' + change.old_name;
        if (change.kind == Kind::Move)
            return u'\n' + change.old_name;
        return std::nullopt;
    }

    // Whether an interrupted change whose old and new names both exist was
    // refused: an earlier change of the run made that new name, and nothing
    // of the run moved it away since, so the no-replace rename found it
    // taken. (Two resolutions of one map both aim at its one name; the run
    // can end between the second's intent and its [SKIP].)
    bool refused_as_taken(const JournalChange& change) const
    {
        const QString key = *new_key(change);
        for (const JournalChange* earlier : m_claims.value(key)) {
            if (earlier->n >= change.n)
                continue;
            const bool made = earlier->outcome == Outcome::Done ||
                              (earlier->outcome == Outcome::Unknown &&
                               !name_taken(change.kind == Kind::Move
                                               ? below(m_root, earlier->old_name)
                                               : place_of(m_root, *earlier).child(earlier->old_name)));
            if (!made)
                continue;
            const QList<qint64> vacated = m_vacated.value(key);
            const bool moved_away = std::any_of(vacated.cbegin(), vacated.cend(),
                                                [&](qint64 n) { return n > earlier->n && n < change.n; });
            if (!moved_away)
                return true;
        }
        return false;
    }

    bool made_already(const JournalChange& change) const
    {
        const Path place = place_of(m_root, change);
        switch (change.kind) {
        case Kind::Trash:
            return !change.trashed.text().isEmpty() && !name_taken(change.trashed) &&
                   name_taken(place.child(change.old_name));
        case Kind::Folder:
        case Kind::File:
            return !name_taken(place.child(change.new_name)) && name_taken(place.child(change.old_name));
        case Kind::Move:
            return !name_taken(below(m_root, change.new_name)) && name_taken(below(m_root, change.old_name));
        case Kind::MakeFolder:
            return !name_taken(below(m_root, change.new_name));
        case Kind::RemoveFolder:
            return below(m_root, change.old_name).is_dir();
        }
        return false;
    }

    static void
    fail(engine::StepGroup& group, const QString& text, const JournalChange& change, const Path& place)
    {
        engine::Step step;
        step.event.kind = event_kind(CommandKind::UndoFailed);
        step.event.folder = place;
        step.event.name = change.new_name;
        step.event.new_name = change.old_name;
        step.event.path = place.child(change.old_name);
        step.event.is_folder = change.is_folder;
        step.event.text = text;
        group.steps.push_back(std::move(step));
    }

    // A failure of Organize's reversals, about full paths.
    static void fail_at(
        engine::StepGroup& group, const QString& text, const Path& now, const Path& before, bool is_folder)
    {
        engine::Step step;
        step.event.kind = event_kind(CommandKind::UndoFailed);
        step.event.folder = now.parent();
        step.event.name = now.name();
        step.event.path = before;
        step.event.is_folder = is_folder;
        step.event.text = text;
        group.steps.push_back(std::move(step));
    }

    void rename_back(const JournalChange& change, engine::StepGroup& group) const
    {
        const Path place = place_of(m_root, change);
        const Path now = place.child(change.new_name);
        const Path before = place.child(change.old_name);
        const QString what = change.is_folder ? u"folder"_s : u"file"_s;
        const QString head =
            u"Cannot rename %1 '%2' back to '%3': "_s.arg(what, change.new_name, change.old_name);
        // A rename that changed only the letter case, where the system takes
        // no notice of case: both names name the one entry, so neither can
        // tell anything; it is renamed back by the no-replace rule.
        const bool case_only = engine::same_name(change.new_name, change.old_name);
        if (change.outcome == Outcome::Unknown && !case_only) {
            // The run ended between the intent and its outcome: the disk
            // tells whether the rename was made.
            const bool has_new = name_taken(now);
            const bool has_old = name_taken(before);
            if (has_old && !has_new)
                return; // never made: nothing to reverse
            if (has_old && has_new && refused_as_taken(change))
                return; // never made: an earlier change had taken its name
            if (has_old && has_new) {
                fail(group, head + u"both names exist, so it cannot tell which one the run made"_s, change,
                     place);
                return;
            }
        }
        if (!name_taken(now)) {
            fail(group, head + u"'%1' is no longer there"_s.arg(change.new_name), change, place);
            return;
        }
        if (!case_only && name_taken(before)) {
            fail(group, head + u"'%1' is taken"_s.arg(change.old_name), change, place);
            return;
        }
        engine::Step step;
        step.action = engine::Action::Rename;
        step.event.kind = event_kind(CommandKind::UndoRenamed);
        step.event.folder = place;
        step.event.name = change.new_name;
        step.event.new_name = change.old_name;
        step.event.path = before;
        step.event.is_folder = change.is_folder;
        step.event.text = head;
        step.reverses = change.n;
        group.steps.push_back(std::move(step));
    }

    void restore(const JournalChange& change, engine::StepGroup& group) const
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
                fail(group, u"Cannot restore '%1': it is not in the trash"_s.arg(original.text()), change,
                     place);
                return;
            }
        }
        engine::Step step;
        step.action = engine::Action::Restore;
        step.event.kind = event_kind(CommandKind::UndoRestored);
        step.event.folder = place;
        step.event.name = change.new_name;
        step.event.new_name = change.old_name;
        step.event.path = original;
        step.event.is_folder = change.is_folder;
        step.event.trashed = trashed.file;
        step.event.trash_info = trashed.info;
        step.event.text = u"Cannot restore '%1': "_s.arg(original.text());
        step.reverses = change.n;
        group.steps.push_back(std::move(step));
    }

    void move_back(const JournalChange& change, engine::StepGroup& group) const
    {
        const Path now = below(m_root, change.new_name);
        const Path before = below(m_root, change.old_name);
        const QString head = u"Cannot move '%1' back to '%2': "_s.arg(now.text(), before.text());
        if (change.outcome == Outcome::Unknown) {
            const bool has_new = name_taken(now);
            const bool has_old = name_taken(before);
            if (has_old && !has_new)
                return; // never made
            if (has_old && has_new && refused_as_taken(change))
                return; // never made: an earlier change had taken its path
            if (has_old && has_new) {
                fail_at(group, head + u"both exist, so it cannot tell which one the run moved"_s, now, before,
                        change.is_folder);
                return;
            }
        }
        if (!name_taken(now)) {
            fail_at(group, head + u"it is no longer there"_s, now, before, change.is_folder);
            return;
        }
        if (name_taken(before)) {
            fail_at(group, head + u"'%1' is taken"_s.arg(before.text()), now, before, change.is_folder);
            return;
        }
        engine::Step step;
        step.action = engine::Action::Move;
        step.event.kind = event_kind(CommandKind::UndoMoved);
        step.event.folder = now.parent();
        step.event.name = now.name();
        step.event.path = before;
        step.event.is_folder = change.is_folder;
        step.event.text = head;
        step.reverses = change.n;
        group.steps.push_back(std::move(step));
    }

    void remove_made(const JournalChange& change, engine::StepGroup& group) const
    {
        const Path made = below(m_root, change.new_name);
        if (!name_taken(made)) {
            if (change.outcome != Outcome::Unknown)
                fail_at(group, u"Cannot remove folder '%1': it is no longer there"_s.arg(made.text()), made,
                        made, true);
            return; // never made
        }
        engine::Step step;
        step.action = engine::Action::RemoveFolder;
        step.event.kind = event_kind(CommandKind::UndoFolderRemoved);
        step.event.path = made;
        step.event.is_folder = true;
        step.event.text = u"Cannot remove folder '%1': "_s.arg(made.text());
        step.reverses = change.n;
        group.steps.push_back(std::move(step));
    }

    void make_again(const JournalChange& change, engine::StepGroup& group) const
    {
        const Path removed = below(m_root, change.old_name);
        if (name_taken(removed)) {
            if (change.outcome != Outcome::Unknown)
                fail_at(group, u"Cannot make folder '%1' again: the name is taken"_s.arg(removed.text()),
                        removed, removed, true);
            return; // never removed
        }
        engine::Step step;
        step.action = engine::Action::MakeFolder;
        step.event.kind = event_kind(CommandKind::UndoFolderMade);
        step.event.path = removed;
        step.event.is_folder = true;
        step.event.text = u"Cannot make folder '%1' again: "_s.arg(removed.text());
        step.reverses = change.n;
        group.steps.push_back(std::move(step));
    }

    Path m_root;
    const UndoState& m_state;
    qint64& m_recorded;
    QHash<QString, QList<const JournalChange*>> m_claims; // by new_key
    QHash<QString, QList<qint64>> m_vacated;              // by old_key
};

// The question an undo asks before it changes anything.
QString undo_question(const QString& command, const Path& root, qint64 count)
{
    if (command == u"cleanup")
        return u"Undo the last Cleanup on %1? %2 items will be restored from the trash."_s.arg(root.text())
            .arg(count);
    if (command == u"organize")
        return u"Undo the last Organize on %1? %2 changes will be reversed."_s.arg(root.text()).arg(count);
    return u"Undo the last Apply on %1? %2 changes will be reversed."_s.arg(root.text()).arg(count);
}

} // namespace

std::optional<UndoableRun> undoable_run(const QString& root_text, const JournalDirectory& journal)
{
    const std::optional<Path> root = checked_root(root_text);
    if (!root)
        return std::nullopt;
    Journals journals(journal_source(journal));
    const std::optional<UndoTarget> found = find_undo_target(journals, journal_root(*root), false);
    if (!found)
        return std::nullopt;
    return UndoableRun{found->run.command, found->count};
}

UndoResult
run_undo(const QString& root_text, Prompter& prompter, const EventSink& sink, const JournalDirectory& journal)
{
    const std::optional<Path> checked = checked_root(root_text, prompter);
    if (!checked)
        return UndoResult::Refused;
    const Path& root = *checked;
    Journals journals(journal_source(journal));
    const std::optional<UndoTarget> found = find_undo_target(journals, journal_root(root), true);
    if (!found) {
        report(sink, CommandKind::UndoInfo, u"Nothing to undo on '%1'."_s.arg(root.text()));
        return UndoResult::NothingToUndo;
    }
    const JournalRun* target = &found->run;
    const UndoState& state = found->state;
    const qint64 already = found->already;
    const qint64 count = found->count;
    if (!prompter.ask_yes_no(UNDO_QUESTION_TITLE, undo_question(target->command, root, count))) {
        report(sink, CommandKind::UndoInfo, u"Operation cancelled by user."_s);
        return UndoResult::Declined;
    }

    report(sink, EventKind::Text, u"=== UNDO ==="_s);
    report(sink, EventKind::Text, u"Root folder: "_s + root.text());
    report(sink, CommandKind::UndoInfo,
           u"Undoing the %1 of %2: %3 change(s)."_s.arg(command_label(target->command), when(target->started))
               .arg(count));
    if (state.started && already > 0)
        report(sink, CommandKind::UndoInfo,
               u"An earlier undo of this run was interrupted; %1 change(s) were already reversed."_s.arg(
                   already));

    std::unique_ptr<JournalWriter> writer;
    const QString journal_dir = journal_folder(journal);
    if (!journal_dir.isEmpty()) {
        QString error;
        writer = JournalWriter::create(journal_dir, u"undo"_s, root, QByteArray(), target->file_name, &error);
        if (!writer) {
            Event event;
            event.kind = event_kind(CommandKind::UndoFailed);
            event.text = u"Cannot write the undo journal, so nothing is changed: "_s + error;
            sink(event);
            return UndoResult::Ran;
        }
    }

    // One unit per change, newest first; each is planned when its turn
    // comes, as the disk is then.
    qint64 reversed = 0;
    qint64 errors = 0;
    const Reverser reverser(root, state, found->to_reverse, reversed);
    engine::Plan plan;
    for (const JournalChange& change : found->to_reverse) {
        engine::PlanUnit unit;
        unit.body = [&reverser, &change](const engine::HeadResult&) { return reverser.plan(change); };
        plan.units.push_back(std::move(unit));
    }
    const EventSink counted = [&](const Event& event) {
        if (event.kind == CommandKind::UndoFailed)
            ++errors;
        else if (event.kind != CommandKind::UndoInfo && event.kind != EventKind::Text)
            ++reversed;
        sink(event);
    };
    execute(plan, {true, writer.get(), nullptr}, counted);
    // The undo counts as finished only when it reached its end: a journal
    // that refused a change (and so stopped the run) gets no closing line.
    end_journal(writer);
    report(sink, CommandKind::UndoInfo,
           u"Completed. Reversed %1 change(s), %2 error(s)."_s.arg(reversed).arg(errors));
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
        event.kind = event_kind(CommandKind::HistoryEntry);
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
        report(sink, EventKind::Info,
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
        if (!undoable_command(head.command))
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
