/*
 * Turns the text of the rename form into engine parameters and runs the rename pass, in a dry run
 * or for real. run_apply() asks for confirmation and then calls run_renamer() with apply_changes
 * set. run_renamer() checks the root, the selection, the rename switches and the name scheme, and
 * stops with false at the first failure. It then prints the run's header, opens an undo journal
 * (only when applying), calls rename_assets() and closes the journal. The Logger overloads are the
 * same commands with their events rendered to text by text_sink().
 */
#include "commands/commands.h"

#include "commands/journal.h"
#include "commands/json_text.h"
#include "commands/map_rules_file.h"
#include "commands/rename.h"
#include "commands/support.h"
#include "engine/base_names.h"

#include <exception>
#include <limits>

namespace commands {

// An empty row list gives no selection at all, so every subfolder is processed. Rows that exist
// but are all unchecked give an empty list, which run_renamer() stops on with a warning. A checked
// row whose path is not a direct child of `root` is dropped.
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

// After trimming, accepts only an optional sign followed by ASCII digits. Anything else, such as
// "12a", "1 2" or a lone "-", gives `default_value`.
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
    // The magnitude is capped at INT_MAX + 1, so even a long run of digits cannot overflow qint64,
    // and the one negative value past INT_MAX still fits: "-2147483648" gives INT_MIN, while
    // "2147483648" or "99999999999" clamp to INT_MAX.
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

// Splits on commas and drops empty pieces, so " a, ,b " gives ["a", "b"] and a blank string gives
// an empty list.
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

// Each number falls back to its default when the text does not parse, and is then raised to its
// floor. start_index defaults to 1 with floor 0, base_tokens_left to 2 with floor 0 (0 means all
// tokens, as the header prints it), and index_width to 2 with floor 1. So index_width "0" gives 1
// and "abc" gives 2. An empty naming mode means category plus subcategory.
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

namespace {

// The root checks, telling the prompter, when there is one, which failed.
std::optional<Path> check_root(const QString& root_text, Prompter* prompter)
{
    // With a null prompter the same checks run silently; checked_root(root_text) relies on this.
    const QString text = root_text.trimmed();
    if (text.isEmpty()) {
        if (prompter)
            prompter->show_error(QStringLiteral("Missing root folder"),
                                 QStringLiteral("Please choose a root folder first."));
        return std::nullopt;
    }
    Path root(text);
    if (!root.is_dir()) {
        if (prompter)
            prompter->show_error(QStringLiteral("Invalid root folder"),
                                 QStringLiteral("The selected path is not a folder:\n") + root.text());
        return std::nullopt;
    }
    return root;
}

} // namespace

std::optional<Path> checked_root(const QString& root_text, Prompter& prompter)
{
    return check_root(root_text, &prompter);
}

std::optional<Path> checked_root(const QString& root_text)
{
    return check_root(root_text, nullptr);
}

// The options of an Apply as its journal keeps them.
QByteArray journal_options(const FormValues& form, const std::optional<QList<Path>>& selected)
{
    // Records the form fields as the text the user typed, not as parsed numbers. Each text field
    // is followed by a comma, and rename_folders always comes after the last one, so the object
    // never has a stray comma.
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
    append_selected(out, selected, ",");
    out += '}';
    return out;
}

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

    // A null query or a nullopt result means every subfolder. An empty list means the user
    // unchecked everything, and the run stops before anything is printed.
    const std::optional<QList<Path>> selected = selection ? selection(*root) : std::nullopt;
    if (selected && selected->isEmpty()) {
        warn_nothing_selected(prompter);
        return false;
    }

    engine::RenameParameters p = read_parameters(form);
    // Checked before the scheme is resolved, so with both switches off the run stops at this
    // warning and scheme_for_run() is never called.
    if (!p.rename_subfolders && !p.rename_files) {
        prompter.show_warning(QStringLiteral("Nothing to do"),
                              QStringLiteral("Both 'rename subfolders' and 'rename files' are disabled.\n"
                                             "Enable at least one option before running."));
        return false;
    }
    std::optional<engine::NameScheme> scheme = scheme_for_run(form.map_names, form.rules_file, prompter);
    if (!scheme)
        return false;
    p.scheme = std::move(*scheme);

    auto line = [&sink](const QString& text) { report(sink, engine::EventKind::Text, text); };
    line(apply_changes ? QStringLiteral("=== APPLY CHANGES ===") : QStringLiteral("=== DRY RUN ==="));
    line(QStringLiteral("Root folder: ") + root->text());
    // The token settings only shape names in the group-by-existing-names mode, so they are printed
    // only there.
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
    if (p.detection == engine::Detection::Extended)
        line(QStringLiteral("Detection: extended"));
    if (!p.scheme.is_default())
        line(QStringLiteral("Map names: ") + p.scheme.name);
    line(QStringLiteral("Starting processing...\n"));

    p.root = *root;
    p.apply_changes = apply_changes;
    p.workers = workers;
    if (selected)
        p.selected_subfolders = engine::PathSet(selected->begin(), selected->end());

    // Apply writes its journal's header before the pass, so a journal that
    // cannot be written stops the run before its first change.
    std::unique_ptr<JournalWriter> writer;
    // A dry run never opens a journal. An empty journal folder also means no journal, and the pass
    // then runs with a null writer.
    const QString journal_dir = apply_changes ? journal_folder(journal) : QString();
    if (!journal_dir.isEmpty()) {
        QString error;
        writer = JournalWriter::create(journal_dir, QStringLiteral("apply"), *root,
                                       journal_options(form, selected), QString(), &error);
        // A journal that cannot be opened ends the run before any change is made; this counts as a
        // run that took place, so it returns true.
        if (!writer) {
            report(sink, CommandKind::JournalFailed, error);
            line(QStringLiteral("\nDone.\n"));
            return true;
        }
    }
    // Any exception from the pass becomes a Fatal event rather than escaping. end_journal() and
    // the closing "Done." line therefore still run, and the call still returns true.
    try {
        rename_assets(p, sink, writer.get());
    } catch (const std::exception& e) {
        report(sink, engine::EventKind::Fatal, describe(e));
    } catch (...) {
        report(sink, engine::EventKind::Fatal, QStringLiteral("unknown error"));
    }
    end_journal(writer);
    line(QStringLiteral("\nDone.\n"));
    return true;
}

bool run_renamer(const FormValues& form,
                 bool apply_changes,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 const Logger& logger)
{
    return run_renamer(form, apply_changes, prompter, selection, commands::text_sink(logger));
}

bool run_apply(const FormValues& form,
               Prompter& prompter,
               const SelectionQuery& selection,
               const EventSink& sink,
               const JournalDirectory& journal)
{
    // Declining returns false before even the root is checked, so nothing is printed.
    if (!prompter.ask_yes_no(APPLY_QUESTION_TITLE, APPLY_QUESTION_TEXT))
        return false;
    return run_renamer(form, true, prompter, selection, sink, journal);
}

bool run_apply(const FormValues& form,
               Prompter& prompter,
               const SelectionQuery& selection,
               const Logger& logger)
{
    return run_apply(form, prompter, selection, commands::text_sink(logger));
}

} // namespace commands
