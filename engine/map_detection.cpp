#include "engine/map_detection.h"

#include "engine/map_types.h"
#include "engine/path.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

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

namespace {

// --- Vocabulary -------------------------------------------------------------------
//
// Extended detection reads a stem as words. Each word it knows is one of:
//  - a map word naming one channel (Color, nor, AmbientOcclusion, smoothness);
//    map words joined in one piece of the name (metallicRoughness, AlbedoAO)
//    name a packed map;
//  - a channel code of a packed map (ORM, arm, MR, MSK);
//  - a GL/DX mark of a normal map;
//  - a word of a map that gets no type here (cavity, flow, refraction);
//  - a word of a picture that is no map (preview, thumbnail, env);
//  - a word that never names anything (resolutions, formats, "small").
// Anything else is a word of the material's own name.

enum class Kind : std::uint8_t
{
    Unknown, // a word of the material's name
    Ignore,  // resolution, format, number, size: never decides and never blocks a channel letter
    Filler,  // "map", "ambient": glue inside map names
    Map,     // one channel
    Code,    // packed-map channel code
    Mark,    // GL or DX
    Other,   // a map without a type here
    NotMap,  // a picture that is no map
    Hash,    // a hash-like piece (a1b2c3d4): never split into words
    Letter,  // a single letter standing alone between separators
};

enum Channel : std::uint8_t
{
    COLOR,
    ALBEDO,
    NORMAL,
    ROUGH,
    METAL,
    HEIGHT,
    AO,
    SPEC,
    GLOSS,
    SMOOTH,
    EMIT,
    OPACITY,
    TRANSL,
    CURV,
};

// Vocabulary flags.
constexpr std::uint8_t WEAK = 1;        // often a word of a material's name: decides only at the end
constexpr std::uint8_t QUALIFIES = 2;   // makes the map word right after it another kind of map
constexpr std::uint8_t ENGLISH = 4;     // a code that is also a word: only in all lower or all upper case
constexpr std::uint8_t NO_COMPOUND = 8; // too short to be found inside a longer word

constexpr std::uint8_t MASK_WORD = 1; // value of the Other word "mask"

constexpr std::uint8_t GL = 0;
constexpr std::uint8_t DX = 1;

// Types. Codes and single channels index one table of type names.
enum TypeIndex : std::uint8_t
{
    T_BASECOLOR,
    T_NORMAL,
    T_ROUGHNESS,
    T_METALLIC,
    T_HEIGHT,
    T_AO,
    T_SPECULAR,
    T_GLOSSINESS,
    T_EMISSIVE,
    T_OPACITY,
    T_TRANSLUCENCY,
    T_NORMAL_DX,
    T_ORM,
    T_ARM,
    T_AORM,
    T_RMA,
    T_MRA,
    T_RMO,
    T_MASK,
    T_METALLIC_ROUGHNESS,
    T_ROUGHNESS_METALLIC,
    T_MSLL,
    T_NONE,
};

const QString& type_name(TypeIndex index)
{
    static const std::array<QString, T_NONE> names = {
        QStringLiteral("basecolor"),
        QStringLiteral("normal"),
        QStringLiteral("roughness"),
        QStringLiteral("metallic"),
        QStringLiteral("height"),
        QStringLiteral("ao"),
        QStringLiteral("specular"),
        QStringLiteral("glossiness"),
        QStringLiteral("emissive"),
        QStringLiteral("opacity"),
        QStringLiteral("translucency"),
        QStringLiteral("normal_dx"),
        QStringLiteral("orm"),
        QStringLiteral("arm"),
        QStringLiteral("aorm"),
        QStringLiteral("rma"),
        QStringLiteral("mra"),
        QStringLiteral("rmo"),
        QStringLiteral("mask"),
        QStringLiteral("metallic_roughness"),
        QStringLiteral("roughness_metallic"),
        QStringLiteral("msll"),
    };
    return names[index];
}

struct ChannelInfo
{
    TypeIndex single;       // the type of a map of this channel alone (T_NONE: no type)
    const char16_t* packed; // its name inside a packed map's type
    int group;              // channels of one group are one channel (base + color, albedo)
};

constexpr std::array<ChannelInfo, 14> CHANNELS = {{
    {T_BASECOLOR, u"basecolor", 0},
    {T_BASECOLOR, u"albedo", 0},
    {T_NORMAL, u"normal", 1},
    {T_ROUGHNESS, u"roughness", 2},
    {T_METALLIC, u"metallic", 3},
    {T_HEIGHT, u"height", 4},
    {T_AO, u"ao", 5},
    {T_SPECULAR, u"specular", 6},
    {T_GLOSSINESS, u"glossiness", 7},
    {T_GLOSSINESS, u"smoothness", 7},
    {T_EMISSIVE, u"emissive", 8},
    {T_OPACITY, u"opacity", 9},
    {T_TRANSLUCENCY, u"translucency", 10},
    {T_NONE, u"curvature", 11},
}};

constexpr int COLOR_GROUP = 0;
constexpr int OPACITY_GROUP = 9;

struct Word
{
    std::string_view text;
    Kind kind;
    std::uint8_t value; // Map: Channel; Code: TypeIndex; Mark: GL or DX
    std::uint8_t flags;
};

constexpr Word WORDS[] = {
    // Colour.
    {"basecolor", Kind::Map, COLOR, 0},
    {"basecolour", Kind::Map, COLOR, 0},
    {"base", Kind::Map, COLOR, WEAK},
    {"color", Kind::Map, COLOR, WEAK},
    {"colour", Kind::Map, COLOR, WEAK},
    {"col", Kind::Map, COLOR, WEAK | NO_COMPOUND},
    {"diffuse", Kind::Map, COLOR, 0},
    {"diff", Kind::Map, COLOR, 0},
    {"dif", Kind::Map, COLOR, 0},
    {"bc", Kind::Map, COLOR, NO_COMPOUND},
    {"basemap", Kind::Map, COLOR, 0},
    {"maintex", Kind::Map, COLOR, 0},
    {"albedo", Kind::Map, ALBEDO, 0},
    // Normal.
    {"normal", Kind::Map, NORMAL, 0},
    {"normals", Kind::Map, NORMAL, 0},
    {"norm", Kind::Map, NORMAL, 0},
    {"nor", Kind::Map, NORMAL, 0},
    {"nrm", Kind::Map, NORMAL, 0},
    {"nrml", Kind::Map, NORMAL, 0},
    {"nml", Kind::Map, NORMAL, 0},
    {"ddn", Kind::Map, NORMAL, 0},
    // Roughness.
    {"roughness", Kind::Map, ROUGH, 0},
    {"rough", Kind::Map, ROUGH, WEAK},
    {"rgh", Kind::Map, ROUGH, 0},
    // Metallic.
    {"metallic", Kind::Map, METAL, 0},
    {"metalness", Kind::Map, METAL, 0},
    {"metalic", Kind::Map, METAL, 0},
    {"metallness", Kind::Map, METAL, 0},
    {"metal", Kind::Map, METAL, WEAK},
    // Height.
    {"height", Kind::Map, HEIGHT, 0},
    {"displacement", Kind::Map, HEIGHT, 0},
    {"displace", Kind::Map, HEIGHT, 0},
    {"disp", Kind::Map, HEIGHT, 0},
    {"bump", Kind::Map, HEIGHT, WEAK},
    {"depth", Kind::Map, HEIGHT, 0},
    {"parallax", Kind::Map, HEIGHT, 0},
    // Ambient occlusion.
    {"ao", Kind::Map, AO, 0},
    {"occlusion", Kind::Map, AO, 0},
    {"occ", Kind::Map, AO, 0},
    // Specular.
    {"specular", Kind::Map, SPEC, 0},
    {"specularity", Kind::Map, SPEC, 0},
    {"spec", Kind::Map, SPEC, 0},
    // Glossiness and smoothness.
    {"glossiness", Kind::Map, GLOSS, 0},
    {"gloss", Kind::Map, GLOSS, WEAK},
    {"smoothness", Kind::Map, SMOOTH, 0},
    {"smooth", Kind::Map, SMOOTH, WEAK},
    // Emissive.
    {"emissive", Kind::Map, EMIT, 0},
    {"emission", Kind::Map, EMIT, 0},
    {"emit", Kind::Map, EMIT, 0},
    {"illum", Kind::Map, EMIT, 0},
    {"selfillum", Kind::Map, EMIT, 0},
    // Opacity.
    {"opacity", Kind::Map, OPACITY, 0},
    {"alpha", Kind::Map, OPACITY, 0},
    {"transparency", Kind::Map, OPACITY, 0},
    {"transparent", Kind::Map, OPACITY, 0},
    {"cutout", Kind::Map, OPACITY, 0},
    {"alphamask", Kind::Map, OPACITY, 0},
    {"opacitymask", Kind::Map, OPACITY, 0},
    // Translucency.
    {"translucency", Kind::Map, TRANSL, 0},
    {"translucent", Kind::Map, TRANSL, 0},
    {"transmission", Kind::Map, TRANSL, 0},
    {"transmissive", Kind::Map, TRANSL, 0},
    {"subsurface", Kind::Map, TRANSL, 0},
    {"sss", Kind::Map, TRANSL, 0},
    {"scattering", Kind::Map, TRANSL, 0},
    {"scatter", Kind::Map, TRANSL, 0},
    // Curvature: a channel of packed maps, no type alone.
    {"curvature", Kind::Map, CURV, 0},
    // Channel codes of packed maps.
    {"orm", Kind::Code, T_ORM, 0},
    {"arm", Kind::Code, T_ARM, ENGLISH},
    {"aorm", Kind::Code, T_AORM, 0},
    {"rma", Kind::Code, T_RMA, 0},
    {"mra", Kind::Code, T_MRA, 0},
    {"rmo", Kind::Code, T_RMO, 0},
    {"mr", Kind::Code, T_METALLIC_ROUGHNESS, NO_COMPOUND},
    {"rm", Kind::Code, T_ROUGHNESS_METALLIC, NO_COMPOUND},
    {"msll", Kind::Code, T_MSLL, 0},
    {"maskmap", Kind::Code, T_MASK, 0},
    {"msk", Kind::Code, T_MASK, 0},
    // Normal conventions.
    {"gl", Kind::Mark, GL, 0},
    {"ogl", Kind::Mark, GL, 0},
    {"opengl", Kind::Mark, GL, 0},
    {"dx", Kind::Mark, DX, 0},
    {"directx", Kind::Mark, DX, 0},
    // Glue.
    {"map", Kind::Filler, 0, 0},
    {"ambient", Kind::Filler, 0, 0},
    {"self", Kind::Filler, 0, 0},
    {"tex", Kind::Filler, 0, NO_COMPOUND},
    {"texture", Kind::Filler, 0, 0},
    {"bent", Kind::Filler, 0, QUALIFIES},
    {"world", Kind::Filler, 0, QUALIFIES},
    {"object", Kind::Filler, 0, QUALIFIES},
    // Maps of other kinds.
    {"cavity", Kind::Other, 0, QUALIFIES},
    {"detail", Kind::Other, 0, QUALIFIES},
    {"coat", Kind::Other, 0, QUALIFIES},
    {"clearcoat", Kind::Other, 0, QUALIFIES},
    {"sheen", Kind::Other, 0, QUALIFIES},
    {"flow", Kind::Other, 0, 0},
    {"flowmap", Kind::Other, 0, 0},
    {"anisotropy", Kind::Other, 0, 0},
    {"anisotropic", Kind::Other, 0, 0},
    {"aniso", Kind::Other, 0, 0},
    {"refl", Kind::Other, 0, 0},
    {"reflection", Kind::Other, 0, 0},
    {"refraction", Kind::Other, 0, 0},
    {"sdf", Kind::Other, 0, 0},
    {"id", Kind::Other, 0, NO_COMPOUND},
    {"matid", Kind::Other, 0, 0},
    {"position", Kind::Other, 0, 0},
    {"lightmap", Kind::Other, 0, 0},
    {"shadow", Kind::Other, 0, 0},
    {"irradiance", Kind::Other, 0, 0},
    {"mask", Kind::Other, MASK_WORD, 0}, // with "map" joined to it: an HDRP mask map
    {"masks", Kind::Other, 0, 0},
    {"thickness", Kind::Other, 0, 0},
    {"iridescence", Kind::Other, 0, 0},
    {"velocity", Kind::Other, 0, 0},
    // Pictures that are no maps.
    {"preview", Kind::NotMap, 0, 0},
    {"previews", Kind::NotMap, 0, 0},
    {"thumb", Kind::NotMap, 0, 0},
    {"thumbs", Kind::NotMap, 0, 0},
    {"thumbnail", Kind::NotMap, 0, 0},
    {"thumbnails", Kind::NotMap, 0, 0},
    {"icon", Kind::NotMap, 0, 0},
    {"screenshot", Kind::NotMap, 0, 0},
    {"render", Kind::NotMap, 0, 0},
    {"renders", Kind::NotMap, 0, 0},
    {"swatch", Kind::NotMap, 0, 0},
    {"sphere", Kind::NotMap, 0, 0},
    {"hdri", Kind::NotMap, 0, 0},
    {"env", Kind::NotMap, 0, 0},
    {"envmap", Kind::NotMap, 0, 0},
    {"environment", Kind::NotMap, 0, 0},
    {"skybox", Kind::NotMap, 0, 0},
    {"skydome", Kind::NotMap, 0, 0},
    {"panorama", Kind::NotMap, 0, 0},
    {"domelight", Kind::NotMap, 0, 0},
    {"sprite", Kind::NotMap, 0, 0},
    {"card", Kind::NotMap, 0, 0},
    {"cards", Kind::NotMap, 0, 0},
    {"chart", Kind::NotMap, 0, 0},
    {"calibration", Kind::NotMap, 0, 0},
    {"logo", Kind::NotMap, 0, 0},
    // Words that never name anything.
    {"jpg", Kind::Ignore, 0, 0},
    {"jpeg", Kind::Ignore, 0, 0},
    {"png", Kind::Ignore, 0, 0},
    {"tga", Kind::Ignore, 0, 0},
    {"tif", Kind::Ignore, 0, 0},
    {"tiff", Kind::Ignore, 0, 0},
    {"exr", Kind::Ignore, 0, 0},
    {"webp", Kind::Ignore, 0, 0},
    {"bmp", Kind::Ignore, 0, 0},
    {"hdr", Kind::Ignore, 0, 0},
    {"psd", Kind::Ignore, 0, 0},
    {"bit", Kind::Ignore, 0, 0},
    {"small", Kind::Ignore, 0, 0},
    {"low", Kind::Ignore, 0, 0},
    {"lowres", Kind::Ignore, 0, 0},
    {"high", Kind::Ignore, 0, 0},
    {"hires", Kind::Ignore, 0, 0},
    {"highres", Kind::Ignore, 0, 0},
    {"lod", Kind::Ignore, 0, 0},
};

// The vocabulary as an open-addressing table on a cheap hash of the word:
// detection looks up every word of every stem, and the parts of words that
// may be several words run together, so the lookup must be cheap.
class Vocabulary
{
public:
    Vocabulary()
    {
        for (const Word& word : WORDS) {
            std::size_t slot = hash(word.text);
            while (m_table[slot])
                slot = (slot + 1) % TABLE_SIZE;
            m_table[slot] = &word;
            m_longest = std::max(m_longest, word.text.size());
            if (can_join(word)) {
                m_join_starts.set(pair(word.text[0], word.text[1]));
                m_join_ends.set(pair(word.text[word.text.size() - 2], word.text[word.text.size() - 1]));
            }
            if ((word.kind == Kind::Other || word.kind == Kind::NotMap) && word.text.size() >= 5)
                m_tail_ends.set(pair(word.text[word.text.size() - 2], word.text[word.text.size() - 1]));
        }
    }

