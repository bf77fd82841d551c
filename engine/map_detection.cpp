#include "engine/map_detection.h"

#include "engine/map_types.h"

namespace engine {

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

struct MapTypeDetector::Folder
{};

MapTypeDetector::MapTypeDetector(Detection mode, const QList<QString>& /*image_stems*/)
    : m_mode(mode)
{}

MapTypeDetector::~MapTypeDetector() = default;
MapTypeDetector::MapTypeDetector(MapTypeDetector&&) noexcept = default;
MapTypeDetector& MapTypeDetector::operator=(MapTypeDetector&&) noexcept = default;

std::optional<QString> MapTypeDetector::detect(QStringView stem) const
{
    return detect_map_type(stem);
}

MapTypeDecision MapTypeDetector::explain(QStringView stem) const
{
    MapTypeDecision decision;
    decision.type = detect_map_type(stem);
    return decision;
}

QList<FolderWarning> folder_warnings(const QList<QString>&, const QString&, Detection)
{
    return {};
}

QString warning_text(const FolderWarning&)
{
    return {};
}

} // namespace engine
