/*
 * Builds the word table that detection reads names with: the built-in WORDS, with a studio's
 * checked rules laid over them. index() files every entry into an open-addressed hash table for
 * find(). It also sets two-letter bitsets for the starts and ends of joinable words and the ends
 * of long other-map words, and builds a sorted list of long words less one letter for near_miss().
 * Both constructors fill m_entries before index() takes pointers into it, so no entry may be added
 * afterwards. check_map_rule vets one rule, and type_name and type_from_name map between a
 * TypeIndex and its lower-case name. A process-wide active vocabulary, guarded by a mutex, falls
 * back to the built-in table while none is set.
 */
#include "engine/map_rules.h"

#include <QStringList>

#include <algorithm>
#include <mutex>

namespace engine {

namespace vocabulary {

const QString& type_name(TypeIndex index)
{
    // The names are in TypeIndex order and stop before T_NONE, so `index` must be below T_NONE.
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

std::optional<TypeIndex> type_from_name(QStringView name)
{
    // An exact comparison over every type name, so "Normal" or "orm " find nothing.
    for (int i = 0; i < T_NONE; ++i) {
        if (type_name(TypeIndex(i)) == name)
            return TypeIndex(i);
    }
    return std::nullopt;
}

} // namespace vocabulary

using namespace vocabulary;

namespace {

// The letters of a rule's text as a word of the table: lower-case ASCII.
std::string lower_word(const QString& text)
{
    // Only A to Z are lowered. Any other character is cast to char, so call this on text that
    // check_map_rule has passed.
    std::string word;
    word.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        word += (u >= u'A' && u <= u'Z') ? char(u - u'A' + 'a') : char(u);
    }
    return word;
}

bool is_ascii_letter(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

} // namespace

QStringList map_rule_types()
{
    QStringList types;
    for (int i = 0; i < T_NONE; ++i)
        types << type_name(TypeIndex(i));
    return types;
}

QString check_map_rule(const MapRule& rule)
{
    // Only these forms name a type. The type text of Ignored and NeverMapWord rules is never
    // looked at.
    const bool typed = rule.form == MapRule::Form::Word || rule.form == MapRule::Form::Abbreviation ||
                       rule.form == MapRule::Form::Letter;
    if (typed) {
        const std::optional<TypeIndex> type = type_from_name(rule.type);
        if (!type)
            return QStringLiteral("'%1' is not a map type; the types are %2")
                .arg(rule.type, map_rule_types().join(QStringLiteral(", ")));
        // A letter may name one channel or normal_dx. A letter naming "orm" is refused, while one
        // naming "normal_dx" is kept.
        if (rule.form == MapRule::Form::Letter && *type >= FIRST_PACKED && *type != T_NORMAL_DX)
            return QStringLiteral("a channel letter names one channel, not the packed map '%1'")
                .arg(rule.type);
    }
    if (rule.text.isEmpty())
        return QStringLiteral("an empty word");
    if (!std::all_of(rule.text.begin(), rule.text.end(),
                     [](QChar c) { return is_ascii_letter(c.unicode()); }))
        return QStringLiteral("'%1' is not a word of the letters A to Z alone (names are read in words of "
                              "letters; digits after a word are a word of their own and never name a map)")
            .arg(rule.text);
    // A Letter rule needs exactly one letter and every other form at least two, so "n" given as a
    // Word is refused.
    if (rule.form == MapRule::Form::Letter) {
        if (rule.text.size() != 1)
            return QStringLiteral("'%1' is not a single letter").arg(rule.text);
    } else if (rule.text.size() < 2) {
        return QStringLiteral("'%1' is a single letter: give it under \"letters\"").arg(rule.text);
    }
    if (rule.text.size() > 40)
        return QStringLiteral("'%1' is longer than the 40 letters a word may have").arg(rule.text);
    return QString();
}

// --- The vocabulary in force ------------------------------------------------------------

MapVocabulary::MapVocabulary()
{
    // Every letter starts at T_NONE, so studio_letter gives T_NONE for letters no rule sets.
    m_letters.fill(T_NONE);
    m_entries.reserve(std::size(WORDS));
    for (const Word& word : WORDS)
        m_entries.push_back({word, false});
    index();
}

MapVocabulary::MapVocabulary(const MapRules& rules)
    : m_source(rules.source)
{
    m_letters.fill(T_NONE);
    // Reserved so m_texts never reallocates: each studio Word's text is a view into these strings,
    // and moving a short string held inline would leave that view dangling.
    m_texts.reserve(std::size_t(rules.rules.size()));
    m_entries.reserve(std::size(WORDS) + std::size_t(rules.rules.size()));
    for (const MapRule& rule : rules.rules) {
        // A refused rule stops a debug build; a release build skips it.
        Q_ASSERT(check_map_rule(rule).isEmpty());
        if (!check_map_rule(rule).isEmpty())
            continue;
        const std::string text = lower_word(rule.text);
        if (rule.form == MapRule::Form::Letter) {
            // A later rule for the same letter overwrites an earlier one.
            m_letters[std::size_t(text[0] - 'a')] = *type_from_name(rule.type);
            m_has_letters = true;
            continue;
        }
        Word word{{}, Kind::Unknown, 0, 0};
        switch (rule.form) {
        case MapRule::Form::Word:
        case MapRule::Form::Abbreviation: {
            const TypeIndex type = *type_from_name(rule.type);
            // channel_of gives a channel only for single-channel types, taking basecolor as COLOR
            // and glossiness as GLOSS. Packed types and normal_dx have no channel, so they become
            // Code words that carry the TypeIndex itself.
            if (const std::optional<Channel> channel = channel_of(type)) {
                word.kind = Kind::Map;
                word.value = *channel;
            } else {
                word.kind = Kind::Code; // a packed map, or normal_dx: the type outright
                word.value = type;
            }
            // NO_COMPOUND makes can_join refuse the word, so an abbreviation is found only as a
            // word of its own.
            word.flags = rule.form == MapRule::Form::Abbreviation ? NO_COMPOUND : 0;
            break;
        }
        case MapRule::Form::Ignored:
            word.kind = Kind::Ignore;
            break;
        // An Unknown entry with the same letters hides the built-in word, so the text reads as
        // part of a material name.
        case MapRule::Form::NeverMapWord:
        case MapRule::Form::Letter:
            word.kind = Kind::Unknown;
            break;
        }
        m_texts.push_back(text);
        word.text = m_texts.back();
        m_entries.push_back({word, true});
    }
    // A studio's word replaces the built-in word of the same letters.
    for (const Word& word : WORDS) {
        // When two studio rules share a text, both go into the table. find returns the one listed
        // first: both probe from the same slot, and it was filed first.
        const bool replaced = std::any_of(m_texts.begin(), m_texts.end(),
                                          [&](const std::string& text) { return text == word.text; });
        if (!replaced)
            m_entries.push_back({word, false});
    }
    index();
}

std::size_t MapVocabulary::pair(char a, char b)
{
    // Any byte outside a to z maps to the last slot, which index() never sets, so the test is
    // false.
    if (a < 'a' || a > 'z' || b < 'a' || b > 'z')
        return PAIRS - 1; // never set
    // For example, ('m','r') gives 12*26+17 = 329.
    return std::size_t(a - 'a') * 26 + std::size_t(b - 'a');
}

std::size_t MapVocabulary::slot_of(std::string_view text) const
{
    const std::size_t n = text.size();
    // Hashes the length and the first, middle and last bytes, then masks to the power-of-two table
    // size. `text` must not be empty; find checks that first.
    return (n * 131 + std::size_t(std::uint8_t(text[0])) * 31 + std::size_t(std::uint8_t(text[n - 1])) * 7 +
            std::size_t(std::uint8_t(text[n / 2])) * 17) &
           m_mask;
}

bool MapVocabulary::can_join(const Entry& entry)
{
    const Word& word = entry.word;
    // Codes, ignored words, material words, ENGLISH codes and NO_COMPOUND words are never looked
    // for inside a joined piece.
    return word.text.size() >= 2 && !(word.flags & (NO_COMPOUND | ENGLISH)) && word.kind != Kind::Code &&
           word.kind != Kind::Ignore && word.kind != Kind::Unknown;
}

void MapVocabulary::index()
{
    // At least 1024 slots and at least four times the entry count. This keeps the table at most a
    // quarter full, so every probe reaches an empty slot and stops.
    std::size_t size = 1024;
    while (size < m_entries.size() * 4)
        size *= 2;
    m_table.assign(size, nullptr);
    m_mask = size - 1;
    for (const Entry& entry : m_entries) {
        const std::string_view text = entry.word.text;
        std::size_t slot = slot_of(text);
        while (m_table[slot])
            slot = (slot + 1) & m_mask;
        m_table[slot] = &entry;
        m_longest = std::max(m_longest, text.size());
        if (can_join(entry)) {
            m_join_starts[pair(text[0], text[1])] = true;
            m_join_ends[pair(text[text.size() - 2], text[text.size() - 1])] = true;
        }
        // Only other-map and picture words of 5 or more letters mark their last two letters.
        if ((entry.word.kind == Kind::Other || entry.word.kind == Kind::NotMap) && text.size() >= 5)
            m_tail_ends[pair(text[text.size() - 2], text[text.size() - 1])] = true;
    }
    // Near misses that drop a letter: every long word less one letter.
    for (const Entry& entry : m_entries) {
        const Kind kind = entry.word.kind;
        // Only map, code, other-map and picture words of 8 or more letters are kept. "metallic"
        // yields 8 variants, and dropping either 'l' gives "metalic" twice.
        if (entry.word.text.size() < 8 ||
            (kind != Kind::Map && kind != Kind::Code && kind != Kind::Other && kind != Kind::NotMap))
            continue;
        for (std::size_t i = 0; i < entry.word.text.size(); ++i) {
            std::string dropped(entry.word.text);
            dropped.erase(i, 1);
            m_dropped.emplace_back(std::move(dropped), &entry);
        }
    }
    // Sorted by text so near_miss can find every base word of a variant with equal_range.
    std::sort(m_dropped.begin(), m_dropped.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

const MapVocabulary::Entry* MapVocabulary::find(std::string_view text) const
{
    if (text.size() > m_longest || text.empty())
        return nullptr;
    for (std::size_t slot = slot_of(text); m_table[slot]; slot = (slot + 1) & m_mask) {
        if (m_table[slot]->word.text == text)
            return m_table[slot];
    }
    return nullptr;
}

const MapVocabulary::Entry* MapVocabulary::near_miss(std::string_view text) const
{
    const std::size_t n = text.size();
    // Only all-lower-case text of 7 or more letters, and at most one letter longer than the
    // longest word, can be one letter added to a known word.
    if (n < 7 || n > m_longest + 1 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return nullptr;
    const Entry* found = nullptr;
    bool ambiguous = false;
    auto take = [&](const Entry* entry) {
        if (!entry || entry->word.text.size() < 6)
            return;
        const Kind kind = entry->word.kind;
        if (kind != Kind::Map && kind != Kind::Code && kind != Kind::Other && kind != Kind::NotMap)
            return;
        // Candidates that agree on kind and value stay one answer. Any disagreement makes the
        // whole result nothing.
        if (found && (found->word.kind != kind || found->word.value != entry->word.value))
            ambiguous = true;
        found = entry;
    };
    // A letter added or doubled: the text less one letter is a word.
    std::string variant(text);
    for (std::size_t i = 0; i < n; ++i) {
        // Dropping either of two equal neighbours gives the same text, so it is tried only once.
        if (i > 0 && text[i] == text[i - 1])
            continue; // the same text as dropping the letter before
        variant.assign(text);
        variant.erase(i, 1);
        take(find(variant));
    }
    // Two neighbours swapped.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (text[i] == text[i + 1])
            continue;
        variant.assign(text);
        std::swap(variant[i], variant[i + 1]);
        take(find(variant));
    }
    // A letter dropped: the text is a word less one letter.
    const auto range =
        std::equal_range(m_dropped.begin(), m_dropped.end(), text, [](const auto& a, const auto& b) {
            // equal_range calls the comparator with its arguments either way round. This picks out
            // which side is the string_view. Example: "metalic" matches the entry that "metallic"
            // left in m_dropped, giving METAL.
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string_view>)
                return a < std::string_view(b.first);
            else
                return std::string_view(a.first) < b;
        });
    for (auto it = range.first; it != range.second; ++it)
        take(it->second);
    return ambiguous ? nullptr : found;
}

TypeIndex MapVocabulary::studio_letter(char letter) const
{
    if (letter < 'a' || letter > 'z')
        return T_NONE;
    return m_letters[std::size_t(letter - 'a')];
}

std::shared_ptr<const MapVocabulary> MapVocabulary::built_in()
{
    // A function-local static is built once, even when several threads make the first call.
    static const std::shared_ptr<const MapVocabulary> table = std::make_shared<const MapVocabulary>();
    return table;
}

namespace {

std::mutex active_mutex;
std::shared_ptr<const MapVocabulary>& active_slot()
{
    static std::shared_ptr<const MapVocabulary> active;
    return active;
}

} // namespace

std::shared_ptr<const MapVocabulary> active_map_vocabulary()
{
    const std::lock_guard lock(active_mutex);
    std::shared_ptr<const MapVocabulary>& active = active_slot();
    // While nothing is set, or after null is set, callers get the built-in table.
    return active ? active : MapVocabulary::built_in();
}

void set_active_map_vocabulary(std::shared_ptr<const MapVocabulary> vocabulary)
{
    const std::lock_guard lock(active_mutex);
    active_slot() = std::move(vocabulary);
}

} // namespace engine
