#include "engine/map_folder.h"

#include "engine/map_words.h"
#include "engine/material_sets.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace engine {

using namespace vocabulary;

namespace {

QStringView key_of(QStringView stem, const Reading& reading)
{
    return stem.left(reading.key_end);
}

// A unit with its letter case folded: ASCII letters directly, others by
// their simple case folding. Only used to group names, never shown.
char16_t folded_unit(char16_t u)
{
    return is_upper(u) ? char16_t(u + 32) : u >= 0x80 ? QChar::toCaseFolded(u) : u;
}

// Length of the prefix two texts share.
qsizetype shared_length(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a.utf16()[i] == b.utf16()[i])
        ++i;
    return i;
}

// Whether a word of the splitter begins at `at` (0 < at < size).
bool word_boundary_at(QStringView stem, qsizetype at)
{
    const char16_t before = stem.utf16()[at - 1];
    const char16_t here = stem.utf16()[at];
    if (!is_word_char(before) || !is_word_char(here))
        return true;
    return (is_lower(before) && is_upper(here)) || (!is_digit(before) && is_digit(here)) ||
           (is_upper(before) && is_upper(here) && at + 1 < stem.size() && is_lower(stem.utf16()[at + 1]));
}

// Whether the part of a stem before `at` may be the name of its set as words:
// `at` begins a word, or begins known map words written together up to the
// end of a word (woodfloor|diffuse).
bool set_name_may_end_at(QStringView stem, qsizetype at, const MapVocabulary& vocabulary)
{
    if (word_boundary_at(stem, at))
        return true;
    const char16_t* data = stem.utf16();
    if (!is_word_char(data[at - 1]) || is_digit(data[at]) || is_digit(data[at - 1]))
        return false;
    qsizetype end = at;
    while (end < stem.size() && !word_boundary_at(stem, end))
        ++end;
    if (end - at < 2 || end - at > MAX_WORD ||
        !vocabulary.join_start(lower_ascii(data[at]), lower_ascii(data[at + 1])))
        return false;
    char text[MAX_WORD];
    for (qsizetype i = at; i < end; ++i)
        text[i - at] = lower_ascii(data[i]);
    return is_known_words(std::string_view(text, std::size_t(end - at)), vocabulary);
}

bool is_colour_type(const Reading& reading)
{
    return reading.type == T_BASECOLOR;
}

// The type an image would take, as one text.
QString type_text(const Reading& reading)
{
    return reading.type != T_NONE ? type_name(reading.type) : reading.packed;
}

} // namespace

MapTypeDetector::Folder::Folder(const std::vector<QStringView>& stems,
                                std::shared_ptr<const MapVocabulary> words)
    : vocabulary(std::move(words))
{
    images.reserve(stems.size());
    for (const QStringView stem : stems)
        images.push_back({stem, read_stem(stem, *vocabulary)});
    read();
}

MapTypeDetector::Folder::Folder(const QList<QString>& stems, std::shared_ptr<const MapVocabulary> words)
    : vocabulary(std::move(words))
    , owned(stems) // shares the texts the views point into
{
    images.reserve(std::size_t(owned.size()));
    for (const QString& stem : std::as_const(owned))
        images.push_back({QStringView(stem), read_stem(stem, *vocabulary)});
    read();
}

void MapTypeDetector::Folder::read()
{
    read_shared_parts();
    resolve_letters();
    resolve_bare_names();
    hold_back_series();
}

const MapTypeDetector::Folder::Image* MapTypeDetector::Folder::find(QStringView stem) const
{
    if (next < images.size()) {
        const QStringView expected = images[next].stem;
        if (expected.size() == stem.size() && (expected.utf16() == stem.utf16() || expected == stem))
            return &images[next++];
    }
    if (by_stem.size() != images.size()) {
        by_stem.resize(images.size());
        std::iota(by_stem.begin(), by_stem.end(), std::size_t(0));
        std::sort(by_stem.begin(), by_stem.end(),
                  [&](std::size_t a, std::size_t b) { return images[a].stem < images[b].stem; });
    }
    const auto it = std::lower_bound(by_stem.begin(), by_stem.end(), stem,
                                     [&](std::size_t i, QStringView s) { return images[i].stem < s; });
    if (it == by_stem.end() || images[*it].stem != stem)
        return nullptr;
    next = *it + 1;
    return &images[*it];
}

