#include "commands/executor.h"

#include "commands/command_events.h"
#include "engine/fs/folder.h"
#include "engine/ordered_work.h"

#include <atomic>
#include <exception>
#include <utility>
#include <vector>

namespace commands {

namespace {

using engine::Action;
using engine::Event;
using engine::EventKind;
using engine::EventSink;
using engine::Outcome;
using engine::Path;
using engine::Step;
using engine::StepGroup;
using namespace Qt::StringLiterals;

// How many further names a folder Organize makes may try when its name is
// taken: "Rock", "Rock_2" … "Rock_1000".
constexpr int MAX_FOLDER_NAME_TRIES = 1000;

QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The events a step reports for each outcome: for a folder rename
// FolderPlanned, FolderRenaming, FolderRenamed, FolderTargetExists,
// FolderFailed. `announced` is reported before `done` or `failed` (Text where
// a kind has no such line).
struct StepEvents
{
    EventKind planned;
    EventKind announced;
    EventKind done;
    EventKind target_exists;
    EventKind failed;
    EventKind journal_failed; // the journal refused the change
};

// A step's events, by the kind of its planned event.
StepEvents events_of(EventKind planned)
{
    using K = EventKind;
    using C = CommandKind;
    constexpr auto c = event_kind;
    switch (planned) {
    case K::FolderPlanned:
        return {K::FolderPlanned,      K::FolderRenaming, K::FolderRenamed,
                K::FolderTargetExists, K::FolderFailed,   c(C::JournalFailed)};
    case K::FilePlanned:
        return {K::FilePlanned,      K::FileRenaming, K::FileRenamed,
                K::FileTargetExists, K::FileFailed,   c(C::JournalFailed)};
    default:
        break;
    }
    if (const std::optional<CommandKind> kind = command_kind(planned)) {
        switch (*kind) {
        case C::CleanupListed:
            return {c(C::CleanupListed), K::Text,
                    c(C::CleanupBinned), c(C::CleanupFailed),
                    c(C::CleanupFailed), c(C::CleanupJournalFailed)};
        case C::OrganizeMovePlanned:
            return {c(C::OrganizeMovePlanned), K::Text,
                    c(C::OrganizeMoved),       c(C::OrganizeTargetExists),
                    c(C::OrganizeMoveFailed),  c(C::OrganizeJournalFailed)};
        case C::OrganizeFolderPlanned:
            return {c(C::OrganizeFolderPlanned), K::Text,
                    c(C::OrganizeFolderMade),    c(C::OrganizeFolderFailed),
                    c(C::OrganizeFolderFailed),  c(C::OrganizeJournalFailed)};
        case C::OrganizeRemovalPlanned:
            return {c(C::OrganizeRemovalPlanned), K::Text,
                    c(C::OrganizeFolderRemoved),  c(C::OrganizeFolderKept),
                    c(C::OrganizeRemovalFailed),  c(C::OrganizeJournalFailed)};
        default:
            break;
        }
    }
    // Undo's steps: reversals, reported once they are made.
    return {planned, K::Text, planned, c(C::UndoFailed), c(C::UndoFailed), c(C::UndoFailed)};
}

// True for the steps that change the disk, each of which the journal hears of.
bool journaled(const Step& step)
{
    switch (step.action) {
    case Action::Report:
    case Action::Stop:
        return false;
    case Action::Rename:
        return !step.keeps_name;
    default:
        return true;
    }
}

// Undo's steps: their events are reversals, a failure of which says why in
// its own words.
bool is_reversal(const StepEvents& events)
{
    return events.failed == CommandKind::UndoFailed;
}

// The name Organize gives a folder whose planned name was taken meanwhile.
Path numbered(const Path& path, int number)
{
    return path.with_name(path.name() + u'_' + QString::number(number));
}

// Reports a step's events. A step whose event names no folder (a pass's
// file renames share their group's) is reported through one event kept for
// the group, so that its folder is not copied once per step.
class Emitter
{
public:
    explicit Emitter(const EventSink& out)
        : m_out(out)
    {}

