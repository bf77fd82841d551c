// The vocabulary of extended detection: the built-in table and a studio's
// rules over it.

#include "engine/map_rules.h"

#include <QHash>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace engine::vocabulary;

namespace {

// What a word means, as one comparable text ("map 2", "code 12", "unknown").
QString meaning(const engine::MapVocabulary::Entry* entry)
{
    if (!entry)
        return u"-"_s;
    // Indexed by the numeric value of the entry's kind, so the order of these names has to follow
    // the order of the kind values.
    static const char* const kinds[] = {"unknown", "ignore", "filler",  "map",  "code",
                                        "mark",    "other",  "not_map", "hash", "letter"};
    // A studio map entry of value 2, for example, reads "map 2 studio"; a null entry reads "-".
    return QString::fromLatin1(kinds[int(entry->word.kind)]) + u' ' + QString::number(entry->word.value) +
           (entry->studio ? u" studio"_s : QString());
}

// Converts using the view's own length, so the listed texts need no terminating null.
QString text_of(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Leaves the type empty unless one is given, as for the Ignored and NeverMapWord rules in these
// tests.
engine::MapRule rule(engine::MapRule::Form form, const QString& text, const QString& type = QString())
{
    engine::MapRule r;
    r.form = form;
    r.text = text;
    r.type = type;
    return r;
}

} // namespace

class MapVocabularyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void no_word_twice_or_under_two_types();
    void no_word_a_near_miss_of_another_meaning();
    void every_word_is_found_as_listed();
    void near_miss_data();
    void near_miss();
    void check_map_rule_data();
    void check_map_rule();
    void studio_rules_over_the_table();
};

void MapVocabularyTest::no_word_twice_or_under_two_types()
{
    // Maps each listed text to its index; a text already present is reported again for every later
    // repetition, whatever its kind or value.
    QHash<QString, int> seen;
    QStringList twice;
    for (std::size_t i = 0; i < std::size(WORDS); ++i) {
        const QString text = text_of(WORDS[i].text);
        if (seen.contains(text))
            twice << text;
        seen.insert(text, int(i));
    }
    QVERIFY2(twice.isEmpty(), qPrintable(u"listed more than once: "_s + twice.join(u", "_s)));
}

void MapVocabularyTest::no_word_a_near_miss_of_another_meaning()
{
    // A long word one letter off another word of another meaning would make
    // the near miss of either one ambiguous, and a misspelling read wrongly.
    const auto vocabulary = engine::MapVocabulary::built_in();
    QStringList clashes;
    for (const Word& word : WORDS) {
        // Each listed word is put through the near-miss lookup; a result counts as a clash only
        // when its kind or value differs from the word's own, so a hit with the same meaning
        // passes.
        const engine::MapVocabulary::Entry* near = vocabulary->near_miss(word.text);
        if (near && (near->word.kind != word.kind || near->word.value != word.value))
            clashes << text_of(word.text) + u" ~ "_s + text_of(near->word.text);
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u", "_s)));
}

void MapVocabularyTest::every_word_is_found_as_listed()
{
    const auto vocabulary = engine::MapVocabulary::built_in();
    // Every listed word must be found by exact lookup with its own text, kind and value, and no
    // built-in entry may be marked as a studio's.
    for (const Word& word : WORDS) {
        const engine::MapVocabulary::Entry* entry = vocabulary->find(word.text);
        QVERIFY2(entry, word.text.data());
        QCOMPARE(text_of(entry->word.text), text_of(word.text));
        QCOMPARE(int(entry->word.kind), int(word.kind));
        QCOMPARE(entry->word.value, word.value);
        QVERIFY(!entry->studio);
    }
    // A word that is not listed, and the empty text, both find nothing.
    QVERIFY(!vocabulary->find("oak"));
    QVERIFY(!vocabulary->find(""));
}

void MapVocabularyTest::near_miss_data()
{
    QTest::addColumn<QString>("text");     // lower case, as the splitter asks
    QTest::addColumn<QString>("expected"); // the word it is taken for, or empty

    QTest::newRow("letter added") << u"albeido"_s << u"albedo"_s;
    QTest::newRow("letter dropped") << u"metalic"_s << u"metallic"_s;
    QTest::newRow("letter dropped in a long word") << u"displacment"_s << u"displacement"_s;
    QTest::newRow("letter doubled") << u"normall"_s << u"normal"_s;
    QTest::newRow("neighbours swapped") << u"diffsue"_s << u"diffuse"_s;
    QTest::newRow("a picture word too") << u"thumbnial"_s << u"thumbnail"_s;
    // The rows set the limits: six-letter texts such as nromal and roughh get no near miss, while
    // seven-letter ones such as normall and metalic do; an added, dropped or doubled letter or two
    // swapped neighbours counts, but a changed letter or two edits does not.
    QTest::newRow("six letters are too short") << u"nromal"_s << QString();
    QTest::newRow("a short word is never missed") << u"roughh"_s << QString();
    QTest::newRow("two letters off") << u"albiedoo"_s << QString();
    QTest::newRow("a letter changed is no near miss") << u"roughnass"_s << QString();
    QTest::newRow("the word itself") << u"roughness"_s << QString();
    QTest::newRow("display is not displace") << u"display"_s << QString();
    QTest::newRow("not letters") << u"albed0o"_s << QString();
}