void MapTypeDetector::Folder::read_shared_parts()
{
    // The part of a stem that a sibling shares, and that the sibling follows
    // with more words, is the name of their set: an image without a type by
    // itself is read again with nothing there taken as a map word
    // (coat_baseColor beside coat_metallicRoughness, paint_clearcoat_normal
    // beside paint_clearcoat_roughness), and with that part ending a word
    // written together (woodfloordiffuse2 beside woodfloornormal2). Images
    // with a type keep it: the part never reaches their deciding word.
    bool any = false;
    for (const Image& image : images) {
        const Reading& r = image.reading;
        any = any || (!r.has_type() && !r.letter &&
                      (r.reason == NoTypeReason::NoMapWord || r.reason == NoTypeReason::OtherMap));
    }
    if (!any || images.size() < 2)
        return;
    // The stems with letter case folded (as many units as the stems: one
    // unit each), in order.
    std::vector<QString> folded(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        folded[i].resize(images[i].stem.size());
        for (qsizetype k = 0; k < images[i].stem.size(); ++k)
            folded[i][k] = QChar(folded_unit(images[i].stem.utf16()[k]));
    }
    std::vector<std::size_t> order(images.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return folded[a] < folded[b]; });
    // shared[i]: the longest prefix image order[i] shares with a neighbour
    // that goes on after it.
    std::vector<qsizetype> shared(order.size(), 0);
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        const QStringView a = folded[order[i]];
        const QStringView b = folded[order[i + 1]];
        const qsizetype n = shared_length(a, b);
        if (n < b.size())
            shared[i] = std::max(shared[i], n);
        if (n < a.size())
            shared[i + 1] = std::max(shared[i + 1], n);
    }
    // The longest shared part first: a shorter one is shared as well, and is
    // tried when the longer one swallows the map word (woodfloordiffuse1
    // beside woodfloordiffuse2 and woodfloornormal1).
    constexpr int MAX_TRIES = 8;
    for (std::size_t i = 0; i < order.size(); ++i) {
        Image& image = images[order[i]];
        const Reading& r = image.reading;
        if (r.has_type() || r.letter ||
            (r.reason != NoTypeReason::NoMapWord && r.reason != NoTypeReason::OtherMap))
            continue;
        if (shared[i] >= image.stem.size())
            continue; // the name of a set: see resolve_bare_names
        qsizetype end = shared[i];
        if (r.map_start >= 0)
            end = std::min(end, r.map_start);
        int tries = 0;
        for (; end > 0 && tries < MAX_TRIES; --end) {
            if (!set_name_may_end_at(image.stem, end, *vocabulary))
                continue;
            ++tries;
            Reading again = read_stem(image.stem, *vocabulary, end);
            if (again.has_type() || again.letter) {
                image.reading = again;
                break;
            }
        }
    }
}

