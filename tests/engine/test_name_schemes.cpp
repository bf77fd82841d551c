// Map-name schemes: the built-in tables, file names made from a pattern, the
// types a scheme may name, and the checks of a studio's names, patterns and
// words.

#include "engine/name_schemes.h"

#include <QTest>

using namespace Qt::StringLiterals;

class NameSchemesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void built_in_schemes();
    void word_for_data();
    void word_for();
    void file_name_data();
    void file_name();
    void is_own_name();
    void is_map_type_name_data();
    void is_map_type_name();
    void checks_data();
    void checks();
};

void NameSchemesTest::built_in_schemes()
{
    // Collects the built-in scheme names in their listed order for the exact comparison at the
    // end.
    QStringList names;
    for (const engine::NameScheme& scheme : engine::built_in_schemes()) {
        names << scheme.name;
        // Every built-in must pass the checks a studio's scheme faces: its pattern passes the
        // pattern check, its source is empty, each key is a valid map type name and each word
        // passes the word check.
        QVERIFY2(engine::check_scheme_pattern(scheme.pattern).isEmpty(), qPrintable(scheme.name));
        QVERIFY(scheme.source.isEmpty());
        for (auto it = scheme.words.cbegin(); it != scheme.words.cend(); ++it) {
            QVERIFY2(engine::is_map_type_name(it.key()), qPrintable(scheme.name + u' ' + it.key()));
            QVERIFY2(engine::check_scheme_word(it.value()).isEmpty(), qPrintable(it.value()));
        }
    }
    QCOMPARE(names, (QStringList{u"tessoran"_s, u"unreal"_s, u"unity"_s, u"godot"_s, u"gltf"_s}));
    // The default scheme carries the default name and reports itself as default, while unreal does
    // not.
    QCOMPARE(engine::default_scheme().name, engine::DEFAULT_SCHEME_NAME);
    QVERIFY(engine::default_scheme().is_default());
    QVERIFY(!engine::built_in_scheme(u"unreal")->is_default());
    QCOMPARE(engine::built_in_scheme(u"Unreal"), nullptr); // names are exact
    // A studio's scheme is never the default, even when named like it.
    engine::NameScheme copy = engine::default_scheme();
    copy.source = u"rules.json"_s;
    QVERIFY(!copy.is_default());
}

void NameSchemesTest::word_for_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("word"); // "-": none

    // The tessoran scheme uses each type name as its own word, packed and joined types included.
    QTest::newRow("tessoran names a type by itself") << u"tessoran"_s << u"normal_dx"_s << u"normal_dx"_s;
    QTest::newRow("tessoran names joined packs by themselves")
        << u"tessoran"_s << u"albedo_ao"_s << u"albedo_ao"_s;
    QTest::newRow("unreal base colour") << u"unreal"_s << u"basecolor"_s << u"BC"_s;
    QTest::newRow("unreal reads DirectX normals") << u"unreal"_s << u"normal_dx"_s << u"N"_s;
    QTest::newRow("unreal ARM is ORM's order") << u"unreal"_s << u"arm"_s << u"ORM"_s;
    // A dash stands for an empty optional: the scheme has no word for that type, so it cannot name
    // such a map.
    QTest::newRow("unreal has no mask map") << u"unreal"_s << u"mask"_s << u"-"_s;
    QTest::newRow("unity mask map") << u"unity"_s << u"mask"_s << u"MaskMap"_s;
    QTest::newRow("unity metallic smoothness")
        << u"unity"_s << u"metallic_smoothness"_s << u"MetallicSmoothness"_s;
    QTest::newRow("unity reads OpenGL normals only") << u"unity"_s << u"normal_dx"_s << u"-"_s;
    QTest::newRow("unity has no ORM") << u"unity"_s << u"orm"_s << u"-"_s;
    QTest::newRow("godot albedo") << u"godot"_s << u"basecolor"_s << u"albedo"_s;
    QTest::newRow("godot ORM") << u"godot"_s << u"orm"_s << u"orm"_s;
    QTest::newRow("godot no DirectX normal") << u"godot"_s << u"normal_dx"_s << u"-"_s;
    QTest::newRow("gltf packed") << u"gltf"_s << u"orm"_s << u"occlusionRoughnessMetallic"_s;
    QTest::newRow("gltf metallicRoughness") << u"gltf"_s << u"metallic_roughness"_s << u"metallicRoughness"_s;
    QTest::newRow("gltf no joined pack") << u"gltf"_s << u"albedo_ao"_s << u"-"_s;
}

void NameSchemesTest::word_for()
{
    QFETCH(QString, scheme);
    QFETCH(QString, type);
    QFETCH(QString, word);
    // Fails the row if the named built-in does not exist, before the dereference below.
    const engine::NameScheme* s = engine::built_in_scheme(scheme);
    QVERIFY(s);
    QCOMPARE(s->word_for(type).value_or(u"-"_s), word);
}

