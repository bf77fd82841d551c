/*
 * Data-driven QtTest checks for the two base-name helpers in engine. Each *_data slot builds a
 * table of named rows, and QtTest then runs the matching test slot once per row. That slot pulls
 * the columns out by name and type with QFETCH and compares the helper's result with QCOMPARE. The
 * rows together pin down trimming, joining, token removal, dropping a trailing id and keeping a
 * leading count of tokens.
 */
#include "engine/base_names.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

using OptionalTokens = std::optional<QStringList>;
using OptionalCount = std::optional<int>;
// Both optional aliases must be registered with the meta-type system, because QTest::addColumn and
// QFETCH accept only such types as column types.
Q_DECLARE_METATYPE(OptionalTokens)
Q_DECLARE_METATYPE(OptionalCount)

class BaseNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compute_base_name_data();
    void compute_base_name();
    void derive_group_base_name_data();
    void derive_group_base_name();
};

// The rows expect category and subcategory to be trimmed of white space. They are joined with an
// underscore when both are non-blank, either one stands alone when the other is blank, and the
// fallback is used when both are blank.
void BaseNamesTest::compute_base_name_data()
{
    // The column order here fixes the order of the values streamed into each newRow below.
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("subcategory");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");

    QTest::newRow("both") << u"Metal"_s << u"Rusty"_s << u"x"_s << u"Metal_Rusty"_s;
    QTest::newRow("category trimmed") << u"  Metal \t"_s << QString() << u"x"_s << u"Metal"_s;
    QTest::newRow("subcategory only") << QString() << u"Rusty"_s << u"x"_s << u"Rusty"_s;
    // The fallback is returned exactly as given: " Oak Planks " keeps its outer spaces, even
    // though category and subcategory are trimmed.
    QTest::newRow("blank gives fallback untouched")
        << u"   "_s << u" "_s << u" Oak Planks "_s << u" Oak Planks "_s;
    QTest::newRow("inner spaces stay") << u"Wood Floor"_s << u"Oak"_s << u"x"_s << u"Wood Floor_Oak"_s;
    QTest::newRow("header fallback") << QString() << QString() << u"<existing-folder-name>"_s
                                     << u"<existing-folder-name>"_s;
    // Trimming follows Unicode white space, so the no-break space and the trailing ideographic
    // space are stripped like ASCII blanks.
    QTest::newRow("no-break space is white space")
        << u"\u00a0Metal\u3000"_s << u"Rusty"_s << u"x"_s << u"Metal_Rusty"_s;
    // A path separator inside a part is neither split nor replaced.
    QTest::newRow("separator kept") << u"Wood/Floor"_s << QString() << u"x"_s << u"Wood/Floor"_s;
}

// QFETCH looks each column up by name and type, so both must match what compute_base_name_data
// declared.
void BaseNamesTest::compute_base_name()
{
    QFETCH(QString, category);
    QFETCH(QString, subcategory);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    QCOMPARE(engine::compute_base_name(category, subcategory, fallback), expected);
}

