// The rules file of a studio's own map words: what it adds, what it ignores,
// and every mistake with its line and column.

#include "commands/map_rules_file.h"
#include "engine/map_detection.h"
#include "state/state_files.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Records each error and warning box as "title: text" in the order shown, so a test can compare
// every box a call raised; any yes-or-no question is declined without being recorded.
class BoxPrompter : public commands::Prompter
{
public:
    // vocabulary_for_run expects nothing here after three good reads and exactly two entries after
    // the two failing calls.
    QStringList boxes;
    void show_error(const QString& title, const QString& text) override { boxes << title + u": "_s + text; }
    void show_warning(const QString& title, const QString& text) override { boxes << title + u": "_s + text; }
    bool ask_yes_no(const QString&, const QString&) override { return false; }
};

const QByteArray STUDIO_RULES = R"({
  "tessoran_rules": 1,
  "map_words": {
    "basecolor": {"words": ["Kleur"], "abbreviations": ["klr"], "letters": ["C"]},
    "height": {"letters": ["Y"]},
    "orm": {"words": ["Packed"]}
  },
  "ignored_words": ["Quixel"],
  "never_map_words": ["Metal"]
}
)";

// Truncate matters because vocabulary_for_run writes the per-user file twice, and the broken rules
// must replace the studio ones wholly.
void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The type extended detection gives `stem` in a folder of `folder`, with the
// rules of STUDIO_RULES or with the built-in words alone.
QString detected(const QStringList& folder, const QString& stem, bool with_rules)
{
    // Starts from the built-in words; with rules, a vocabulary built from the parsed rules
    // replaces them. The "other words stay" row shows that built-in words such as Normal are still
    // found then.
    std::shared_ptr<const engine::MapVocabulary> vocabulary = engine::MapVocabulary::built_in();
    if (with_rules) {
        auto rules = commands::parse_map_rules(STUDIO_RULES, u"studio.json"_s);
        // A failed parse returns a marker that matches no expected row, so the comparison fails
        // with a readable value instead of std::get throwing.
        if (!std::holds_alternative<engine::MapRules>(rules))
            return u"(rules not read)"_s;
        vocabulary = std::make_shared<const engine::MapVocabulary>(std::get<engine::MapRules>(rules));
    }
    // Extended detection also looks at the other names of the folder, so the letter rows list a
    // second letter-suffixed name beside the stem.
    const engine::MapTypeDetector detector(engine::Detection::Extended, folder, vocabulary);
    // "-" stands for no type, the form the built_in and with_rules columns use.
    return detector.detect(stem).value_or(u"-"_s);
}

} // namespace

class MapRulesFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_every_section();
    void rules_change_detection_data();
    void rules_change_detection();
    void mistakes_data();
    void mistakes();
    void files_that_cannot_be_read();
    void vocabulary_for_run();
    void explain_names_the_rules_file();
};

void MapRulesFileTest::reads_every_section()
{
    // The second argument becomes rules.source and starts every error message, as "r.json:" in
    // mistakes shows.
    auto read = commands::parse_map_rules(STUDIO_RULES, u"studio.json"_s);
    QVERIFY(std::holds_alternative<engine::MapRules>(read));
    const engine::MapRules rules = std::get<engine::MapRules>(read);
    QCOMPARE(rules.source, u"studio.json"_s);
    // Each rule is flattened to "form text type line:column". Ignored and never-map words have an
    // empty type, hence the two spaces in their rows. Rules come in file order, and within one
    // type as words, abbreviations, then letters. Each position is that of the text's opening
    // quote.
    QStringList got;
    for (const engine::MapRule& rule : rules.rules)
        got << u"%1 %2 %3 %4:%5"_s.arg(int(rule.form))
                   .arg(rule.text, rule.type)
                   .arg(rule.line)
                   .arg(rule.column);
    using Form = engine::MapRule::Form;
    QCOMPARE(got, (QStringList{u"%1 Kleur basecolor 4:29"_s.arg(int(Form::Word)),
                               u"%1 klr basecolor 4:57"_s.arg(int(Form::Abbreviation)),
                               u"%1 C basecolor 4:77"_s.arg(int(Form::Letter)),
                               u"%1 Y height 5:28"_s.arg(int(Form::Letter)),
                               u"%1 Packed orm 6:23"_s.arg(int(Form::Word)),
                               u"%1 Quixel  8:21"_s.arg(int(Form::Ignored)),
                               u"%1 Metal  9:23"_s.arg(int(Form::NeverMapWord))}));
}

