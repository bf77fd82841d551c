#pragma once

// Map-name schemes: how a renamed image is named. A scheme is a file-name
// pattern with {folder} and {type} in it (the image's extension is kept after
// it) and the word it writes for each map type. The built-in schemes follow
// the conventions of common engines; a studio adds its own in the rules file
// (commands/map_rules_file.h).

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace engine {

inline const QString DEFAULT_SCHEME_NAME = QStringLiteral("tessoran");

struct NameScheme
{
    QString name;
    // The file name without its extension: "{folder}_{type}", "T_{folder}_{type}".
    QString pattern = QStringLiteral("{folder}_{type}");
    // The word of each map type the scheme names ("normal" -> "N").
    QHash<QString, QString> words;
    // Every type the scheme gives no word of its own is named by its type's
    // name, packed maps of joined words too (the tessoran scheme).
    bool type_names_as_words = false;
    // The rules file the scheme comes from, or empty for a built-in scheme.
    QString source;

    // The word for `type`, or nothing when the scheme has none: such a map
    // is never renamed.
    std::optional<QString> word_for(const QString& type) const;
    // The file name of a map of the folder `folder` written with `word`.
    QString file_name(const QString& folder, const QString& word, const QString& suffix) const;
    // Whether `file_name` is this scheme's name of some map type in the
    // folder `folder` (its suffix as it is): the name needs no new reading.
    bool is_own_name(const QString& folder, const QString& file_name, const QString& suffix) const;
    // The same for every file of a folder at once: the stems (names without
    // their suffix) the scheme gives in the folder `folder`.
    QSet<QString> own_stems(const QString& folder) const;
    // Today's naming: {folder}_{type} with every type's own name.
    bool is_default() const { return name == DEFAULT_SCHEME_NAME && source.isEmpty(); }
};

// The built-in schemes, the default (tessoran) first, then unreal, unity,
// godot and gltf.
const QList<NameScheme>& built_in_schemes();
// The built-in scheme named `name` (exact), or nothing.
const NameScheme* built_in_scheme(QStringView name);
const NameScheme& default_scheme();

// The map types a scheme may give a word for, in the order messages list
// them: every type detection gives a name, then the packed maps of joined
// words are named by their channels joined with '_' (albedo_ao).
QStringList scheme_types();
// True for a type of scheme_types(), or channel names joined with '_'
// (two to eight of basecolor, albedo, normal, roughness, metallic, height,
// ao, specular, glossiness, smoothness, emissive, opacity, translucency,
// curvature): a packed map of joined words.
bool is_map_type_name(QStringView type);

// What is wrong with a scheme's name, pattern or word, or an empty text when
// it is sound. Names are letters, digits, '_' and '-'; a pattern holds
// {folder} and {type} once each and no other braces; patterns and words hold
// no character that a file name on any system refuses.
QString check_scheme_name(const QString& name);
QString check_scheme_pattern(const QString& pattern);
QString check_scheme_word(const QString& word);

} // namespace engine
