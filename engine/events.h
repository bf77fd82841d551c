#pragma once

// What a run reports, as typed events. The log text is one rendering of them
// (render_line, and commands::render_line for every kind); the exit status of the command line and anything
// that must act on exact names read the events themselves, never the text.

#include "engine/path.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

// The engine's own kinds of event: the run command's lines and the rename
// pass. A layer above the engine adds kinds of its own, numbered from
// FIRST_ADDED_KIND on (commands/command_events.h: Cleanup, Organize, Undo,
// history, the undo journal), and renders them itself; the engine carries
// such an event through its plans and sinks like any other, and render_line()
// here gives nothing for it.
enum class EventKind : std::uint16_t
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
};

// The first number of the kinds a layer above the engine adds.
inline constexpr std::uint16_t FIRST_ADDED_KIND = 256;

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

// The log line of an event of the engine's own kinds, exactly as the Log /
// Preview box shows it, or nothing for the events that only confirm a change
// already announced and for the kinds added above the engine.
std::optional<QString> render_line(const Event& event);

// True for the engine's kinds that report a failure: the "[ERROR…]" and
// "[FATAL]" lines.
bool is_error(EventKind kind);

// Pieces of log lines, each made in one allocation, for every renderer:
// "{action}'{from}' -> '{to}'" and "{action}'{name}'{rest}".
QString pair_line(QLatin1StringView action, const QString& from, const QString& to);
QString name_line(QLatin1StringView action, const QString& name, QLatin1StringView rest = {});

using Logger = std::function<void(const QString& line)>;
using EventSink = std::function<void(const Event& event)>;

} // namespace engine
