#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace engine {

// The file suffixes, lower-case with their dot, that count as images.
inline const std::array<QString, 12> IMAGE_EXTENSIONS = {
    QStringLiteral(".bmp"), QStringLiteral(".exr"),  QStringLiteral(".hdr"),  QStringLiteral(".hdri"),
    QStringLiteral(".jp2"), QStringLiteral(".jpeg"), QStringLiteral(".jpg"),  QStringLiteral(".png"),
    QStringLiteral(".tga"), QStringLiteral(".tif"),  QStringLiteral(".tiff"), QStringLiteral(".webp"),
};

struct MapTypePattern
{
    QString map_type;
    QStringList keywords;
};

// Canonical map types and their keywords. Row order decides between keywords
// of different types found in one name.
inline const std::array<MapTypePattern, 9> MAP_TYPE_PATTERNS = {{
    {QStringLiteral("basecolor"),
     {QStringLiteral("basecolor"), QStringLiteral("base_colour"), QStringLiteral("base-color"),
      QStringLiteral("base_color"), QStringLiteral("albedo"), QStringLiteral("diffuse")}},
    {QStringLiteral("normal"), {QStringLiteral("normal"), QStringLiteral("norm"), QStringLiteral("nrm")}},
    {QStringLiteral("roughness"),
     {QStringLiteral("roughness"), QStringLiteral("rough"), QStringLiteral("rgh")}},
    {QStringLiteral("metallic"),
     {QStringLiteral("metallic"), QStringLiteral("metalness"), QStringLiteral("metal")}},
    {QStringLiteral("height"),
     {QStringLiteral("height"), QStringLiteral("displacement"), QStringLiteral("displace"),
      QStringLiteral("disp"), QStringLiteral("bump")}},
    {QStringLiteral("ao"),
     {QStringLiteral("ambientocclusion"), QStringLiteral("occlusion"), QStringLiteral("occ"),
      QStringLiteral("ao")}},
    {QStringLiteral("specular"), {QStringLiteral("specular"), QStringLiteral("spec")}},
    {QStringLiteral("glossiness"), {QStringLiteral("glossiness"), QStringLiteral("gloss")}},
    {QStringLiteral("emissive"),
     {QStringLiteral("emissive"), QStringLiteral("emission"), QStringLiteral("emit")}},
}};

// True when `suffix` (with its dot, any letter case) is an image suffix.
bool is_image_suffix(const QString& suffix);

// The canonical map type named by a keyword anywhere in `stem`, or nothing.
// Letter case does not matter and a space counts as an underscore.
std::optional<QString> detect_map_type(QStringView stem);

} // namespace engine