    const Word* find(std::string_view text) const
    {
        if (text.size() > m_longest || text.empty())
            return nullptr;
        for (std::size_t slot = hash(text); m_table[slot]; slot = (slot + 1) % TABLE_SIZE) {
            const std::string_view word = m_table[slot]->text;
            if (word.size() == text.size() && std::equal(word.begin(), word.end(), text.begin()))
                return m_table[slot];
        }
        return nullptr;
    }

    std::size_t longest() const { return m_longest; }

    // Whether a word may be one of several written together (metallicroughness).
    static bool can_join(const Word& word)
    {
        return word.text.size() >= 2 && !(word.flags & (NO_COMPOUND | ENGLISH)) && word.kind != Kind::Code &&
               word.kind != Kind::Ignore;
    }
    // Whether some joinable word begins, or ends, with these two letters.
    bool join_start(char a, char b) const { return m_join_starts.test(pair(a, b)); }
    bool join_end(char a, char b) const { return m_join_ends.test(pair(a, b)); }
    // Whether some word of another map or of no map ends with these two letters.
    bool tail_end(char a, char b) const { return m_tail_ends.test(pair(a, b)); }

    static const Vocabulary& instance()
    {
        static const Vocabulary vocabulary;
        return vocabulary;
    }

private:
    static constexpr std::size_t TABLE_SIZE = 1024;

