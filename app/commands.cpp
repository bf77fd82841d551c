/*
 * Turns the window's form into renaming and cleanup runs, driven through an injected prompter,
 * selection query, trash and logger so the commands need no widgets. run_renamer checks the root,
 * the subfolder selection and the two rename switches, logs a header for the chosen naming mode,
 * then hands the parsed parameters to engine::rename_assets; run_apply only puts a confirmation
 * before it. run_cleanup lists the chosen variant subfolders, logs each non-image file and nested
 * folder as a candidate, asks once, then moves files and then folders to the trash, counting
 * successes and failures. A false result means the command stopped before its run began.
 */
#include "app/commands.h"

#include "engine/base_names.h"
#include "engine/map_types.h"

#include <exception>
#include <limits>

namespace commands {

// No rows at all gives nullopt, meaning no selection is applied. Rows whose flags are all unset
// give an empty list, which run_renamer refuses. Only flagged rows whose path is a direct child of
// root are kept, so root/a/b is dropped.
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

// Accepts an optional sign followed by ASCII digits only; "12a", "+" or "1 2" give default_value.
// Surrounding whitespace is trimmed first, so " 7 " gives 7.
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
        // Capping at INT_MAX + 1 keeps the qint64 from overflowing on long input and still lets
        // "-2147483648" reach INT_MIN; "99999999999" is clamped below to INT_MAX.
        magnitude = std::min(magnitude * 10 + (c - u'0'), limit);
    }
    const qint64 result = negative ? -magnitude : magnitude;
    return int(std::clamp<qint64>(result, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Splits on commas, trims each piece and drops empty ones: " a, ,b " gives ["a", "b"], and
// whitespace-only input gives an empty list.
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

// Each number falls back to its default when unparsable, then is floored: start index and base
// tokens at 0, index width at 1, so a width of "-3" becomes 1. A base-token count of 0 is logged
// as all tokens. An empty naming mode means the category and subcategory mode.
RunParameters read_parameters(const FormValues& form)
{
    RunParameters p;
    p.start_index = std::max(parse_int(form.start_index, 1), 0);
    p.remove_tokens = parse_remove_tokens(form.remove_tokens);
    p.base_tokens_from_left = std::max(parse_int(form.base_tokens_left, 2), 0);
    p.index_width = std::max(parse_int(form.index_width, 2), 1);
    p.rename_subfolders = form.rename_folders;
    p.rename_files = form.rename_files;
    p.naming_mode = form.naming_mode.isEmpty() ? engine::MODE_CATEGORY_SUBCATEGORY : form.naming_mode;
    return p;
}

namespace {

// The checks every command makes first: a root that is given and is a folder.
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

QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

bool run_renamer(const FormValues& form,
                 bool apply_changes,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 const Logger& logger)
{
    const std::optional<Path> root = checked_root(form.root_dir, prompter);
    if (!root)
        return false;

    // A missing query, or one that answers nullopt, means every subfolder is processed; only an
    // explicit empty list stops the run with a warning.
    const std::optional<QList<Path>> selected = selection ? selection(*root) : std::nullopt;
    if (selected && selected->isEmpty()) {
        prompter.show_warning(QStringLiteral("No subfolders selected"),
                              QStringLiteral("No subfolders are selected for processing.\n"
                                             "Use the subfolder list in the Root folder section to choose "
                                             "which ones to include."));
        return false;
    }

    const RunParameters p = read_parameters(form);
    if (!p.rename_subfolders && !p.rename_files) {
        prompter.show_warning(QStringLiteral("Nothing to do"),
                              QStringLiteral("Both 'rename subfolders' and 'rename files' are disabled.\n"
                                             "Enable at least one option before running."));
        return false;
    }

    logger(apply_changes ? QStringLiteral("=== APPLY CHANGES ===") : QStringLiteral("=== DRY RUN ==="));
    logger(QStringLiteral("Root folder: ") + root->text());
    if (p.naming_mode == engine::MODE_CATEGORY_SUBCATEGORY) {
        logger(QStringLiteral("Naming mode: Use Category + Subcategory pattern"));
        // The preview passes a placeholder in place of a real folder name, so the log shows the
        // pattern that compute_base_name yields for these category and subcategory texts.
        logger(QStringLiteral("Base name pattern: ") +
               engine::compute_base_name(form.category, form.subcategory,
                                         QStringLiteral("<existing-folder-name>")) +
               QStringLiteral("_XX"));
    } else {
        logger(QStringLiteral("Naming mode: Group & number by existing folder names"));
        logger(QStringLiteral(
            "Base name pattern: <derived-from-existing>_XX (e.g. Metal_Corroded_01, Wood_Oak_02)"));
        logger(QStringLiteral("Remove tokens: ") + (p.remove_tokens.isEmpty()
                                                        ? QStringLiteral("(none)")
                                                        : p.remove_tokens.join(QStringLiteral(", "))));
        logger(QStringLiteral("Base tokens from left: ") + (p.base_tokens_from_left > 0
                                                                ? QString::number(p.base_tokens_from_left)
                                                                : QStringLiteral("all tokens")));
    }
    logger(QStringLiteral("Starting processing...\n"));

    // The PathSet exists only when a selection does; otherwise nullopt reaches the engine.
    std::optional<engine::PathSet> selected_set;
    if (selected) {
        selected_set.emplace();
        for (const Path& path : *selected)
            selected_set->insert(path);
    }
    // Engine exceptions are logged as fatal and not rethrown, so "Done." is still logged and the
    // result stays true.
    try {
        engine::rename_assets(*root, form.category, form.subcategory, p.start_index, p.index_width,
                              p.rename_subfolders, p.rename_files, apply_changes, logger, p.naming_mode,
                              p.remove_tokens, p.base_tokens_from_left, selected_set);
    } catch (const std::exception& e) {
        logger(QStringLiteral("[FATAL] An unexpected error occurred: ") + describe(e));
    } catch (...) {
        logger(QStringLiteral("[FATAL] An unexpected error occurred: unknown error"));
    }
    logger(QStringLiteral("\nDone.\n"));
    return true;
}

bool run_apply(const FormValues& form,
               Prompter& prompter,
               const SelectionQuery& selection,
               const Logger& logger)
{
    // Declining returns false before the root check or any log line.
    if (!prompter.ask_yes_no(APPLY_QUESTION_TITLE, APPLY_QUESTION_TEXT))
        return false;
    return run_renamer(form, true, prompter, selection, logger);
}

bool run_cleanup(const QString& root_text,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 Trash& trash,
                 const Logger& logger)
{
    const std::optional<Path> root = checked_root(root_text, prompter);
    if (!root)
        return false;

    // The trash is checked before any listing, so no preview is logged when nothing could be
    // moved.
    if (!trash.available()) {
        prompter.show_error(QStringLiteral("Cleanup unavailable"),
                            QStringLiteral("The '") + trash.name() +
                                QStringLiteral("' package is not available, so cleanup cannot move items to "
                                               "the system bin.\n\nInstall it with:\n\n") +
                                trash.install_command());
        logger(QStringLiteral("[ERROR][CLEANUP] ") + trash.name() +
               QStringLiteral(" is not available. Cleanup aborted."));
        return false;
    }

    engine::Listing subfolders = engine::list_subfolders(*root);
    if (subfolders.error) {
        logger(QStringLiteral("[ERROR][CLEANUP] Cannot list subfolders in '") + root->text() +
               QStringLiteral("': ") + *subfolders.error);
        // From here on, failures are logged rather than prompted, and the result is true because
        // the command did start.
        return true;
    }
    std::vector<Path> variant_folders;
    const std::optional<QList<Path>> selected = selection ? selection(*root) : std::nullopt;
    // Built once for the lookups below; left empty when there is no selection, in which case the
    // membership test is never reached.
    const engine::PathSet selected_set =
        selected ? engine::PathSet(std::vector<Path>(selected->begin(), selected->end())) : engine::PathSet();
    for (engine::Entry& entry : subfolders.entries) {
        if (!selected || selected_set.contains(entry.path))
            variant_folders.push_back(std::move(entry.path));
    }
    if (variant_folders.empty()) {
        logger(QStringLiteral("[INFO][CLEANUP] No variant subfolders found to clean."));
        return true;
    }

    logger(QStringLiteral("=== CLEANUP PREVIEW ==="));
    logger(QStringLiteral("Root folder: ") + root->text());

    std::vector<Path> file_candidates;
    std::vector<Path> folder_candidates;
    for (const Path& variant : variant_folders) {
        engine::Listing contents = engine::list_folder(variant);
        if (contents.error) {
            logger(QStringLiteral("[ERROR][CLEANUP] Cannot list contents of '") + variant.text() +
                   QStringLiteral("': ") + *contents.error);
            continue;
        }
        // Image files stay. Every other file and every nested folder becomes a candidate, logged
        // as it is found, before the question. Entries of any other kind are skipped.
        for (engine::Entry& entry : contents.entries) {
            if (entry.kind == engine::EntryKind::File) {
                if (engine::is_image_suffix(entry.path.suffix()))
                    continue;
                logger(QStringLiteral("[CLEANUP] BIN FILE: ") + entry.path.text());
                file_candidates.push_back(std::move(entry.path));
            } else if (entry.kind == engine::EntryKind::Folder) {
                logger(QStringLiteral("[CLEANUP] BIN FOLDER: ") + entry.path.text());
                folder_candidates.push_back(std::move(entry.path));
            }
        }
    }

    if (file_candidates.empty() && folder_candidates.empty()) {
        logger(QStringLiteral("[INFO][CLEANUP] No non-image files or nested subfolders found to clean."));
        return true;
    }

    // For 3 files and 1 folder the question begins "Found 3 non-image file(s) and 1 nested
    // folder(s)".
    const QString question =
        QStringLiteral("Found ") + QString::number(file_candidates.size()) +
        QStringLiteral(" non-image file(s) and ") + QString::number(folder_candidates.size()) +
        QStringLiteral(
            " nested folder(s) inside the variant folders.\n\n"
            "This will move ALL of these items to the system Recycle Bin / Trash.\n"
            "This cannot be undone from within the app (you may restore them from the system bin).\n\n"
            "Do you want to continue?");
    if (!prompter.ask_yes_no(QStringLiteral("Cleanup non-image files"), question)) {
        logger(QStringLiteral("[INFO][CLEANUP] Operation cancelled by user."));
        return true;
    }

    qint64 deleted = 0;
    qint64 errors = 0;
    // An exception from the trash becomes error text, so one failing item is counted and logged
    // while the rest still move. A nullopt from move_to_trash counts as success.
    auto move = [&](const Path& item) {
        std::optional<QString> error;
        try {
            error = trash.move_to_trash(item);
        } catch (const std::exception& e) {
            error = describe(e);
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        if (error) {
            logger(QStringLiteral("[ERROR][CLEANUP] Failed to move '") + item.text() +
                   QStringLiteral("' to system bin: ") + *error);
            ++errors;
        } else {
            logger(QStringLiteral("[BINNED][CLEANUP] ") + item.text());
            ++deleted;
        }
    };
    // All file candidates are moved before any folder candidate.
    for (const Path& item : file_candidates)
        move(item);
    for (const Path& item : folder_candidates)
        move(item);

    logger(QStringLiteral("[INFO][CLEANUP] Completed. Sent ") + QString::number(deleted) +
           QStringLiteral(" item(s) to the system bin, ") + QString::number(errors) +
           QStringLiteral(" error(s)."));
    return true;
}

} // namespace commands