void NameSchemesTest::file_name_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected"); // for folder "Rock_01", word "N", suffix ".PNG"

    // The folder and word replace the two placeholders and the suffix is appended unchanged,
    // keeping its case: Rock_01, N and .PNG give Rock_01_N.PNG.
    QTest::newRow("default pattern") << u"{folder}_{type}"_s << u"Rock_01_N.PNG"_s;
    QTest::newRow("prefix") << u"T_{folder}_{type}"_s << u"T_Rock_01_N.PNG"_s;
    QTest::newRow("type first") << u"{type}-{folder}"_s << u"N-Rock_01.PNG"_s;
    QTest::newRow("no separator") << u"{folder}{type}"_s << u"Rock_01N.PNG"_s;
}

void NameSchemesTest::file_name()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    // Only the pattern is set; the word is passed in directly, so the scheme's own words play no
    // part.
    engine::NameScheme scheme;
    scheme.pattern = pattern;
    QCOMPARE(scheme.file_name(u"Rock_01"_s, u"N"_s, u".PNG"_s), expected);
}

void NameSchemesTest::is_own_name()
{
    // These calls expect a name to count as the scheme's own only when it is what unreal would
    // make for that folder from one of its words, compared with case: X gives no match, Metal_02
    // is another folder, and the lower-cased name is refused.
    const engine::NameScheme& unreal = *engine::built_in_scheme(u"unreal");
    QVERIFY(unreal.is_own_name(u"Metal_01"_s, u"T_Metal_01_R.png"_s, u".png"_s));
    QVERIFY(!unreal.is_own_name(u"Metal_01"_s, u"T_Metal_01_X.png"_s, u".png"_s));
    QVERIFY(!unreal.is_own_name(u"Metal_02"_s, u"T_Metal_01_R.png"_s, u".png"_s));
    QVERIFY(!unreal.is_own_name(u"Metal_01"_s, u"t_metal_01_r.png"_s, u".png"_s));
}

void NameSchemesTest::is_map_type_name_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("valid");

    // The rows require a valid type name to be lower case and made of underscore-joined parts that
    // each name a channel, with smoothness allowed only inside a pack; an empty name or an empty
    // part is refused.
    QTest::newRow("a type") << u"roughness"_s << true;
    QTest::newRow("a packed type") << u"metallic_roughness"_s << true;
    QTest::newRow("directx normal") << u"normal_dx"_s << true;
    QTest::newRow("joined channels") << u"albedo_ao"_s << true;
    QTest::newRow("smoothness in a pack") << u"metallic_smoothness"_s << true;
    QTest::newRow("a channel alone that has no type") << u"smoothness"_s << false;
    QTest::newRow("a word that is no channel") << u"albedo_dirt"_s << false;
    QTest::newRow("upper case") << u"Normal"_s << false;
    QTest::newRow("empty part") << u"albedo__ao"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void NameSchemesTest::is_map_type_name()
{
    QFETCH(QString, type);
    QFETCH(bool, valid);
    QCOMPARE(engine::is_map_type_name(type), valid);
}

void NameSchemesTest::checks_data()
{
    QTest::addColumn<QString>("what"); // name, pattern or word
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // empty: sound; else a part of the message

    QTest::newRow("a name") << u"name"_s << u"studio-2"_s << QString();
    // A studio scheme may not take a built-in name or a name with a space, and it must have a
    // name.
    QTest::newRow("a built-in name") << u"name"_s << u"unreal"_s << u"is a built-in scheme"_s;
    QTest::newRow("a name with a space") << u"name"_s << u"my studio"_s << u"is not a scheme's name"_s;
    QTest::newRow("an empty name") << u"name"_s << QString() << u"needs a name"_s;
    QTest::newRow("a pattern") << u"pattern"_s << u"TX_{folder}_{type}"_s << QString();
    // A pattern must hold folder and type once each, must leave out the extension because the
    // extension is kept, and must not hold a path separator.
    QTest::newRow("no type in the pattern") << u"pattern"_s << u"{folder}"_s << u"once each"_s;
    QTest::newRow("the type twice") << u"pattern"_s << u"{type}_{folder}_{type}"_s << u"once each"_s;
    QTest::newRow("the extension in the pattern")
        << u"pattern"_s << u"{folder}_{type}.{ext}"_s << u"extension is kept"_s;
    QTest::newRow("a separator in the pattern") << u"pattern"_s << u"{folder}/{type}"_s << u"'/'"_s;
    QTest::newRow("a word") << u"word"_s << u"BaseColor-2"_s << QString();
    // A word is refused when it is empty or holds a colon, a control character or a brace.
    QTest::newRow("an empty word") << u"word"_s << QString() << u"empty"_s;
    QTest::newRow("a colon in a word") << u"word"_s << u"a:b"_s << u"':'"_s;
    QTest::newRow("a control character") << u"word"_s << u"a\tb"_s << u"control character"_s;
    QTest::newRow("a brace in a word") << u"word"_s << u"{type}"_s << u"brace"_s;
}

void NameSchemesTest::checks()
{
    QFETCH(QString, what);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    // Any value of what other than name or pattern goes to the word check.
    const QString found = what == u"name"      ? engine::check_scheme_name(text)
                          : what == u"pattern" ? engine::check_scheme_pattern(text)
                                               : engine::check_scheme_word(text);
    // Here the expected problem may appear anywhere in the message, not only at its start.
    if (problem.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

QTEST_GUILESS_MAIN(NameSchemesTest)
#include "test_name_schemes.moc"
