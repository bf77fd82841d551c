#include "engine/map_types.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr int NO_ROW = int(MAP_TYPE_PATTERNS.size());

// The keywords as bytes, filed under their first letter, each with its row.
struct Keyword
{
    QByteArray text;
    int row;
};

struct KeywordIndex
{
    std::array<std::vector<Keyword>, 128> by_first;

    KeywordIndex()
    {
        for (int row = 0; row < NO_ROW; ++row) {
            for (const QString& keyword : MAP_TYPE_PATTERNS[std::size_t(row)].keywords)
                by_first[std::size_t(keyword.at(0).unicode())].push_back({keyword.toLatin1(), row});
        }
    }
};

bool ascii_digits(const char* p, int count)
{
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
    }
    return true;
}

// Length of a leading "mc" + 3 digits + "_a" + 3 digits + "_", or 0.
qsizetype id_length(const char* p, qsizetype n)
{
    if (n < 11 || p[0] != 'm' || p[1] != 'c' || !ascii_digits(p + 2, 3) || p[5] != '_' || p[6] != 'a' ||
        !ascii_digits(p + 7, 3) || p[10] != '_')
        return 0;
    return 11;
}

} // namespace

bool is_image_suffix(const QString& suffix)
{
    if (suffix.isEmpty())
        return false;
    // ASCII suffixes compare letter by letter without a lower-case copy.
    constexpr qsizetype LONGEST = 5;
    if (suffix.size() <= LONGEST) {
        char lower[LONGEST];
        bool ascii = true;
        for (qsizetype i = 0; i < suffix.size() && ascii; ++i) {
            const char16_t u = suffix.at(i).unicode();
            ascii = u < 0x80;
            lower[i] = (u >= u'A' && u <= u'Z') ? char(u - u'A' + 'a') : char(u);
        }
        if (ascii) {
            for (const QString& extension : IMAGE_EXTENSIONS) {
                if (extension.size() == suffix.size() &&
                    std::equal(lower, lower + suffix.size(), extension.constData(),
                               [](char c, QChar e) { return char16_t(c) == e.unicode(); }))
                    return true;
            }
            return false;
        }
    }
    const QString lower = suffix.toLower();
    return std::find(IMAGE_EXTENSIONS.begin(), IMAGE_EXTENSIONS.end(), lower) != IMAGE_EXTENSIONS.end();
}

std::optional<QString> detect_map_type(QStringView stem)
{
    // Most names are plain ASCII: lower-case, space to underscore, drop the id
    // prefix and look for the keywords byte-wise in one pass over the text.
    // The earliest row among the keywords found is the row a search row by
    // row would stop at. Anything else takes the general path below.
    constexpr qsizetype FAST_LIMIT = 256;
    if (stem.size() <= FAST_LIMIT) {
        char text[FAST_LIMIT];
        const qsizetype n = stem.size();
        const char16_t* data = stem.utf16();
        bool ascii = true;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = data[i];
            if (u >= 0x80) {
                ascii = false;
                break;
            }
            text[i] = u == u' ' ? '_' : (u >= u'A' && u <= u'Z') ? char(u - u'A' + 'a') : char(u);
        }
        if (ascii) {
            static const KeywordIndex index;
            qsizetype start = 0;
            if (n >= 4 && std::memcmp(text, "gsg_", 4) == 0 && id_length(text + 4, n - 4) != 0)
                start = 4 + id_length(text + 4, n - 4);
            else
                start = id_length(text, n);
            int best = NO_ROW;
            for (qsizetype i = start; i < n && best > 0; ++i) {
                for (const Keyword& keyword : index.by_first[std::size_t(text[i])]) {
                    if (keyword.row < best && i + keyword.text.size() <= n &&
                        std::memcmp(text + i, keyword.text.constData(), std::size_t(keyword.text.size())) ==
                            0)
                        best = keyword.row;
                }
            }
            if (best == NO_ROW)
                return std::nullopt;
            return MAP_TYPE_PATTERNS[std::size_t(best)].map_type;
        }
    }

    // Some vendors lead every file name with an id such as "GSG_MC012_A345_".
    static const QRegularExpression id_prefix(QStringLiteral("^(gsg_)?mc\\d{3}_a\\d{3}_"),
                                              QRegularExpression::UseUnicodePropertiesOption);

    QString text = stem.toString().toLower();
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
