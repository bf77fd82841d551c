#pragma once

// What a run reports, as typed events. The log text is one rendering of them
// (render_line); the exit status of the command line and anything that must
// act on exact names read the events themselves, never the text.

#include "engine/path.h"

#include <QString>

#include <functional>
#include <optional>

namespace engine {

enum class EventKind
{
    // Lines of the run command and of the engine.
    Text,  // an untagged line: `text`
    Info,  // "[INFO] {text}"
    Fatal, // "[FATAL] An unexpected error occurred: {text}"

    // The rename pass. `folder` is the folder the renamed entry is in (the root
    // for variant folders); `name` and `new_name` are entry names in it.
    RootMissing,          // `folder` is not a folder
    SubfoldersUnlistable, // `folder` cannot be listed: `text` is the error
    FilesUnlistable,      // a variant `folder` cannot be listed
    FolderPlanned,        // dry run
    FolderRenaming,       // written just before the rename is made
    FolderRenamed,        // the rename was made (no line)
    FolderTargetExists,   // skipped: `new_name` is taken
    FolderFailed,         // the rename failed: `text`
    FileNoMapType,
    FileAlreadyNamed,
    FileNoSchemeWord, // the map names have no word for its map type `text`
    FilePlanned,
    FileRenaming,
    FileRenamed, // (no line)
    FileTargetExists,
    FileFailed,

    // Cleanup. `path` is the item, `is_folder` says which kind it is.
    CleanupInfo,                 // "[INFO][CLEANUP] {text}"
    CleanupTrashUnavailable,     // `text` names the missing facility
    CleanupSubfoldersUnlistable, // `path` cannot be listed: `text`
    CleanupContentsUnlistable,   // a variant folder `path` cannot be listed
    CleanupListed,               // would be moved to the trash
    CleanupBinned,               // moved: `trashed` and `trash_info` say where
    CleanupFailed,               // could not be moved: `text`

    // The undo journal could not record the next change (`text` says why),
    // so it and everything after it were left undone.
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

struct Event
{
    EventKind kind = EventKind::Text;
    Path folder;
    QString name;
    QString new_name;
    Path path;
    bool is_folder = false;
    Path trashed;
    Path trash_info;
    QString text;
};

// The log line of an event, exactly as the Log / Preview box shows it, or
// nothing for the events that only confirm a change already announced.
std::optional<QString> render_line(const Event& event);

// True for the kinds that report a failure: the "[ERROR…]" and "[FATAL]" lines.
bool is_error(EventKind kind);

using Logger = std::function<void(const QString& line)>;
using EventSink = std::function<void(const Event& event)>;

// A sink that writes the rendered line of every event to `logger`.
EventSink text_sink(Logger logger);

} // namespace engine