    static std::size_t hash(std::string_view text)
    {
        const std::size_t n = text.size();
        return (n * 131 + std::size_t(std::uint8_t(text[0])) * 31 +
                std::size_t(std::uint8_t(text[n - 1])) * 7 + std::size_t(std::uint8_t(text[n / 2])) * 17) %
               TABLE_SIZE;
    }
    // Pairs of lower-case ASCII letters; anything else falls in the last slot, never set.
    static std::size_t pair(char a, char b)
    {
        if (a < 'a' || a > 'z' || b < 'a' || b > 'z')
            return 26 * 26;
        return std::size_t(a - 'a') * 26 + std::size_t(b - 'a');
    }

    std::array<const Word*, TABLE_SIZE> m_table{};
    std::size_t m_longest = 0;
    std::bitset<26 * 26 + 1> m_join_starts;
    std::bitset<26 * 26 + 1> m_join_ends;
    std::bitset<26 * 26 + 1> m_tail_ends;
};

// Single letters that stand for a channel where a folder's images use them.
bool is_channel_letter(char c)
{
    return std::string_view("abdnrmohetsg").find(c) != std::string_view::npos;
}

// --- Splitting a stem into words ----------------------------------------------------

// Plain data without initialisers: arrays of tokens live on the stack for
// every stem and are not cleared first.
struct Token
{
    qsizetype start;
    qsizetype length;
    int segment; // words of one segment are written together, without a separator
    Kind kind;
    std::uint8_t value;
    std::uint8_t flags;
    char letter;
};

constexpr int MAX_TOKENS = 48;
constexpr qsizetype MAX_WORD = 40;

// The words of a stem, at most MAX_TOKENS of them (the last ones: names are
// read from their end).
struct Tokens
{
    std::array<Token, MAX_TOKENS> items;
    int count = 0;

