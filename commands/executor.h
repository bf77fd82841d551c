#pragma once

// The one executor: renders a plan (engine/plan.h) as a dry run, or carries
// it out. It owns what every command that changes the disk must get right in
// the same way: every change is written to the undo journal before it is
// made (runs of changes whose targets are free in one write); a rename or
// move never replaces what holds its target, and the attempt itself is the
// test of the target; every announced change gets its outcome, in order; the
// events reach the caller's sink in plan order on the caller's thread, while
// on a network share the work of many folders runs side by side.

#include "commands/trash.h"
#include "engine/events.h"
#include "engine/plan.h"

#include <optional>
#include <span>

namespace commands {

// Told of every change before and right after it is made (the undo journal),
// from the thread that makes it. A plan whose work runs side by side calls
// from several threads, so an implementation must be thread-safe; one
// thread's calls come in the order of its changes.
class StepJournal
{
public:
    virtual ~StepJournal() = default;
    // Records the changes about to be made, in that order, in one go.
    // Returns why they could not be recorded; then none of them may be made.
    // Once it has refused, it refuses every later change too.
    virtual std::optional<QString> before_steps(std::span<const engine::Step* const> steps) = 0;
    std::optional<QString> before_step(const engine::Step& step)
    {
        const engine::Step* one = &step;
        return before_steps({&one, 1});
    }
    // How the next announced change went: `outcome` is the event of its
    // outcome (done, target taken, failed), or its planned event when it was
    // not tried after all; `made` whether it was made.
    virtual void after_step(const engine::Step& step, const engine::Event& outcome, bool made) = 0;
};

// How a plan is run.
struct Execution
{
    bool apply = false;             // false: a dry run, nothing is changed
    StepJournal* journal = nullptr; // told of every change first, when given
    Trash* trash = nullptr;         // for Trash and Restore steps
};

struct ExecutionResult
{
    // The journal refused a change: that change and everything after it were
    // left undone, and the rest of the plan was not reported.
    bool stopped = false;
};

// Runs `plan`. A dry run reports each step's planned event, or its
// target-exists event when the target is taken now (a preview tests targets
// against the disk as it is). Applying, it makes each change and reports what
// became of it. A Stop step rethrows its failure once everything before it is
// reported.
ExecutionResult execute(engine::Plan& plan, const Execution& how, const engine::EventSink& sink);

} // namespace commands
