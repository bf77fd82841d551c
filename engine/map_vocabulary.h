#pragma once

// The words extended map detection knows, as one table fixed at build time.
// Each word is one of:
//  - a map word naming one channel (Color, nor, AmbientOcclusion, smoothness);
//    map words joined in one piece of a name (metallicRoughness, AlbedoAO)
//    name a packed map;
//  - a channel code of a packed map (ORM, arm, MR, MSK);
//  - a GL/DX mark of a normal map;
//  - glue inside map names (map, ambient, texture);
//  - a word of a map that gets no type here (cavity, flow, refraction);
//  - a word of a picture that is no map (preview, thumbnail, env);
//  - a word that never names anything (resolutions, formats, engine marks).
// Anything else is a word of the material's own name. The table is checked
// while it compiles: each word's kind, value and flags must fit together.

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine::vocabulary {

enum class Kind : std::uint8_t
{
    Unknown, // a word of the material's name
    Ignore,  // resolution, format, number, size, engine mark: never decides and never blocks a channel letter
    Filler,  // "map", "ambient": glue inside map names
    Map,     // one channel
    Code,    // packed-map channel code, or a word that names one type outright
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
    CHANNEL_COUNT,
};

// Word flags.
inline constexpr std::uint8_t WEAK = 1;      // often a word of a material's name: decides only at the end
inline constexpr std::uint8_t QUALIFIES = 2; // makes the map word right after it another kind of map
inline constexpr std::uint8_t ENGLISH = 4; // a code that is also a word: only in all lower or all upper case
inline constexpr std::uint8_t NO_COMPOUND = 8; // too short to be found inside a longer word
inline constexpr std::uint8_t ALL_FLAGS = WEAK | QUALIFIES | ENGLISH | NO_COMPOUND;

inline constexpr std::uint8_t MASK_WORD = 1; // value of the Other word "mask"

inline constexpr std::uint8_t GL = 0;
inline constexpr std::uint8_t DX = 1;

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

// The first type that holds several channels.
inline constexpr TypeIndex FIRST_PACKED = T_ORM;

// The name of a type as it goes into a new file name ("basecolor", "orm").
const QString& type_name(TypeIndex index);
// The type of a name, exact and lower case; nothing for any other text.
std::optional<TypeIndex> type_from_name(QStringView name);

struct ChannelInfo
{
    TypeIndex single;           // the type of a map of this channel alone (T_NONE: no type)
    std::u16string_view packed; // its name inside a packed map's type
    int group;                  // channels of one group are one channel (base + color, albedo)
};

inline constexpr std::array<ChannelInfo, CHANNEL_COUNT> CHANNELS = {{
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

inline constexpr int COLOR_GROUP = 0;
inline constexpr int OPACITY_GROUP = 9;

// The channel a single-channel type is read as, for words a studio adds.
constexpr std::optional<Channel> channel_of(TypeIndex type)
{
    for (std::size_t c = 0; c < CHANNELS.size(); ++c) {
        if (CHANNELS[c].single == type && c != ALBEDO && c != SMOOTH)
            return Channel(c);
    }
    return std::nullopt;
}

struct Word
{
    std::string_view text;
    Kind kind;
    std::uint8_t value; // Map: Channel; Code: TypeIndex; Mark: GL or DX; Other: MASK_WORD or 0
    std::uint8_t flags;
};

// Single letters that stand for a channel where a folder's images use them.
inline constexpr std::string_view CHANNEL_LETTERS = "abdnrmohetsg";

inline constexpr Word WORDS[] = {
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
    {"albido", Kind::Map, ALBEDO, 0}, // a misspelling common enough to be a word of its own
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
    {"button", Kind::NotMap, 0, 0},
    {"cursor", Kind::NotMap, 0, 0},
    {"noise", Kind::NotMap, 0, 0},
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
    // Engine and tool marks after the map word (_Unity, _UE4, _VAR1, _UDIM).
    {"unity", Kind::Ignore, 0, 0},
    {"ue", Kind::Ignore, 0, 0},
    {"unreal", Kind::Ignore, 0, 0},
    {"var", Kind::Ignore, 0, 0},
    {"udim", Kind::Ignore, 0, 0},
};

// --- Checks made while compiling ---------------------------------------------------

// A word is lower-case ASCII letters, two or more of them.
constexpr bool is_plain_word(std::string_view text)
{
    return text.size() >= 2 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Kind, value and flags fit together: a map word names a channel, a code a
// packed type or one type outright, a mark GL or DX; only map words are weak;
// only codes can be English words; only glue and other maps qualify the word
// after them; only short words stay out of joined words.
constexpr bool fits(const Word& word)
{
    if (!is_plain_word(word.text) || (word.flags & ~ALL_FLAGS) != 0)
        return false;
    if ((word.flags & WEAK) && word.kind != Kind::Map)
        return false;
    if ((word.flags & ENGLISH) && word.kind != Kind::Code)
        return false;
    if ((word.flags & QUALIFIES) && word.kind != Kind::Filler && word.kind != Kind::Other)
        return false;
    if ((word.flags & NO_COMPOUND) && word.text.size() > 3)
        return false;
    switch (word.kind) {
    case Kind::Map:
        return word.value < CHANNEL_COUNT;
    case Kind::Code:
        return word.value < T_NONE;
    case Kind::Mark:
        return word.value == GL || word.value == DX;
    case Kind::Other:
        return word.value == 0 || word.value == MASK_WORD;
    case Kind::Ignore:
    case Kind::Filler:
    case Kind::NotMap:
        return word.value == 0;
    case Kind::Unknown:
    case Kind::Hash:
    case Kind::Letter:
        return false; // decided while splitting, never listed
    }
    return false;
}

static_assert(std::all_of(std::begin(WORDS), std::end(WORDS), fits),
              "a word of the vocabulary has a kind, value or flag that does not fit");
static_assert(std::count_if(std::begin(WORDS),
                            std::end(WORDS),
                            [](const Word& w) { return w.kind == Kind::Other && w.value == MASK_WORD; }) == 1,
              "exactly one word is the mask of a mask map");
static_assert(std::all_of(CHANNEL_LETTERS.begin(), CHANNEL_LETTERS.end(), [](char c) {
    return c >= 'a' && c <= 'z';
}));

} // namespace engine::vocabulary