void MapTypeDetector::Folder::resolve_letters()
{
    // Letters count in a folder where at least two images end in them, with
    // two different letters, one of them not a colour letter (so that variants
    // named A, B, C are not read as maps); and in a set whose other maps are
    // named by short codes (block_n beside block_bc and block_mr).
    int lettered = 0;
    std::uint32_t seen = 0;
    for (const Image& image : images) {
        if (image.reading.letter) {
            ++lettered;
            seen |= 1u << (image.reading.letter - 'a');
        }
    }
    if (lettered == 0)
        return;
    // The stems of the folder, letter case folded, for sets whose name is an
    // image of its own (ball.jpg beside ball_n.jpg); made when first asked.
    QSet<QString> folded_stems;
    auto is_a_stem = [&](QStringView key) {
        if (folded_stems.isEmpty()) {
            for (const Image& image : images)
                folded_stems.insert(image.stem.toString().toCaseFolded());
        }
        return folded_stems.contains(key.toString().toCaseFolded());
    };
    const std::uint32_t colour_letters = (1u << ('a' - 'a')) | (1u << ('b' - 'a')) | (1u << ('d' - 'a'));
    const bool folder_uses_letters =
        lettered >= 2 && (seen & (seen - 1)) != 0 && (seen & ~colour_letters) != 0;

    // The meaning of A, D and S depends on the rest of the set (the images
    // whose names share the part before the letter): A is the colour unless a
    // colour map is named by a word (then it is ambient occlusion, as beside
    // _bc); D is the colour (diffuse) unless the set has A, B or a colour word
    // (then it is displacement); S is specular only beside a diffuse D.
    struct SetFacts
    {
        bool colour_word = false;
        bool short_codes = false;
        bool bare_twin = false;
        std::uint32_t letters = 0;
    };
    // The images by set, the sets in the order they first appear.
    std::vector<std::size_t> order(images.size());
    std::vector<std::size_t> set_ends;
    {
        QHash<QString, std::size_t> set_of;
        std::vector<std::size_t> set(images.size());
        std::vector<std::size_t> sizes;
        for (std::size_t i = 0; i < images.size(); ++i) {
            const QString key = key_of(images[i].stem, images[i].reading).toString().toCaseFolded();
            auto it = set_of.find(key);
            if (it == set_of.end()) {
                it = set_of.insert(key, sizes.size());
                sizes.push_back(0);
            }
            set[i] = *it;
            ++sizes[*it];
        }
        std::vector<std::size_t> next(sizes.size(), 0);
        for (std::size_t g = 1; g < sizes.size(); ++g)
            next[g] = next[g - 1] + sizes[g - 1];
        for (std::size_t i = 0; i < images.size(); ++i)
            order[next[set[i]]++] = i;
        set_ends = next;
    }
    for (std::size_t begin = 0, g = 0; begin < order.size(); ++g) {
        const std::size_t end = set_ends[g];
        SetFacts facts;
        for (std::size_t i = begin; i < end; ++i) {
            const Reading& r = images[order[i]].reading;
            if (r.letter) {
                facts.letters |= 1u << (r.letter - 'a');
                continue;
            }
            facts.colour_word = facts.colour_word || is_colour_type(r);
            facts.short_codes = facts.short_codes || (r.has_type() && r.word_end - r.word_start <= 3);
        }
        // An N beside an image named like its set alone is that image's
        // normal map (grass.jpg, grass_n.jpg); other letters need more than
        // one image to tell them from copies (snowflake1_t: transparent).
        const QStringView key = key_of(images[order[begin]].stem, images[order[begin]].reading);
        if (!folder_uses_letters && !facts.short_codes && facts.letters == (1u << ('n' - 'a')))
            facts.bare_twin = !key.isEmpty() && is_a_stem(key);
        if (!folder_uses_letters && !facts.short_codes && !facts.bare_twin) {
            begin = end;
            continue; // each keeps LoneLetter
        }
        auto has = [&](char c) { return (facts.letters & (1u << (c - 'a'))) != 0; };
        const bool diffuse_d = has('d') && !has('a') && !has('b') && !facts.colour_word;
        for (std::size_t i = begin; i < end; ++i) {
            Reading& r = images[order[i]].reading;
            if (!r.letter)
                continue;
            TypeIndex type = vocabulary->studio_letter(r.letter);
            switch (type != T_NONE ? 0 : r.letter) {
            case 'a':
                type = facts.colour_word ? T_AO : T_BASECOLOR;
                break;
            case 'b':
                type = T_BASECOLOR;
                break;
            case 'd':
                type = diffuse_d ? T_BASECOLOR : T_HEIGHT;
                break;
            case 'n':
                type = r.letter_dx ? T_NORMAL_DX : T_NORMAL;
                break;
            case 'r':
                type = T_ROUGHNESS;
                break;
            case 'm':
                type = T_METALLIC;
                break;
            case 'o':
                type = T_AO;
                break;
            case 'h':
                type = T_HEIGHT;
                break;
            case 'e':
                type = T_EMISSIVE;
                break;
            case 't':
                type = T_TRANSLUCENCY;
                break;
            case 'g':
                type = T_GLOSSINESS;
                break;
            case 's':
                type = diffuse_d ? T_SPECULAR : T_NONE;
                break;
            default:
                break;
            }
            if (type != T_NONE) {
                r.type = type;
                r.reason = NoTypeReason::NotNone;
            }
        }
        begin = end;
    }
}

