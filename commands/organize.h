#pragma once

// Organize folders: every material in a folder of its own, directly under the
// root (engine/organize.h has the rules). Like Cleanup it lists its whole plan,
// asks, then does it; every change is journaled first, so Undo reverses it.

#include "commands/command_events.h"
#include "commands/commands.h"
#include "engine/map_detection.h"
#include "engine/organize.h"

namespace commands {

inline const QString ORGANIZE_QUESTION_TITLE = QStringLiteral("Organize folders");

// The kinds of event Organize's plans report.
inline constexpr engine::OrganizeEventKinds ORGANIZE_EVENT_KINDS = {
    event_kind(CommandKind::OrganizeUnlistable), event_kind(CommandKind::OrganizeFolderPlanned),
    event_kind(CommandKind::OrganizeMovePlanned), event_kind(CommandKind::OrganizeRemovalPlanned)};

// Organize: lists what it would make, move and remove under the root (the
// root's own files and the selected variant folders, with the folders nested
// in them), asks, and does it. Returns false when a box stopped it before
// anything was listed. `workers` as in run_cleanup.
bool run_organize(const QString& root_text,
                  engine::Detection detection,
                  Prompter& prompter,
                  const SelectionQuery& selection,
                  const EventSink& sink,
                  const JournalDirectory& journal = std::nullopt,
                  int workers = 0);

} // namespace commands
