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

StepEvents events_of(EventKind planned)
{
    using K = EventKind;
    switch (planned) {
    case K::FolderPlanned:
        return {K::FolderPlanned,      K::FolderRenaming, K::FolderRenamed,
                K::FolderTargetExists, K::FolderFailed,   K::JournalFailed};
    case K::FilePlanned:
        return {K::FilePlanned,      K::FileRenaming, K::FileRenamed,
                K::FileTargetExists, K::FileFailed,   K::JournalFailed};
    case K::CleanupListed:
        return {K::CleanupListed, K::Text,          K::CleanupBinned,
                K::CleanupFailed, K::CleanupFailed, K::CleanupJournalFailed};
    case K::OrganizeMovePlanned:
        return {K::OrganizeMovePlanned, K::Text,
                K::OrganizeMoved,       K::OrganizeTargetExists,
                K::OrganizeMoveFailed,  K::OrganizeJournalFailed};
    case K::OrganizeFolderPlanned:
        return {K::OrganizeFolderPlanned, K::Text,
                K::OrganizeFolderMade,    K::OrganizeFolderFailed,
                K::OrganizeFolderFailed,  K::OrganizeJournalFailed};
    case K::OrganizeRemovalPlanned:
        return {K::OrganizeRemovalPlanned, K::Text,
                K::OrganizeFolderRemoved,  K::OrganizeFolderKept,
                K::OrganizeRemovalFailed,  K::OrganizeJournalFailed};
    default:
        break;
    }
    // Undo's steps: reversals, reported once they are made.
    return {planned, K::Text, planned, K::UndoFailed, K::UndoFailed, K::UndoFailed};
}

QString sidecar_owner(const QString& name)
{
    for (const QLatin1StringView suffix : SIDECAR_SUFFIXES) {
        if (name.size() > suffix.size() && name.endsWith(suffix))
            return name.left(name.size() - suffix.size());
    }
    return {};
}

} // namespace engine
