// Explaining decisions: standard mode's keyword with the later map word it
// beat, and the warnings explain gives per folder (commands/explain.h tells
// them).

#include "engine/map_explain.h"

#include "engine/map_types.h"
#include "engine/path.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace engine {

// The type still comes from detect_map_type; what follows only rescans the text to find which
// keyword decided and whether a later map keyword of another row lost to it.
MapTypeDecision explain_standard(QStringView stem)
{
    MapTypeDecision decision;
    decision.type = detect_map_type(stem);
    if (!decision.type) {
        decision.basis = DecisionBasis::None;
        decision.no_type_reason = NoTypeReason::NoMapWord;
        return decision;
    }
    decision.basis = DecisionBasis::Keyword;
    decision.no_type_reason = NoTypeReason::NotNone;

    // The same normalised text the detection reads. Positions map back to the
    // stem only when lower-casing kept its length (it does for nearly every name).
    QString text = stem.toString().toLower();
    text.replace(u' ', u'_');
    // When lower-casing changed the length, words are taken from the lowered text and
    // word_position stays -1, since positions would not line up with the stem.
    const bool same_length = text.size() == stem.size();
    auto as_written = [&](qsizetype at, qsizetype length) {
        return same_length ? stem.mid(at, length).toString() : text.mid(at, length);
    };

    // Every keyword occurrence, the longest at each position.
    struct Found
    {
        qsizetype at;
        qsizetype length;
        int row;
    };
    std::vector<Found> found;
    // Every occurrence of every keyword is collected, overlaps included; where two keywords start
    // at one position the longer is kept, and on equal length the one found first stays.
    for (int row = 0; row < int(MAP_TYPE_PATTERNS.size()); ++row) {
        for (const QString& keyword : MAP_TYPE_PATTERNS[std::size_t(row)].keywords) {
            for (qsizetype at = text.indexOf(keyword); at >= 0; at = text.indexOf(keyword, at + 1)) {
                auto same =
                    std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.at == at; });
                if (same == found.end())
                    found.push_back({at, keyword.size(), row});
                else if (keyword.size() > same->length)
                    *same = {at, keyword.size(), row};
            }
        }
    }
    // The vendor id prefix is not part of the name the keywords are read in.
    static const QRegularExpression id_prefix(QStringLiteral("^(gsg_)?mc\\d{3}_a\\d{3}_"));
    const qsizetype skipped = id_prefix.match(text).capturedLength();
    std::erase_if(found, [&](const Found& f) { return f.at < skipped; });
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });

    // Index of the first row whose map_type equals the decided type.
    const auto decided_row =
        std::find_if(MAP_TYPE_PATTERNS.begin(), MAP_TYPE_PATTERNS.end(),
                     [&](const MapTypePattern& p) { return p.map_type == *decision.type; }) -
        MAP_TYPE_PATTERNS.begin();
    // The decisive keyword: the first keyword of the row, in the row's order, that occurs.
    for (const QString& keyword : MAP_TYPE_PATTERNS[std::size_t(decided_row)].keywords) {
        const qsizetype at = text.indexOf(keyword, skipped);
        if (at >= 0) {
            decision.word = as_written(at, keyword.size());
            decision.word_position = same_length ? at : -1;
            break;
        }
    }
    if (found.empty())
        return decision;
    const Found& last = found.back();
    // Rows are compared, not words, so a later keyword of the deciding row is no warning. For
    // Metal_Rusty_Height, decided by metal's row, height at 12 is the last find, so last_map_word
    // is "Height" and "Metal" at 0, from a lower row, joins earlier_words.
    if (last.row != int(decided_row)) {
        decision.decided_by_earlier_word = true;
        decision.last_map_word = as_written(last.at, last.length);
        for (const Found& f : found) {
            if (f.at < last.at && f.row < last.row)
                decision.earlier_words << as_written(f.at, f.length);
        }
    }
    return decision;
}

namespace {

// Compares whole '_'-separated parts, so "albedo_ao" holds "albedo" but "basecolorx" would not
// hold "basecolor".
bool holds_channel(const QString& type, QStringView channel)
{
    for (const QStringView part : QStringView(type).split(u'_')) {
        if (part == channel)
            return true;
    }
    return false;
}

} // namespace