    void push(const Token& token)
    {
        if (count == MAX_TOKENS) [[unlikely]] {
            std::move(items.begin() + 1, items.end(), items.begin());
            --count;
        }
        items[std::size_t(count++)] = token;
    }
    const Token& operator[](int i) const { return items[std::size_t(i)]; }
};

// Character classes of the splitter: ASCII by table, everything past ASCII a
// lower-case letter (it never starts a word and matches no known word).
constexpr std::uint8_t SEPARATOR = 0;
constexpr std::uint8_t UPPER = 1;
constexpr std::uint8_t LOWER = 2;
constexpr std::uint8_t DIGIT = 4;

constexpr std::array<std::uint8_t, 128> make_classes()
{
    std::array<std::uint8_t, 128> classes{};
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[std::size_t(c)] = UPPER;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[std::size_t(c)] = LOWER;
    for (int c = '0'; c <= '9'; ++c)
        classes[std::size_t(c)] = DIGIT;
    return classes;
}
constexpr std::array<std::uint8_t, 128> CLASSES = make_classes();

std::uint8_t class_of(char16_t u)
{
    return u < 0x80 ? CLASSES[u] : LOWER;
}
bool is_upper(char16_t u)
{
    return class_of(u) == UPPER;
}
bool is_lower(char16_t u)
{
    return class_of(u) == LOWER;
}
bool is_digit(char16_t u)
{
    return class_of(u) == DIGIT;
}
bool is_word_char(char16_t u)
{
    return class_of(u) != SEPARATOR;
}
char lower_ascii(char16_t u)
{
    if (u >= 0x80)
        return '\x01'; // never part of a known word
    return CLASSES[u] == UPPER ? char(u + 32) : char(u);
}

class Splitter
{
public:
    Splitter(QStringView stem, Tokens& tokens)
        : m_stem(stem)
        , m_data(stem.utf16())
        , m_tokens(tokens)
    {}

