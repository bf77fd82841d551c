/*
 * Connects the engine's rename planners to the executor: each function builds a plan and runs it,
 * applying changes only when asked and passing the optional journal along. The logger overload
 * wraps the logger in a text sink. rename_files_in_folder turns the executor's stopped flag into
 * its return value.
 */
#include "commands/rename.h"

namespace commands {

void rename_assets(const engine::RenameParameters& parameters,
                   const engine::EventSink& sink,
                   StepJournal* journal)
{
    engine::Plan plan = engine::plan_rename_pass(parameters);
    execute(plan, {parameters.apply_changes, journal, nullptr}, sink);
}

void rename_assets(const engine::RenameParameters& parameters, const engine::Logger& logger)
{
    rename_assets(parameters, commands::text_sink(logger));
}

bool rename_files_in_folder(const engine::Path& folder,
                            const QString& folder_display_name,
                            bool apply_changes,
                            const engine::EventSink& sink,
                            engine::Detection detection,
                            StepJournal* journal)
{
    engine::Plan plan = engine::plan_files_in_folder(folder, folder_display_name, detection);
    return !execute(plan, {apply_changes, journal, nullptr}, sink).stopped;
}

} // namespace commands
