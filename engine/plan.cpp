/*
 * Wraps one event as a unit of a single Report step, and names a sidecar's owner by cutting a
 * known suffix off its name.
 */
#include "engine/plan.h"

namespace engine {

void Plan::report(const Event& event)
{
    PlanUnit unit;
    Step step;
    step.event = event;
    unit.head.steps.push_back(std::move(step));
    units.push_back(std::move(unit));
}

QString sidecar_owner(const QString& name)
{
    for (const QLatin1StringView suffix : SIDECAR_SUFFIXES) {
        // The size test keeps a bare ".meta" from giving an empty owner; "Rock.png.meta" gives
        // "Rock.png".
        if (name.size() > suffix.size() && name.endsWith(suffix))
            return name.left(name.size() - suffix.size());
    }
    return {};
}

} // namespace engine
