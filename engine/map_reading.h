#pragma once

// Reading one stem by itself: which word decides its map type, or why it has
// none. The folder's other images are looked at afterwards
// (engine/map_folder.cpp). Part of the engine's map detection; not for use
// outside it.

#include "engine/map_detection.h"
#include "engine/map_rules.h"

#include <QString>
#include <QStringView>

namespace engine::vocabulary {

// What one stem says by itself, before the folder is looked at.
struct Reading
{
    TypeIndex type = T_NONE;
    QString packed; // the type of a packed map named by its words, when `type` is T_NONE
    DecisionBasis basis = DecisionBasis::None;
    NoTypeReason reason = NoTypeReason::NoMapWord;
    qsizetype word_start = -1;
    qsizetype word_end = -1;
    char letter = 0;          // a channel letter at the end: decided with the folder
    bool letter_dx = false;   // a DX mark after it
    bool studio = false;      // the deciding word or letter is a studio's rule
    bool qualifier = false;   // OtherMap: decided by a word that makes the next map word another kind
    qsizetype map_start = -1; // start of the map words read, before any qualifier; -1 when none
    qsizetype series = 0;     // above 0: one of this many images of a numbered series of one type
    qsizetype key_end = 0;    // the stem up to here names the set the map belongs to

    bool has_type() const { return type != T_NONE || !packed.isEmpty(); }
};

// Reads `stem` alone. `shared_end`, when above 0, is the end of the part the
// stem shares with the other images of its set: nothing there is read as a
// map word (a picture word still rules the image out), and it ends a word
// even inside a word written together (woodfloor|diffuse).
Reading read_stem(QStringView stem, const MapVocabulary& vocabulary, qsizetype shared_end = 0);

bool is_channel_letter(char c, const MapVocabulary& vocabulary);

} // namespace engine::vocabulary
