#pragma once

#include "engine/name_schemes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class MapVocabulary;

// How map types are read from file names.
//  - Standard: the keyword table of detect_map_type, exactly.
//  - Extended: the stem is read word by word, the way texture sources name
//    their maps (Color, diff_1k, nor_gl, T_Rock_N, _arm_1k, metallicRoughness).
enum class Detection
{
    Standard,
    Extended,
};

// "standard" or "extended" (exact, lower case); nothing for any other text.
std::optional<Detection> detection_from_text(QStringView text);
QString detection_text(Detection detection);

// How a decision was reached.
enum class DecisionBasis
{
    None,          // no type: see MapTypeDecision::no_type_reason
    Keyword,       // standard mode: a keyword of the table found in the stem
    MapWord,       // extended: one map word (Color, nor_gl, AmbientOcclusion, _bc)
    PackedWords,   // extended: map words joined into one packed map (metallicRoughness, AlbedoAO)
    PackedCode,    // extended: a channel code of a packed map (ORM, arm, MR, MSK)
    ChannelLetter, // extended: a single-letter code (T_Rock_N) used by other images of the folder
    BareName,      // extended: a stem without map word whose siblings carry it with suffixes
                   // (lion.tga beside lion_ddn.tga): the colour map of the set
};

// Why an image got no type.
enum class NoTypeReason
{
    NotNone,    // the image has a type
    NoMapWord,  // nothing in the stem names a map
    OtherMap,   // a map of a kind without a type here (cavity, curvature, flow, detail normal, ...)
    NotAMap,    // a picture that is no map (preview, thumbnail, environment, macOS "._" file)
    LoneLetter, // a single-letter code that no other image of the folder uses
    SetPreview, // a bare stem beside its set's maps, one of them a colour map: the set's preview
    Series,     // one of a numbered series of images of one type (patterns, brushes, decals),
                // which is no material set: `word` decided the type they would all take
};

// One detection, with what decided it; explain shows it to the user.
struct MapTypeDecision
{
    // The map type, or nothing.
    std::optional<QString> type;
    DecisionBasis basis = DecisionBasis::None;
    NoTypeReason no_type_reason = NoTypeReason::NoMapWord;

    // The words of the stem that decided, as written there ("Color", "nor_gl",
    // "metallicRoughness", "metal" inside "Metal_Rusty_Height"). For a type it
    // is the deciding word; for no type the word that ruled the image out
    // ("cavity", "preview"), or empty when no word matched at all. Empty for
    // BareName, which is decided by the sibling images.
    QString word;
    // Start of `word` in the stem (UTF-16 units), or -1.
    qsizetype word_position = -1;

    // The map word nearest the end of the stem, when it is not the deciding
    // word (standard mode: "height" in Metal_Rusty_Height); empty otherwise.
    QString last_map_word;
    // True when a type was decided by a word that is not the last map word of
    // the stem (then `last_map_word` names that last word).
    bool decided_by_earlier_word = false;
    // Standard mode: the keywords found earlier in the stem that beat the last
    // map keyword by the table's row order (for Metal_Rusty_Height: "metal").
    // Empty in extended mode, which never lets an earlier word win.
    QStringList earlier_words;

    // The rules file whose word or letter decided, or empty for the built-in
    // words (extended mode only).
    QString rule_source;
    // Series: how many images of the folder the series holds, and the type
    // they would all take.
    qsizetype series_images = 0;
    QString series_type;
    // Extended mode, an image with a type: the name of its material set, the
    // part of the stem before the deciding map word (or the whole stem of a
    // bare name), without separators, resolution and format words at its end
    // ("Metal012" for Metal012_1K-JPG_Color, "lion" for lion.tga beside
    // lion_ddn.tga). Empty for an image without a type and in standard mode.
    QString set_name;
};

// Detects the map types of the images of one folder. Extended mode reads the
// folder as material sets: a single-letter channel code (T_Rock_A) counts only
// when other images of its set or folder use such codes too; a bare stem
// (lion beside lion_ddn) is the set's colour map, or its preview beside a
// colour map; the part of a stem that its set shares (coat in coat_baseColor
// beside coat_normal, woodfloor in woodfloordiffuse2) is read as the
// material's name; and a numbered series of images of one type (patterns,
// brushes) gets no type. So it is built from the stems of every image the
// pass will look at. Standard mode ignores the folder and equals
// detect_map_type.
class MapTypeDetector
{
public:
    // `image_stems`: the stems of the image files of one folder. Extended
    // mode reads them with `vocabulary`, by default the one in force
    // (active_map_vocabulary(): the built-in words, or a studio's rules).
    MapTypeDetector(Detection mode,
                    const QList<QString>& image_stems,
                    std::shared_ptr<const MapVocabulary> vocabulary = nullptr);
    // The same from views of the stems (for instance into the file names of a
    // listing); the texts must outlive the detector.
    MapTypeDetector(Detection mode,
                    const std::vector<QStringView>& image_stems,
                    std::shared_ptr<const MapVocabulary> vocabulary = nullptr);
    ~MapTypeDetector();
    MapTypeDetector(MapTypeDetector&&) noexcept;
    MapTypeDetector& operator=(MapTypeDetector&&) noexcept;

    Detection mode() const { return m_mode; }

    // The map type of `stem`, or nothing. A stem that was not given to the
    // constructor is read as if it were one more image of the folder.
    std::optional<QString> detect(QStringView stem) const;
    // The same decision with its reasons.
    MapTypeDecision explain(QStringView stem) const;

private:
    struct Folder;
    Detection m_mode;
    std::unique_ptr<Folder> m_folder; // extended mode only
};

// What explain warns about in a folder before Apply.
enum class FolderWarningKind
{
    SameNewName,          // two images would take the same new name: the second is skipped
    DecidedByEarlierWord, // a type decided by a word that is not the last map word of the stem
    MissingMap,           // no image of the folder is a base colour, or none is a normal map
    NoSchemeWord,         // the map names have no word for an image's type: Apply leaves it
};

struct FolderWarning
{
    FolderWarningKind kind;
    QString folder;          // the folder's display name, as given
    QString file_name;       // SameNewName: the image that would be skipped; DecidedByEarlierWord: the image
    QString other_file_name; // SameNewName: the image that takes the name first (sorted order)
    QString new_name;        // SameNewName: the name both would take
    QString map_type; // DecidedByEarlierWord, NoSchemeWord: the type; MissingMap: "basecolor" or "normal"
    QString word;     // DecidedByEarlierWord: the deciding word; NoSchemeWord: the scheme's name
    QString last_map_word; // DecidedByEarlierWord: the later map word that lost
};

// The warnings for one folder. `image_file_names`: the names of the folder's
// files (names that are not images by their suffix are ignored);
// `folder_display_name`: the name the files would be named after (the new
// folder name, or any placeholder). Same-name pairs follow the pass's sorted
// order. A folder without images gets no MissingMap warnings. A packed map
// holding colour or normal counts as such (albedo_ao, ao_normal). New names
// are those `scheme` gives, and an image whose type it has no word for is
// warned of.
QList<FolderWarning> folder_warnings(const QList<QString>& image_file_names,
                                     const QString& folder_display_name,
                                     Detection mode,
                                     const NameScheme& scheme = default_scheme());

} // namespace engine