void MapRulesFileTest::rules_change_detection_data()
{
    QTest::addColumn<QStringList>("folder");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("built_in"); // without the rules
    QTest::addColumn<QString>("with_rules");

    // A name with no built-in word gives "-" until the rules add "Kleur" for basecolor.
    QTest::newRow("added word") << QStringList() << u"Oak_Kleur"_s << u"-"_s << u"basecolor"_s;
    // Two matched words give both types joined by "_" in the order they appear: Kleur then Normal
    // gives basecolor_normal.
    QTest::newRow("added word joined to a map word")
        << QStringList() << u"Oak_KleurNormal"_s << u"normal"_s << u"basecolor_normal"_s;
    QTest::newRow("added abbreviation") << QStringList() << u"Oak_KLR_2K"_s << u"-"_s << u"basecolor"_s;
    // "Klrx" is not split into "klr" and a rest, so it matches nothing with or without rules.
    QTest::newRow("an abbreviation is no part of a longer word")
        << QStringList() << u"Oak_Klrx"_s << u"-"_s << u"-"_s;
    QTest::newRow("added word of a packed map") << QStringList() << u"Oak_Packed"_s << u"-"_s << u"orm"_s;
    QTest::newRow("added letter") << QStringList{u"T_Oak_Y"_s, u"T_Oak_N"_s} << u"T_Oak_Y"_s << u"-"_s
                                  << u"height"_s;
    // With the built-in words alone, C gives no type in this folder; the rule letter gives
    // basecolor.
    QTest::newRow("added letter over a built-in one")
        << QStringList{u"T_Oak_C"_s, u"T_Oak_N"_s} << u"T_Oak_C"_s << u"-"_s << u"basecolor"_s;
    // "Rough" followed by Quixel gives nothing built in; once Quixel is ignored, Rough is read as
    // roughness.
    QTest::newRow("ignored word after a weak map word")
        << QStringList() << u"Oak_Rough_Quixel"_s << u"-"_s << u"roughness"_s;
    // A never-map word removes a built-in match: Metal loses metallic, and in MetalRoughness only
    // roughness is left.
    QTest::newRow("never a map word") << QStringList() << u"Oak_Metal"_s << u"metallic"_s << u"-"_s;
    QTest::newRow("never a map word, in a joined word")
        << QStringList() << u"Oak_MetalRoughness"_s << u"metallic_roughness"_s << u"roughness"_s;
    QTest::newRow("other words stay") << QStringList() << u"Oak_Normal"_s << u"normal"_s << u"normal"_s;
}

void MapRulesFileTest::rules_change_detection()
{
    QFETCH(QStringList, folder);
    QFETCH(QString, stem);
    QFETCH(QString, built_in);
    QFETCH(QString, with_rules);
    // The stem is added to its own folder's names when absent; the letter rows already list it.
    if (!folder.contains(stem))
        folder << stem;
    QCOMPARE(detected(folder, stem, false), built_in);
    QCOMPARE(detected(folder, stem, true), with_rules);
}

