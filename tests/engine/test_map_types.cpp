/*
 * Checks, row by row, the keyword detection of a map type from a file stem, and the image-suffix
 * filter applied to a path's last suffix. Each data function fills a QTest table, and its paired
 * test runs one row at a time against the expected column. The detection rows require matching
 * that ignores case, reads a space as an underscore and finds a keyword even inside a longer word.
 * When a stem holds keywords of several types, the type checked first wins, wherever the keywords
 * sit in the stem.
 */
#include "engine/map_types.h"
#include "engine/path.h"

#include <QTest>

using namespace Qt::StringLiterals;

class MapTypesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detect_map_type_data();
    void detect_map_type();
    void image_suffix_data();
    void image_suffix();
};

void MapTypesTest::detect_map_type_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("expected"); // empty: no map type

    QTest::newRow("albedo") << u"Oak_Albedo"_s << u"basecolor"_s;
    QTest::newRow("space counts as underscore") << u"Oak Base Color"_s << u"basecolor"_s;
    // Only the separated spellings of base colour are keywords: Base_Colour and base-color give
    // basecolor, while BaseColour run together and Base-Colour with a hyphen give no type.
    QTest::newRow("basecolour is no keyword") << u"Oak_BaseColour"_s << QString();
    QTest::newRow("base-colour is no keyword") << u"Oak_Base-Colour"_s << QString();
    QTest::newRow("hyphen form base-color") << u"oak_base-color"_s << u"basecolor"_s;
    QTest::newRow("base_colour form") << u"Oak_Base_Colour"_s << u"basecolor"_s;
    QTest::newRow("color alone") << u"Oak_Color"_s << QString();
    QTest::newRow("diffuse") << u"Oak_Diffuse"_s << u"basecolor"_s;
    QTest::newRow("normal") << u"Rock_Normal_DX"_s << u"normal"_s;
    // Both Roughness and Metal occur here; the expected roughness shows the roughness row is tried
    // before the metal row, as metal is before height and normal before ao in the next two rows.
    QTest::newRow("roughness row before metal") << u"Metal_Plate_Roughness"_s << u"roughness"_s;
    QTest::newRow("metal row before height") << u"Metal_Rusty_Height"_s << u"metallic"_s;
    QTest::newRow("normal row before ao in macao") << u"Macao_Stone_Normal"_s << u"normal"_s;
    QTest::newRow("occlusion with a space") << u"Oak_Ambient Occlusion"_s << u"ao"_s;
    // Keywords match as substrings, so ordinary words carry them: disp in Display, ao in Chaos,
    // spec in Speckled, and each wins over the Gloss at the end of its stem.
    QTest::newRow("disp inside display") << u"Display_Panel_Gloss"_s << u"height"_s;
    QTest::newRow("ao inside chaos") << u"Chaos_Tiles_Gloss"_s << u"ao"_s;
    QTest::newRow("spec inside speckled") << u"Speckled_Granite_Gloss"_s << u"specular"_s;
    QTest::newRow("norm inside enormous") << u"Enormous_Rock_Height"_s << u"normal"_s;
    QTest::newRow("rough inside walkthrough") << u"Walkthrough_Floor_Height"_s << u"roughness"_s;
    QTest::newRow("vendor id prefix") << u"GSG_MC012_A345_Normal"_s << u"normal"_s;
    QTest::newRow("prefix in any case, with spaces") << u"gsg mc012 a345 Gloss"_s << u"glossiness"_s;
    QTest::newRow("prefix alone") << u"MC012_A345_"_s << QString();
    QTest::newRow("bump") << u"Oak_Bump"_s << u"height"_s;
    QTest::newRow("emit") << u"Oak_Emit"_s << u"emissive"_s;
    QTest::newRow("no keyword") << u"Oak_Preview"_s << QString();
    QTest::newRow("empty stem") << QString() << QString();
    QTest::newRow("normal and roughness") << u"oak_normal_roughness"_s << u"normal"_s;
    QTest::newRow("upper case") << u"OAK_NRM"_s << u"normal"_s;
    // Only a space is read as an underscore, so with a tab between base and color the stem gives
    // no type.
    QTest::newRow("tab is not an underscore") << u"oak base\tcolor"_s << QString();
    QTest::newRow("full lower-case mapping") << u"OAK_GLOSS\u0130"_s << u"glossiness"_s;
    QTest::newRow("soccer holds occ") << u"Soccer_Field"_s << u"ao"_s;
    QTest::newRow("metalness") << u"Gold_Metalness"_s << u"metallic"_s;
}

void MapTypesTest::detect_map_type()
{
    QFETCH(QString, stem);
    QFETCH(QString, expected);
    // A stem with no type gives an empty optional, which value_or turns into the empty string that
    // the expected column uses for no type.
    QCOMPARE(engine::detect_map_type(stem).value_or(QString()), expected);
}

void MapTypesTest::image_suffix_data()
{
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<bool>("image");

    QTest::newRow("png") << u"a.png"_s << true;
    QTest::newRow("upper case") << u"a.PNG"_s << true;
    QTest::newRow("mixed case tiff") << u"a.Tiff"_s << true;
    QTest::newRow("hdri") << u"sky.hdri"_s << true;
    QTest::newRow("jp2") << u"x.jp2"_s << true;
    QTest::newRow("last suffix only") << u"a.png.bak"_s << false;
    QTest::newRow("png then txt") << u"a.png.txt"_s << false;
    QTest::newRow("dds is no image") << u"a.dds"_s << false;
    QTest::newRow("psd is no image") << u"a.psd"_s << false;
    QTest::newRow("gif is no image") << u"a.gif"_s << false;
    QTest::newRow("only a suffix") << u".png"_s << false;
    QTest::newRow("two leading dots") << u"..png"_s << false;
    QTest::newRow("no suffix") << u"README"_s << false;
    QTest::newRow("trailing dot") << u"a."_s << false;
}

void MapTypesTest::image_suffix()
{
    QFETCH(QString, file_name);
    QFETCH(bool, image);
    // Only the suffix that Path reports is checked, so a.png.bak fails on bak, and the names .png,
    // ..png and a. must not yield an image suffix.
    QCOMPARE(engine::is_image_suffix(engine::Path(file_name).suffix()), image);
}

QTEST_GUILESS_MAIN(MapTypesTest)
#include "test_map_types.moc"
