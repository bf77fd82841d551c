#pragma once

// A command's changes as a plan. A planner reads the disk and says, step by
// step, what would change and which events each change reports; the one
// executor (commands/executor.h) renders a plan as a dry run or carries it
// out, journaling every change before it is made. Planners never change
// anything.
//
// A plan is a list of units. A unit's head is made in order on the caller's
// thread (a variant folder's rename in the root); its body (the renames inside
// that folder) is planned only once the head has run, since where the body
// works and the names it gives follow from what became of the head. A body
// reads the disk when it is planned and changes nothing either.

#include "engine/events.h"
#include "engine/fs/folder.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace engine {

// What a step does.
enum class Action : std::uint8_t
{
    Report,       // changes nothing: reports its event as it is
    Rename,       // the entry `name` of `folder` becomes `new_name`; never replaces
    Trash,        // the item `path` goes to the desktop's trash
    Move,         // the entry `name` of `folder` moves to `path`; never replaces
    MakeFolder,   // makes the folder `path`; a name that is taken gets the next free one
    RemoveFolder, // removes the folder `path`, only when it is empty
    Restore,      // undo: the item `trashed` comes back out of the trash to `path`
    Record,       // undo: a reversal found already made; journaled, nothing is changed
    Stop,         // the plan cannot go on: rethrows `failure` once all before it is reported
};

// One step. Its event is the event a dry run reports for it (for a Report
// step, the event to report); the executor makes the events of every other
// outcome from it, by the kind of that event (commands/executor.cpp).
struct Step
{
    Action action = Action::Report;
    Event event;
    // Rename inside the group's open folder: the entry as it was listed, so
    // that it is renamed by its exact bytes.
    const NamedEntry* entry = nullptr;
    // Rename: the new name is the entry's own as the system compares names.
    // A variant folder's rename is then reported and not made.
    bool keeps_name = false;
    // The planner found the target free: no entry and no earlier step of the
    // group held it. Only such changes are journaled together with others.
    bool target_free = false;
    // Made only when the step at this index of the group was made (a
    // sidecar follows its entry); -1 for none.
    int follows = -1;
    // Undo: the number of the journaled change this step reverses.
    qint64 reverses = 0;
    // Stop: what ends the plan here.
    std::exception_ptr failure;
    // While the step's group runs: the group's folder, for a step whose event
    // names none (the executor sets it; a pass's many file steps share one
    // folder rather than each holding a copy of it).
    const Path* group_folder = nullptr;

    // The folder the step acts in: its event's, or its group's.
    const Path& folder() const
    {
        return event.folder.text().isEmpty() && group_folder ? *group_folder : event.folder;
    }
};

// How a step ended.
enum class Outcome : std::uint8_t
{
    Reported,     // a Report step
    Planned,      // a dry run: it would be made
    TargetExists, // its target was taken (in a dry run: is taken now)
    Kept,         // it keeps its name: reported, nothing made
    Done,
    Failed,
    Skipped, // not made: the step it follows was not made, or the run stopped
};

// Steps that work inside one open folder: renames by listed entry, and the
// tests of their targets, are made relative to it.
struct StepGroup
{
    std::shared_ptr<const OpenFolder> place; // null: steps name full paths
    std::vector<Step> steps;
    // The folder of the steps whose events name none; their events are
    // reported with it.
    Path folder;
};

// What became of a unit's head, for planning its body.
struct HeadResult
{
    bool applying = false;             // changes are made (not a dry run)
    bool journaled = false;            // and each is journaled first
    std::span<const Outcome> outcomes; // one per head step
    std::span<const Step> steps; // the head's steps as they were made (a folder made under another name)
};

struct PlanUnit
{
    StepGroup head;
    // Plans the body once the head has run; empty for a unit without one.
    std::function<StepGroup(const HeadResult&)> body;
    // Or the body as it is known already (a Cleanup's moves of one folder).
    StepGroup work;
    // The body's work cannot meet another unit's (it stays inside a folder
    // that nothing else leads to), so it may run beside theirs.
    bool alone = false;
};

struct Plan
{
    std::vector<PlanUnit> units;
    // The bodies of units that are alone may run this many side by side (on a
    // share, where every call is a round trip); 1 runs all on the caller's
    // thread.
    int workers = 1;

    // A unit of Report steps only.
    void report(const Event& event);
};

// A sidecar is a file that an engine keeps beside an entry of the same name
// plus its own suffix (Unity's "Rock.png.meta", Godot's "Rock.png.import"),
// holding the entry's id: it must keep its entry's name.
inline constexpr std::array<QLatin1StringView, 2> SIDECAR_SUFFIXES = {QLatin1StringView(".meta"),
                                                                      QLatin1StringView(".import")};

// When `name` is a sidecar's, the name of the entry it belongs to; else empty.
QString sidecar_owner(const QString& name);

} // namespace engine