QList<FolderWarning> folder_warnings(const QList<QString>& image_file_names,
                                     const QString& folder_display_name,
                                     Detection mode,
                                     const NameScheme& scheme)
{
    struct Image
    {
        QString name;
        QString suffix;
        QString stem;
    };
    std::vector<Image> images;
    for (const QString& name : image_file_names) {
        const QString suffix = suffix_of(name);
        if (is_image_suffix(suffix))
            images.push_back({name, suffix, name.left(name.size() - suffix.size())});
    }
    // Sorted by code points so that the order of images, and so which of two clashing images is
    // skipped, is the one the pass uses.
    std::sort(images.begin(), images.end(),
              [](const Image& a, const Image& b) { return compare_code_points(a.name, b.name) < 0; });
    QList<QString> stems;
    for (const Image& image : images)
        stems << image.stem;
    const MapTypeDetector detector(mode, stems);

    // Where names that differ only in letter case are one name, they are one key.
    const bool fold_case = same_name(QStringLiteral("A"), QStringLiteral("a"));
    auto key = [&](const QString& name) { return fold_case ? name.toCaseFolded() : name; };

    QList<FolderWarning> warnings;
    // Who holds each name as the pass goes: the images at first, then the renamed ones.
    QHash<QString, QString> holder;
    for (const Image& image : images)
        holder.insert(key(image.name), image.name);
    bool colour = false;
    bool normal = false;
    const QSet<QString> own_stems =
        scheme.is_default() ? QSet<QString>() : scheme.own_stems(folder_display_name);
    for (const Image& image : images) {
        // A name that already is another scheme's own stays, as in the pass.
        if (own_stems.contains(image.stem))
            continue;
        const MapTypeDecision decision = detector.explain(image.stem);
        if (!decision.type)
            continue;
        // Counted before the scheme-word check, so an image the scheme has no word for, or one
        // later skipped for a clash, still counts toward colour and normal.
        colour =
            colour || holds_channel(*decision.type, u"basecolor") || holds_channel(*decision.type, u"albedo");
        normal = normal || holds_channel(*decision.type, u"normal");
        if (decision.decided_by_earlier_word) {
            FolderWarning warning{FolderWarningKind::DecidedByEarlierWord,
                                  folder_display_name,
                                  image.name,
                                  {},
                                  {},
                                  *decision.type,
                                  decision.word,
                                  decision.last_map_word};
            warnings << warning;
        }
        const std::optional<QString> word = scheme.word_for(*decision.type);
        if (!word) {
            FolderWarning warning{FolderWarningKind::NoSchemeWord,
                                  folder_display_name,
                                  image.name,
                                  {},
                                  {},
                                  *decision.type,
                                  scheme.name,
                                  {}};
            warnings << warning;
            continue;
        }
        // With the default scheme the name is the folder name, '_', the type and the image's
        // suffix: folder Rock with type normal gives Rock_normal followed by the suffix.
        const QString new_name = scheme.is_default()
                                     ? folder_display_name + u'_' + *decision.type + image.suffix
                                     : scheme.file_name(folder_display_name, *word, image.suffix);
        if (new_name == image.name)
            continue;
        const auto taken = holder.constFind(key(new_name));
        // A key match that is only the image's own name in another letter case is no clash,
        // because the same_name check lets a rename that only changes case go ahead.
        if (taken != holder.constEnd() && !same_name(new_name, image.name)) {
            warnings << FolderWarning{FolderWarningKind::SameNewName,
                                      folder_display_name,
                                      image.name,
                                      *taken,
                                      new_name,
                                      {},
                                      {},
                                      {}};
            continue;
        }
        holder.remove(key(image.name));
        holder.insert(key(new_name), image.name);
    }
    // Both MissingMap warnings depend only on whether any image exists, so a folder whose images
    // were all skipped as own stems still gets both.
    if (!images.empty()) {
        if (!colour)
            warnings << FolderWarning{FolderWarningKind::MissingMap,
                                      folder_display_name,
                                      {},
                                      {},
                                      {},
                                      QStringLiteral("basecolor"),
                                      {},
                                      {}};
        if (!normal)
            warnings << FolderWarning{FolderWarningKind::MissingMap,
                                      folder_display_name,
                                      {},
                                      {},
                                      {},
                                      QStringLiteral("normal"),
                                      {},
                                      {}};
    }
    return warnings;
}

} // namespace engine
