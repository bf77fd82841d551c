#include "engine/events.h"

namespace engine {

namespace {

// "{action}'{from}' -> '{to}'" in one allocation.
QString pair_line(QLatin1StringView action, const QString& from, const QString& to)
{
    QString line;
    line.reserve(action.size() + from.size() + to.size() + 8);
    line += action;
    line += u'\'';
    line += from;
    line += QLatin1String("' -> '");
    line += to;
    line += u'\'';
    return line;
}

QString name_line(QLatin1StringView action, const QString& name, QLatin1StringView rest = {})
{
    QString line;
    line.reserve(action.size() + name.size() + rest.size() + 2);
    line += action;
    line += u'\'';
    line += name;
    line += u'\'';
    line += rest;
    return line;
}

} // namespace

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
    case EventKind::CleanupInfo:
        return "[INFO][CLEANUP] "_L1 + e.text;
    case EventKind::CleanupTrashUnavailable:
        return "[ERROR][CLEANUP] "_L1 + e.text + " is not available. Cleanup aborted."_L1;
    case EventKind::CleanupSubfoldersUnlistable:
        return name_line("[ERROR][CLEANUP] Cannot list subfolders in "_L1, e.path.text(), ": "_L1) + e.text;
    case EventKind::CleanupContentsUnlistable:
        return name_line("[ERROR][CLEANUP] Cannot list contents of "_L1, e.path.text(), ": "_L1) + e.text;
    case EventKind::CleanupListed:
        return (e.is_folder ? "[CLEANUP] BIN FOLDER: "_L1 : "[CLEANUP] BIN FILE: "_L1) + e.path.text();
    case EventKind::CleanupBinned:
        return "[BINNED][CLEANUP] "_L1 + e.path.text();
    case EventKind::CleanupFailed:
        return name_line("[ERROR][CLEANUP] Failed to move "_L1, e.path.text(), " to system bin: "_L1) +
               e.text;
    case EventKind::JournalFailed:
        return "[ERROR] Cannot write the undo journal, so nothing more is changed: "_L1 + e.text;
    case EventKind::CleanupJournalFailed:
        return "[ERROR][CLEANUP] Cannot write the undo journal, so nothing more is changed: "_L1 + e.text;
    case EventKind::UndoInfo:
        return "[INFO][UNDO] "_L1 + e.text;
    case EventKind::UndoRenamed:
        return pair_line(e.is_folder ? "[UNDO] Folder: "_L1 : "[UNDO] File: "_L1, e.name, e.new_name);
    case EventKind::UndoRestored:
        return "[UNDO][CLEANUP] Restored "_L1 + e.path.text();
    case EventKind::UndoFailed:
        return "[ERROR][UNDO] "_L1 + e.text;
    case EventKind::HistoryEntry:
        return e.text;
    case EventKind::OrganizeInfo:
        return "[INFO][ORGANIZE] "_L1 + e.text;
    case EventKind::OrganizeUnlistable:
        return name_line("[ERROR][ORGANIZE] Cannot list contents of "_L1, e.path.text(), ": "_L1) + e.text;
    case EventKind::OrganizeFolderPlanned:
        return "[ORGANIZE] NEW FOLDER: "_L1 + e.path.text();
    case EventKind::OrganizeMovePlanned:
        return "[ORGANIZE] MOVE: "_L1 + e.folder.child(e.name).text() + " -> "_L1 + e.path.text();
    case EventKind::OrganizeRemovalPlanned:
        return "[ORGANIZE] REMOVE EMPTY FOLDER: "_L1 + e.path.text();
    case EventKind::OrganizeFolderMade:
        return "[MADE][ORGANIZE] "_L1 + e.path.text();
    case EventKind::OrganizeMoved:
        return "[MOVED][ORGANIZE] "_L1 + e.folder.child(e.name).text() + " -> "_L1 + e.path.text();
    case EventKind::OrganizeFolderRemoved:
        return "[REMOVED][ORGANIZE] "_L1 + e.path.text();
    case EventKind::OrganizeTargetExists:
        return "[SKIP][ORGANIZE] Target already exists, skipping move "_L1 + e.folder.child(e.name).text() +
               " -> "_L1 + e.path.text();
    case EventKind::OrganizeFolderKept:
        return "[SKIP][ORGANIZE] Folder is no longer empty, keeping "_L1 + e.path.text();
    case EventKind::OrganizeMoveFailed:
        return name_line("[ERROR][ORGANIZE] Failed to move "_L1, e.folder.child(e.name).text(), ": "_L1) +
               e.text;
    case EventKind::OrganizeFolderFailed:
        return name_line("[ERROR][ORGANIZE] Failed to make folder "_L1, e.path.text(), ": "_L1) + e.text;
    case EventKind::OrganizeRemovalFailed:
        return name_line("[ERROR][ORGANIZE] Failed to remove folder "_L1, e.path.text(), ": "_L1) + e.text;
    case EventKind::OrganizeJournalFailed:
        return "[ERROR][ORGANIZE] Cannot write the undo journal, so nothing more is changed: "_L1 + e.text;
    case EventKind::UndoMoved:
        return "[UNDO][ORGANIZE] Moved back "_L1 + e.folder.child(e.name).text() + " -> "_L1 + e.path.text();
    case EventKind::UndoFolderRemoved:
        return "[UNDO][ORGANIZE] Removed folder "_L1 + e.path.text();
    case EventKind::UndoFolderMade:
        return "[UNDO][ORGANIZE] Made folder again "_L1 + e.path.text();
    }
    return std::nullopt;
}

bool is_error(EventKind kind)
{
    switch (kind) {
    case EventKind::Fatal:
    case EventKind::RootMissing:
    case EventKind::SubfoldersUnlistable:
    case EventKind::FilesUnlistable:
    case EventKind::FolderFailed:
    case EventKind::FileFailed:
    case EventKind::CleanupTrashUnavailable:
    case EventKind::CleanupSubfoldersUnlistable:
    case EventKind::CleanupContentsUnlistable:
    case EventKind::CleanupFailed:
    case EventKind::JournalFailed:
    case EventKind::CleanupJournalFailed:
    case EventKind::UndoFailed:
    case EventKind::OrganizeUnlistable:
    case EventKind::OrganizeMoveFailed:
    case EventKind::OrganizeFolderFailed:
    case EventKind::OrganizeRemovalFailed:
    case EventKind::OrganizeJournalFailed:
        return true;
    default:
        return false;
    }
}

EventSink text_sink(Logger logger)
{
    return [logger = std::move(logger)](const Event& event) {
        if (std::optional<QString> line = render_line(event))
            logger(*line);
    };
}

} // namespace engine
