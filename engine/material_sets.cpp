/*
 * Works out which images belong to one material, and what resolution their names state. Stems are
 * split into words at underscores, hyphens, spaces and dots. trim_set_name strips size words (2K,
 * 512, 2048x1024) and format words from the end of a name, and set_name applies it to the part of
 * the stem before the word that decided the map type. set_key folds case and drops separators so
 * that names written differently compare equal, and resolution_of reads sizes from the same words,
 * including sizes glued to the end of a word.
 */
#include "engine/material_sets.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace engine {

namespace {

// The four characters that divide a stem into words; set_key drops them and trim_set_name strips
// them from the end of a name.
bool is_separator(QChar c)
{
    return c == u'_' || c == u'-' || c == u' ' || c == u'.';
}

bool all_digits(QStringView text)
{
    // An empty text is not all digits, so an empty word never counts as a size.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// "2K", "16k": a size in thousands.
std::optional<int> kilo_size(QStringView word)
{
    // At most two digits may come before the k: "2K" gives 2048 and "16k" gives 16384, while
    // "100k" and a bare "k" give nothing.
    if (word.size() < 2 || (word.back() != u'k' && word.back() != u'K'))
        return std::nullopt;
    const QStringView digits = word.chopped(1);
    if (!all_digits(digits) || digits.size() > 2)
        return std::nullopt;
    return digits.toInt() * 1024;
}

// "512" … "16384": a power of two that textures come in.
std::optional<int> pixel_size(QStringView word)
{
    // Three to five digits, at least 128 and a power of two; n & (n - 1) clears the lowest set
    // bit, so it is zero for 512 but not for 500.
    if (!all_digits(word) || word.size() < 3 || word.size() > 5)
        return std::nullopt;
    const int n = word.toInt();
    if (n < 128 || (n & (n - 1)) != 0)
        return std::nullopt;
    return n;
}

// "2048x2048", "1024X512".
std::optional<int> dimensions(QStringView word)
{
    // The first x in either case splits width from height; both sides must be non-empty runs of at
    // most five digits, and the larger side is returned, so 1024X512 gives 1024. Neither side has
    // to be a power of two.
    const qsizetype x = word.indexOf(u'x', 0, Qt::CaseInsensitive);
    if (x <= 0 || x + 1 >= word.size())
        return std::nullopt;
    const QStringView w = word.left(x);
    const QStringView h = word.mid(x + 1);
    if (!all_digits(w) || !all_digits(h) || w.size() > 5 || h.size() > 5)
        return std::nullopt;
    return std::max(w.toInt(), h.toInt());
}

std::optional<int> size_of(QStringView word)
{
    if (auto k = kilo_size(word))
        return k;
    if (auto p = pixel_size(word))
        return p;
    return dimensions(word);
}

constexpr std::array<std::u16string_view, 14> FORMAT_WORDS = {u"jpg",  u"jpeg", u"png",  u"tga",  u"tif",
                                                              u"tiff", u"exr",  u"webp", u"bmp",  u"hdr",
                                                              u"psd",  u"dds",  u"8bit", u"16bit"};

// The words of a text, split at its separators.
QList<QStringView> words_of(QStringView text)
{
    QList<QStringView> words;
    qsizetype start = -1;
    // i runs one past the end so the end acts as a final separator and flushes the last word; runs
    // of separators yield no empty words.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool sep = i == text.size() || is_separator(text.at(i));
        if (sep) {
            if (start >= 0)
                words << text.mid(start, i - start);
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return words;
}

} // namespace

bool is_resolution_or_format_word(QStringView word)
{
    if (size_of(word))
        return true;
    for (const std::u16string_view format : FORMAT_WORDS) {
        // Format words match regardless of case, so JPG and Jpg count too.
        if (word.compare(QStringView(format), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<int> resolution_of(QStringView text)
{
    std::optional<int> best;
    for (const QStringView word : words_of(text)) {
        // A size glued to a word stays a size: "Albedo2K", "diff_1k".
        qsizetype start = word.size();
        // Walks back over the digits and k, K, x, X at the word's end: in Albedo2K it stops at the
        // o, leaving 2K, which gives 2048.
        while (start > 0 &&
               (word.at(start - 1).isDigit() || word.at(start - 1) == u'k' || word.at(start - 1) == u'K' ||
                word.at(start - 1) == u'x' || word.at(start - 1) == u'X'))
            --start;
        // Both the whole word and its tail are tried, and the largest size over all words wins; a
        // tail such as x512 from box512 fits no form and adds nothing.
        for (const QStringView candidate : {word, word.mid(start)}) {
            if (const auto size = size_of(candidate); size && (!best || *size > *best))
                best = size;
        }
    }
    return best;
}

QString trim_set_name(QStringView text)
{
    QStringView name = text;
    // Peels one trailing word per round: Rock_2K-JPG loses JPG and its hyphen, then 2K and its
    // underscore, and stops at Rock. A name made only of such words ends empty, because truncating
    // to 0 leaves an empty last word that ends the loop.
    for (;;) {
        while (!name.isEmpty() && is_separator(name.back()))
            name.chop(1);
        qsizetype start = name.size();
        while (start > 0 && !is_separator(name.at(start - 1)))
            --start;
        const QStringView last = name.mid(start);
        if (last.isEmpty() || !is_resolution_or_format_word(last))
            break;
        name.truncate(start);
    }
    return name.toString();
}

QString set_name(QStringView stem, const MapTypeDecision& decision)
{
    // A decision with a type but no deciding word, and one with no word position, both take the
    // whole cleaned stem as the set's name.
    if (decision.type && decision.word.isEmpty())
        return trim_set_name(stem); // decided by its siblings: the stem names the set
    if (decision.word_position < 0)
        return trim_set_name(stem);
    QString name = trim_set_name(stem.left(decision.word_position));
    // A map word at the very start ("Normal_Rock"): the set is named after it.
    if (name.isEmpty() && decision.word_position == 0) {
        // Takes the part after the map word, skipping as many characters as the decided word has,
        // then drops its leading separators: Normal_Rock gives Rock, and a stem that is the map
        // word alone gives an empty name.
        QStringView rest = stem.mid(decision.word.size());
        while (!rest.isEmpty() && is_separator(rest.front()))
            rest = rest.mid(1);
        return trim_set_name(rest);
    }
    return name;
}

QString set_key(QStringView name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        // Separators are dropped rather than replaced, and each character is case-folded:
        // Rusty_Metal, rusty-metal and RustyMetal all give rustymetal.
        if (!is_separator(c))
            key += c.toCaseFolded();
    }
    return key;
}

} // namespace engine
