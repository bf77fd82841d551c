#include "engine/map_words.h"

namespace engine::vocabulary {

namespace {

using Entry = MapVocabulary::Entry;

void set_word(Token& token, const Entry& entry)
{
    token.kind = entry.word.kind;
    token.value = entry.word.value;
    token.flags = entry.word.flags;
    token.studio = entry.studio;
}

// The fewest known joinable words that make up `text`, as their ends, from
// the last; 0 when there is no such split.
int split_known(std::string_view text,
                const MapVocabulary& vocabulary,
                std::array<std::size_t, MAX_WORD + 1>& from,
                std::array<const Entry*, MAX_WORD + 1>& last)
{
    const std::size_t n = text.size();
    if (n < 2 || n > std::size_t(MAX_WORD) || !vocabulary.join_start(text[0], text[1]) ||
        !vocabulary.join_end(text[n - 2], text[n - 1]))
        return 0;
    // pieces[i]: fewest known words that make up text[0, i); from[i]: start of the last one.
    std::array<int, MAX_WORD + 1> pieces;
    pieces.fill(-1);
    pieces[0] = 0;
    for (std::size_t begin = 0; begin + 2 <= n; ++begin) {
        if (pieces[begin] < 0 || !vocabulary.join_start(text[begin], text[begin + 1]))
            continue;
        const std::size_t end_limit = std::min(n, begin + vocabulary.longest());
        for (std::size_t end = begin + 2; end <= end_limit; ++end) {
            const Entry* entry = vocabulary.find(text.substr(begin, end - begin));
            if (!entry || !MapVocabulary::can_join(*entry))
                continue;
            if (pieces[end] < 0 || pieces[begin] + 1 < pieces[end]) {
                pieces[end] = pieces[begin] + 1;
                from[end] = begin;
                last[end] = entry;
            }
        }
    }
    return std::max(pieces[n], 0);
}

class Splitter
{
public:
    Splitter(QStringView stem, const MapVocabulary& vocabulary, Tokens& tokens, qsizetype cut)
        : m_stem(stem)
        , m_data(stem.utf16())
        , m_vocabulary(vocabulary)
        , m_tokens(tokens)
        , m_cut(cut)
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
                                  (prev != DIGIT && cur == DIGIT) || i == m_cut;
            if (boundary && count < MAX_BOUNDARIES)
                boundaries[std::size_t(count++)] = i;
            prev = cur;
            cur = next;
        }
        if (end - start >= 8 && changes >= 3) {
            m_tokens.push({start, end - start, segment, Kind::Hash, 0, 0, 0, false});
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
        Token token{start, length, segment, Kind::Unknown, 0, 0, 0, false};
        if (is_digit(m_data[start])) {
            token.kind = Kind::Ignore; // numbers, 1K, 2k, 16x16, 8bit, 025C
            m_tokens.push(token);
            return;
        }
        if (length == 1) {
            const char letter = lower_ascii(m_data[start]);
            if (start == segment_start && end == segment_end && m_data[start] < 0x80) {
                token.kind = Kind::Letter;
                token.letter = letter;
                // A lone "u" after the map word is a tool's mark, never a channel.
                if (letter == 'u' && m_vocabulary.studio_letter('u') == T_NONE)
                    token.kind = Kind::Ignore;
            } else if ((letter == 'v' || letter == 'x') && end < segment_end && is_digit(m_data[end])) {
                token.kind = Kind::Ignore; // a version or a count: v2, x4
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
        if (const Entry* entry = m_vocabulary.find(lower)) {
            if (!(entry->word.flags & ENGLISH) || all_upper || all_lower)
                set_word(token, *entry);
            m_tokens.push(token);
            return;
        }
        if (length >= 5 && split_compound(lower, start, segment))
            return;
        // A name word run into the word of a map of another kind (Mudcavity)
        // rules the image out like the word alone.
        if (m_vocabulary.tail_end(text[length - 2], text[length - 1])) {
            for (qsizetype cut = 1; cut + 5 <= length; ++cut) {
                const Entry* entry = m_vocabulary.find(lower.substr(std::size_t(cut)));
                if (entry && (entry->word.kind == Kind::Other || entry->word.kind == Kind::NotMap)) {
                    m_tokens.push({start, cut, segment, Kind::Unknown, 0, 0, 0, false});
                    Token tail{start + cut, length - cut, segment, Kind::Unknown, 0, 0, 0, false};
                    set_word(tail, *entry);
                    m_tokens.push(tail);
                    return;
                }
            }
        }
        // A long word with one letter off (Albeido, Displacment) is the word.
        if (const Entry* entry = m_vocabulary.near_miss(lower))
            set_word(token, *entry);
        m_tokens.push(token);
    }

    // Words written as one without a case change (metallicroughness,
    // ambientocclusion, nordx): split when the whole text is known words.
    bool split_compound(std::string_view text, qsizetype start, int segment)
    {
        std::array<std::size_t, MAX_WORD + 1> from;
        std::array<const Entry*, MAX_WORD + 1> last;
        if (split_known(text, m_vocabulary, from, last) < 2)
            return false;
        std::array<Token, MAX_WORD> parts;
        int count = 0;
        for (std::size_t end = text.size(); end > 0; end = from[end]) {
            Token part{start + qsizetype(from[end]),
                       qsizetype(end - from[end]),
                       segment,
                       Kind::Unknown,
                       0,
                       0,
                       0,
                       false};
            set_word(part, *last[end]);
            parts[std::size_t(count++)] = part;
        }
        for (int i = count - 1; i >= 0; --i)
            m_tokens.push(parts[std::size_t(i)]);
        return true;
    }

    QStringView m_stem;
    const char16_t* m_data;
    const MapVocabulary& m_vocabulary;
    Tokens& m_tokens;
    qsizetype m_cut;
};

} // namespace

void split_words(QStringView stem, const MapVocabulary& vocabulary, Tokens& tokens, qsizetype cut)
{
    Splitter(stem, vocabulary, tokens, cut).run();
}

bool is_known_words(std::string_view text, const MapVocabulary& vocabulary)
{
    if (const Entry* entry = vocabulary.find(text))
        return entry->word.kind != Kind::Unknown && entry->word.kind != Kind::Ignore;
    std::array<std::size_t, MAX_WORD + 1> from;
    std::array<const Entry*, MAX_WORD + 1> last;
    return split_known(text, vocabulary, from, last) >= 2;
}

} // namespace engine::vocabulary
