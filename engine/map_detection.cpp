/*
 * Turns the mode text into a Detection and back, and answers map-type questions for one folder's
 * images. Standard mode defers entirely to detect_map_type and explain_standard and builds
 * nothing. Extended mode reads every stem once, at construction, into a Folder of readings; detect
 * and explain then look a stem up there. A stem the Folder lacks is read in a temporary Folder
 * made of all known stems plus it, so its siblings still take part, at the cost of rereading the
 * whole folder.
 */
#include "engine/map_detection.h"

#include "engine/map_explain.h"
#include "engine/map_folder.h"
#include "engine/map_types.h"

namespace engine {

using namespace vocabulary;

// Case-sensitive: "Standard" or " extended" give nothing.
std::optional<Detection> detection_from_text(QStringView text)
{
    if (text == u"standard")
        return Detection::Standard;
    if (text == u"extended")
        return Detection::Extended;
    return std::nullopt;
}

QString detection_text(Detection detection)
{
    return detection == Detection::Extended ? QStringLiteral("extended") : QStringLiteral("standard");
}

MapTypeDetector::MapTypeDetector(Detection mode,
                                 const QList<QString>& image_stems,
                                 std::shared_ptr<const MapVocabulary> vocabulary)
    : m_mode(mode)
{
    // m_folder stays null in standard mode, which is why detect and explain test the mode before
    // touching it; a null vocabulary means active_map_vocabulary().
    if (mode == Detection::Extended)
        m_folder = std::make_unique<Folder>(image_stems,
                                            vocabulary ? std::move(vocabulary) : active_map_vocabulary());
}

MapTypeDetector::MapTypeDetector(Detection mode,
                                 const std::vector<QStringView>& image_stems,
                                 std::shared_ptr<const MapVocabulary> vocabulary)
    : m_mode(mode)
{
    if (mode == Detection::Extended)
        m_folder = std::make_unique<Folder>(image_stems,
                                            vocabulary ? std::move(vocabulary) : active_map_vocabulary());
}

// Defined here, where Folder is complete, because the unique_ptr member needs the full type to
// destroy it.
MapTypeDetector::~MapTypeDetector() = default;
MapTypeDetector::MapTypeDetector(MapTypeDetector&&) noexcept = default;
MapTypeDetector& MapTypeDetector::operator=(MapTypeDetector&&) noexcept = default;

namespace {

std::optional<QString> type_of(const Reading& reading)
{
    // A member of a numbered series never gets a type, even when its reading holds one; otherwise
    // a single map type wins over packed text.
    if (reading.series > 0)
        return std::nullopt;
    if (reading.type != T_NONE)
        return type_name(reading.type);
    if (!reading.packed.isEmpty())
        return reading.packed;
    return std::nullopt;
}

} // namespace

std::optional<QString> MapTypeDetector::detect(QStringView stem) const
{
    if (m_mode == Detection::Standard)
        return detect_map_type(stem);
    // A known stem answers straight from its stored reading; an unknown one goes through explain,
    // which rebuilds the folder with it added.
    if (const Folder::Image* image = m_folder->find(stem))
        return type_of(image->reading);
    return explain(stem).type;
}

MapTypeDecision MapTypeDetector::explain(QStringView stem) const
{
    if (m_mode == Detection::Standard)
        return explain_standard(stem);
    const Folder::Image* image = m_folder->find(stem);
    std::optional<Folder> with_stem;
    if (!image) {
        // Read it as one more image of the folder.
        QList<QString> stems;
        stems.reserve(qsizetype(m_folder->images.size()) + 1);
        for (const Folder::Image& i : m_folder->images)
            stems << i.stem.toString();
        stems << stem.toString();
        with_stem.emplace(stems, m_folder->vocabulary);
        // The added stem is taken as the last image, the order the stems were given in; with_stem
        // lives until the return, so image and folder stay valid.
        image = &with_stem->images.back();
    }
    const Folder& folder = with_stem ? *with_stem : *m_folder;
    const Reading& r = image->reading;
    MapTypeDecision decision;
    decision.type = type_of(r);
    decision.basis = decision.type ? r.basis : DecisionBasis::None;
    decision.no_type_reason = decision.type ? NoTypeReason::NotNone : r.reason;
    if (r.word_start >= 0) {
        decision.word = stem.mid(r.word_start, r.word_end - r.word_start).toString();
        decision.word_position = r.word_start;
    }
    if (r.studio)
        decision.rule_source = folder.vocabulary->source();
    // A series overrides the reading's own reason, and series_type falls back to the packed text
    // when the reading has no single type.
    if (r.series > 0) {
        decision.no_type_reason = NoTypeReason::Series;
        decision.series_images = r.series;
        decision.series_type = r.type != T_NONE ? type_name(r.type) : r.packed;
    }
    if (decision.type)
        decision.set_name = folder.set_name(*image);
    return decision;
}

} // namespace engine
