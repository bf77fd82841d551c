/*
 * Turns the engine's own events into log lines and marks which kinds are failures. pair_line and
 * name_line build the two shapes most lines share, each reserving its full length before
 * appending. render_line picks the prefix and shape by kind and reads only the fields that kind
 * uses. It gives nothing for the two kinds that confirm a rename and for any value outside the
 * listed kinds.
 */
#include "engine/events.h"

namespace engine {

// "{action}'{from}' -> '{to}'" in one allocation.
QString pair_line(QLatin1StringView action, const QString& from, const QString& to)
{
    QString line;
    // The 8 is the opening quote, the six characters of "' -> '" and the closing quote. For
    // example, action "X: ", from "a" and to "bb" reserve 3+1+2+8 = 14, exactly the length of "X:
    // 'a' -> 'bb'".
    line.reserve(action.size() + from.size() + to.size() + 8);
    line += action;
    line += u'\'';
    line += from;
    line += QLatin1String("' -> '");
    line += to;
    line += u'\'';
    return line;
}

QString name_line(QLatin1StringView action, const QString& name, QLatin1StringView rest)
{
    QString line;
    // The 2 is the pair of quotes around the name; `rest` follows the closing quote. For example,
    // ("A "_L1, "f", ": "_L1) gives "A 'f': ".
    line.reserve(action.size() + name.size() + rest.size() + 2);
    line += action;
    line += u'\'';
    line += name;
    line += u'\'';
    line += rest;
    return line;
}

std::optional<QString> render_line(const Event& e)
{
    using namespace Qt::StringLiterals;
    switch (e.kind) {
    case EventKind::Text:
        return e.text;
    case EventKind::Info:
        return "[INFO] "_L1 + e.text;
    case EventKind::Fatal:
        return "[FATAL] An unexpected error occurred: "_L1 + e.text;
    case EventKind::RootMissing:
        return "[ERROR] Root folder does not exist or is not a directory: "_L1 + e.folder.text();
    case EventKind::SubfoldersUnlistable:
        // The system's error text is appended after the built piece, so it stands after the colon.
        return name_line("[ERROR] Cannot list subfolders in "_L1, e.folder.text(), ": "_L1) + e.text;
    case EventKind::FilesUnlistable:
        return name_line("[ERROR] Cannot list files in "_L1, e.folder.text(), ": "_L1) + e.text;
    case EventKind::FolderPlanned:
        return pair_line("[DRY RUN] Folder: "_L1, e.name, e.new_name);
    case EventKind::FolderRenaming:
        return pair_line("[RENAME] Folder: "_L1, e.name, e.new_name);
    case EventKind::FolderTargetExists:
        return pair_line("[SKIP] Target folder already exists, skipping folder rename "_L1, e.name,
                         e.new_name);
    case EventKind::FolderFailed:
        return name_line("[ERROR] Failed to rename folder "_L1, e.name, ": "_L1) + e.text;
    case EventKind::FileNoMapType:
        return name_line("[SKIP] Could not detect map type for "_L1, e.name);
    case EventKind::FileAlreadyNamed:
        return name_line("[OK] Already named correctly: "_L1, e.name);
    case EventKind::FileNoSchemeWord:
        // Here the quoted part is the map type held in `text`, and the file name closes the line.
        // For example, text "x" and name "a.png" end the line with "map type 'x', skipping rename
        // of 'a.png'".
        return name_line("[SKIP] The map names have no word for map type "_L1, e.text,
                         ", skipping rename of '"_L1) +
               e.name + u'\'';
    case EventKind::FilePlanned:
        return pair_line("DRY RUN file: "_L1, e.name, e.new_name);
    case EventKind::FileRenaming:
        return pair_line("RENAME file: "_L1, e.name, e.new_name);
    case EventKind::FileTargetExists:
        return pair_line("[SKIP] Target file already exists, skipping rename "_L1, e.name, e.new_name);
    case EventKind::FileFailed:
        return name_line("[ERROR] Failed to rename file "_L1, e.name, ": "_L1) + e.text;
    case EventKind::FolderRenamed:
    case EventKind::FileRenamed:
        return std::nullopt;
    }
    // Reached by values the switch does not list, such as kinds numbered from FIRST_ADDED_KIND on,
    // because the switch has no default.
    return std::nullopt;
}

// Skips, dry-run lines and added kinds fall to the default and count as no error.
bool is_error(EventKind kind)
{
    switch (kind) {
    case EventKind::Fatal:
    case EventKind::RootMissing:
    case EventKind::SubfoldersUnlistable:
    case EventKind::FilesUnlistable:
    case EventKind::FolderFailed:
    case EventKind::FileFailed:
        return true;
    default:
        return false;
    }
}

} // namespace engine