    void operator()(const Step& step)
    {
        if (!step.event.folder.text().isEmpty() || !step.group_folder) {
            m_out(step.event);
            return;
        }
        const Event& e = step.event;
        Event& r = m_event;
        if (r.folder.text() != step.group_folder->text())
            r.folder = *step.group_folder;
        r.kind = e.kind;
        r.name = e.name;
        r.new_name = e.new_name;
        r.text = e.text;
        r.is_folder = e.is_folder;
        for (auto [to, from] :
             {std::pair{&r.path, &e.path}, {&r.trashed, &e.trashed}, {&r.trash_info, &e.trash_info}}) {
            if (!to->text().isEmpty() || !from->text().isEmpty())
                *to = *from;
        }
        m_out(r);
    }

    const EventSink& sink() const { return m_out; }

private:
    const EventSink& m_out;
    Event m_event;
};

class Runner
{
public:
    Runner(const Execution& how, std::atomic<bool>& trash_stopped)
        : m_how(how)
        , m_trash_stopped(trash_stopped)
    {}

    // Runs the steps of one group in order, reporting to `out`; `outcomes`
    // gets one per step. The first `pre_announced` steps are in the journal
    // already; `ahead`, the first steps of the group that comes next, goes to
    // the journal with the last of this group's changes (then
    // `*ahead_announced` is set). Returns false when the journal refused a
    // change: nothing more may be changed.
    bool run(StepGroup& group,
             const EventSink& out,
             std::vector<Outcome>& outcomes,
             std::size_t pre_announced = 0,
             std::span<const Step* const> ahead = {},
             bool* ahead_announced = nullptr)
    {
        std::vector<Step>& steps = group.steps;
        outcomes.assign(steps.size(), Outcome::Skipped);
        for (Step& step : steps)
            step.group_folder = &group.folder;
        Emitter emit(out);
        const bool journal = m_how.apply && m_how.journal;

        // Runs of changes whose targets are free go to the journal in one
        // write, before the first of them: `batch` holds a run's length at
        // its first step. A change whose target is taken goes alone, right
        // before it: it may be refused, and announced alone the journal is
        // exact about it should the run be killed at that moment.
        std::vector<int> batch;
        std::vector<char> announced;
        std::size_t last_batch = steps.size();
        if (journal) {
            batch.assign(steps.size(), 0);
            announced.assign(steps.size(), 0);
            std::size_t run = steps.size();
            for (std::size_t i = 0; i < steps.size(); ++i) {
                if (!journaled(steps[i]))
                    continue;
                if (i < pre_announced) {
                    announced[i] = 1;
                    continue;
                }
                if (!steps[i].target_free) {
                    batch[i] = 1;
                    run = steps.size();
                    last_batch = i;
                } else if (run < steps.size()) {
                    ++batch[run];
                } else {
                    batch[i] = 1;
                    run = i;
                    last_batch = i;
                }
            }
        }

        // A group cut short by a Stop takes no changes of the next group along.
        for (const Step& step : steps) {
            if (step.action == Action::Stop)
                ahead = {};
        }

        std::vector<const Step*> intents;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            Step& step = steps[i];
            if (step.action == Action::Report) {
                emit(step);
                outcomes[i] = Outcome::Reported;
                continue;
            }
            if (step.action == Action::Stop)
                std::rethrow_exception(step.failure);
            const StepEvents events = events_of(step.event.kind);

            // A change that follows another is made only when that one was.
            if (step.follows >= 0) {
                const Outcome leader = outcomes[std::size_t(step.follows)];
                if (leader != (m_how.apply ? Outcome::Done : Outcome::Planned)) {
                    if (journal && announced[i])
                        m_how.journal->after_step(step, step.event, false);
                    continue;
                }
            }
            if (!m_how.apply) {
                outcomes[i] = plan_outcome(group, step);
                step.event.kind = outcomes[i] == Outcome::Planned ? events.planned : events.target_exists;
                emit(step);
                continue;
            }
            if (step.action == Action::Rename && step.keeps_name) {
                step.event.kind = events.announced;
                emit(step);
                outcomes[i] = Outcome::Kept;
                continue;
            }
            if (step.action == Action::Trash && m_trash_stopped) {
                m_how.trash->release(step.event.path);
                continue;
            }
            if (step.action == Action::Record) {
                // Journaled as made, whatever the journal says: nothing is changed.
                if (journal) {
                    m_how.journal->before_step(step);
                    m_how.journal->after_step(step, step.event, true);
                }
                outcomes[i] = Outcome::Done;
                continue;
            }
            if (journal && !announced[i]) {
                intents.clear();
                for (std::size_t k = i; k < steps.size() && intents.size() < std::size_t(batch[i]); ++k) {
                    if (journaled(steps[k]) && !announced[k]) {
                        intents.push_back(&steps[k]);
                        announced[k] = 1;
                    }
                }
                const bool with_ahead = i == last_batch && !ahead.empty();
                if (with_ahead)
                    intents.insert(intents.end(), ahead.begin(), ahead.end());
                if (const auto refused = m_how.journal->before_steps(intents)) {
                    refuse(step, events, *refused, emit);
                    return false;
                }
                if (with_ahead)
                    *ahead_announced = true;
            }
            outcomes[i] = make(group, step, events, emit);
        }
        return true;
    }

private:
    bool exists_in(const StepGroup& group, const Step& step, const QString& name) const
    {
        return group.place ? group.place->exists(name) : step.folder().child(name).exists();
    }

