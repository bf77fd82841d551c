#pragma once

// The events of the commands themselves: Cleanup's, Organize's, Undo's,
// history's and the undo journal's, told in the commands' words. The engine
// names only its own kinds (engine/events.h); these are kinds of the same
// engine::Event numbered past the engine's (engine::FIRST_ADDED_KIND on), so
// that plans, the executor and every sink carry them like any other. The
// renderer here knows both and is the one every caller uses: render_line(),
// is_error() and text_sink() of this header, never the engine's own.

#include "engine/events.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace commands {

enum class CommandKind : std::uint16_t
{
    // Cleanup. `path` is the item, `is_folder` says which kind it is.
    CleanupInfo = engine::FIRST_ADDED_KIND, // "[INFO][CLEANUP] {text}"
    CleanupTrashUnavailable,                // `text` names the missing facility
    CleanupSubfoldersUnlistable,            // `path` cannot be listed: `text`
    CleanupContentsUnlistable,              // a variant folder `path` cannot be listed
    CleanupListed,                          // would be moved to the trash
    CleanupBinned,                          // moved: `trashed` and `trash_info` say where
    CleanupFailed,                          // could not be moved: `text`

    // The undo journal could not record the next change (`text` says why),
    // so it and everything after it were left undone: of Apply, of Cleanup.
    JournalFailed,
    CleanupJournalFailed,

    // Undo. A reversed rename: `folder`, `name` (the name it had) and
    // `new_name` (the name it has again), `is_folder`. A restored item:
    // `path` (its place again), `trashed` and `trash_info` (where it was).
    UndoInfo,     // "[INFO][UNDO] {text}"
    UndoRenamed,  // "[UNDO] Folder: …" / "[UNDO] File: …"
    UndoRestored, // "[UNDO][CLEANUP] Restored {path}"
    UndoFailed,   // left as it is: "[ERROR][UNDO] {text}"

    // One journaled run, as `tessoran-cli history` lists it: `text` is the line.
    HistoryEntry,

    // Organize. A move takes the entry `name` of `folder` to `path`; a folder
    // made or removed is `path`.
    OrganizeInfo,           // "[INFO][ORGANIZE] {text}"
    OrganizeUnlistable,     // `path` cannot be listed: `text`
    OrganizeFolderPlanned,  // a folder it would make
    OrganizeMovePlanned,    // a move it would make
    OrganizeRemovalPlanned, // an emptied folder it would remove
    OrganizeFolderMade,
    OrganizeMoved,
    OrganizeFolderRemoved,
    OrganizeTargetExists, // skipped: `path` is taken
    OrganizeFolderKept,   // not removed: no longer empty
    OrganizeMoveFailed,
    OrganizeFolderFailed,
    OrganizeRemovalFailed,
    OrganizeJournalFailed,

    // Undo of Organize: an entry moved back from `folder`/`name` to `path`,
    // a folder Organize made removed again, a folder it removed made again.
    UndoMoved,
    UndoFolderRemoved,
    UndoFolderMade,
};

// The kind an engine::Event of this command kind carries.
constexpr engine::EventKind event_kind(CommandKind kind)
{
    return engine::EventKind(kind);
}

// The command kind of an event kind; nothing for the engine's own kinds.
constexpr std::optional<CommandKind> command_kind(engine::EventKind kind)
{
    const auto value = std::uint16_t(kind);
    if (value < engine::FIRST_ADDED_KIND || value > std::uint16_t(CommandKind::UndoFolderMade))
        return std::nullopt;
    return CommandKind(value);
}

constexpr bool operator==(engine::EventKind a, CommandKind b)
{
    return a == event_kind(b);
}

// The log line of an event of any kind, exactly as the Log / Preview box
// shows it, or nothing for the events that only confirm a change already
// announced.
std::optional<QString> render_line(const engine::Event& event);

// True for the kinds that report a failure: the "[ERROR…]" and "[FATAL]" lines.
bool is_error(engine::EventKind kind);
bool is_error(CommandKind kind);

// A sink that writes the rendered line of every event to `logger`.
engine::EventSink text_sink(engine::Logger logger);

} // namespace commands
