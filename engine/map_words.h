#pragma once

// Splitting a file's stem into the words extended detection reads: at
// separators, at changes of letter case, before digits, and inside words
// written together when every part is a known word (metallicroughness).
// Part of the engine's map detection; not for use outside it.

#include "engine/map_rules.h"

#include <QStringView>

#include <array>
#include <cstdint>

namespace engine::vocabulary {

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
    bool studio; // a studio's rule gave the word
};

inline constexpr int MAX_TOKENS = 48;
inline constexpr qsizetype MAX_WORD = 40;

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
    Token& operator[](int i) { return items[std::size_t(i)]; }
};

// Character classes of the splitter: ASCII by table, everything past ASCII a
// lower-case letter (it never starts a word and matches no known word).
inline constexpr std::uint8_t SEPARATOR = 0;
inline constexpr std::uint8_t UPPER = 1;
inline constexpr std::uint8_t LOWER = 2;
inline constexpr std::uint8_t DIGIT = 4;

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
inline constexpr std::array<std::uint8_t, 128> CLASSES = make_classes();

inline std::uint8_t class_of(char16_t u)
{
    return u < 0x80 ? CLASSES[u] : LOWER;
}
inline bool is_upper(char16_t u)
{
    return class_of(u) == UPPER;
}
inline bool is_lower(char16_t u)
{
    return class_of(u) == LOWER;
}
inline bool is_digit(char16_t u)
{
    return class_of(u) == DIGIT;
}
inline bool is_word_char(char16_t u)
{
    return class_of(u) != SEPARATOR;
}
inline char lower_ascii(char16_t u)
{
    if (u >= 0x80)
        return '\x01'; // never part of a known word
    return CLASSES[u] == UPPER ? char(u + 32) : char(u);
}

// Splits `stem` into `tokens`. `cut`, when not -1, is one more word boundary
// (the end of the part a stem shares with its set, inside a word written
// together: woodfloor|diffuse).
void split_words(QStringView stem, const MapVocabulary& vocabulary, Tokens& tokens, qsizetype cut = -1);

// Whether `text` (lower-case ASCII) is made of known words that may be
// written together, at least one of them.
bool is_known_words(std::string_view text, const MapVocabulary& vocabulary);

} // namespace engine::vocabulary