    // What a dry run says of a step: whether its target is taken now.
    Outcome plan_outcome(const StepGroup& group, const Step& step) const
    {
        switch (step.action) {
        case Action::Rename: {
            const Event& e = step.event;
            const bool taken = !engine::same_name(e.new_name, e.name) && exists_in(group, step, e.new_name);
            return taken ? Outcome::TargetExists : Outcome::Planned;
        }
        case Action::Move:
            return step.event.path.exists() ? Outcome::TargetExists : Outcome::Planned;
        default:
            return Outcome::Planned;
        }
    }

    void refuse(Step& step, const StepEvents& events, const QString& refused, Emitter& emit)
    {
        if (step.action == Action::Trash)
            m_how.trash->release(step.event.path);
        m_trash_stopped = true;
        Event event;
        if (is_reversal(events)) {
            event.kind = event_kind(CommandKind::UndoFailed);
            event.text = u"Cannot write the undo journal, so nothing more is changed: "_s + refused;
        } else {
            event = step.event;
            event.folder = step.folder();
            event.kind = events.journal_failed;
            event.text = refused;
        }
        emit.sink()(event);
    }

    // Makes one change and reports what became of it.
    Outcome make(const StepGroup& group, Step& step, const StepEvents& events, Emitter& emit)
    {
        Event& e = step.event;
        std::optional<QString> error;
        bool taken = false;
        switch (step.action) {
        case Action::Rename: {
            error = group.place && step.entry ? group.place->rename_no_replace(*step.entry, e.new_name)
                                              : engine::rename_no_replace(step.folder().child(e.name),
                                                                          step.folder().child(e.new_name));
            // The rename is the target test: a target that exists now gets
            // the line a test before the rename would have given.
            if (error && !is_reversal(events))
                taken = !engine::same_name(e.new_name, e.name) && exists_in(group, step, e.new_name);
            break;
        }
        case Action::Move:
            error = engine::rename_no_replace(step.folder().child(e.name), e.path);
            taken = error && e.path.exists();
            break;
        case Action::MakeFolder:
            if (is_reversal(events)) {
                // Undo makes again exactly the folder that was removed.
                error = engine::make_folder(e.path);
                break;
            }
            return make_folder(step, events, emit);
        case Action::RemoveFolder:
            error = engine::remove_empty_folder(e.path, &taken);
            break;
        case Action::Trash: {
            TrashedItem where;
            try {
                error = m_how.trash->move_to_trash(e.path, &where);
            } catch (const std::exception& failure) {
                error = describe(failure);
            } catch (...) {
                error = u"unknown error"_s;
            }
            if (!error) {
                e.trashed = where.file;
                e.trash_info = where.info;
            }
            break;
        }
        case Action::Restore:
            error = restore_from_trash({e.trashed, e.trash_info}, e.path);
            break;
        case Action::Report:
        case Action::Record:
        case Action::Stop:
            break;
        }
        // A reversal that fails says why in its own words.
        if (is_reversal(events))
            taken = false;
        return report(step, events, error, taken, emit);
    }