void MapVocabularyTest::near_miss()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The lookup takes a byte string; the rows hold only ASCII, whose UTF-8 bytes are the letters
    // themselves.
    const std::string bytes = text.toStdString();
    const engine::MapVocabulary::Entry* entry = engine::MapVocabulary::built_in()->near_miss(bytes);
    QCOMPARE(entry ? text_of(entry->word.text) : QString(), expected);
}

void MapVocabularyTest::check_map_rule_data()
{
    using Form = engine::MapRule::Form;
    // The form is kept as an int in the table and cast back to MapRule::Form when the rule is
    // built.
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("problem"); // the start of the message, or empty

    QTest::newRow("word") << int(Form::Word) << u"Kleur"_s << u"basecolor"_s << QString();
    QTest::newRow("packed code") << int(Form::Abbreviation) << u"MRAO"_s << u"orm"_s << QString();
    QTest::newRow("letter") << int(Form::Letter) << u"Y"_s << u"height"_s << QString();
    QTest::newRow("ignored word") << int(Form::Ignored) << u"Quixel"_s << QString() << QString();
    QTest::newRow("unknown type") << int(Form::Word) << u"Kleur"_s << u"colour"_s
                                  << u"'colour' is not a map type"_s;
    QTest::newRow("digits") << int(Form::Ignored) << u"UE4"_s << QString() << u"'UE4' is not a word"_s;
    QTest::newRow("not ASCII") << int(Form::Word) << u"Höhe"_s << u"height"_s << u"'Höhe' is not a word"_s;
    QTest::newRow("two letters as a letter")
        << int(Form::Letter) << u"YH"_s << u"height"_s << u"'YH' is not a single letter"_s;
    QTest::newRow("one letter as a word")
        << int(Form::Word) << u"Y"_s << u"height"_s << u"'Y' is a single letter"_s;
    // A channel letter must name a single-channel type, and orm is a packed type, so P with orm is
    // refused.
    QTest::newRow("letter of a packed map")
        << int(Form::Letter) << u"P"_s << u"orm"_s << u"a channel letter names one channel"_s;
    QTest::newRow("empty") << int(Form::NeverMapWord) << QString() << QString() << u"an empty word"_s;
}

void MapVocabularyTest::check_map_rule()
{
    QFETCH(int, form);
    QFETCH(QString, text);
    QFETCH(QString, type);
    QFETCH(QString, problem);
    const QString got = engine::check_map_rule(rule(engine::MapRule::Form(form), text, type));
    // The problem column holds only the start of the message, so matching by prefix lets the rest
    // vary; an empty problem requires no message at all.
    QVERIFY2(problem.isEmpty() ? got.isEmpty() : got.startsWith(problem), qPrintable(got));
}

void MapVocabularyTest::studio_rules_over_the_table()
{
    using Form = engine::MapRule::Form;
    engine::MapRules rules;
    rules.source = u"studio.json"_s;
    // The rules add new words (Kleur, hm, Packed, Y, Quixel) and also cover table words: Metal
    // becomes a never-map word and rough is given normal.
    rules.rules << rule(Form::Word, u"Kleur"_s, u"basecolor"_s)
                << rule(Form::Abbreviation, u"hm"_s, u"height"_s) << rule(Form::Word, u"Packed"_s, u"orm"_s)
                << rule(Form::Letter, u"Y"_s, u"height"_s) << rule(Form::Ignored, u"Quixel"_s)
                << rule(Form::NeverMapWord, u"Metal"_s) << rule(Form::Word, u"rough"_s, u"normal"_s);
    const engine::MapVocabulary vocabulary(rules);
    QCOMPARE(vocabulary.source(), u"studio.json"_s);
    // Lookups use lower-case text, so Kleur, given in mixed case, is found as kleur, and each
    // entry made by a rule is marked studio.
    QCOMPARE(meaning(vocabulary.find("kleur")), u"map %1 studio"_s.arg(int(COLOR)));
    QCOMPARE(meaning(vocabulary.find("hm")), u"map %1 studio"_s.arg(int(HEIGHT)));
    // An abbreviation rule gives its entry the NO_COMPOUND flag.
    QVERIFY(vocabulary.find("hm")->word.flags & NO_COMPOUND);
    // A word rule with a packed type such as orm becomes a code entry rather than a map entry.
    QCOMPARE(meaning(vocabulary.find("packed")), u"code %1 studio"_s.arg(int(T_ORM)));
    QCOMPARE(meaning(vocabulary.find("quixel")), u"ignore 0 studio"_s);
    // The never-map rule replaces the table's metal map entry with an unknown studio entry of
    // value 0.
    QCOMPARE(meaning(vocabulary.find("metal")), u"unknown 0 studio"_s);
    QCOMPARE(meaning(vocabulary.find("rough")), u"map %1 studio"_s.arg(int(NORMAL)));
    // Only letters given by a rule have a studio meaning; n has no rule, so it reads T_NONE.
    QCOMPARE(vocabulary.studio_letter('y'), T_HEIGHT);
    QCOMPARE(vocabulary.studio_letter('n'), T_NONE);
    QVERIFY(vocabulary.has_studio_letters());
    // The table's other words stay as they are, and the table itself is untouched.
    QCOMPARE(meaning(vocabulary.find("albedo")), u"map %1"_s.arg(int(ALBEDO)));
    QCOMPARE(meaning(engine::MapVocabulary::built_in()->find("metal")), u"map %1"_s.arg(int(METAL)));
    QVERIFY(!engine::MapVocabulary::built_in()->find("kleur"));
}

QTEST_GUILESS_MAIN(MapVocabularyTest)
#include "test_map_vocabulary.moc"