void MapRulesFileTest::mistakes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // Built from map_rule_types so the expected text follows whatever types the engine knows.
    const QString types = engine::map_rule_types().join(u", "_s);
    QTest::newRow("not JSON") << QByteArray("{\n  \"tessoran_rules\": 1,\n  oops\n}")
                              << u"r.json:3:3: expected a key in double quotes, found 'o'"_s;
    QTest::newRow("comma before a closing brace")
        << QByteArray("{\"tessoran_rules\": 1,}")
        << u"r.json:1:22: a comma before '}' ends nothing: remove it"_s;
    // The position is where the line ends, column 44, not the opening quote of "UE" at column 41.
    QTest::newRow("text not closed")
        << QByteArray("{\"tessoran_rules\": 1, \"ignored_words\": [\"UE\n]}")
        << u"r.json:1:44: a text is not closed with '\"' before the end of the line"_s;
    QTest::newRow("single quotes")
        << QByteArray("{\"tessoran_rules\": 1, \"ignored_words\": ['UE']}")
        << u"r.json:1:41: texts are written in double quotes (\"...\"), not single "
           u"ones"_s;
    QTest::newRow("empty file")
        << QByteArray()
        << u"r.json:1:1: expected a value (an object, list, text, number, true, false or "
           u"null), found end of the file"_s;
    QTest::newRow("something after the object")
        << QByteArray("{\"tessoran_rules\": 1} x")
        << u"r.json:1:23: unexpected 'x' after the end of the document"_s;
    // The column is that of the byte that breaks UTF-8, the one after H at column 21.
    QTest::newRow("not UTF-8") << QByteArray("{\"tessoran_rules\": 1,\n \"ignored_words\": [\"H\xf6he\"]}")
                               << u"r.json:2:22: the byte 0xf6 is not UTF-8: save the file as UTF-8"_s;
    QTest::newRow("a list at the top")
        << QByteArray("[1]") << u"r.json:1:1: a rules file is a JSON object {...}, not a list"_s;
    QTest::newRow("no version")
        << QByteArray("{\n\"ignored_words\": []}")
        << u"r.json:1:1: the member \"tessoran_rules\" is missing: it gives the version "
           u"of the format, write \"tessoran_rules\": 1"_s;
    // Points at the value 2, column 20, not at the key.
    QTest::newRow("another version") << QByteArray("{\"tessoran_rules\": 2}")
                                     << u"r.json:1:20: this program reads version 1 of the rules format; "
                                        u"\"tessoran_rules\" must be 1"_s;
    QTest::newRow("unknown section")
        << QByteArray("{\"tessoran_rules\": 1, \"naming\": {}}")
        << u"r.json:1:23: unknown section \"naming\"; the sections are \"tessoran_rules\", \"map_words\", "
           u"\"ignored_words\", \"never_map_words\" and \"schemes\""_s;
    // Reported at the second occurrence, and the message gives where the first one was.
    QTest::newRow("a key twice")
        << QByteArray("{\"tessoran_rules\": 1,\n\"ignored_words\": [],\n\"ignored_words\": [\"UE\"]}")
        << u"r.json:3:1: the key \"ignored_words\" is given twice in this object (first at line 2, column 1)"_s;
    QTest::newRow("unknown type")
        << QByteArray("{\"tessoran_rules\": 1, \"map_words\": {\"colour\": {\"words\": [\"Kleur\"]}}}")
        << u"r.json:1:37: \"colour\" is not a map type; the types are "_s + types;
    QTest::newRow("unknown list")
        << QByteArray("{\"tessoran_rules\": 1, \"map_words\": {\"height\": {\"word\": [\"Hoogte\"]}}}")
        << u"r.json:1:48: unknown list \"word\" under \"height\"; the lists are \"words\", \"abbreviations\" "
           u"and "
           u"\"letters\""_s;
    QTest::newRow("words not a list")
        << QByteArray("{\"tessoran_rules\": 1, \"ignored_words\": \"UE\"}")
        << u"r.json:1:40: \"ignored_words\" is a list of texts, such as [\"Quixel\"], not a text"_s;
    QTest::newRow("a number among the words")
        << QByteArray("{\"tessoran_rules\": 1, \"never_map_words\": [\"Metal\", 4]}")
        << u"r.json:1:52: the entries of \"never_map_words\" are texts in double quotes, not a number"_s;
    QTest::newRow("type given as a list")
        << QByteArray("{\"tessoran_rules\": 1, \"map_words\": {\"height\": [\"Hoogte\"]}}")
        << u"r.json:1:47: the words of \"height\" are an object with \"words\", \"abbreviations\" and "
           u"\"letters\", each a list, not a list"_s;
    QTest::newRow("a word with digits")
        << QByteArray("{\"tessoran_rules\": 1, \"ignored_words\": [\"UE4\"]}")
        << u"r.json:1:41: 'UE4' is not a word of the letters A to Z alone (names are read in words of "
           u"letters; "
           u"digits after a word are a word of their own and never name a map)"_s;
    QTest::newRow("two letters as a letter")
        << QByteArray("{\"tessoran_rules\": 1, \"map_words\": {\"height\": {\"letters\": [\"YY\"]}}}")
        << u"r.json:1:60: 'YY' is not a single letter"_s;
    // Words clash regardless of case and across types and lists: the abbreviation 'hoogte' under
    // normal meets the word "Hoogte" under height at 2:24.
    QTest::newRow("a word under two types")
        << QByteArray("{\"tessoran_rules\": 1, \"map_words\": {\n"
                      "  \"height\": {\"words\": [\"Hoogte\"]},\n"
                      "  \"normal\": {\"abbreviations\": [\"hoogte\"]}}}")
        << u"r.json:3:32: 'hoogte' is already given at line 2, column 24: a word has one meaning"_s;
    // The same rule holds between the ignored and never-map lists.
    QTest::newRow("a word both ignored and never a map word")
        << QByteArray(
               "{\"tessoran_rules\": 1, \"ignored_words\": [\"Quixel\"], \"never_map_words\": [\"quixel\"]}")
        << u"r.json:1:72: 'quixel' is already given at line 1, column 41: a word has one meaning"_s;
}

void MapRulesFileTest::mistakes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    auto read = commands::parse_map_rules(bytes, u"r.json"_s);
    // A bad file must give a RulesError rather than partial rules; text() carries the full
    // positioned message.
    QVERIFY(std::holds_alternative<commands::RulesError>(read));
    QCOMPARE(std::get<commands::RulesError>(read).text(), error);
}