    Outcome report(
        Step& step, const StepEvents& events, const std::optional<QString>& error, bool taken, Emitter& emit)
    {
        Event& e = step.event;
        Outcome outcome;
        if (!error) {
            if (events.announced != EventKind::Text) {
                e.kind = events.announced;
                emit(step);
            }
            e.kind = events.done;
            if (is_reversal(events))
                e.text.clear();
            outcome = Outcome::Done;
        } else if (taken) {
            e.kind = events.target_exists;
            outcome = Outcome::TargetExists;
        } else {
            if (events.announced != EventKind::Text) {
                e.kind = events.announced;
                emit(step);
            }
            e.kind = events.failed;
            // A reversal's event carries the first half of its failure's words.
            const QString words = is_reversal(events) ? e.text : QString();
            e.text = *error;
            if (m_how.journal)
                m_how.journal->after_step(step, e, false);
            e.text = words + *error;
            emit(step);
            return Outcome::Failed;
        }
        if (m_how.journal)
            m_how.journal->after_step(step, e, outcome == Outcome::Done);
        emit(step);
        return outcome;
    }

    // Makes a new folder under the name planned, or when something took that
    // name meanwhile under the next free one: each try is a change of its own
    // in the journal, announced before it is made.
    Outcome make_folder(Step& step, const StepEvents& events, Emitter& emit)
    {
        const Path planned = step.event.path;
        for (int attempt = 1; attempt <= MAX_FOLDER_NAME_TRIES; ++attempt) {
            if (attempt > 1) {
                step.event.path = numbered(planned, attempt);
                if (step.event.path.exists())
                    continue;
                if (m_how.journal) {
                    if (const auto refused = m_how.journal->before_step(step)) {
                        refuse(step, events, *refused, emit);
                        return Outcome::Failed;
                    }
                }
            }
            bool taken = false;
            const std::optional<QString> error = engine::make_folder(step.event.path, &taken);
            if (error && taken) {
                if (m_how.journal)
                    m_how.journal->after_step(step, step.event, false);
                continue;
            }
            return report(step, events, error, false, emit);
        }
        return report(step, events, u"no free name"_s, false, emit);
    }

    const Execution& m_how;
    std::atomic<bool>& m_trash_stopped;
};

// The first steps of a unit's head that may go to the journal with the last
// changes of the unit before it: renames whose targets no entry and no earlier
// change holds, so that no taken target can refuse them.
std::vector<const Step*> announceable(const StepGroup& head)
{
    std::vector<const Step*> steps;
    for (const Step& step : head.steps) {
        if (step.action != Action::Rename || step.keeps_name || !step.target_free)
            break;
        steps.push_back(&step);
    }
    return steps;
}

bool has_trash_steps(const engine::Plan& plan)
{
    for (const engine::PlanUnit& unit : plan.units) {
        for (const StepGroup* group : {&unit.head, &unit.work}) {
            for (const Step& step : group->steps) {
                if (step.action == Action::Trash)
                    return true;
            }
        }
    }
    return false;
}

} // namespace

