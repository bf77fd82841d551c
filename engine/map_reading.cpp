#include "engine/map_reading.h"

#include "engine/map_words.h"

#include <algorithm>

namespace engine::vocabulary {

namespace {

bool skippable_after(const Token& token)
{
    return token.kind == Kind::Ignore || token.kind == Kind::Hash || token.kind == Kind::Filler ||
           token.kind == Kind::Mark;
}

// End of the set's name before the token at `index`: its start, less separators.
qsizetype key_end_before(QStringView stem, const Tokens& tokens, int index, qsizetype shared_end)
{
    // The set is named by the whole segments before the deciding one, or by
    // the part the stem shares with its set.
    qsizetype end = tokens[index].start;
    if (shared_end <= 0 || end < shared_end) {
        for (int i = index - 1; i >= 0 && tokens[i].segment == tokens[index].segment; --i)
            end = tokens[i].start;
    } else {
        end = shared_end;
    }
    while (end > 0 && !is_word_char(stem.utf16()[end - 1]))
        --end;
    return end;
}

// Channel codes written letter by letter with hyphens (R-M-A, O-R-M) ending
// at `last`: the index of the first letter, or -1.
int hyphen_code_start(QStringView stem, const Tokens& tokens, int last)
{
    int first = last;
    while (first > 0 && tokens[first - 1].kind == Kind::Letter &&
           tokens[first].start - (tokens[first - 1].start + 1) == 1 &&
           stem.at(tokens[first].start - 1) == u'-')
        --first;
    return first < last ? first : -1;
}

} // namespace

bool is_channel_letter(char c, const MapVocabulary& vocabulary)
{
    return CHANNEL_LETTERS.find(c) != std::string_view::npos || vocabulary.studio_letter(c) != T_NONE;
}

Reading read_stem(QStringView stem, const MapVocabulary& vocabulary, qsizetype shared_end)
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
    split_words(stem, vocabulary, tokens, shared_end > 0 ? shared_end : -1);

    for (int i = 0; i < tokens.count; ++i) {
        Token& token = tokens[i];
        if (token.kind == Kind::NotMap) {
            reading.reason = NoTypeReason::NotAMap;
            reading.word_start = token.start;
            reading.word_end = token.start + token.length;
            reading.studio = token.studio;
            return reading;
        }
        // The set's own name is no map word (coat_baseColor beside coat_normal),
        // but a qualifier written together with the map word after it stays
        // one (Carbon_Fiber_coatRoughness beside Carbon_Fiber_coatOpacity).
        const bool glued_qualifier = (token.flags & QUALIFIES) && i + 1 < tokens.count &&
                                     tokens[i + 1].segment == token.segment &&
                                     tokens[i + 1].start >= shared_end;
        if (token.start < shared_end && token.kind != Kind::Ignore && token.kind != Kind::Hash &&
            !glued_qualifier)
            token.kind = Kind::Unknown;
    }
    for (int i = 0; i + 1 < tokens.count; ++i) {
        Token& mask = tokens[i];
        Token& map = tokens[i + 1];
        if (mask.kind == Kind::Other && mask.value == MASK_WORD && map.kind == Kind::Filler &&
            map.segment == mask.segment &&
            stem.mid(map.start, map.length).compare(u"map", Qt::CaseInsensitive) == 0) {
            mask = {mask.start, mask.length + map.length, mask.segment, Kind::Code, T_MASK, 0, 0,
                    mask.studio};
            map.kind = Kind::Ignore;
        }
    }

    // The last word that is not a number, resolution or format.
    int last = tokens.count - 1;
    while (last >= 0 && skippable_after(tokens[last]))
        --last;
    if (last > 0 && tokens[last].kind == Kind::Letter) {
        // Channel letters joined by hyphens are the code of a packed map (R-M-A).
        if (const int first = hyphen_code_start(stem, tokens, last); first >= 0 && last - first < 6) {
            char code[8];
            for (int i = first; i <= last; ++i)
                code[i - first] = tokens[i].letter;
            const MapVocabulary::Entry* entry =
                vocabulary.find(std::string_view(code, std::size_t(last - first + 1)));
            if (entry && entry->word.kind == Kind::Code) {
                reading.type = TypeIndex(entry->word.value);
                reading.basis = DecisionBasis::PackedCode;
                reading.reason = NoTypeReason::NotNone;
                reading.studio = entry->studio;
                reading.word_start = tokens[first].start;
                reading.word_end = tokens[last].start + 1;
                reading.key_end = key_end_before(stem, tokens, first, shared_end);
                return reading;
            }
        }
        if (is_channel_letter(tokens[last].letter, vocabulary)) {
            reading.letter = tokens[last].letter;
            reading.basis = DecisionBasis::ChannelLetter;
            reading.reason = NoTypeReason::LoneLetter;
            reading.word_start = tokens[last].start;
            reading.word_end = tokens[last].start + 1;
            reading.key_end = key_end_before(stem, tokens, last, shared_end);
            reading.studio = vocabulary.studio_letter(reading.letter) != T_NONE;
            for (int j = last + 1; j < tokens.count; ++j)
                reading.letter_dx =
                    reading.letter_dx || (tokens[j].kind == Kind::Mark && tokens[j].value == DX);
            return reading;
        }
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
    reading.key_end = key_end_before(stem, tokens, k, shared_end);
    reading.studio = decisive.studio;
    reading.map_start = decisive.start;
    if (decisive.kind == Kind::Other) {
        reading.reason = NoTypeReason::OtherMap;
        reading.qualifier = (decisive.flags & QUALIFIES) != 0;
        return reading;
    }
    if (decisive.kind == Kind::Code) {
        reading.type = TypeIndex(decisive.value);
        reading.basis = DecisionBasis::PackedCode;
        reading.reason = NoTypeReason::NotNone;
        // A studio's word for the DX normal is a map word, not a pack.
        if (reading.type < FIRST_PACKED || reading.type == T_NORMAL_DX)
            reading.basis = DecisionBasis::MapWord;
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
        reading.studio = reading.studio || before.studio;
        if (same_channel)
            channels[std::size_t(channel_count - 1)] = before.value; // base + color: one channel
        else
            channels[std::size_t(channel_count++)] = before.value;
    }
    reading.word_start = tokens[first].start;
    reading.map_start = reading.word_start;
    reading.key_end = key_end_before(stem, tokens, first, shared_end);
    // A word such as detail, coat or cavity right before it makes it another
    // kind of map (DetailNormal, coatRoughness, cavity_ao).
    if (first > 0 && (tokens[first - 1].flags & QUALIFIES) && tokens[first - 1].kind != Kind::Unknown) {
        reading.reason = NoTypeReason::OtherMap;
        reading.qualifier = true;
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

} // namespace engine::vocabulary
