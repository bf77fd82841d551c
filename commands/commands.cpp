#include "commands/commands.h"

#include "commands/journal.h"
#include "commands/json_text.h"
#include "engine/base_names.h"
#include "engine/fs/folder.h"
#include "engine/map_types.h"
#include "engine/ordered_work.h"

#include <atomic>
#include <exception>
#include <limits>

namespace commands {

std::optional<QList<Path>> selected_subfolders(const QList<SelectionRow>& rows, const Path& root)
{
    if (rows.isEmpty())
        return std::nullopt;
    QList<Path> selected;
    for (const SelectionRow& row : rows) {
        if (!row.second)
            continue;
        Path path(row.first);
        if (path.parent() == root)
            selected << std::move(path);
    }
    return selected;
}

int parse_int(const QString& value, int default_value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return default_value;
    qsizetype i = 0;
    bool negative = false;
    if (text.at(0) == u'+' || text.at(0) == u'-') {
        negative = text.at(0) == u'-';
        i = 1;
    }
    if (i == text.size())
        return default_value;
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return default_value;
        magnitude = std::min(magnitude * 10 + (c - u'0'), limit);
    }
    const qint64 result = negative ? -magnitude : magnitude;
    return int(std::clamp<qint64>(result, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QStringList parse_remove_tokens(const QString& text)
{
    QStringList tokens;
    if (text.trimmed().isEmpty())
        return tokens;
    for (const QString& piece : text.split(u',')) {
        const QString token = piece.trimmed();
        if (!token.isEmpty())
            tokens << token;
    }
    return tokens;
}

engine::RenameParameters read_parameters(const FormValues& form)
{
    engine::RenameParameters p;
    p.category = form.category;
    p.subcategory = form.subcategory;
    p.start_index = std::max(parse_int(form.start_index, 1), 0);
    p.remove_tokens = parse_remove_tokens(form.remove_tokens);
    p.base_tokens_from_left = std::max(parse_int(form.base_tokens_left, 2), 0);
    p.index_width = std::max(parse_int(form.index_width, 2), 1);
    p.rename_subfolders = form.rename_folders;
    p.rename_files = form.rename_files;
    p.naming_mode = form.naming_mode.isEmpty() ? engine::MODE_CATEGORY_SUBCATEGORY : form.naming_mode;
    p.detection = form.extended_detection ? engine::Detection::Extended : engine::Detection::Standard;
    return p;
}

void warn_nothing_selected(Prompter& prompter)
{
    prompter.show_warning(QStringLiteral("No subfolders selected"),
                          QStringLiteral("No subfolders are selected for processing.\n"
                                         "Use the subfolder list in the Root folder section to choose "
                                         "which ones to include."));
}

std::optional<Path> checked_root(const QString& root_text, Prompter& prompter)
{
    const QString text = root_text.trimmed();
    if (text.isEmpty()) {
        prompter.show_error(QStringLiteral("Missing root folder"),
                            QStringLiteral("Please choose a root folder first."));
        return std::nullopt;
    }
    Path root(text);
    if (!root.is_dir()) {
        prompter.show_error(QStringLiteral("Invalid root folder"),
                            QStringLiteral("The selected path is not a folder:\n") + root.text());
        return std::nullopt;
    }
    return root;
}

QString journal_folder(const JournalDirectory& journal)
{
    return journal ? *journal : journal_directory();
}

// The options of an Apply as its journal keeps them.
QByteArray journal_options(const FormValues& form, const std::optional<QList<Path>>& selected)
{
    QByteArray out = "{";
    const std::pair<const char*, const QString*> texts[] = {{"category", &form.category},
                                                            {"subcategory", &form.subcategory},
                                                            {"start_index", &form.start_index},
                                                            {"index_width", &form.index_width},
                                                            {"naming_mode", &form.naming_mode},
                                                            {"remove_tokens", &form.remove_tokens},
                                                            {"base_tokens_left", &form.base_tokens_left}};
    for (const auto& [key, value] : texts) {
        append_json_name(out, key, *value);
        out += ',';
    }
    out += "\"rename_folders\":";
    out += form.rename_folders ? "true" : "false";
    out += ",\"rename_files\":";
    out += form.rename_files ? "true" : "false";
    if (selected) {
        out += ",\"selected\":[";
        for (qsizetype i = 0; i < selected->size(); ++i) {
            if (i > 0)
                out += ',';
            append_json_string(out, selected->at(i).name());
        }
        out += ']';
    }
    out += '}';
    return out;
}

namespace {

QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

void report(const EventSink& sink, engine::EventKind kind, const QString& text)
{
    engine::Event event;
    event.kind = kind;
    event.text = text;
    sink(event);
}

void report_item(const EventSink& sink,
                 engine::EventKind kind,
                 const Path& path,
                 bool is_folder = false,
                 const QString& text = QString())
{
    engine::Event event;
    event.kind = kind;
    event.path = path;
    event.is_folder = is_folder;
    event.text = text;
    sink(event);
}

} // namespace

bool run_renamer(const FormValues& form,
                 bool apply_changes,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 const EventSink& sink,
                 const JournalDirectory& journal,
                 int workers)
{
    const std::optional<Path> root = checked_root(form.root_dir, prompter);
    if (!root)
        return false;

    const std::optional<QList<Path>> selected = selection ? selection(*root) : std::nullopt;
    if (selected && selected->isEmpty()) {
        warn_nothing_selected(prompter);
        return false;
    }

    engine::RenameParameters p = read_parameters(form);
    if (!p.rename_subfolders && !p.rename_files) {
        prompter.show_warning(QStringLiteral("Nothing to do"),
                              QStringLiteral("Both 'rename subfolders' and 'rename files' are disabled.\n"
                                             "Enable at least one option before running."));
        return false;
    }

    auto line = [&sink](const QString& text) { report(sink, engine::EventKind::Text, text); };
    line(apply_changes ? QStringLiteral("=== APPLY CHANGES ===") : QStringLiteral("=== DRY RUN ==="));
    line(QStringLiteral("Root folder: ") + root->text());
    if (p.naming_mode == engine::MODE_CATEGORY_SUBCATEGORY) {
        line(QStringLiteral("Naming mode: Use Category + Subcategory pattern"));
        line(QStringLiteral("Base name pattern: ") +
             engine::compute_base_name(form.category, form.subcategory,
                                       QStringLiteral("<existing-folder-name>")) +
             QStringLiteral("_XX"));
    } else {
        line(QStringLiteral("Naming mode: Group & number by existing folder names"));
        line(QStringLiteral(
            "Base name pattern: <derived-from-existing>_XX (e.g. Metal_Corroded_01, Wood_Oak_02)"));
        line(QStringLiteral("Remove tokens: ") + (p.remove_tokens->isEmpty()
                                                      ? QStringLiteral("(none)")
                                                      : p.remove_tokens->join(QStringLiteral(", "))));
        line(QStringLiteral("Base tokens from left: ") + (*p.base_tokens_from_left > 0
                                                              ? QString::number(*p.base_tokens_from_left)
                                                              : QStringLiteral("all tokens")));
    }
    line(QStringLiteral("Starting processing...\n"));

    p.root = *root;
    p.apply_changes = apply_changes;
    p.workers = workers;
    if (selected)
        p.selected_subfolders = engine::PathSet(selected->begin(), selected->end());

    // Apply writes its journal's header before the pass, so a journal that
    // cannot be written stops the run before its first change.
    std::unique_ptr<JournalWriter> writer;
    const QString journal_dir = apply_changes ? journal_folder(journal) : QString();
    if (!journal_dir.isEmpty()) {
        QString error;
        writer = JournalWriter::create(journal_dir, QStringLiteral("apply"), *root,
                                       journal_options(form, selected), QString(), &error);
        if (!writer) {
            report(sink, engine::EventKind::JournalFailed, error);
            line(QStringLiteral("\nDone.\n"));
            return true;
        }
        p.journal = writer.get();
    }
    try {
        engine::rename_assets(p, sink);
    } catch (const std::exception& e) {
        report(sink, engine::EventKind::Fatal, describe(e));
    } catch (...) {
        report(sink, engine::EventKind::Fatal, QStringLiteral("unknown error"));
    }
    if (writer)
        writer->finish();
    line(QStringLiteral("\nDone.\n"));
    return true;
}

bool run_renamer(const FormValues& form,
                 bool apply_changes,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 const Logger& logger)
{
    return run_renamer(form, apply_changes, prompter, selection, engine::text_sink(logger));
}

bool run_apply(const FormValues& form,
               Prompter& prompter,
               const SelectionQuery& selection,
               const EventSink& sink,
               const JournalDirectory& journal)
{
    if (!prompter.ask_yes_no(APPLY_QUESTION_TITLE, APPLY_QUESTION_TEXT))
        return false;
    return run_renamer(form, true, prompter, selection, sink, journal);
}

bool run_apply(const FormValues& form,
               Prompter& prompter,
               const SelectionQuery& selection,
               const Logger& logger)
{
    return run_apply(form, prompter, selection, engine::text_sink(logger));
}

bool run_cleanup(const QString& root_text,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 Trash& trash,
                 const EventSink& sink,
                 const JournalDirectory& journal,
                 int workers)
{
    using engine::EventKind;
    auto info = [&sink](const QString& text) { report(sink, EventKind::CleanupInfo, text); };
    const std::optional<Path> root = checked_root(root_text, prompter);
    if (!root)
        return false;

    if (!trash.available()) {
        prompter.show_error(QStringLiteral("Cleanup unavailable"),
                            QStringLiteral("The '") + trash.name() +
                                QStringLiteral("' package is not available, so cleanup cannot move items to "
                                               "the system bin.\n\nInstall it with:\n\n") +
                                trash.install_command());
        report(sink, EventKind::CleanupTrashUnavailable, trash.name());
        return false;
    }

    engine::Listing subfolders = engine::list_subfolders(*root);
    if (subfolders.error) {
        report_item(sink, EventKind::CleanupSubfoldersUnlistable, *root, true, *subfolders.error);
        return true;
    }
    std::vector<Path> variant_folders;
    const std::optional<QList<Path>> selected = selection ? selection(*root) : std::nullopt;
    const engine::PathSet selected_set =
        selected ? engine::PathSet(selected->begin(), selected->end()) : engine::PathSet();
    for (engine::Entry& entry : subfolders.entries) {
        if (!selected || selected_set.contains(entry.path))
            variant_folders.push_back(std::move(entry.path));
    }
    if (variant_folders.empty()) {
        info(QStringLiteral("No variant subfolders found to clean."));
        return true;
    }

    report(sink, EventKind::Text, QStringLiteral("=== CLEANUP PREVIEW ==="));
    report(sink, EventKind::Text, QStringLiteral("Root folder: ") + root->text());

    // The variant folders are listed side by side (on a share every listing
    // is a round trip or more); their lines come out in the folders' order,
    // and the candidates are taken from the lines as they come out. Nothing
    // changes on disk while the scan runs, so the order of the listings
    // cannot change what they find.
    std::vector<Path> file_candidates;
    std::vector<Path> folder_candidates;
    const EventSink collect = [&](const engine::Event& event) {
        if (event.kind == EventKind::CleanupListed)
            (event.is_folder ? folder_candidates : file_candidates).push_back(event.path);
        sink(event);
    };
    if (workers <= 0)
        workers = engine::on_remote_file_system(*root) ? engine::DEFAULT_WORKERS : 1;
    {
        engine::OrderedWork scan(collect, workers);
        for (const Path& variant : variant_folders) {
            scan.start(scan.add(), [&variant](const EventSink& out) {
                engine::Listing contents = engine::list_folder(variant);
                if (contents.error) {
                    report_item(out, EventKind::CleanupContentsUnlistable, variant, true, *contents.error);
                    return;
                }
                for (engine::Entry& entry : contents.entries) {
                    if (entry.kind == engine::EntryKind::File) {
                        if (!engine::is_image_suffix(entry.path.suffix()))
                            report_item(out, EventKind::CleanupListed, entry.path, false);
                    } else if (entry.kind == engine::EntryKind::Folder) {
                        report_item(out, EventKind::CleanupListed, entry.path, true);
                    }
                }
            });
            scan.deliver_ready();
        }
        scan.deliver_all();
    }

    if (file_candidates.empty() && folder_candidates.empty()) {
        info(QStringLiteral("No non-image files or nested subfolders found to clean."));
        return true;
    }

    const QString question =
        QStringLiteral("Found ") + QString::number(file_candidates.size()) +
        QStringLiteral(" non-image file(s) and ") + QString::number(folder_candidates.size()) +
        QStringLiteral(
            " nested folder(s) inside the variant folders.\n\n"
            "This will move ALL of these items to the system Recycle Bin / Trash.\n"
            "This cannot be undone from within the app (you may restore them from the system bin).\n\n"
            "Do you want to continue?");
    if (!prompter.ask_yes_no(QStringLiteral("Cleanup non-image files"), question)) {
        info(QStringLiteral("Operation cancelled by user."));
        return true;
    }

    // Every move is journaled first, with where the item went after it.
    std::unique_ptr<JournalWriter> writer;
    const QString journal_dir = journal_folder(journal);
    if (!journal_dir.isEmpty()) {
        QString error;
        QByteArray options = "{";
        if (selected) {
            options += "\"selected\":[";
            for (qsizetype i = 0; i < selected->size(); ++i) {
                if (i > 0)
                    options += ',';
                append_json_string(options, selected->at(i).name());
            }
            options += ']';
        }
        options += '}';
        writer =
            JournalWriter::create(journal_dir, QStringLiteral("cleanup"), *root, options, QString(), &error);
        if (!writer) {
            report(sink, EventKind::CleanupJournalFailed, error);
            return true;
        }
    }

    // The moves of one variant folder's items are made in order, those of
    // different folders side by side where the trash allows it: a move
    // changes only its own folder and the trash, and the trash gives every
    // item the name one move after another would have. First all files, then
    // all nested folders, as one after another. A variant folder that another
    // entry also leads to (a link, a mount, the root itself) has its items
    // moved when all before are done, with all after waiting.
    const bool overlapped = workers > 1 && trash.concurrent();
    engine::PathSet distinct;
    if (overlapped) {
        const engine::OpenFolder root_folder(*root);
        const std::vector<bool> alone = root_folder.distinct_folders();
        for (std::size_t i = 0; i < alone.size(); ++i) {
            if (alone[i])
                distinct.insert(root->child(root_folder.entries()[i].native_name));
        }
    }
    struct Group
    {
        std::vector<Path> items; // in one variant folder
        bool is_folder;
        bool alone; // no other entry leads to the variant folder
    };
    std::vector<Group> groups;
    for (const bool is_folder : {false, true}) {
        Path variant;
        for (const Path& item : is_folder ? folder_candidates : file_candidates) {
            Path parent = item.parent();
            if (groups.empty() || groups.back().is_folder != is_folder || parent != variant) {
                groups.push_back({{}, is_folder, distinct.contains(parent)});
                variant = std::move(parent);
            }
            groups.back().items.push_back(item);
        }
    }

    qint64 deleted = 0;
    qint64 errors = 0;
    const EventSink counted = [&](const engine::Event& event) {
        if (event.kind == EventKind::CleanupBinned)
            ++deleted;
        else if (event.kind == EventKind::CleanupFailed)
            ++errors;
        sink(event);
    };
    // Set when the journal refused a move: nothing more is moved. A journal
    // that refuses once refuses every later move, so the folders already
    // running stop at their next move by themselves.
    std::atomic<bool> stopped = false;
    auto move = [&trash, &writer, &stopped](const Path& item, bool is_folder, const EventSink& out) {
        if (stopped) {
            trash.release(item);
            return;
        }
        if (writer) {
            if (const auto refused = writer->before_trash(item, is_folder)) {
                trash.release(item);
                report_item(out, EventKind::CleanupJournalFailed, item, is_folder, *refused);
                stopped = true;
                return;
            }
        }
        std::optional<QString> error;
        TrashedItem where;
        try {
            error = trash.move_to_trash(item, &where);
        } catch (const std::exception& e) {
            error = describe(e);
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        engine::Event event;
        event.kind = error ? EventKind::CleanupFailed : EventKind::CleanupBinned;
        event.path = item;
        event.is_folder = is_folder;
        if (error) {
            event.text = *error;
        } else {
            event.trashed = where.file;
            event.trash_info = where.info;
        }
        if (writer)
            writer->after_trash(event);
        out(event);
    };
    {
        // The trash forgets this run's order however the run ends.
        struct Unordered
        {
            Trash& trash;
            bool ordered;
            ~Unordered()
            {
                if (ordered)
                    trash.order({});
            }
        } const unordered{trash, overlapped};
        if (overlapped) {
            std::vector<Path> order = file_candidates;
            order.insert(order.end(), folder_candidates.begin(), folder_candidates.end());
            trash.order(order);
        }
        engine::OrderedWork moves(counted, overlapped ? workers : 1);
        for (const Group& group : groups) {
            if (stopped)
                break;
            const bool in_order = moves.overlapped() && !group.alone;
            if (in_order)
                moves.deliver_all();
            moves.start(moves.add(), [&move, &group](const EventSink& out) {
                for (const Path& item : group.items)
                    move(item, group.is_folder, out);
            });
            if (in_order)
                moves.deliver_all();
            else
                moves.deliver_ready();
        }
        moves.deliver_all();
    }
    if (writer)
        writer->finish();

    info(QStringLiteral("Completed. Sent ") + QString::number(deleted) +
         QStringLiteral(" item(s) to the system bin, ") + QString::number(errors) +
         QStringLiteral(" error(s)."));
    return true;
}

bool run_cleanup(const QString& root_text,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 Trash& trash,
                 const Logger& logger)
{
    return run_cleanup(root_text, prompter, selection, trash, engine::text_sink(logger), std::nullopt);
}

} // namespace commands