    void run()
    {
        const qsizetype n = m_stem.size();
        qsizetype i = 0;
        int segment = 0;
        while (i < n) {
            if (!is_word_char(m_data[i])) {
                ++i;
                continue;
            }
            const qsizetype start = i;
            while (i < n && is_word_char(m_data[i]))
                ++i;
            split_segment(start, i, segment++);
        }
    }

private:
    void split_segment(qsizetype start, qsizetype end, int segment)
    {
        // Word boundaries: lower to upper case (baseColor), the last capital of
        // a run before lower case (AONormal), a letter to a digit (normal4).
        // A digit to a letter is none (1K, 025C). A piece that changes between
        // letters and digits three times or more (d41d8cd9) is a hash, not words.
        constexpr int MAX_BOUNDARIES = 32;
        std::array<qsizetype, MAX_BOUNDARIES> boundaries;
        int count = 0;
        int changes = 0;
        std::uint8_t prev = class_of(m_data[start]);
        std::uint8_t cur = start + 1 < end ? class_of(m_data[start + 1]) : SEPARATOR;
        for (qsizetype i = start + 1; i < end; ++i) {
            const std::uint8_t next = i + 1 < end ? class_of(m_data[i + 1]) : SEPARATOR;
            changes += (prev == DIGIT) != (cur == DIGIT) ? 1 : 0;
            const bool boundary = (prev == LOWER && cur == UPPER) ||
                                  (prev == UPPER && cur == UPPER && next == LOWER && m_data[i + 1] < 0x80) ||
                                  (prev != DIGIT && cur == DIGIT);
            if (boundary && count < MAX_BOUNDARIES)
                boundaries[std::size_t(count++)] = i;
            prev = cur;
            cur = next;
        }
        if (end - start >= 8 && changes >= 3) {
            m_tokens.push({start, end - start, segment, Kind::Hash, 0, 0, 0});
            return;
        }
        qsizetype word = start;
        for (int b = 0; b < count; ++b) {
            add_word(word, boundaries[std::size_t(b)], segment, start, end);
            word = boundaries[std::size_t(b)];
        }
        add_word(word, end, segment, start, end);
    }

    void add_word(qsizetype start, qsizetype end, int segment, qsizetype segment_start, qsizetype segment_end)
    {
        const qsizetype length = end - start;
        Token token{start, length, segment, Kind::Unknown, 0, 0, 0};
        if (is_digit(m_data[start])) {
            token.kind = Kind::Ignore; // numbers, 1K, 2k, 16x16, 8bit, 025C
            m_tokens.push(token);
            return;
        }
        if (length == 1) {
            if (start == segment_start && end == segment_end && m_data[start] < 0x80) {
                token.kind = Kind::Letter;
                token.letter = lower_ascii(m_data[start]);
            }
            m_tokens.push(token);
            return;
        }
        if (length > MAX_WORD) {
            m_tokens.push(token);
            return;
        }
        char text[MAX_WORD];
        bool all_upper = true;
        bool all_lower = true;
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t u = m_data[start + i];
            text[i] = lower_ascii(u);
            all_upper = all_upper && !is_lower(u);
            all_lower = all_lower && !is_upper(u);
        }
        const std::string_view lower(text, std::size_t(length));
        const Vocabulary& vocabulary = Vocabulary::instance();
        if (const Word* word = vocabulary.find(lower)) {
            if (!(word->flags & ENGLISH) || all_upper || all_lower)
                set_word(token, *word);
            m_tokens.push(token);
            return;
        }
        if (length >= 5 && split_compound(lower, start, segment))
            return;
        // A name word run into the word of a map of another kind (Mudcavity)
        // rules the image out like the word alone.
        if (!vocabulary.tail_end(text[length - 2], text[length - 1])) {
            m_tokens.push(token);
            return;
        }
        for (qsizetype cut = 1; cut + 5 <= length; ++cut) {
            const Word* word = vocabulary.find(lower.substr(std::size_t(cut)));
            if (word && (word->kind == Kind::Other || word->kind == Kind::NotMap)) {
                m_tokens.push({start, cut, segment, Kind::Unknown, 0, 0, 0});
                Token tail{start + cut, length - cut, segment, Kind::Unknown, 0, 0, 0};
                set_word(tail, *word);
                m_tokens.push(tail);
                return;
            }
        }
        m_tokens.push(token);
    }

    static void set_word(Token& token, const Word& word)
    {
        token.kind = word.kind;
        token.value = word.value;
        token.flags = word.flags;
    }

    // Words written as one without a case change (metallicroughness,
    // ambientocclusion, nordx): split when the whole text is known words.
    bool split_compound(std::string_view text, qsizetype start, int segment)
    {
        const Vocabulary& vocabulary = Vocabulary::instance();
        const std::size_t n = text.size();
        if (!vocabulary.join_start(text[0], text[1]) || !vocabulary.join_end(text[n - 2], text[n - 1]))
            return false;
        // pieces[i]: fewest known words that make up text[0, i); from[i]: start of the last one.
        std::array<int, MAX_WORD + 1> pieces;
        std::array<std::size_t, MAX_WORD + 1> from;
        std::array<const Word*, MAX_WORD + 1> last;
        pieces.fill(-1);
        pieces[0] = 0;
        for (std::size_t begin = 0; begin + 2 <= n; ++begin) {
            if (pieces[begin] < 0 || !vocabulary.join_start(text[begin], text[begin + 1]))
                continue;
            const std::size_t end_limit = std::min(n, begin + vocabulary.longest());
            for (std::size_t end = begin + 2; end <= end_limit; ++end) {
                const Word* word = vocabulary.find(text.substr(begin, end - begin));
                if (!word || !Vocabulary::can_join(*word))
                    continue;
                if (pieces[end] < 0 || pieces[begin] + 1 < pieces[end]) {
                    pieces[end] = pieces[begin] + 1;
                    from[end] = begin;
                    last[end] = word;
                }
            }
        }
        if (pieces[n] < 2)
            return false;
        std::array<Token, MAX_WORD> parts;
        int count = 0;
        for (std::size_t end = n; end > 0; end = from[end]) {
            Token part{
                start + qsizetype(from[end]), qsizetype(end - from[end]), segment, Kind::Unknown, 0, 0, 0};
            set_word(part, *last[end]);
            parts[std::size_t(count++)] = part;
        }
        for (int i = count - 1; i >= 0; --i)
            m_tokens.push(parts[std::size_t(i)]);
        return true;
    }

