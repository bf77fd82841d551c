#include "engine/map_types.h"

#include <QRegularExpression>

#include <algorithm>

namespace engine {

bool is_image_suffix(const QString& suffix)
{
    if (suffix.isEmpty())
        return false;
    const QString lower = suffix.toLower();
    return std::find(IMAGE_EXTENSIONS.begin(), IMAGE_EXTENSIONS.end(), lower) != IMAGE_EXTENSIONS.end();
}

std::optional<QString> detect_map_type(const QString& stem)
{
    // Some vendors lead every file name with an id such as "GSG_MC012_A345_".
    static const QRegularExpression id_prefix(QStringLiteral("^(gsg_)?mc\\d{3}_a\\d{3}_"),
                                              QRegularExpression::UseUnicodePropertiesOption);

    QString text = stem.toLower();
    text.replace(u' ', u'_');
    if (text.startsWith(u"mc") || text.startsWith(u"gsg_")) {
        const QRegularExpressionMatch match = id_prefix.match(text);
        if (match.hasMatch())
            text.remove(0, match.capturedLength());
    }
    for (const MapTypePattern& row : MAP_TYPE_PATTERNS) {
        for (const QString& keyword : row.keywords) {
            if (text.contains(keyword))
                return row.map_type;
        }
    }
    return std::nullopt;
}

} // namespace engine
