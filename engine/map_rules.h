#pragma once

// The words extended map detection reads names with: the built-in table of
// engine/map_vocabulary.h, and over it a studio's own rules (words,
// abbreviations and channel letters of a type, words to ignore, words that are
// never map words), as a rules file gives them.

#include "engine/map_vocabulary.h"

#include <QList>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One rule of a studio.
struct MapRule
{
    enum class Form
    {
        Word,         // a word of a type, also found joined to other map words (Kleur, farbeNormal)
        Abbreviation, // a short code of a type, only as a word of its own (klr, nm)
        Letter,       // a single channel letter of a type, read like T_Rock_N where a set uses letters
        Ignored,      // a word that never decides and never hides a map word (Quixel, UE, v)
        NeverMapWord, // a word of material names only, even where the built-in table knows it (Metal)
    };
    Form form = Form::Word;
    QString text; // as the file writes it
    QString type; // Word, Abbreviation, Letter: the type it names
    // Where the rule is written, for messages (1-based; 0 when it comes from no file).
    qsizetype line = 0;
    qsizetype column = 0;
};

struct MapRules
{
    QString source; // the file the rules come from, as shown to the user
    QList<MapRule> rules;
};

// What is wrong with one rule on its own (a type that is not one, a word that
// is not letters), or an empty text when it is sound.
QString check_map_rule(const MapRule& rule);

// The types a rule may name, in the order messages list them.
QStringList map_rule_types();

// The words in force: the built-in table with a studio's rules over it. A
// studio's word replaces a built-in word of the same letters. Immutable once
// made, so detectors on any thread may share one.
class MapVocabulary
{
public:
    // A word as detection finds it, and whether a studio's rule gave it.
    struct Entry
    {
        vocabulary::Word word;
        bool studio = false;
    };

    // The built-in table alone.
    MapVocabulary();
    // The built-in table with `rules` over it. Rules that check_map_rule
    // refuses are a programming error here: load them through a loader that
    // reports them.
    explicit MapVocabulary(const MapRules& rules);
    MapVocabulary(const MapVocabulary&) = delete;
    MapVocabulary& operator=(const MapVocabulary&) = delete;

    // The studio's rules file, or empty for the built-in table alone.
    const QString& source() const { return m_source; }

    // The word spelt `text` (lower-case ASCII), or nothing.
    const Entry* find(std::string_view text) const;
    // A word of 7 or more letters that is a known word of 6 or more letters
    // with one letter doubled, dropped, added, or two neighbours swapped
    // (Albeido, Metalic, Displacment): that word, when only one fits.
    const Entry* near_miss(std::string_view text) const;
    // A studio's channel letter (lower case): its type, or T_NONE.
    vocabulary::TypeIndex studio_letter(char letter) const;
    bool has_studio_letters() const { return m_has_letters; }

    std::size_t longest() const { return m_longest; }
    // Whether a word may be one of several written together (metallicroughness).
    static bool can_join(const Entry& entry);
    // Whether some joinable word begins, or ends, with these two letters.
    bool join_start(char a, char b) const { return test(m_join_starts, a, b); }
    bool join_end(char a, char b) const { return test(m_join_ends, a, b); }
    // Whether some word of another map or of no map ends with these two letters.
    bool tail_end(char a, char b) const { return test(m_tail_ends, a, b); }

    // The built-in table alone, made once.
    static std::shared_ptr<const MapVocabulary> built_in();

private:
    static constexpr std::size_t PAIRS = 26 * 26 + 1;
    static std::size_t pair(char a, char b);
    static bool test(const std::vector<bool>& bits, char a, char b) { return bits[pair(a, b)]; }
    std::size_t slot_of(std::string_view text) const;
    void index();

    QString m_source;
    std::vector<std::string> m_texts; // the studio's words, which entries point into
    std::vector<Entry> m_entries;
    std::vector<const Entry*> m_table;
    std::size_t m_mask = 0;
    std::size_t m_longest = 0;
    std::vector<bool> m_join_starts = std::vector<bool>(PAIRS);
    std::vector<bool> m_join_ends = std::vector<bool>(PAIRS);
    std::vector<bool> m_tail_ends = std::vector<bool>(PAIRS);
    // Every word of 8 or more letters with one letter dropped, and the word.
    std::vector<std::pair<std::string, const Entry*>> m_dropped;
    std::array<vocabulary::TypeIndex, 26> m_letters;
    bool m_has_letters = false;
};

// The vocabulary a detector reads with when it is given none: the built-in
// table until a command puts a studio's rules in force for its run.
std::shared_ptr<const MapVocabulary> active_map_vocabulary();
void set_active_map_vocabulary(std::shared_ptr<const MapVocabulary> vocabulary);

} // namespace engine
