#pragma once

// The rename pass, planned by the engine and run by the executor: what
// Preview and Apply do.

#include "commands/command_events.h"
#include "commands/executor.h"
#include "engine/events.h"
#include "engine/rename_pass.h"

namespace commands {

// Renames the subfolders of the root and the texture images in them, or only
// reports the plan when `apply_changes` is false. Every step and every failure
// is one event; a missing or unlistable root ends the pass after its event.
// The sink is called on the caller's thread only, in the order of a pass that
// does one folder after another. `journal`, when given, hears of every change
// before it is made; when it refuses one, that change and all after it are
// left undone and the pass ends without its closing line. Throws
// engine::InvalidName when a new folder name cannot form a path (a separator
// typed into the category or subcategory).
void rename_assets(const engine::RenameParameters& parameters,
                   const engine::EventSink& sink,
                   StepJournal* journal = nullptr);

// The same, reporting each event as its log line.
void rename_assets(const engine::RenameParameters& parameters, const engine::Logger& logger);

// Renames the recognised images in `folder` to
// "{folder_display_name}_{map type}{suffix}", or reports the plan. Returns
// false when `journal` refused a change.
bool rename_files_in_folder(const engine::Path& folder,
                            const QString& folder_display_name,
                            bool apply_changes,
                            const engine::EventSink& sink,
                            engine::Detection detection = engine::Detection::Standard,
                            StepJournal* journal = nullptr);

} // namespace commands
