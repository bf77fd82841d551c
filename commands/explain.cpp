/*
 * Explains, for each image of a library's variant folders, the map type it is read as and why,
 * plus the warnings and Organize findings a user should see before Apply, as a stream of events
 * and their text lines. run_explain checks the root and the selection, gathers Organize findings
 * for the whole tree once, then walks each selected subfolder. For each one it sends the folder
 * event, an Image event for every image file followed by its sidecars, then that folder's warnings
 * and findings. One ExplainEvent is reused for every sink call, so each step clears the fields it
 * set before another kind goes out. The Logger overload turns each event into its line with
 * render_explain_line.
 */
#include "commands/explain.h"

#include "commands/organize.h"
#include "engine/fs/folder.h"
#include "engine/map_types.h"
#include "engine/plan.h"

#include <QSet>

#include <algorithm>

namespace commands {

namespace {

QString quoted(const QString& text)
{
    // Wraps in single quotes without escaping any quote inside: albedo becomes 'albedo'.
    return u'\'' + text + u'\'';
}

QString why_no_type(const engine::MapTypeDecision& d)
{
    using engine::NoTypeReason;
    switch (d.no_type_reason) {
    case NoTypeReason::OtherMap:
        return QStringLiteral("a map of a kind without a type: ") + quoted(d.word);
    case NoTypeReason::NotAMap:
        return QStringLiteral("not a map: ") + quoted(d.word);
    case NoTypeReason::LoneLetter:
        return QStringLiteral("a single letter no other image of the folder uses: ") + quoted(d.word);
    case NoTypeReason::SetPreview:
        return QStringLiteral(
            "the set's preview: its other images carry its name with map words, one of them a "
            "colour map");
    // With 12 series images, type normal and word n, this reads: one of 12 images named as a
    // numbered series that would all be 'normal' by 'n'.
    case NoTypeReason::Series:
        return QStringLiteral("one of %1 images named as a numbered series that would all be %2 by %3: "
                              "patterns, not a material set, so none is renamed")
            .arg(QString::number(d.series_images), quoted(d.series_type), quoted(d.word));
    // Both leave the switch and share the plain "no map word" text below.
    case NoTypeReason::NoMapWord:
    case NoTypeReason::NotNone:
        break;
    }
    return QStringLiteral("no map word");
}

QString what_decided(const engine::MapTypeDecision& d)
{
    using engine::DecisionBasis;
    switch (d.basis) {
    case DecisionBasis::Keyword:
        return QStringLiteral("keyword ") + quoted(d.word);
    case DecisionBasis::MapWord:
        return QStringLiteral("word ") + quoted(d.word);
    case DecisionBasis::PackedWords:
        return QStringLiteral("packed words ") + quoted(d.word);
    case DecisionBasis::PackedCode:
        return QStringLiteral("packed code ") + quoted(d.word);
    case DecisionBasis::ChannelLetter:
        return QStringLiteral("channel letter ") + quoted(d.word) +
               QStringLiteral(", as the folder's other images use");
    case DecisionBasis::BareName:
        return QStringLiteral("the set's bare name: its other images carry it with a map word");
    // None gives an empty text, so only the rule source, if any, follows the opening parenthesis.
    case DecisionBasis::None:
        break;
    }
    return QString();
}

QString names(const QStringList& sets)
{
    // {"oak", "pine"} becomes 'oak', 'pine'; an empty list gives an empty text.
    QStringList quoted_sets;
    for (const QString& set : sets)
        quoted_sets << quoted(set);
    return quoted_sets.join(QStringLiteral(", "));
}

} // namespace

QString warning_text(const engine::FolderWarning& warning)
{
    const QString folder = u'\'' + warning.folder + QStringLiteral("': ");
    switch (warning.kind) {
    case engine::FolderWarningKind::SameNewName:
        return folder + u'\'' + warning.file_name + QStringLiteral("' would take the same new name '") +
               warning.new_name + QStringLiteral("' as '") + warning.other_file_name +
               QStringLiteral("' and would be skipped");
    case engine::FolderWarningKind::DecidedByEarlierWord:
        return folder + u'\'' + warning.file_name + QStringLiteral("' is '") + warning.map_type +
               QStringLiteral("' by the word '") + warning.word +
               QStringLiteral("', not by the later map word '") + warning.last_map_word + u'\'';
    case engine::FolderWarningKind::NoSchemeWord:
        return folder + u'\'' + warning.file_name + QStringLiteral("' is '") + warning.map_type +
               QStringLiteral("', for which the map names '") + warning.word +
               QStringLiteral("' have no word: Apply leaves its name as it is");
    // Only the type normal is named; any other map_type is reported as a missing base colour map.
    case engine::FolderWarningKind::MissingMap:
        return folder + (warning.map_type == u"normal" ? QStringLiteral("no normal map")
                                                       : QStringLiteral("no base colour map"));
    }
    return {};
}

QString describe_finding(const engine::OrganizeFinding& f)
{
    using Kind = engine::OrganizeFinding::Kind;
    const QString where = quoted(f.folder.name()) + QStringLiteral(": ");
    switch (f.kind) {
    case Kind::MapsInRoot:
        // Only this kind shows the folder's full path text; the others below show just its name.
        return quoted(f.folder.text()) + QStringLiteral(": the maps of ") + QString::number(f.sets.size()) +
               QStringLiteral(" material(s) lie directly in the root folder (") + names(f.sets) +
               QStringLiteral("); Organize would give each a folder of its own");
    case Kind::FlatFolder:
        return where + QStringLiteral("holds ") + QString::number(f.sets.size()) +
               QStringLiteral(" materials (") + names(f.sets) +
               QStringLiteral("); Organize would give each a folder of its own");
    case Kind::NestedMaps:
        return where + QString::number(f.count) +
               QStringLiteral(
                   " map(s) lie in folders nested in it, which Cleanup would bin; Organize would move "
                   "them into their material's folder");
    case Kind::DuplicateType:
        // Only the first set is named; value(0) yields an empty name when sets is empty.
        return where + QString::number(f.count) + QStringLiteral(" images of ") + quoted(f.sets.value(0)) +
               QStringLiteral(" are ") + quoted(f.map_type) +
               QStringLiteral(
                   " (resolutions or formats of one map); Organize keeps them all with the material, "
                   "and extended Apply names the highest resolution");
    }
    return {};
}

const char* finding_name(engine::OrganizeFinding::Kind kind)
{
    using Kind = engine::OrganizeFinding::Kind;
    switch (kind) {
    case Kind::MapsInRoot:
        return "maps_in_root";
    case Kind::FlatFolder:
        return "flat_folder";
    case Kind::NestedMaps:
        return "nested_maps";
    // DuplicateType leaves the switch to the shared return below, which also catches any value
    // outside the enum, so a name is always returned.
    case Kind::DuplicateType:
        break;
    }
    return "duplicate_type";
}

QString describe_decision(const engine::MapTypeDecision& d)
{
    // A studio's rule names its file; the built-in words go unnamed.
    const QString rule =
        d.rule_source.isEmpty() ? QString() : QStringLiteral(", by the rules in ") + quoted(d.rule_source);
    if (!d.type)
        return QStringLiteral("no type (") + why_no_type(d) + rule + u')';
    // Type normal decided by keyword nrm, with no rule file, gives: normal (keyword 'nrm').
    QString text = *d.type + QStringLiteral(" (") + what_decided(d) + rule;
    if (d.decided_by_earlier_word) {
        QStringList earlier;
        for (const QString& word : d.earlier_words)
            earlier << quoted(word);
        text += QStringLiteral("; the later map word ") + quoted(d.last_map_word) +
                QStringLiteral(" lost to ") +
                (earlier.isEmpty() ? quoted(d.word) : earlier.join(QStringLiteral(", ")));
    }
    return text + u')';
}

std::optional<engine::Event> as_run_event(const ExplainEvent& e)
{
    engine::Event event;
    switch (e.kind) {
    case ExplainEvent::Kind::Text:
        event.kind = engine::EventKind::Text;
        break;
    case ExplainEvent::Kind::Unlistable:
        // The root's failure is that its subfolders cannot be listed, while a variant folder's
        // failure is that its files cannot be listed; the error goes in text either way.
        event.kind = e.is_root ? engine::EventKind::SubfoldersUnlistable : engine::EventKind::FilesUnlistable;
        event.folder = e.folder;
        break;
    case ExplainEvent::Kind::Folder:
    case ExplainEvent::Kind::Image:
    case ExplainEvent::Kind::Warning:
    case ExplainEvent::Kind::Sidecar:
    case ExplainEvent::Kind::Organize:
        // These have no run event; render_explain_line writes their lines itself.
        return std::nullopt;
    }
    event.text = e.text;
    return event;
}

QString render_explain_line(const ExplainEvent& e)
{
    switch (e.kind) {
    case ExplainEvent::Kind::Folder:
        return QStringLiteral("[FOLDER] ") + quoted(e.folder.name());
    case ExplainEvent::Kind::Image:
        return quoted(e.file) + QStringLiteral(" -> ") + describe_decision(e.decision);
    case ExplainEvent::Kind::Warning:
        return QStringLiteral("[WARNING] ") + warning_text(e.warning);
    case ExplainEvent::Kind::Sidecar:
        return quoted(e.text) + QStringLiteral(" -> sidecar of ") + quoted(e.file) +
               QStringLiteral(", renamed with it");
    case ExplainEvent::Kind::Organize:
        return QStringLiteral("[WARNING] ") + describe_finding(e.organize);
    case ExplainEvent::Kind::Text:
    case ExplainEvent::Kind::Unlistable:
        break;
    }
    // Only Text and Unlistable reach here, and as_run_event gives a value for both, so the
    // dereference holds; the run's own renderer writes their lines so they match a run's output.
    return commands::render_line(*as_run_event(e)).value_or(QString());
}

std::optional<ExplainCounts> run_explain(const QString& root_text,
                                         engine::Detection detection,
                                         Prompter& prompter,
                                         const SelectionQuery& selection,
                                         const ExplainSink& sink,
                                         const engine::NameScheme& scheme)
{
    // A root that fails its check ends explain with no counts.
    const std::optional<Path> root = checked_root(root_text, prompter);
    if (!root)
        return std::nullopt;
    // Without a query, or when it returns nullopt, every subfolder is explained; an empty list is
    // reported to the user and ends explain with no counts.
    const std::optional<QList<Path>> selected = selection ? selection(*root) : std::nullopt;
    if (selected && selected->isEmpty()) {
        warn_nothing_selected(prompter);
        return std::nullopt;
    }

    ExplainCounts counts;
    // Shared by the lambdas and the walk below; each sink call sees whatever fields earlier steps
    // left set, hence the clearing after each kind.
    ExplainEvent event;
    auto line = [&sink, &event](const QString& text) {
        event.kind = ExplainEvent::Kind::Text;
        event.text = text;
        sink(event);
    };
    auto unlistable = [&sink, &event](const Path& folder, bool is_root, const QString& error) {
        event.kind = ExplainEvent::Kind::Unlistable;
        event.folder = folder;
        event.is_root = is_root;
        event.text = error;
        sink(event);
    };
    line(QStringLiteral("=== EXPLAIN MAP TYPES ==="));
    line(QStringLiteral("Root folder: ") + root->text());
    line(QStringLiteral("Detection: ") + engine::detection_text(detection));
    if (!scheme.is_default())
        line(QStringLiteral("Map names: ") + scheme.name);

    // What Organize would fix, by folder; the root's before the first folder.
    engine::OrganizeParameters organize;
    organize.root = *root;
    organize.detection = detection;
    if (selected)
        organize.selected_subfolders = engine::PathSet(selected->begin(), selected->end());
    std::vector<engine::OrganizeFinding> findings;
    // Findings for every folder come from this one planning call; report_findings scans the whole
    // list for each folder it is asked about.
    engine::plan_organize(organize, ORGANIZE_EVENT_KINDS, nullptr, &findings);
    auto report_findings = [&](const Path& folder) {
        event.kind = ExplainEvent::Kind::Organize;
        for (const engine::OrganizeFinding& finding : findings) {
            if (finding.folder != folder)
                continue;
            event.folder = folder;
            event.organize = finding;
            sink(event);
            ++counts.warnings;
        }
        // Cleared so the next events do not carry the last finding.
        event.organize = {};
    };
    // The root's findings, preceded by a blank line, are written only when there are some.
    if (std::any_of(findings.begin(), findings.end(), [&](const auto& f) { return f.folder == *root; })) {
        line(QString());
        report_findings(*root);
    }

    engine::Listing subfolders = engine::list_subfolders(*root);
    // Without the subfolder list nothing can be explained: the failure counts as one warning, and
    // the counts return without the closing summary line.
    if (subfolders.error) {
        unlistable(*root, true, *subfolders.error);
        ++counts.warnings;
        return counts;
    }
    const engine::PathSet selected_set =
        selected ? engine::PathSet(selected->begin(), selected->end()) : engine::PathSet();
    for (const engine::Entry& variant : subfolders.entries) {
        if (selected && !selected_set.contains(variant.path))
            continue;
        // Counted before the folder is opened, so a folder that cannot be listed still counts as
        // explained.
        ++counts.folders;
        line(QString());
        event.kind = ExplainEvent::Kind::Folder;
        event.folder = variant.path;
        event.text.clear();
        sink(event);
        const engine::OpenFolder folder(variant.path);
        if (folder.error()) {
            unlistable(variant.path, false, *folder.error());
            ++counts.warnings;
            continue;
        }
        QList<QString> names;
        QList<QString> stems;
        for (const engine::NamedEntry& entry : folder.entries()) {
            const QString suffix = engine::suffix_of(entry.name);
            // Only files with an image suffix are explained; a stem is the name less whatever
            // suffix_of returned.
            if (entry.kind != engine::EntryKind::File || !engine::is_image_suffix(suffix))
                continue;
            names << entry.name;
            stems << entry.name.left(entry.name.size() - suffix.size());
        }
        // One detector for all the folder's stems, so a decision can depend on the folder's other
        // images, as channel letters and bare set names do.
        const engine::MapTypeDetector detector(detection, stems);
        // Holds every file, not only images, so sidecars with non-image suffixes can be found by
        // name.
        QSet<QString> files;
        for (const engine::NamedEntry& entry : folder.entries()) {
            if (entry.kind == engine::EntryKind::File)
                files.insert(entry.name);
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            event.kind = ExplainEvent::Kind::Image;
            event.file = names.at(i);
            event.decision = detector.explain(stems.at(i));
            ++counts.images;
            if (event.decision.type)
                ++counts.typed;
            sink(event);
            event.kind = ExplainEvent::Kind::Sidecar;
            for (const QLatin1StringView suffix : engine::SIDECAR_SUFFIXES) {
                // A sidecar's name is the whole image name, extension included, with the sidecar
                // suffix appended.
                if (files.contains(names.at(i) + suffix)) {
                    event.text = names.at(i) + suffix;
                    sink(event);
                }
            }
            // Cleared so the next Image event carries no sidecar text.
            event.text.clear();
        }
        // Image fields are cleared before the warnings, so a Warning event carries none of the
        // last image's data.
        event.file.clear();
        event.decision = {};
        event.kind = ExplainEvent::Kind::Warning;
        for (const engine::FolderWarning& warning :
             engine::folder_warnings(names, variant.path.name(), detection, scheme)) {
            event.warning = warning;
            sink(event);
            ++counts.warnings;
        }
        event.warning = {};
        // A folder's Organize findings come after its warnings.
        report_findings(variant.path);
    }

    line(QString());
    // The untyped count is derived: 10 images with 7 typed report 3 without.
    line(QStringLiteral("Explained ") + QString::number(counts.images) + QStringLiteral(" image(s) in ") +
         QString::number(counts.folders) + QStringLiteral(" folder(s): ") + QString::number(counts.typed) +
         QStringLiteral(" with a map type, ") + QString::number(counts.images - counts.typed) +
         QStringLiteral(" without; ") + QString::number(counts.warnings) + QStringLiteral(" warning(s)."));
    return counts;
}

std::optional<ExplainCounts> run_explain(const QString& root_text,
                                         engine::Detection detection,
                                         Prompter& prompter,
                                         const SelectionQuery& selection,
                                         const Logger& logger,
                                         const engine::NameScheme& scheme)
{
    // Each event becomes one log line; events with no line yield an empty text, which is still
    // logged.
    return run_explain(
        root_text, detection, prompter, selection,
        [&logger](const ExplainEvent& event) { logger(render_explain_line(event)); }, scheme);
}

} // namespace commands