void MapRulesFileTest::files_that_cannot_be_read()
{
    QTemporaryDir dir;
    // read_map_rules goes to the disk. For a missing file only the start is compared, because the
    // reason after "cannot be read: " comes from the system.
    auto missing = commands::read_map_rules(dir.filePath(u"none.json"_s));
    QVERIFY(std::holds_alternative<commands::RulesError>(missing));
    QVERIFY(std::get<commands::RulesError>(missing).text().startsWith(
        dir.filePath(u"none.json: cannot be read: "_s)));
    // A folder path gives a fixed message with no line or column.
    auto folder = commands::read_map_rules(dir.path());
    QVERIFY(std::holds_alternative<commands::RulesError>(folder));
    QCOMPARE(std::get<commands::RulesError>(folder).text(),
             dir.path() + u": is a folder, not a rules file"_s);
}

void MapRulesFileTest::vocabulary_for_run()
{
    // The test's own home: no per-user file at first.
    const QString user_file = state::map_rules_path();
    // The folder is made so write_file can create the per-user file later; removing the file makes
    // the first call fall back to the built-in words.
    QDir().mkpath(QFileInfo(user_file).path());
    QFile::remove(user_file);
    BoxPrompter prompter;
    // With no file given and no per-user file, the result holds the very same built-in vocabulary
    // object, as the pointer comparison shows.
    auto built_in = commands::vocabulary_for_run(std::nullopt, prompter);
    QVERIFY(built_in);
    QCOMPARE(built_in->get(), engine::MapVocabulary::built_in().get());

    write_file(user_file, STUDIO_RULES);
    auto user = commands::vocabulary_for_run(std::nullopt, prompter);
    QVERIFY(user);
    // source() names the file read, and find takes the word in lower case: "kleur" finds the rule
    // word "Kleur".
    QCOMPARE((*user)->source(), user_file);
    QVERIFY((*user)->find("kleur"));

    // A file given on the command line is read instead of the per-user one.
    QTemporaryDir dir;
    const QString given = dir.filePath(u"studio.json"_s);
    write_file(given, "{\"tessoran_rules\": 1, \"ignored_words\": [\"Quixel\"]}");
    // The given file wins over the per-user one, which still holds STUDIO_RULES, so "kleur" is not
    // found.
    auto from_file = commands::vocabulary_for_run(given, prompter);
    QVERIFY(from_file);
    QCOMPARE((*from_file)->source(), given);
    QVERIFY(!(*from_file)->find("kleur"));
    // Successful reads raise no box at all.
    QCOMPARE(prompter.boxes, QStringList());

    // A broken file, and a missing one that was asked for, stop the run with a box.
    write_file(user_file, "{\"tessoran_rules\": 1,\n  \"ignored_words\": [UE]}");
    // Each failure returns an empty result and raises one box titled "Map rules". The broken
    // per-user file fails at 2:21, where the unquoted UE starts.
    QVERIFY(!commands::vocabulary_for_run(std::nullopt, prompter));
    QVERIFY(!commands::vocabulary_for_run(dir.filePath(u"none.json"_s), prompter));
    QCOMPARE(prompter.boxes.size(), 2);
    QCOMPARE(prompter.boxes.at(0),
             u"Map rules: "_s + user_file +
                 u":2:21: expected a value (an object, list, text, number, true, false or "
                 u"null), found 'U'"_s);
    QVERIFY(prompter.boxes.at(1).startsWith(u"Map rules: "_s + dir.filePath(u"none.json: cannot be read"_s)));
    // Removes the per-user file this test wrote.
    QFile::remove(user_file);
}

void MapRulesFileTest::explain_names_the_rules_file()
{
    auto read = commands::parse_map_rules(STUDIO_RULES, u"studio.json"_s);
    QVERIFY(std::holds_alternative<engine::MapRules>(read));
    const auto vocabulary = std::make_shared<const engine::MapVocabulary>(std::get<engine::MapRules>(read));
    const engine::MapTypeDetector detector(engine::Detection::Extended,
                                           QStringList{u"Oak_Kleur"_s, u"Oak_Normal"_s, u"Oak_Metal"_s},
                                           vocabulary);
    // explain names the rules file only for a type that came from it: studio.json for Kleur, an
    // empty source for the built-in Normal.
    QCOMPARE(detector.explain(u"Oak_Kleur"_s).rule_source, u"studio.json"_s);
    QCOMPARE(detector.explain(u"Oak_Normal"_s).rule_source, QString());
    // Metal, listed as never a map word, gets no type at all, even though it sits in the
    // detector's folder.
    QCOMPARE(detector.explain(u"Oak_Metal"_s).type, std::nullopt);
}

QTEST_GUILESS_MAIN(MapRulesFileTest)
#include "test_map_rules_file.moc"
