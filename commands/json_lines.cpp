/*
 * Turns engine events, command events, explain events, history entries and run summaries into
 * single-line JSON objects. Every object starts from begin(), which writes the format number and a
 * "kind" word. event_json takes that kind word from kind_name, the outcome from outcome_of, and
 * the paths, entry kind and error text from subject_of. OutcomeCounts::add sorts kinds with the
 * same outcome_of, so a summary's counts agree with the outcomes its event lines show. Each name
 * table returns its last case's word after the switch, so any value the switch does not list also
 * gets a word.
 */
#include "commands/json_lines.h"

#include "commands/json_text.h"

namespace commands {

namespace {

using engine::Event;
using engine::EventKind;
using namespace Qt::StringLiterals;

// Failed leaves the switch and reaches the return after it, so Failed and any value not listed
// both read "failed".
const char* outcome_name(EventOutcome outcome)
{
    switch (outcome) {
    case EventOutcome::Info:
        return "info";
    case EventOutcome::Planned:
        return "planned";
    case EventOutcome::Started:
        return "started";
    case EventOutcome::Done:
        return "done";
    case EventOutcome::Skipped:
        return "skipped";
    case EventOutcome::Failed:
        break;
    }
    return "failed";
}

// The paths an event is about, the kind of entry and the error text.
struct Subject
{
    // Each path text here goes to add_text_or_null in event_json, and a field no case fills stays
    // an empty QString.
    QString old_path;
    QString new_path;
    QString trash_info;
    const char* entry = nullptr; // "folder", "file" or nothing
    QString error;
};

// Command kinds are handled first and return early; only an EventKind that command_kind does not
// map reaches the engine switch below. in_folder joins a name to e.folder, but an empty name stays
// empty instead of becoming the folder's own path.
Subject subject_of(const Event& e)
{
    Subject s;
    const char* item = e.is_folder ? "folder" : "file";
    auto in_folder = [&e](const QString& name) {
        return name.isEmpty() ? QString() : e.folder.child(name).text();
    };
    // Several command kinds share one case, so the error text of a success kind is cleared after
    // the switch rather than inside it.
    if (const std::optional<CommandKind> command = command_kind(e.kind)) {
        switch (*command) {
        case CommandKind::CleanupInfo:
        case CommandKind::UndoInfo:
        case CommandKind::HistoryEntry:
            break;
        case CommandKind::JournalFailed:
            s.old_path = in_folder(e.name);
            s.new_path = in_folder(e.new_name);
            s.error = e.text;
            break;
        case CommandKind::CleanupTrashUnavailable:
            // The message is built from e.text, so an e.text of "X" is reported as "X is not
            // available".
            s.error = e.text + u" is not available"_s;
            break;
        case CommandKind::CleanupSubfoldersUnlistable:
        case CommandKind::CleanupContentsUnlistable:
        case CommandKind::CleanupListed:
        case CommandKind::CleanupFailed:
        case CommandKind::CleanupJournalFailed:
            s.old_path = e.path.text();
            // entry is set only when there is a path, so a listing or failure that names no entry
            // reports entry as null.
            s.entry = s.old_path.isEmpty() ? nullptr : item;
            s.error = e.text;
            break;
        case CommandKind::CleanupBinned:
            s.old_path = e.path.text();
            // A binned item's new path is where it went in the trash, and trash_info is the file
            // describing it there.
            s.new_path = e.trashed.text();
            s.trash_info = e.trash_info.text();
            s.entry = item;
            break;
        case CommandKind::UndoRenamed:
            s.old_path = in_folder(e.name);
            s.new_path = in_folder(e.new_name);
            s.entry = item;
            break;
        case CommandKind::UndoRestored:
            // Restoring runs the other way: the old path is the place in the trash and the new
            // path is where the item came back to.
            s.old_path = e.trashed.text();
            s.new_path = e.path.text();
            s.trash_info = e.trash_info.text();
            s.entry = item;
            break;
        case CommandKind::UndoFailed:
            s.old_path = in_folder(e.name);
            s.new_path = e.path.text();
            // entry is null only when neither a name in the folder nor a path was given; one of
            // the two is enough to mark it a file or folder.
            s.entry = s.old_path.isEmpty() && s.new_path.isEmpty() ? nullptr : item;
            s.error = e.text;
            break;
        case CommandKind::OrganizeInfo:
            break;
        case CommandKind::OrganizeUnlistable:
        case CommandKind::OrganizeRemovalPlanned:
        case CommandKind::OrganizeFolderRemoved:
        case CommandKind::OrganizeFolderKept:
        case CommandKind::OrganizeRemovalFailed:
        case CommandKind::UndoFolderRemoved:
            s.old_path = e.path.text();
            s.entry = "folder";
            s.error = e.text;
            break;
        case CommandKind::OrganizeFolderPlanned:
        case CommandKind::OrganizeFolderMade:
        case CommandKind::OrganizeFolderFailed:
        case CommandKind::UndoFolderMade:
            s.new_path = e.path.text();
            s.entry = "folder";
            s.error = e.text;
            break;
        case CommandKind::OrganizeMovePlanned:
        case CommandKind::OrganizeMoved:
        case CommandKind::OrganizeTargetExists:
        case CommandKind::OrganizeMoveFailed:
        case CommandKind::OrganizeJournalFailed:
        case CommandKind::UndoMoved:
            s.old_path = in_folder(e.name);
            s.new_path = e.path.text();
            s.entry = s.old_path.isEmpty() && s.new_path.isEmpty() ? nullptr : item;
            s.error = e.text;
            break;
        }
        // The shared cases above copy e.text into error for success kinds too. Clearing it here
        // keeps a done move, a made or removed folder, or their undo from reporting an error.
        if (e.kind == CommandKind::OrganizeMoved || e.kind == CommandKind::OrganizeFolderMade ||
            e.kind == CommandKind::OrganizeFolderRemoved || e.kind == CommandKind::UndoMoved ||
            e.kind == CommandKind::UndoFolderRemoved || e.kind == CommandKind::UndoFolderMade)
            s.error.clear();
        return s;
    }
    // Engine kinds use e.folder where command kinds mostly use e.path.
    switch (e.kind) {
    case EventKind::Text:
    case EventKind::Info:
        break;
    case EventKind::Fatal:
        s.old_path = in_folder(e.name);
        s.new_path = in_folder(e.new_name);
        s.error = e.text;
        break;
    case EventKind::RootMissing:
        s.old_path = e.folder.text();
        s.entry = "folder";
        // A fixed message replaces e.text, so the error does not depend on what the event carried.
        s.error = u"Root folder does not exist or is not a directory"_s;
        break;
    case EventKind::SubfoldersUnlistable:
    case EventKind::FilesUnlistable:
        s.old_path = e.folder.text();
        s.entry = "folder";
        s.error = e.text;
        break;
    case EventKind::FolderPlanned:
    case EventKind::FolderRenaming:
    case EventKind::FolderRenamed:
    case EventKind::FolderTargetExists:
    case EventKind::FolderFailed:
        s.old_path = in_folder(e.name);
        s.new_path = in_folder(e.new_name);
        s.entry = "folder";
        s.error = e.text;
        break;
    // A file with no scheme word reports only its old name, with no new name and no error text.
    case EventKind::FileNoSchemeWord:
        s.old_path = in_folder(e.name);
        s.entry = "file";
        break;
    case EventKind::FileNoMapType:
    case EventKind::FileAlreadyNamed:
    case EventKind::FilePlanned:
    case EventKind::FileRenaming:
    case EventKind::FileRenamed:
    case EventKind::FileTargetExists:
    case EventKind::FileFailed:
        s.old_path = in_folder(e.name);
        s.new_path = in_folder(e.new_name);
        s.entry = "file";
        s.error = e.text;
        break;
    }
    return s;
}

// Every object begins with these same two members, so a reader can check the format number and
// tell lines apart before reading anything else.
JsonObject begin(const char* kind)
{
    JsonObject object;
    object.add_int("tessoran_json", JSON_LINES_FORMAT);
    object.add_ascii("kind", kind);
    return object;
}

// The decision's basis is checked first; no_type_reason chooses the word only when the basis is
// None. NoMapWord, NotNone and any unlisted reason all fall through to "no_map_word".
const char* reason_name(const engine::MapTypeDecision& d)
{
    using engine::DecisionBasis;
    using engine::NoTypeReason;
    switch (d.basis) {
    case DecisionBasis::Keyword:
        return "keyword";
    case DecisionBasis::MapWord:
        return "map_word";
    case DecisionBasis::PackedWords:
        return "packed_words";
    case DecisionBasis::PackedCode:
        return "packed_code";
    case DecisionBasis::ChannelLetter:
        return "channel_letter";
    case DecisionBasis::BareName:
        return "bare_name";
    case DecisionBasis::None:
        break;
    }
    switch (d.no_type_reason) {
    case NoTypeReason::OtherMap:
        return "other_map";
    case NoTypeReason::NotAMap:
        return "not_a_map";
    case NoTypeReason::LoneLetter:
        return "lone_letter";
    case NoTypeReason::SetPreview:
        return "set_preview";
    case NoTypeReason::Series:
        return "series";
    case NoTypeReason::NoMapWord:
    case NoTypeReason::NotNone:
        break;
    }
    return "no_map_word";
}

// MissingMap and any value not listed give "missing_map".
const char* warning_name(engine::FolderWarningKind kind)
{
    switch (kind) {
    case engine::FolderWarningKind::SameNewName:
        return "same_new_name";
    case engine::FolderWarningKind::DecidedByEarlierWord:
        return "decided_by_earlier_word";
    case engine::FolderWarningKind::NoSchemeWord:
        return "no_scheme_word";
    case engine::FolderWarningKind::MissingMap:
        break;
    }
    return "missing_map";
}

} // namespace

// is_error is checked before the kind tables, so an error kind is Failed even if a table below
// lists it. After that, command kinds are looked up before engine kinds, in the same order
// subject_of uses.
EventOutcome outcome_of(EventKind kind)
{
    if (commands::is_error(kind))
        return EventOutcome::Failed;
    if (const std::optional<CommandKind> command = command_kind(kind)) {
        switch (*command) {
        case CommandKind::CleanupListed:
        case CommandKind::OrganizeFolderPlanned:
        case CommandKind::OrganizeMovePlanned:
        case CommandKind::OrganizeRemovalPlanned:
            return EventOutcome::Planned;
        case CommandKind::CleanupBinned:
        case CommandKind::UndoRenamed:
        case CommandKind::UndoRestored:
        case CommandKind::OrganizeFolderMade:
        case CommandKind::OrganizeMoved:
        case CommandKind::OrganizeFolderRemoved:
        case CommandKind::UndoMoved:
        case CommandKind::UndoFolderRemoved:
        case CommandKind::UndoFolderMade:
            return EventOutcome::Done;
        case CommandKind::OrganizeTargetExists:
        case CommandKind::OrganizeFolderKept:
            return EventOutcome::Skipped;
        // Every command kind not listed above and not counted as an error, such as the info and
        // history kinds, is Info.
        default:
            return EventOutcome::Info;
        }
    }
    switch (kind) {
    case EventKind::FolderPlanned:
    case EventKind::FilePlanned:
        return EventOutcome::Planned;
    case EventKind::FolderRenaming:
    case EventKind::FileRenaming:
        // Renaming is logged before the change, so it is Started and not counted. The Renamed
        // event that follows carries the Done.
        return EventOutcome::Started;
    case EventKind::FolderRenamed:
    case EventKind::FileRenamed:
        return EventOutcome::Done;
    case EventKind::FolderTargetExists:
    case EventKind::FileTargetExists:
    case EventKind::FileNoMapType:
    case EventKind::FileAlreadyNamed:
    case EventKind::FileNoSchemeWord:
        return EventOutcome::Skipped;
    default:
        return EventOutcome::Info;
    }
}

namespace {

// HistoryEntry and any value not listed give "history_entry".
const char* command_kind_name(CommandKind kind)
{
    switch (kind) {
    case CommandKind::CleanupInfo:
        return "cleanup_info";
    case CommandKind::CleanupTrashUnavailable:
        return "cleanup_trash_unavailable";
    case CommandKind::CleanupSubfoldersUnlistable:
        return "cleanup_subfolders_unlistable";
    case CommandKind::CleanupContentsUnlistable:
        return "cleanup_contents_unlistable";
    case CommandKind::CleanupListed:
        return "cleanup_listed";
    case CommandKind::CleanupBinned:
        return "cleanup_binned";
    case CommandKind::CleanupFailed:
        return "cleanup_failed";
    case CommandKind::JournalFailed:
        return "journal_failed";
    case CommandKind::CleanupJournalFailed:
        return "cleanup_journal_failed";
    case CommandKind::UndoInfo:
        return "undo_info";
    case CommandKind::UndoRenamed:
        return "undo_renamed";
    case CommandKind::UndoRestored:
        return "undo_restored";
    case CommandKind::UndoFailed:
        return "undo_failed";
    case CommandKind::OrganizeInfo:
        return "organize_info";
    case CommandKind::OrganizeUnlistable:
        return "organize_unlistable";
    case CommandKind::OrganizeFolderPlanned:
        return "organize_folder_planned";
    case CommandKind::OrganizeMovePlanned:
        return "organize_move_planned";
    case CommandKind::OrganizeRemovalPlanned:
        return "organize_removal_planned";
    case CommandKind::OrganizeFolderMade:
        return "organize_folder_made";
    case CommandKind::OrganizeMoved:
        return "organize_moved";
    case CommandKind::OrganizeFolderRemoved:
        return "organize_folder_removed";
    case CommandKind::OrganizeTargetExists:
        return "organize_target_exists";
    case CommandKind::OrganizeFolderKept:
        return "organize_folder_kept";
    case CommandKind::OrganizeMoveFailed:
        return "organize_move_failed";
    case CommandKind::OrganizeFolderFailed:
        return "organize_folder_failed";
    case CommandKind::OrganizeRemovalFailed:
        return "organize_removal_failed";
    case CommandKind::OrganizeJournalFailed:
        return "organize_journal_failed";
    case CommandKind::UndoMoved:
        return "undo_moved";
    case CommandKind::UndoFolderRemoved:
        return "undo_folder_removed";
    case CommandKind::UndoFolderMade:
        return "undo_folder_made";
    case CommandKind::HistoryEntry:
        break;
    }
    return "history_entry";
}

} // namespace

// An EventKind that command_kind maps to a command kind takes that kind's name. Only the rest are
// named as engine kinds.
const char* kind_name(EventKind kind)
{
    if (const std::optional<CommandKind> command = command_kind(kind))
        return command_kind_name(*command);
    switch (kind) {
    case EventKind::Text:
        return "text";
    case EventKind::Info:
        return "info";
    case EventKind::Fatal:
        return "fatal";
    case EventKind::RootMissing:
        return "root_missing";
    case EventKind::SubfoldersUnlistable:
        return "subfolders_unlistable";
    case EventKind::FilesUnlistable:
        return "files_unlistable";
    case EventKind::FolderPlanned:
        return "folder_planned";
    case EventKind::FolderRenaming:
        return "folder_renaming";
    case EventKind::FolderRenamed:
        return "folder_renamed";
    case EventKind::FolderTargetExists:
        return "folder_target_exists";
    case EventKind::FolderFailed:
        return "folder_failed";
    case EventKind::FileNoMapType:
        return "file_no_map_type";
    case EventKind::FileAlreadyNamed:
        return "file_already_named";
    case EventKind::FileNoSchemeWord:
        return "file_no_scheme_word";
    case EventKind::FilePlanned:
        return "file_planned";
    case EventKind::FileRenaming:
        return "file_renaming";
    case EventKind::FileRenamed:
        return "file_renamed";
    case EventKind::FileTargetExists:
        return "file_target_exists";
    case EventKind::FileFailed:
        break;
    }
    // FileFailed and any value not listed give "file_failed".
    return "file_failed";
}

// Info and Started are not counted. A file logged as FileRenaming and then FileRenamed therefore
// adds exactly one, to done.
void OutcomeCounts::add(EventKind kind)
{
    switch (outcome_of(kind)) {
    case EventOutcome::Planned:
        ++planned;
        break;
    case EventOutcome::Done:
        ++done;
        break;
    case EventOutcome::Skipped:
        ++skipped;
        break;
    case EventOutcome::Failed:
        ++failed;
        break;
    case EventOutcome::Info:
    case EventOutcome::Started:
        break;
    }
}

QList<std::pair<const char*, qint64>> OutcomeCounts::members() const
{
    // The order is fixed as planned, done, skipped, failed, and summary_json writes the members in
    // the order given.
    return {{"planned", planned}, {"done", done}, {"skipped", skipped}, {"failed", failed}};
}

// Every event line carries the same keys: entry and line are written as null rather than left out
// when there is nothing for them.
QByteArray event_json(const Event& event)
{
    const Subject s = subject_of(event);
    JsonObject object = begin(kind_name(event.kind));
    object.add_ascii("outcome", outcome_name(outcome_of(event.kind)));
    if (s.entry)
        object.add_ascii("entry", s.entry);
    else
        object.add_null("entry");
    object.add_text_or_null("old", s.old_path)
        .add_text_or_null("new", s.new_path)
        .add_text_or_null("trash_info", s.trash_info)
        .add_text_or_null("error", s.error);
    // Without a rendered line the member is null, unlike history_json, which writes an empty
    // string.
    if (const std::optional<QString> line = commands::render_line(event))
        object.add_text("line", *line);
    else
        object.add_null("line");
    return object.text();
}

QByteArray history_json(const HistoryEntry& entry, const Event& event)
{
    // The kind word is taken from the HistoryEntry command kind through the same name table, so
    // history lines match the kind word of the event they describe.
    JsonObject object = begin(kind_name(event_kind(CommandKind::HistoryEntry)));
    object.add_text("journal", entry.journal)
        .add_text("command", entry.command)
        .add_text("root", entry.root.text())
        .add_text("started", entry.started.toUTC().toString(Qt::ISODateWithMs))
        .add_int("changes", entry.changes)
        .add_bool("undone", entry.undone)
        .add_text_or_null("status", entry.status)
        .add_text_or_null("undoes", entry.undoes)
        .add_text("line", commands::render_line(event).value_or(QString()));
    return object.text();
}

// An explain event that as_run_event turns into a run event is written as an ordinary event line;
// the others are written by their own kind.
QByteArray explain_json(const ExplainEvent& e)
{
    if (const std::optional<Event> event = as_run_event(e))
        return event_json(*event);
    switch (e.kind) {
    case ExplainEvent::Kind::Folder:
        return begin("explain_folder")
            .add_text("folder", e.folder.text())
            .add_text("line", render_explain_line(e))
            .text();
    case ExplainEvent::Kind::Image:
        return begin("explain_image")
            .add_text("folder", e.folder.text())
            .add_text("file", e.file)
            .add_text_or_null("map_type", e.decision.type.value_or(QString()))
            .add_text_or_null("word", e.decision.word)
            .add_ascii("reason", reason_name(e.decision))
            .add_text("rule",
                      e.decision.rule_source.isEmpty() ? QStringLiteral("built-in") : e.decision.rule_source)
            .add_text_or_null("set_name", e.decision.set_name)
            .add_text("explanation", describe_decision(e.decision))
            .add_text("line", render_explain_line(e))
            .text();
    case ExplainEvent::Kind::Sidecar:
        return begin("explain_sidecar")
            .add_text("folder", e.folder.text())
            .add_text("file", e.file)
            .add_text("sidecar", e.text)
            .add_text("line", render_explain_line(e))
            .text();
    // Organize findings share the "explain_warning" kind with warnings, with the file always null,
    // so readers see one shape for both.
    case ExplainEvent::Kind::Organize:
        return begin("explain_warning")
            .add_text("folder", e.folder.text())
            .add_ascii("warning", finding_name(e.organize.kind))
            .add_null("file")
            .add_text_or_null("map_type", e.organize.map_type)
            .add_text("text", describe_finding(e.organize))
            .add_text("line", render_explain_line(e))
            .text();
    // Text, Unlistable and Warning events that as_run_event did not convert leave the switch and
    // share the warning form below, built from e.warning.
    case ExplainEvent::Kind::Text:
    case ExplainEvent::Kind::Unlistable:
    case ExplainEvent::Kind::Warning:
        break;
    }
    return begin("explain_warning")
        .add_text("folder", e.folder.text())
        .add_ascii("warning", warning_name(e.warning.kind))
        .add_text_or_null("file", e.warning.file_name)
        .add_text_or_null("map_type", e.warning.map_type)
        .add_text("text", warning_text(e.warning))
        .add_text("line", render_explain_line(e))
        .text();
}

// The counts become one nested object whose members follow the order of the pairs given. For
// example, members() with 3 planned, 2 done, 0 skipped and 1 failed gives
// {"planned":3,"done":2,"skipped":0,"failed":1}, placed under "counts" by add_json.
QByteArray
summary_json(const QString& command, int exit_status, const QList<std::pair<const char*, qint64>>& counts)
{
    JsonObject members;
    for (const auto& [name, value] : counts)
        members.add_int(name, value);
    return begin("summary")
        .add_text("command", command)
        .add_int("exit_status", exit_status)
        .add_json("counts", members.text())
        .text();
}

} // namespace commands
