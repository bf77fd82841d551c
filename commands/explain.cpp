#include "commands/explain.h"

#include "engine/fs/folder.h"
#include "engine/map_types.h"

namespace commands {

namespace {

QString quoted(const QString& text)
{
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
    case DecisionBasis::None:
        break;
    }
    return QString();
}

} // namespace

QString describe_decision(const engine::MapTypeDecision& d)
{
    if (!d.type)
        return QStringLiteral("no type (") + why_no_type(d) + u')';
    QString text = *d.type + QStringLiteral(" (") + what_decided(d);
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

std::optional<ExplainCounts> run_explain(const QString& root_text,
                                         engine::Detection detection,
                                         Prompter& prompter,
                                         const SelectionQuery& selection,
                                         const Logger& logger)
{
    const std::optional<Path> root = checked_root(root_text, prompter);
    if (!root)
        return std::nullopt;
    const std::optional<QList<Path>> selected = selection ? selection(*root) : std::nullopt;
    if (selected && selected->isEmpty()) {
        warn_nothing_selected(prompter);
        return std::nullopt;
    }

    ExplainCounts counts;
    logger(QStringLiteral("=== EXPLAIN MAP TYPES ==="));
    logger(QStringLiteral("Root folder: ") + root->text());
    logger(QStringLiteral("Detection: ") + engine::detection_text(detection));

    engine::Listing subfolders = engine::list_subfolders(*root);
    if (subfolders.error) {
        logger(QStringLiteral("[ERROR] Cannot list subfolders in '") + root->text() + QStringLiteral("': ") +
               *subfolders.error);
        ++counts.warnings;
        return counts;
    }
    const engine::PathSet selected_set =
        selected ? engine::PathSet(selected->begin(), selected->end()) : engine::PathSet();
    for (const engine::Entry& variant : subfolders.entries) {
        if (selected && !selected_set.contains(variant.path))
            continue;
        ++counts.folders;
        logger(QString());
        logger(QStringLiteral("[FOLDER] ") + quoted(variant.path.name()));
        const engine::OpenFolder folder(variant.path);
        if (folder.error()) {
            logger(QStringLiteral("[ERROR] Cannot list files in '") + variant.path.text() +
                   QStringLiteral("': ") + *folder.error());
            ++counts.warnings;
            continue;
        }
        QList<QString> names;
        QList<QString> stems;
        for (const engine::NamedEntry& entry : folder.entries()) {
            const QString suffix = engine::suffix_of(entry.name);
            if (entry.kind != engine::EntryKind::File || !engine::is_image_suffix(suffix))
                continue;
            names << entry.name;
            stems << entry.name.left(entry.name.size() - suffix.size());
        }
        const engine::MapTypeDetector detector(detection, stems);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const engine::MapTypeDecision decision = detector.explain(stems.at(i));
            ++counts.images;
            if (decision.type)
                ++counts.typed;
            logger(quoted(names.at(i)) + QStringLiteral(" -> ") + describe_decision(decision));
        }
        for (const engine::FolderWarning& warning :
             engine::folder_warnings(names, variant.path.name(), detection)) {
            logger(QStringLiteral("[WARNING] ") + engine::warning_text(warning));
            ++counts.warnings;
        }
    }

    logger(QString());
    logger(QStringLiteral("Explained ") + QString::number(counts.images) + QStringLiteral(" image(s) in ") +
           QString::number(counts.folders) + QStringLiteral(" folder(s): ") + QString::number(counts.typed) +
           QStringLiteral(" with a map type, ") + QString::number(counts.images - counts.typed) +
           QStringLiteral(" without; ") + QString::number(counts.warnings) + QStringLiteral(" warning(s)."));
    return counts;
}

} // namespace commands