    QStringView m_stem;
    const char16_t* m_data;
    Tokens& m_tokens;
};

// --- Reading one stem ------------------------------------------------------------------

// What one stem says by itself, before the folder is looked at.
struct Reading
{
    TypeIndex type = T_NONE;
    QString packed; // the type of a packed map named by its words, when `type` is T_NONE
    DecisionBasis basis = DecisionBasis::None;
    NoTypeReason reason = NoTypeReason::NoMapWord;
    qsizetype word_start = -1;
    qsizetype word_end = -1;
    char letter = 0;        // a channel letter at the end: decided with the folder
    bool letter_dx = false; // a DX mark after it
    qsizetype key_end = 0;  // the stem up to here names the set the map belongs to

    bool has_type() const { return type != T_NONE || !packed.isEmpty(); }
};

bool skippable_after(const Token& token)
{
    return token.kind == Kind::Ignore || token.kind == Kind::Hash || token.kind == Kind::Filler ||
           token.kind == Kind::Mark;
}

// End of the set's name before the token at `index`: its start, less separators.
qsizetype key_end_before(QStringView stem, const Tokens& tokens, int index)
{
    // The set is named by the whole segments before the deciding one.
    qsizetype end = tokens[index].start;
    for (int i = index - 1; i >= 0 && tokens[i].segment == tokens[index].segment; --i)
        end = tokens[i].start;
    while (end > 0 && !is_word_char(stem.utf16()[end - 1]))
        --end;
    return end;
}

Reading read_stem(QStringView stem)
{
    Reading reading;
    if (stem.startsWith(u"._")) {
        // The resource-fork twin that macOS leaves beside a file on foreign disks.
        reading.reason = NoTypeReason::NotAMap;
        reading.word_start = 0;
        reading.word_end = 2;
        return reading;
    }
    Tokens tokens;
    Splitter(stem, tokens).run();

    for (int i = 0; i + 1 < tokens.count; ++i) {
        Token& mask = tokens.items[std::size_t(i)];
        Token& map = tokens.items[std::size_t(i + 1)];
        if (mask.kind == Kind::Other && mask.value == MASK_WORD && map.kind == Kind::Filler &&
            map.segment == mask.segment &&
            QStringView(stem).mid(map.start, map.length).compare(u"map", Qt::CaseInsensitive) == 0) {
            mask = {mask.start, mask.length + map.length, mask.segment, Kind::Code, T_MASK, 0, 0};
            map.kind = Kind::Ignore;
        }
    }
    for (int i = 0; i < tokens.count; ++i) {
        if (tokens[i].kind == Kind::NotMap) {
            reading.reason = NoTypeReason::NotAMap;
            reading.word_start = tokens[i].start;
            reading.word_end = tokens[i].start + tokens[i].length;
            return reading;
        }
    }

    // The last word that is not a number, resolution or format.
    int last = tokens.count - 1;
    while (last >= 0 && skippable_after(tokens[last]))
        --last;
    if (last > 0 && tokens[last].kind == Kind::Letter && is_channel_letter(tokens[last].letter)) {
        reading.letter = tokens[last].letter;
        reading.basis = DecisionBasis::ChannelLetter;
        reading.reason = NoTypeReason::LoneLetter;
        reading.word_start = tokens[last].start;
        reading.word_end = tokens[last].start + 1;
        reading.key_end = key_end_before(stem, tokens, last);
        for (int j = last + 1; j < tokens.count; ++j)
            reading.letter_dx = reading.letter_dx || (tokens[j].kind == Kind::Mark && tokens[j].value == DX);
        return reading;
    }

    // The map word nearest the end decides. A word that is often part of a
    // material's name (Metal, Rough, Color) decides only when nothing but
    // numbers and resolutions follow it.
    int k = -1;
    for (int i = tokens.count - 1; i >= 0; --i) {
        const Kind kind = tokens[i].kind;
        if (kind != Kind::Map && kind != Kind::Code && kind != Kind::Other)
            continue;
        if (tokens[i].flags & WEAK) {
            bool at_end = true;
            for (int j = i + 1; j < tokens.count && at_end; ++j)
                at_end = skippable_after(tokens[j]);
            if (!at_end)
                continue;
        }
        k = i;
        break;
    }
    if (k < 0)
        return reading;

    const Token& decisive = tokens[k];
    reading.word_end = decisive.start + decisive.length;
    reading.word_start = decisive.start;
    reading.key_end = key_end_before(stem, tokens, k);
    if (decisive.kind == Kind::Other) {
        reading.reason = NoTypeReason::OtherMap;
        return reading;
    }
    if (decisive.kind == Kind::Code) {
        reading.type = TypeIndex(decisive.value);
        reading.basis = DecisionBasis::PackedCode;
        reading.reason = NoTypeReason::NotNone;
        return reading;
    }

    // Map words written together, or strong map words side by side, are one
    // packed map (metallicRoughness, AlbedoAO, Normal_Smoothness).
    std::array<std::uint8_t, 8> channels;
    int channel_count = 1;
    channels[0] = decisive.value;
    int first = k;
    while (first > 0 && channel_count < int(channels.size())) {
        const Token& before = tokens[first - 1];
        const Token& after = tokens[first];
        if (before.kind != Kind::Map)
            break;
        const bool joined = before.segment == after.segment;
        const bool same_channel =
            CHANNELS[before.value].group == CHANNELS[channels[std::size_t(channel_count - 1)]].group;
        if (!joined && !same_channel && ((before.flags & WEAK) || (after.flags & WEAK)))
            break;
        --first;
        if (same_channel)
            channels[std::size_t(channel_count - 1)] = before.value; // base + color: one channel
        else
            channels[std::size_t(channel_count++)] = before.value;
    }
    reading.word_start = tokens[first].start;
    reading.key_end = key_end_before(stem, tokens, first);
    // A word such as detail, coat or cavity right before it makes it another
    // kind of map (DetailNormal, coatRoughness, cavity_ao).
    if (first > 0 && (tokens[first - 1].flags & QUALIFIES)) {
        reading.reason = NoTypeReason::OtherMap;
        reading.word_start = tokens[first - 1].start;
        return reading;
    }
    std::reverse(channels.begin(), channels.begin() + channel_count);

    if (channel_count == 1) {
        TypeIndex type = CHANNELS[channels[0]].single;
        if (type == T_NONE) {
            reading.reason = NoTypeReason::OtherMap;
            return reading;
        }
        if (type == T_NORMAL) {
            // A GL or DX mark after the normal word says its convention.
            for (int j = k + 1; j < tokens.count && skippable_after(tokens[j]); ++j) {
                if (tokens[j].kind == Kind::Mark) {
                    reading.word_end = tokens[j].start + tokens[j].length;
                    if (tokens[j].value == DX)
                        type = T_NORMAL_DX;
                }
            }
        }
        reading.type = type;
        reading.basis = DecisionBasis::MapWord;
        reading.reason = NoTypeReason::NotNone;
        return reading;
    }
    reading.reason = NoTypeReason::NotNone;
    reading.basis = DecisionBasis::PackedWords;
    // Colour with opacity in its alpha is still the colour map (AlbedoTransparency).
    if (channel_count == 2 &&
        ((CHANNELS[channels[0]].group == COLOR_GROUP && CHANNELS[channels[1]].group == OPACITY_GROUP) ||
         (CHANNELS[channels[1]].group == COLOR_GROUP && CHANNELS[channels[0]].group == OPACITY_GROUP))) {
        reading.type = T_BASECOLOR;
        return reading;
    }
    if (channel_count == 3 && channels[0] == AO && channels[1] == ROUGH && channels[2] == METAL) {
        reading.type = T_ORM;
        return reading;
    }
    for (int c = 0; c < channel_count; ++c) {
        if (c > 0)
            reading.packed += u'_';
        reading.packed += QStringView(CHANNELS[channels[std::size_t(c)]].packed);
    }
    return reading;
}

