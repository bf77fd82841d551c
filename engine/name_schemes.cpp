/*
 * Builds file names from naming schemes and checks the parts of schemes that users supply. A
 * scheme holds a pattern with {folder} and {type} slots, plus a table from map type to the word
 * that fills {type}. word_for picks the word, file_name fills the pattern and appends the suffix,
 * and own_stems and is_own_name recognise the names a scheme would itself produce in a folder. The
 * built-in schemes are built once and kept, and the first of them is the default. The check_
 * functions return an empty string for acceptable input and otherwise a message naming the
 * problem.
 */
#include "engine/name_schemes.h"

#include "engine/map_rules.h"
#include "engine/map_vocabulary.h"

#include <algorithm>

namespace engine {

namespace {

// The only two slots a pattern may hold; file_name fills them, and check_scheme_pattern requires
// each of them exactly once.
const QLatin1StringView FOLDER_SLOT("{folder}");
const QLatin1StringView TYPE_SLOT("{type}");

// Builds a scheme from Latin-1 literals; each pair maps a map type to the word that fills the
// pattern's {type} slot.
NameScheme scheme(const char* name,
                  const char* pattern,
                  std::initializer_list<std::pair<const char*, const char*>> words)
{
    NameScheme s;
    s.name = QString::fromLatin1(name);
    s.pattern = QString::fromLatin1(pattern);
    for (const auto& [type, word] : words)
        s.words.insert(QString::fromLatin1(type), QString::fromLatin1(word));
    return s;
}

QList<NameScheme> make_built_in()
{
    // The default scheme sets no pattern or words here; because type_names_as_words is set,
    // word_for hands back a type's own name for any type. It must stay first in the returned list,
    // since default_scheme returns the front.
    NameScheme tessoran;
    tessoran.name = DEFAULT_SCHEME_NAME;
    tessoran.type_names_as_words = true;
    // Unreal reads normal maps in the DirectX convention, so a DirectX normal
    // is its plain normal map; ARM holds the channels of ORM in their order.
    NameScheme unreal = scheme("unreal", "T_{folder}_{type}",
                               {{"basecolor", "BC"},
                                {"normal", "N"},
                                {"normal_dx", "N"},
                                {"roughness", "R"},
                                {"metallic", "M"},
                                {"height", "H"},
                                {"ao", "AO"},
                                {"specular", "S"},
                                {"glossiness", "G"},
                                {"emissive", "E"},
                                {"opacity", "A"},
                                {"translucency", "SSS"},
                                {"orm", "ORM"},
                                {"arm", "ORM"},
                                {"rma", "RMA"},
                                {"mra", "MRA"},
                                {"rmo", "RMO"},
                                {"metallic_roughness", "MR"},
                                {"roughness_metallic", "RM"}});
    // Unity reads OpenGL normals; its packed maps are the HDRP mask map and
    // metallic with smoothness in alpha.
    NameScheme unity = scheme("unity", "{folder}_{type}",
                              {{"basecolor", "BaseMap"},
                               {"normal", "Normal"},
                               {"roughness", "Roughness"},
                               {"metallic", "Metallic"},
                               {"height", "Height"},
                               {"ao", "Occlusion"},
                               {"specular", "Specular"},
                               {"glossiness", "Smoothness"},
                               {"emissive", "Emission"},
                               {"opacity", "Opacity"},
                               {"translucency", "Translucency"},
                               {"mask", "MaskMap"},
                               {"metallic_smoothness", "MetallicSmoothness"}});
    // Godot reads OpenGL normals and ORM (occlusion, roughness, metallic in
    // red, green, blue), which is also ARM's order.
    NameScheme godot = scheme("godot", "{folder}_{type}",
                              {{"basecolor", "albedo"},
                               {"normal", "normal"},
                               {"roughness", "roughness"},
                               {"metallic", "metallic"},
                               {"height", "height"},
                               {"ao", "ao"},
                               {"specular", "specular"},
                               {"glossiness", "glossiness"},
                               {"emissive", "emission"},
                               {"opacity", "opacity"},
                               {"translucency", "transmission"},
                               {"orm", "orm"},
                               {"arm", "orm"}});
    // glTF reads OpenGL normals; occlusion, roughness and metallic packed in
    // red, green and blue serve its occlusion and metallicRoughness textures.
    NameScheme gltf = scheme("gltf", "{folder}_{type}",
                             {{"basecolor", "baseColor"},
                              {"normal", "normal"},
                              {"roughness", "roughness"},
                              {"metallic", "metallic"},
                              {"height", "height"},
                              {"ao", "occlusion"},
                              {"specular", "specular"},
                              {"glossiness", "glossiness"},
                              {"emissive", "emissive"},
                              {"opacity", "opacity"},
                              {"translucency", "transmission"},
                              {"orm", "occlusionRoughnessMetallic"},
                              {"arm", "occlusionRoughnessMetallic"},
                              {"metallic_roughness", "metallicRoughness"}});
    return {tessoran, unreal, unity, godot, gltf};
}

// Characters no file name may hold on one system or another.
bool is_refused_in_names(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7f || u == u'/' || u == u'\\' || u == u':' || u == u'*' || u == u'?' ||
           u == u'"' || u == u'<' || u == u'>' || u == u'|';
}

// Reports only the first refused character, as a phrase to put into a message; an empty result
// means none was found.
QString refused_character(const QString& text)
{
    for (const QChar c : text) {
        if (is_refused_in_names(c))
            return c.unicode() < 0x20 || c.unicode() == 0x7f ? QStringLiteral("a control character")
                                                             : QStringLiteral("'%1'").arg(c);
    }
    return QString();
}

} // namespace

std::optional<QString> NameScheme::word_for(const QString& type) const
{
    // An explicit word wins; otherwise the type's own name is used, but only when
    // type_names_as_words is set, and nullopt means the scheme has no word for the type.
    const auto found = words.constFind(type);
    if (found != words.cend())
        return *found;
    if (type_names_as_words)
        return type;
    return std::nullopt;
}

QString NameScheme::file_name(const QString& folder, const QString& word, const QString& suffix) const
{
    QString name;
    name.reserve(pattern.size() + folder.size() + word.size() + suffix.size());
    qsizetype at = 0;
    // Scans from brace to brace: text before a brace is copied, a {folder} or {type} slot is
    // replaced, and any other brace is copied as itself, with scanning resuming just after it.
    // T_{folder}_{type} with folder Rock, word BC and suffix .png gives T_Rock_BC.png.
    while (at < pattern.size()) {
        const qsizetype brace = pattern.indexOf(u'{', at);
        if (brace < 0) {
            name += QStringView(pattern).mid(at);
            break;
        }
        name += QStringView(pattern).mid(at, brace - at);
        if (QStringView(pattern).mid(brace).startsWith(FOLDER_SLOT)) {
            name += folder;
            at = brace + FOLDER_SLOT.size();
        } else if (QStringView(pattern).mid(brace).startsWith(TYPE_SLOT)) {
            // The word is inserted as it is and is not scanned again, so slot text inside a word
            // would stay literal.
            name += word;
            at = brace + TYPE_SLOT.size();
        } else {
            name += u'{';
            at = brace + 1;
        }
    }
    // The suffix goes after the whole filled pattern, unchanged.
    name += suffix;
    return name;
}

bool NameScheme::is_own_name(const QString& folder, const QString& name, const QString& suffix) const
{
    // The name must end with the suffix and, once the suffix is taken off, equal a stem this
    // scheme builds for the folder from one of its words; an empty suffix matches every name.
    return name.endsWith(suffix) && own_stems(folder).contains(name.left(name.size() - suffix.size()));
}

QSet<QString> NameScheme::own_stems(const QString& folder) const
{
    // Only the words in the table are used, not the type names that type_names_as_words supplies,
    // and types that share a word (normal and normal_dx in unreal) yield a single stem. The set is
    // rebuilt on every call.
    QSet<QString> stems;
    for (const QString& word : words)
        stems.insert(file_name(folder, word, QString()));
    return stems;
}

const QList<NameScheme>& built_in_schemes()
{
    // Built on the first call and kept for the program's life, so references and pointers into the
    // list stay valid; the language runs this initialisation once, even when first calls are
    // concurrent.
    static const QList<NameScheme> schemes = make_built_in();
    return schemes;
}

const NameScheme* built_in_scheme(QStringView name)
{
    // An exact, case-sensitive match on the scheme's name; returns nullptr when no built-in scheme
    // has that name.
    for (const NameScheme& s : built_in_schemes()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

const NameScheme& default_scheme()
{
    return built_in_schemes().front();
}

QStringList scheme_types()
{
    return map_rule_types();
}

bool is_map_type_name(QStringView type)
{
    // A known type name passes at once. Otherwise the name may be a packing written as two to
    // eight underscore-separated parts, each equal to the packed word of some channel in CHANNELS.
    if (vocabulary::type_from_name(type))
        return true;
    const QList<QStringView> parts = type.split(u'_');
    if (parts.size() < 2 || parts.size() > 8)
        return false;
    return std::all_of(parts.begin(), parts.end(), [](QStringView part) {
        return std::any_of(vocabulary::CHANNELS.begin(), vocabulary::CHANNELS.end(),
                           [&](const vocabulary::ChannelInfo& c) { return part == c.packed; });
    });
}

QString check_scheme_name(const QString& name)
{
    // Checks run in this order and the first failure's message is returned: empty, over 40
    // characters, a character outside ASCII letters, digits, underscore and hyphen, then a clash
    // with a built-in name. The clash test is case-sensitive, so Unreal passes while unreal is
    // refused.
    if (name.isEmpty())
        return QStringLiteral("a scheme needs a name");
    if (name.size() > 40)
        return QStringLiteral("'%1' is longer than the 40 characters a scheme's name may have").arg(name);
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool fits = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                          u == u'_' || u == u'-';
        if (!fits)
            return QStringLiteral("'%1' is not a scheme's name: a name is letters A to Z, digits, '_' and "
                                  "'-'")
                .arg(name);
    }
    if (built_in_scheme(name))
        return QStringLiteral("'%1' is a built-in scheme: give yours a name of its own, and \"based_on\": "
                              "\"%1\" to start from its words")
            .arg(name);
    return QString();
}

QString check_scheme_pattern(const QString& pattern)
{
    // Refused characters are checked first, so a pattern with both a bad character and a missing
    // slot reports the character.
    const QString refused = refused_character(pattern);
    if (!refused.isEmpty())
        return QStringLiteral("the pattern '%1' holds %2, which a file name cannot hold")
            .arg(pattern, refused);
    // Each slot must occur exactly once; a pattern without {type}, for instance, would give every
    // map in a folder the same name.
    if (pattern.count(FOLDER_SLOT) != 1 || pattern.count(TYPE_SLOT) != 1)
        return QStringLiteral("the pattern '%1' must hold {folder} and {type} once each").arg(pattern);
    QString rest = pattern;
    // With both slots removed only the pattern's own text is left, so any remaining brace is an
    // unknown slot or a stray one: {folder}_{type}_{size} is refused here.
    rest.remove(FOLDER_SLOT).remove(TYPE_SLOT);
    if (rest.contains(u'{') || rest.contains(u'}'))
        return QStringLiteral("the pattern '%1' knows only {folder} and {type}; the image's extension is "
                              "kept and added after the pattern")
            .arg(pattern);
    return QString();
}

QString check_scheme_word(const QString& word)
{
    // Checks in order: empty, over 64 characters, a character no file name may hold, then any
    // brace.
    if (word.isEmpty())
        return QStringLiteral("an empty word");
    if (word.size() > 64)
        return QStringLiteral("'%1' is longer than the 64 characters a word may have").arg(word);
    const QString refused = refused_character(word);
    if (!refused.isEmpty())
        return QStringLiteral("'%1' holds %2, which a file name cannot hold").arg(word, refused);
    if (word.contains(u'{') || word.contains(u'}'))
        return QStringLiteral("'%1' holds a brace, which only the pattern's {folder} and {type} have")
            .arg(word);
    return QString();
}

} // namespace engine