void MapTypeDetector::Folder::resolve_bare_names()
{
    // A stem without map word is the colour map of its set when other images
    // carry the same name plus map words, none of them a colour map
    // (lion.tga beside lion_ddn.tga; dirt.png beside dirt_n.png and dirt_r.png;
    // Earth.png beside EarthNormal.png). Beside a colour map it is the set's
    // preview (Asphalt025C.png beside Asphalt025C_1K-JPG_Color.jpg).
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Reading& r = images[i].reading;
        if (!r.has_type() && !r.letter &&
            (r.reason == NoTypeReason::NoMapWord || (r.reason == NoTypeReason::OtherMap && !r.qualifier)) &&
            !images[i].stem.isEmpty())
            candidates.push_back(i);
    }
    if (candidates.empty())
        return;
    // The sets of the typed images by name, letter case folded, and whether
    // one of their maps is a colour map. A bare image belongs to the set
    // named exactly like it (not WoodFloor_Normal beside Wood).
    QHash<QString, bool> sets; // name -> holds a colour map
    for (const Image& image : images) {
        const Reading& r = image.reading;
        if (!r.has_type() || r.basis == DecisionBasis::BareName || r.word_start <= 0)
            continue;
        bool& colour = sets[set_name(image).toCaseFolded()];
        colour = colour || is_colour_type(r) || r.packed.startsWith(u"albedo") ||
                 r.packed.startsWith(u"basecolor");
    }
    enum class Found
    {
        Nothing,
        Colour,
        Preview,
    };
    std::vector<Found> found(images.size(), Found::Nothing);
    for (std::size_t candidate : candidates) {
        const auto set = sets.constFind(images[candidate].stem.toString().toCaseFolded());
        if (set != sets.constEnd())
            found[candidate] = *set ? Found::Preview : Found::Colour;
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        Reading& r = images[i].reading;
        if (found[i] == Found::Colour) {
            r.type = T_BASECOLOR;
            r.basis = DecisionBasis::BareName;
            r.reason = NoTypeReason::NotNone;
            r.studio = false;
            r.word_start = -1;
            r.word_end = -1;
            r.key_end = images[i].stem.size();
        } else if (found[i] == Found::Preview && r.reason == NoTypeReason::NoMapWord) {
            r.reason = NoTypeReason::SetPreview;
        }
    }
}

namespace {

// A stem without the words that say its resolution or format.
QString without_resolutions(QStringView stem)
{
    QString out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= stem.size(); ++i) {
        if (i < stem.size() && stem.at(i).isLetterOrNumber())
            continue;
        const QStringView word = stem.mid(start, i - start);
        if (!word.isEmpty() && !is_resolution_or_format_word(word)) {
            if (!out.isEmpty())
                out += u'_';
            out += word;
        }
        start = i + 1;
    }
    return out;
}

} // namespace