bool is_colour_type(const Reading& reading)
{
    return reading.type == T_BASECOLOR;
}

} // namespace

// --- The folder ---------------------------------------------------------------------

struct MapTypeDetector::Folder
{
    struct Image
    {
        QStringView stem;
        Reading reading;
    };
    std::vector<Image> images;
    // Lookups: the pass asks in the order it was given the stems, so the next
    // image is tried first; otherwise a binary search in an index made on the
    // first miss. (A detector is not for use from several threads at once.)
    mutable std::size_t next = 0;
    mutable std::vector<std::size_t> by_stem;

    QList<QString> owned; // the stems, when the detector was given them as texts
    explicit Folder(const std::vector<QStringView>& stems);
    explicit Folder(const QList<QString>& stems);
    const Image* find(QStringView stem) const;
    void resolve_letters();
    void resolve_bare_names();
};

namespace {

QStringView key_of(QStringView stem, const Reading& reading)
{
    return stem.left(reading.key_end);
}

// Order of texts with letter case folded: ASCII letters directly, others by
// their simple case folding. Only used to group names, never shown.
int compare_folded(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.utf16()[i];
        char16_t y = b.utf16()[i];
        if (x == y)
            continue;
        x = is_upper(x) ? char16_t(x + 32) : x >= 0x80 ? QChar::toCaseFolded(x) : x;
        y = is_upper(y) ? char16_t(y + 32) : y >= 0x80 ? QChar::toCaseFolded(y) : y;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace

MapTypeDetector::Folder::Folder(const std::vector<QStringView>& stems)
{
    images.reserve(stems.size());
    for (const QStringView stem : stems)
        images.push_back({stem, read_stem(stem)});
    resolve_letters();
    resolve_bare_names();
}

MapTypeDetector::Folder::Folder(const QList<QString>& stems)
    : Folder(std::vector<QStringView>(stems.begin(), stems.end()))
{
    owned = stems; // shares the texts the views point into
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
        for (std::size_t i = 0; i < by_stem.size(); ++i)
            by_stem[i] = i;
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
        std::uint32_t letters = 0;
    };
    std::vector<std::size_t> order(images.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto key_less = [&](std::size_t a, std::size_t b) {
        return compare_folded(key_of(images[a].stem, images[a].reading),
                              key_of(images[b].stem, images[b].reading)) < 0;
    };
    std::sort(order.begin(), order.end(), key_less);
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && !key_less(order[begin], order[end]))
            ++end;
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
        if (!folder_uses_letters && !facts.short_codes) {
            begin = end;
            continue; // each keeps LoneLetter
        }
        auto has = [&](char c) { return (facts.letters & (1u << (c - 'a'))) != 0; };
        const bool diffuse_d = has('d') && !has('a') && !has('b') && !facts.colour_word;
        for (std::size_t i = begin; i < end; ++i) {
            Reading& r = images[order[i]].reading;
            if (!r.letter)
                continue;
            TypeIndex type = T_NONE;
            switch (r.letter) {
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
    // carry the same name plus a map suffix, none of them a colour map
    // (lion.tga beside lion_ddn.tga; dirt.png beside dirt_n.png and dirt_r.png).
    // Asphalt025C.png beside Asphalt025C_Color.jpg stays without type.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Reading& r = images[i].reading;
        if (!r.has_type() && !r.letter &&
            (r.reason == NoTypeReason::NoMapWord || r.reason == NoTypeReason::OtherMap) &&
            !images[i].stem.isEmpty())
            candidates.push_back(i);
    }
    if (candidates.empty())
        return;
    std::vector<std::size_t> order(images.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compare_folded(images[a].stem, images[b].stem) < 0;
    });
    std::vector<TypeIndex> found(images.size(), T_NONE);
    for (std::size_t candidate : candidates) {
        const QStringView bare = images[candidate].stem;
        auto it = std::lower_bound(order.begin(), order.end(), bare, [&](std::size_t i, QStringView s) {
            return compare_folded(images[i].stem, s) < 0;
        });
        bool typed_sibling = false;
        bool colour_sibling = false;
        for (; it != order.end() && compare_folded(images[*it].stem.left(bare.size()), bare) == 0; ++it) {
            const Image& sibling = images[*it];
            if (sibling.stem.size() == bare.size() || is_word_char(sibling.stem.at(bare.size()).unicode()))
                continue;
            if (!sibling.reading.has_type())
                continue;
            typed_sibling = true;
            colour_sibling = colour_sibling || is_colour_type(sibling.reading) ||
                             sibling.reading.packed.startsWith(u"albedo") ||
                             sibling.reading.packed.startsWith(u"basecolor");
        }
        if (typed_sibling && !colour_sibling)
            found[candidate] = T_BASECOLOR;
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (found[i] == T_NONE)
            continue;
        Reading& r = images[i].reading;
        r.type = found[i];
        r.basis = DecisionBasis::BareName;
        r.reason = NoTypeReason::NotNone;
        r.word_start = -1;
        r.word_end = -1;
    }
}

// --- The detector ---------------------------------------------------------------------------

MapTypeDetector::MapTypeDetector(Detection mode, const QList<QString>& image_stems)
    : m_mode(mode)
{
    if (mode == Detection::Extended)
        m_folder = std::make_unique<Folder>(image_stems);
}

MapTypeDetector::MapTypeDetector(Detection mode, const std::vector<QStringView>& image_stems)
    : m_mode(mode)
{
    if (mode == Detection::Extended)
        m_folder = std::make_unique<Folder>(image_stems);
}

MapTypeDetector::~MapTypeDetector() = default;
MapTypeDetector::MapTypeDetector(MapTypeDetector&&) noexcept = default;
MapTypeDetector& MapTypeDetector::operator=(MapTypeDetector&&) noexcept = default;

namespace {

std::optional<QString> type_of(const Reading& reading)
{
    if (reading.type != T_NONE)
        return type_name(reading.type);
    if (!reading.packed.isEmpty())
        return reading.packed;
    return std::nullopt;
}

// Standard mode's decision with its reasons: the keyword that decided, and
// the map keyword nearest the end of the stem when that one lost.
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

} // namespace

std::optional<QString> MapTypeDetector::detect(QStringView stem) const
{
    if (m_mode == Detection::Standard)
        return detect_map_type(stem);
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
        with_stem.emplace(stems);
        image = &with_stem->images.back();
    }
    const Reading& r = image->reading;
    MapTypeDecision decision;
    decision.type = type_of(r);
    decision.basis = decision.type ? r.basis : DecisionBasis::None;
    decision.no_type_reason = decision.type ? NoTypeReason::NotNone : r.reason;
    if (r.word_start >= 0) {
        decision.word = stem.mid(r.word_start, r.word_end - r.word_start).toString();
        decision.word_position = r.word_start;
    }
    return decision;
}