// The rows expect the name to be split at white space and underscores, with empty tokens dropped.
// Listed tokens are removed case-insensitively and the last token is tested once as an id. The
// first keep tokens are then kept when keep is positive, and the rest are joined with underscores.
void BaseNamesTest::derive_group_base_name_data()
{
    QTest::addColumn<QString>("folder_name");
    QTest::addColumn<OptionalTokens>("remove");
    QTest::addColumn<OptionalCount>("keep");
    QTest::addColumn<QString>("expected");

    const OptionalTokens none;
    QTest::newRow("trailing number dropped")
        << u"Metal_Corroded_01"_s << none << OptionalCount(2) << u"Metal_Corroded"_s;
    QTest::newRow("keep three") << u"Metal_Corroded_Large_03"_s << none << OptionalCount(3)
                                << u"Metal_Corroded_Large"_s;
    QTest::newRow("keep two of three") << u"Wood_Oak_Dark_02"_s << none << OptionalCount(2) << u"Wood_Oak"_s;
    // After 01 is dropped, Walnut becomes last, but it is not tested again, so it survives; a keep
    // of 0 keeps every token.
    QTest::newRow("id test runs once")
        << u"Wood_Oak_Walnut_01"_s << none << OptionalCount(0) << u"Wood_Oak_Walnut"_s;
    // A long all-letter last token counts as an id, while the three-letter Oak in the next rows
    // stays.
    QTest::newRow("long last word is an id") << u"Metal_Corroded"_s << none << OptionalCount(2) << u"Metal"_s;
    QTest::newRow("five letters") << u"Wood_Walnut"_s << none << OptionalCount(2) << u"Wood"_s;
    QTest::newRow("short last word stays") << u"Wood_Oak"_s << none << OptionalCount(2) << u"Wood_Oak"_s;
    QTest::newRow("random id") << u"Fabric_Suede_x7K2q"_s << none << OptionalCount(2) << u"Fabric_Suede"_s;
    // A short mix of digit and letter such as 4K is not treated as an id.
    QTest::newRow("4K stays") << u"Stone_Wall_4K"_s << none << OptionalCount(0) << u"Stone_Wall_4K"_s;
    QTest::newRow("one digit") << u"Concrete_Floor_2"_s << none << OptionalCount(2) << u"Concrete_Floor"_s;
    QTest::newRow("remove tokens") << u"Tiles_Marble_White_Vol2_003"_s
                                   << OptionalTokens(QStringList{u"Tiles"_s, u"Vol2"_s}) << OptionalCount(2)
                                   << u"Marble_White"_s;
    // The id test looks at the last token before removal: Vol2 is removed by the list, and the
    // 12345 it exposes is kept.
    QTest::newRow("no second id test after removal")
        << u"Wood_Oak_12345_Vol2"_s << OptionalTokens(QStringList{u"Vol2"_s}) << OptionalCount(0)
        << u"Wood_Oak_12345"_s;
    QTest::newRow("spaces collapse") << u" wood  oak 7 "_s << none << OptionalCount(2) << u"wood_oak"_s;
    QTest::newRow("outer underscores") << u"_Wood__Oak_"_s << none << OptionalCount(2) << u"Wood_Oak"_s;
    // A name of one token is returned whole even when that token looks like an id.
    QTest::newRow("single token never dropped")
        << u"Bricks12345"_s << none << OptionalCount(2) << u"Bricks12345"_s;
    QTest::newRow("single digit token") << u"2024"_s << none << OptionalCount(2) << u"2024"_s;
    // A token holding a hyphen or a non-ASCII letter is kept regardless of length.
    QTest::newRow("hyphen keeps the token")
        << u"Rock_Mossy_Old-Grey"_s << none << OptionalCount(0) << u"Rock_Mossy_Old-Grey"_s;
    QTest::newRow("non-ASCII letter keeps the token")
        << u"Holz_Eiche_Glänzend"_s << none << OptionalCount(0) << u"Holz_Eiche_Glänzend"_s;
    // Any Unicode decimal digit counts for the all-digit test, including superscript and fullwidth
    // forms and digits outside the BMP, but a vulgar fraction or a Roman numeral character does
    // not.
    QTest::newRow("superscript digit") << u"Oak_Planks_²"_s << none << OptionalCount(0) << u"Oak_Planks"_s;
    QTest::newRow("fullwidth digits") << u"Oak_Planks_０７"_s << none << OptionalCount(0) << u"Oak_Planks"_s;
    QTest::newRow("digits beyond the BMP")
        << u"Oak_Planks_\U0001D7D8"_s << none << OptionalCount(0) << u"Oak_Planks"_s;
    QTest::newRow("fraction is no digit")
        << u"Oak_Planks_½"_s << none << OptionalCount(0) << u"Oak_Planks_½"_s;
    QTest::newRow("roman numeral is no digit")
        << u"Oak_Planks_Ⅻ"_s << none << OptionalCount(0) << u"Oak_Planks_Ⅻ"_s;
    // When removal empties the token list, the input is returned untouched, outer spaces included,
    // rather than an empty string.
    QTest::newRow("all removed gives the name")
        << u" Wood_Oak_01 "_s << OptionalTokens(QStringList{u"wood"_s, u"OAK"_s}) << OptionalCount(2)
        << u" Wood_Oak_01 "_s;
    // Removal compares whole tokens, and the name is split at spaces, so a list entry that itself
    // holds a space can never match.
    QTest::newRow("entry with a space never matches")
        << u"Wood oak"_s << OptionalTokens(QStringList{u"wood oak"_s}) << OptionalCount(2) << u"Wood_oak"_s;
    // A name made only of separators yields an empty string, unlike the all-removed case above.
    QTest::newRow("only underscores") << u"___"_s << none << OptionalCount(2) << QString();
    QTest::newRow("all white space") << u" \t "_s << none << OptionalCount(2) << QString();
    QTest::newRow("letter case kept")
        << u"metal_CORRODED_01"_s << none << OptionalCount(2) << u"metal_CORRODED"_s;
    // A keep count larger than the number of tokens keeps them all; a negative count or no value
    // does the same.
    QTest::newRow("keep more than there are")
        << u"Wood_Oak_01"_s << none << OptionalCount(9) << u"Wood_Oak"_s;
    QTest::newRow("negative keeps all") << u"A_B_C_01"_s << none << OptionalCount(-1) << u"A_B_C"_s;
    QTest::newRow("no value keeps all") << u"A_B_C_01"_s << none << OptionalCount() << u"A_B_C"_s;
    // Every occurrence is removed, matching x and X alike.
    QTest::newRow("every occurrence removed")
        << u"A_x_B_X_C"_s << OptionalTokens(QStringList{u"x"_s}) << OptionalCount(0) << u"A_B_C"_s;
    QTest::newRow("no-break space splits")
        << u"Wood\u00a0Oak_01"_s << none << OptionalCount(0) << u"Wood_Oak"_s;
}

void BaseNamesTest::derive_group_base_name()
{
    QFETCH(QString, folder_name);
    QFETCH(OptionalTokens, remove);
    QFETCH(OptionalCount, keep);
    QFETCH(QString, expected);
    // QFETCH with the optional types works only because of the Q_DECLARE_METATYPE lines at the
    // top.
    QCOMPARE(engine::derive_group_base_name(folder_name, remove, keep), expected);
}

// The generated main runs without a GUI application; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(BaseNamesTest)
#include "test_base_names.moc"