ExecutionResult execute(engine::Plan& plan, const Execution& how, const EventSink& sink)
{
    ExecutionResult result;
    const bool trash_steps = has_trash_steps(plan);
    // Moves to the trash run side by side only where the trash allows it.
    const bool may_overlap = plan.workers > 1 && (!trash_steps || (how.trash && how.trash->concurrent()));
    engine::OrderedWork work(sink, may_overlap ? plan.workers : 1);
    const bool overlapped = work.overlapped();

    // A trash that takes moves side by side is told the order first, and
    // forgets it however the run ends.
    struct Unordered
    {
        Trash* trash;
        ~Unordered()
        {
            if (trash)
                trash->order({});
        }
    } const unordered{overlapped && trash_steps && how.apply ? how.trash : nullptr};
    if (unordered.trash) {
        std::vector<Path> order;
        for (const engine::PlanUnit& unit : plan.units) {
            for (const StepGroup* group : {&unit.head, &unit.work}) {
                for (const Step& step : group->steps) {
                    if (step.action == Action::Trash)
                        order.push_back(step.event.path);
                }
            }
        }
        unordered.trash->order(order);
    }

    std::atomic<bool> trash_stopped = false;
    std::atomic<bool> stopped_by_journal = false;
    Runner runner(how, trash_stopped);
    const bool journal = how.apply && how.journal;
    std::size_t ahead_count = 0; // steps of the next head already in the journal
    try {
        for (std::size_t i = 0; i < plan.units.size(); ++i) {
            engine::PlanUnit& unit = plan.units[i];
            if (!unit.head.steps.empty() && unit.head.steps.front().action == Action::Stop) {
                // Everything before it is reported first.
                work.deliver_all();
                std::rethrow_exception(unit.head.steps.front().failure);
            }
            const bool in_order = !overlapped || !unit.alone;
            if (in_order)
                work.deliver_all();
            // Overlapped, the unit's events wait in its piece of the work; in
            // the serial run they go straight to the sink.
            const std::size_t piece = overlapped ? work.add() : 0;
            std::vector<Event>* buffer = overlapped ? &work.events(piece) : nullptr;
            const EventSink emit = [&](const Event& e) {
                if (buffer)
                    buffer->push_back(e);
                else
                    sink(e);
            };

            std::vector<Outcome> head_outcomes;
            const std::size_t pre_announced = std::exchange(ahead_count, 0);
            if (!runner.run(unit.head, emit, head_outcomes, pre_announced)) {
                if (overlapped)
                    work.finish(piece);
                result.stopped = true;
                break;
            }
            const bool has_body = unit.body || !unit.work.steps.empty();
            if (!has_body) {
                if (overlapped)
                    work.finish(piece);
                continue;
            }
            if (!overlapped) {
                engine::HeadResult head{how.apply, journal, head_outcomes, unit.head.steps};
                StepGroup group = unit.body ? unit.body(head) : std::move(unit.work);
                std::vector<const Step*> ahead;
                if (journal && i + 1 < plan.units.size())
                    ahead = announceable(plan.units[i + 1].head);
                bool ahead_announced = false;
                std::vector<Outcome> outcomes;
                if (!runner.run(group, sink, outcomes, 0, ahead, &ahead_announced)) {
                    result.stopped = true;
                    break;
                }
                if (ahead_announced)
                    ahead_count = ahead.size();
                continue;
            }
            work.start(piece, [&runner, &unit, &stopped_by_journal, apply = how.apply, journal,
                               head_outcomes = std::move(head_outcomes)](const EventSink& out) {
                engine::HeadResult head{apply, journal, head_outcomes, unit.head.steps};
                StepGroup group = unit.body ? unit.body(head) : std::move(unit.work);
                std::vector<Outcome> outcomes;
                // A journal that refuses once refuses every later change, so
                // the units already running stop at their next change by
                // themselves.
                if (!runner.run(group, out, outcomes))
                    stopped_by_journal = true;
            });
            if (stopped_by_journal) {
                result.stopped = true;
                break;
            }
            if (in_order)
                work.deliver_all();
            else
                work.deliver_ready();
        }
        work.deliver_all();
    } catch (...) {
        // What came before the failure is reported as in a serial run.
        work.deliver_all();
        throw;
    }
    result.stopped = result.stopped || stopped_by_journal;
    return result;
}

} // namespace commands