// --- Folder warnings ------------------------------------------------------------------------

namespace {

bool holds_channel(const QString& type, QStringView channel)
{
    for (const QStringView part : QStringView(type).split(u'_')) {
        if (part == channel)
            return true;
    }
    return false;
}

} // namespace

QList<FolderWarning>
folder_warnings(const QList<QString>& image_file_names, const QString& folder_display_name, Detection mode)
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
    for (const Image& image : images) {
        const MapTypeDecision decision = detector.explain(image.stem);
        if (!decision.type)
            continue;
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
        const QString new_name = folder_display_name + u'_' + *decision.type + image.suffix;
        if (new_name == image.name)
            continue;
        const auto taken = holder.constFind(key(new_name));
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

QString warning_text(const FolderWarning& warning)
{
    const QString folder = u'\'' + warning.folder + QStringLiteral("': ");
    switch (warning.kind) {
    case FolderWarningKind::SameNewName:
        return folder + u'\'' + warning.file_name + QStringLiteral("' would take the same new name '") +
               warning.new_name + QStringLiteral("' as '") + warning.other_file_name +
               QStringLiteral("' and would be skipped");
    case FolderWarningKind::DecidedByEarlierWord:
        return folder + u'\'' + warning.file_name + QStringLiteral("' is '") + warning.map_type +
               QStringLiteral("' by the word '") + warning.word +
               QStringLiteral("', not by the later map word '") + warning.last_map_word + u'\'';
    case FolderWarningKind::MissingMap:
        return folder + (warning.map_type == u"normal" ? QStringLiteral("no normal map")
                                                       : QStringLiteral("no base colour map"));
    }
    return {};
}

} // namespace engine
