/*
 * Turns the command kinds of engine::Event into log lines and error flags, and sends everything
 * else to the engine's own renderer. render_line() and is_error() first ask command_kind() whether
 * the value lies in the command range, and only fall back to engine::render_line() or
 * engine::is_error() when it does not. text_sink() builds on render_line(): the logger receives a
 * line for every event that renders to one, and nothing for the rest.
 */
#include "commands/command_events.h"

namespace commands {

namespace {

using namespace Qt::StringLiterals;

using engine::name_line;
using engine::pair_line;

// "{from} -> {to}" of a move: the entry `name` of `folder` and `path`.
QString move_text(const engine::Event& e)
{
    // The event's `path` is the destination, so the source is rebuilt from `folder` and `name`:
    // folder /r/A, name x.png and path /r/B/x.png give "/r/A/x.png -> /r/B/x.png".
    return e.folder.child(e.name).text() + " -> "_L1 + e.path.text();
}

// Has one case for each CommandKind enumerator and no default, so a compiler can warn when a new
// kind is added without a line here.
QString command_line(CommandKind kind, const engine::Event& e)
{
    switch (kind) {
    case CommandKind::CleanupInfo:
        return "[INFO][CLEANUP] "_L1 + e.text;
    case CommandKind::CleanupTrashUnavailable:
        return "[ERROR][CLEANUP] "_L1 + e.text + " is not available. Cleanup aborted."_L1;
    case CommandKind::CleanupSubfoldersUnlistable:
        return name_line("[ERROR][CLEANUP] Cannot list subfolders in "_L1, e.path.text(), ": "_L1) + e.text;
    case CommandKind::CleanupContentsUnlistable:
        return name_line("[ERROR][CLEANUP] Cannot list contents of "_L1, e.path.text(), ": "_L1) + e.text;
    case CommandKind::CleanupListed:
        return (e.is_folder ? "[CLEANUP] BIN FOLDER: "_L1 : "[CLEANUP] BIN FILE: "_L1) + e.path.text();
    case CommandKind::CleanupBinned:
        return "[BINNED][CLEANUP] "_L1 + e.path.text();
    case CommandKind::CleanupFailed:
        return name_line("[ERROR][CLEANUP] Failed to move "_L1, e.path.text(), " to system bin: "_L1) +
               e.text;
    case CommandKind::JournalFailed:
        return "[ERROR] Cannot write the undo journal, so nothing more is changed: "_L1 + e.text;
    case CommandKind::CleanupJournalFailed:
        return "[ERROR][CLEANUP] Cannot write the undo journal, so nothing more is changed: "_L1 + e.text;
    case CommandKind::UndoInfo:
        return "[INFO][UNDO] "_L1 + e.text;
    case CommandKind::UndoRenamed:
        // A reversed rename carries no path, only the two names: `name` is the name it had before
        // the undo and `new_name` the name it has again.
        return pair_line(e.is_folder ? "[UNDO] Folder: "_L1 : "[UNDO] File: "_L1, e.name, e.new_name);
    case CommandKind::UndoRestored:
        return "[UNDO][CLEANUP] Restored "_L1 + e.path.text();
    case CommandKind::UndoFailed:
        return "[ERROR][UNDO] "_L1 + e.text;
    case CommandKind::HistoryEntry:
        return e.text;
    case CommandKind::OrganizeInfo:
        return "[INFO][ORGANIZE] "_L1 + e.text;
    case CommandKind::OrganizeUnlistable:
        return name_line("[ERROR][ORGANIZE] Cannot list contents of "_L1, e.path.text(), ": "_L1) + e.text;
    case CommandKind::OrganizeFolderPlanned:
        return "[ORGANIZE] NEW FOLDER: "_L1 + e.path.text();
    case CommandKind::OrganizeMovePlanned:
        return "[ORGANIZE] MOVE: "_L1 + move_text(e);
    case CommandKind::OrganizeRemovalPlanned:
        return "[ORGANIZE] REMOVE EMPTY FOLDER: "_L1 + e.path.text();
    case CommandKind::OrganizeFolderMade:
        return "[MADE][ORGANIZE] "_L1 + e.path.text();
    case CommandKind::OrganizeMoved:
        return "[MOVED][ORGANIZE] "_L1 + move_text(e);
    case CommandKind::OrganizeFolderRemoved:
        return "[REMOVED][ORGANIZE] "_L1 + e.path.text();
    case CommandKind::OrganizeTargetExists:
        return "[SKIP][ORGANIZE] Target already exists, skipping move "_L1 + move_text(e);
    case CommandKind::OrganizeFolderKept:
        return "[SKIP][ORGANIZE] Folder is no longer empty, keeping "_L1 + e.path.text();
    case CommandKind::OrganizeMoveFailed:
        return name_line("[ERROR][ORGANIZE] Failed to move "_L1, e.folder.child(e.name).text(), ": "_L1) +
               e.text;
    case CommandKind::OrganizeFolderFailed:
        return name_line("[ERROR][ORGANIZE] Failed to make folder "_L1, e.path.text(), ": "_L1) + e.text;
    case CommandKind::OrganizeRemovalFailed:
        return name_line("[ERROR][ORGANIZE] Failed to remove folder "_L1, e.path.text(), ": "_L1) + e.text;
    case CommandKind::OrganizeJournalFailed:
        return "[ERROR][ORGANIZE] Cannot write the undo journal, so nothing more is changed: "_L1 + e.text;
    case CommandKind::UndoMoved:
        return "[UNDO][ORGANIZE] Moved back "_L1 + move_text(e);
    case CommandKind::UndoFolderRemoved:
        return "[UNDO][ORGANIZE] Removed folder "_L1 + e.path.text();
    case CommandKind::UndoFolderMade:
        return "[UNDO][ORGANIZE] Made folder again "_L1 + e.path.text();
    }
    // Reached only for a value that is not a CommandKind enumerator; command_kind() already keeps
    // such values out, so render_line() never gets here.
    return {};
}

} // namespace

// command_kind() gives nothing for values below engine::FIRST_ADDED_KIND or past UndoFolderMade,
// and those events are rendered by the engine, which may return no line.
std::optional<QString> render_line(const engine::Event& event)
{
    if (const std::optional<CommandKind> kind = command_kind(event.kind))
        return command_line(*kind, event);
    return engine::render_line(event);
}

// These are the kinds whose lines command_line() starts with "[ERROR", and no others, so a new
// failure kind belongs in both places. The "[SKIP]" kinds do not count as errors.
bool is_error(CommandKind kind)
{
    switch (kind) {
    case CommandKind::CleanupTrashUnavailable:
    case CommandKind::CleanupSubfoldersUnlistable:
    case CommandKind::CleanupContentsUnlistable:
    case CommandKind::CleanupFailed:
    case CommandKind::JournalFailed:
    case CommandKind::CleanupJournalFailed:
    case CommandKind::UndoFailed:
    case CommandKind::OrganizeUnlistable:
    case CommandKind::OrganizeMoveFailed:
    case CommandKind::OrganizeFolderFailed:
    case CommandKind::OrganizeRemovalFailed:
    case CommandKind::OrganizeJournalFailed:
        return true;
    default:
        return false;
    }
}

// Dispatches the same way as render_line(): command kinds here, all other kinds by the engine.
bool is_error(engine::EventKind kind)
{
    if (const std::optional<CommandKind> command = command_kind(kind))
        return commands::is_error(*command);
    return engine::is_error(kind);
}

engine::EventSink text_sink(engine::Logger logger)
{
    // The logger is moved into the lambda, so the sink keeps its own logger for as long as the
    // sink exists.
    return [logger = std::move(logger)](const engine::Event& event) {
        if (std::optional<QString> line = commands::render_line(event))
            logger(*line);
    };
}

} // namespace commands