void MapTypeDetector::Folder::hold_back_series()
{
    // Images of one type that are each alone in their set (no image of
    // another type shares the set's name), three or more of them in sets
    // whose names differ only in their numbers (Pattern_Alpha_01 to _06,
    // Brush_01_alpha to Brush_09_alpha), are patterns, brushes or decals: no
    // material set, so none of them gets a type. A numbered material
    // (Wood_01_Color beside Wood_01_Normal) is no such series.
    struct Member
    {
        QString key;    // the set's name, case folded
        QString series; // the same without digits
        QString type;
        std::size_t image;
    };
    // Most folders hold one image of each type: nothing to look at then.
    std::array<int, T_NONE + 1> per_type{};
    bool three = false;
    for (const Image& image : images) {
        const Reading& r = image.reading;
        if (r.has_type() && r.basis != DecisionBasis::BareName)
            three = ++per_type[r.type] >= 3 || three; // every packed map by its words counts as T_NONE
    }
    if (!three)
        return;
    std::vector<Member> members;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Reading& r = images[i].reading;
        if (!r.has_type() || r.basis == DecisionBasis::BareName)
            continue;
        Member m{key_of(images[i].stem, r).toString().toCaseFolded(), QString(), type_text(r), i};
        m.series = m.key;
        m.series.removeIf([](QChar c) { return c.isDigit(); });
        members.push_back(std::move(m));
    }
    if (members.size() < 3)
        return;
    // Sets holding more than one type are material sets.
    QHash<QString, const QString*> type_of_set; // nullptr: several types
    for (const Member& m : members) {
        const auto it = type_of_set.constFind(m.key);
        if (it == type_of_set.constEnd())
            type_of_set.insert(m.key, &m.type);
        else if (*it && **it != m.type)
            type_of_set.insert(m.key, nullptr);
    }
    std::vector<bool> alone(members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        alone[i] = type_of_set.value(members[i].key) != nullptr;
    // The names in each series, one for the same picture in several formats
    // or resolutions (rock_rough_1K, rock_rough_4K).
    QHash<std::pair<QString, QString>, QSet<QString>> series_names;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (alone[i])
            series_names[{members[i].series, members[i].type}].insert(
                without_resolutions(images[members[i].image].stem).toCaseFolded());
    }
    QHash<QString, qsizetype> held_types; // type -> images held back
    for (auto it = series_names.cbegin(); it != series_names.cend(); ++it) {
        if (it.value().size() >= 3)
            held_types[it.key().second] = 0;
    }
    if (held_types.isEmpty())
        return;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (alone[i] && held_types.contains(members[i].type))
            ++held_types[members[i].type];
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (alone[i] && held_types.contains(members[i].type))
            images[members[i].image].reading.series = held_types.value(members[i].type);
    }
}

QString MapTypeDetector::Folder::set_name(const Image& image) const
{
    // The stem before the deciding word, less separators and the resolution,
    // format and other words that never name anything at its end.
    const Reading& r = image.reading;
    QStringView name = image.stem.left(r.word_start >= 0 ? r.word_start : r.key_end);
    for (;;) {
        while (!name.isEmpty() && !is_word_char(name.back().unicode()))
            name.chop(1);
        qsizetype start = name.size();
        while (start > 0 && is_word_char(name.at(start - 1).unicode()))
            --start;
        const QStringView last = name.mid(start);
        if (last.isEmpty() || start == 0)
            break;
        bool drop = false;
        qsizetype digits = 0;
        while (digits < last.size() && is_digit(last.at(digits).unicode()))
            ++digits;
        const QStringView rest = last.mid(digits);
        if (digits > 0 && !rest.isEmpty()) {
            // 1K, 2k, 16x16, 8bit
            drop =
                rest.compare(u"k", Qt::CaseInsensitive) == 0 ||
                rest.compare(u"bit", Qt::CaseInsensitive) == 0 ||
                (rest.front() == u'x' &&
                 std::all_of(rest.begin() + 1, rest.end(), [](QChar c) { return is_digit(c.unicode()); }) &&
                 rest.size() > 1);
        } else if (digits == 0 && last.size() <= MAX_WORD) {
            char text[MAX_WORD];
            for (qsizetype i = 0; i < last.size(); ++i)
                text[i] = lower_ascii(last.at(i).unicode());
            const MapVocabulary::Entry* entry =
                vocabulary->find(std::string_view(text, std::size_t(last.size())));
            drop = entry && entry->word.kind == Kind::Ignore;
        }
        if (!drop)
            break;
        name = name.left(start);
    }
    return name.toString();
}

} // namespace engine
