/*
 * Data-driven QtTest checks for map-type detection. The mode text is round-tripped.
 * MapTypeDetector is built in Extended or Standard mode from a folder's stems, and its detect and
 * explain results are compared with each row: the type, the basis, the no-type reason, the matched
 * word and its position, the set name and the series details. Extended mode reads a stem in the
 * light of its siblings, such as channel letters, bare names, shared set names and numbered
 * series, so many rows pass a whole folder. Standard mode must agree with the free function
 * detect_map_type whatever the folder holds. folder_warnings is checked over lists of file names.
 */
#include "engine/map_detection.h"
#include "engine/map_types.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The enums are registered so that explain_extended_data can use them as table column types.
Q_DECLARE_METATYPE(engine::DecisionBasis)
Q_DECLARE_METATYPE(engine::NoTypeReason)

class MapDetectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detection_text_data();
    void detection_text();
    void extended_data();
    void extended();
    void extended_in_folder_data();
    void extended_in_folder();
    void standard_equals_detect_map_type_data();
    void standard_equals_detect_map_type();
    void explain_standard_data();
    void explain_standard();
    void explain_extended_data();
    void explain_extended();
    void set_name_data();
    void set_name();
    void series_says_how_many();
    void folder_warnings_data();
    void folder_warnings();
};

// Only the exact lower-case names parse; capitals, surrounding space or an empty string give
// nullopt, stored here as -1 because the column is an int.
void MapDetectionTest::detection_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1: not a mode

    QTest::newRow("standard") << u"standard"_s << int(engine::Detection::Standard);
    QTest::newRow("extended") << u"extended"_s << int(engine::Detection::Extended);
    QTest::newRow("capitals are not a mode") << u"Extended"_s << -1;
    QTest::newRow("surrounding space is not a mode") << u" standard"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void MapDetectionTest::detection_text()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const std::optional<engine::Detection> detection = engine::detection_from_text(text);
    QCOMPARE(detection ? int(*detection) : -1, expected);
    // For every text that parses, writing the mode back must give the same text, so parsing and
    // writing stay inverse.
    if (detection)
        QCOMPARE(engine::detection_text(*detection), text);
}

// Each stem is judged alone: the detector's folder list holds only that stem, so no sibling rule
// can apply. An empty expected value means detect returned nullopt.
void MapDetectionTest::extended_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("expected"); // empty: no map type

    // Word splitting.
    QTest::newRow("colour word") << u"Oak_Color"_s << u"basecolor"_s;
    // A lower-to-upper case change splits words, so baseColor reads as base plus color.
    QTest::newRow("case change splits baseColor") << u"carpet_texture_baseColor"_s << u"basecolor"_s;
    QTest::newRow("base and color as two words") << u"chessboard_base_color"_s << u"basecolor"_s;
    QTest::newRow("space separates words") << u"Crate_Ambient Occlusion"_s << u"ao"_s;
    QTest::newRow("dot separates words") << u"Oak.Normal"_s << u"normal"_s;
    // Letter-digit boundaries also split, so normal4 yields the word normal and the digits are
    // ignored.
    QTest::newRow("letter-digit boundary") << u"aged-planks1_normal4-ogl"_s << u"normal"_s;
    QTest::newRow("digit after the map word") << u"EBarricade_opacity2"_s << u"opacity"_s;
    QTest::newRow("words run together") << u"plain_heightmap"_s << u"height"_s;
    // An upper-case run followed by a capitalised word splits before the word's capital, so
    // AONormal becomes AO and Normal and gives the packed name ao_normal.
    QTest::newRow("upper-case run before a word") << u"Cave_defaultMat_AONormal"_s << u"ao_normal"_s;
    // Map words match whole words only: bumpy is not bump, Display is not disp, and Chaos holds no
    // ao.
    QTest::newRow("bumpy is not bump") << u"bumpy-rockface1_ao"_s << u"ao"_s;
    QTest::newRow("display is not disp") << u"Display_Panel_Gloss"_s << u"glossiness"_s;
    QTest::newRow("chaos holds no ao") << u"Chaos_Tiles"_s << QString();

    // Resolution and format words.
    QTest::newRow("1K-JPG before the map word") << u"Metal012_1K-JPG_Color"_s << u"basecolor"_s;
    QTest::newRow("resolution after the map word") << u"brick_4_rough_1k"_s << u"roughness"_s;
    QTest::newRow("8-bit and small") << u"Oak_Roughness_8-bit_small"_s << u"roughness"_s;
    QTest::newRow("1024") << u"Oak_Height_1024"_s << u"height"_s;
    QTest::newRow("only resolution words") << u"Oak_4K_small"_s << QString();

    // The map word nearest the end decides.
    QTest::newRow("material word before the map word")
        << u"rough_plaster_brick_02_diff_1k"_s << u"basecolor"_s;
    QTest::newRow("metal before height") << u"Metal_Rusty_Height"_s << u"height"_s;
    QTest::newRow("colour word in the name before bump") << u"cobblestone_color_Bump_1k"_s << u"height"_s;
    QTest::newRow("rough in the name before roughness") << u"Rough_Plastic_roughness"_s << u"roughness"_s;
    // A weak word such as Metal decides only when no name word follows it, whereas a strong word
    // such as Normal still decides with old after it.
    QTest::newRow("weak word followed by a name word") << u"Metal_Plate"_s << QString();
    QTest::newRow("weak word at the end") << u"bamboo-wood-semigloss-metal"_s << u"metallic"_s;
    QTest::newRow("strong word followed by a name word") << u"Barrel_Normal_old"_s << u"normal"_s;

    // Normal conventions.
    QTest::newRow("GL mark") << u"leaves_forest_ground_nor_gl_1k"_s << u"normal"_s;
    QTest::newRow("NormalGL") << u"Asphalt025C_1K-JPG_NormalGL"_s << u"normal"_s;
    QTest::newRow("NormalDX") << u"Asphalt025C_1K-JPG_NormalDX"_s << u"normal_dx"_s;
    QTest::newRow("nor_dx") << u"rock_nor_dx_2k"_s << u"normal_dx"_s;
    QTest::newRow("nordx run together") << u"rock_nordx"_s << u"normal_dx"_s;
    QTest::newRow("unmarked ddn") << u"sponza_arch_ddn"_s << u"normal"_s;

    // Packed maps.
    QTest::newRow("ORM code") << u"props/container1_orm"_s << u"orm"_s;
    QTest::newRow("ARM code, lower case") << u"rusty_metal_04_arm_1k"_s << u"arm"_s;
    QTest::newRow("ARM code, upper case") << u"T_Rock_ARM"_s << u"arm"_s;
    QTest::newRow("Arm as a word is no code") << u"Robot_Arm"_s << QString();
    QTest::newRow("MR code") << u"block_mr"_s << u"metallic_roughness"_s;
    QTest::newRow("HDRP mask map") << u"Rock_MaskMap"_s << u"mask"_s;
    QTest::newRow("MSK") << u"Rock_MSK"_s << u"mask"_s;
    // Joined map words keep their order in the result, so roughnessMetallic and metallicroughness
    // give different names.
    QTest::newRow("joined words in order") << u"Lantern_roughnessMetallic"_s << u"roughness_metallic"_s;
    QTest::newRow("joined words, lower case")
        << u"alien-metal1_metallicroughness"_s << u"metallic_roughness"_s;
    // Albedo keeps its own name inside a pack (albedo_ao), whereas AlbedoTransparency and
    // spelled-out occlusionRoughnessMetallic map to basecolor and orm.
    QTest::newRow("albedo keeps its name in a pack") << u"AlbedoAO"_s << u"albedo_ao"_s;
    QTest::newRow("strong words side by side") << u"Trees_Normal_Smoothness"_s << u"normal_smoothness"_s;
    // A weak word directly before a strong map word is not packed with it; only Normal counts
    // here.
    QTest::newRow("weak word beside a map word") << u"tile_anti_slip_metal_normal"_s << u"normal"_s;
    QTest::newRow("colour with transparency is colour") << u"Props_AlbedoTransparency"_s << u"basecolor"_s;
    QTest::newRow("spelled-out ORM") << u"BoomBox_occlusionRoughnessMetallic"_s << u"orm"_s;
    QTest::newRow("curvature in a pack") << u"Cave_defaultMat_BaseCurvature"_s << u"basecolor_curvature"_s;

    // The other types.
    QTest::newRow("opacity from alpha") << u"cell_arm_alpha"_s << u"opacity"_s;
    QTest::newRow("translucency") << u"Billboard_2K_Translucency"_s << u"translucency"_s;
    QTest::newRow("scattering is translucency") << u"king_shared_scattering"_s << u"translucency"_s;
    QTest::newRow("smoothness is glossiness") << u"Oak_Smoothness"_s << u"glossiness"_s;
    QTest::newRow("emission") << u"door_emission"_s << u"emissive"_s;
    // A near miss with one letter wrong, added or dropped is accepted for longer words; Nrmal is
    // not accepted, because short words get no near-miss matching.
    QTest::newRow("misspelt metallic") << u"EBarricade_Metalic"_s << u"metallic"_s;
    QTest::newRow("letter added to albedo") << u"T_Cardboard_Albeido"_s << u"basecolor"_s;
    QTest::newRow("letter dropped from displacement") << u"Rock_Displacment_2K"_s << u"height"_s;
    QTest::newRow("short words have no near misses") << u"Rock_Nrmal"_s << QString();
    // A channel code is read with or without hyphens, so R-M-A and RMA both give rma.
    QTest::newRow("hyphen-joined channel code") << u"Rock_R-M-A"_s << u"rma"_s;
    QTest::newRow("hyphen-joined ORM before a resolution") << u"Rock_O-R-M_2K"_s << u"orm"_s;
    QTest::newRow("channel code written together") << u"Rock_RMA"_s << u"rma"_s;

    // Engine and tool marks after the map word.
    QTest::newRow("Unity after a weak word") << u"Oak_Metal_Unity"_s << u"metallic"_s;
    QTest::newRow("UE4") << u"Oak_Color_UE4"_s << u"basecolor"_s;
    QTest::newRow("LOD0") << u"venodhb_2K_Normal_LOD0"_s << u"normal"_s;
    QTest::newRow("VAR1") << u"Oak_Rough_VAR1"_s << u"roughness"_s;
    QTest::newRow("UDIM tile") << u"Oak_Color.1001"_s << u"basecolor"_s;
    QTest::newRow("u mark") << u"Oak_Metal_u"_s << u"metallic"_s;
    QTest::newRow("version") << u"Oak_Rough_v2"_s << u"roughness"_s;

    // No type: other maps, pictures that are no maps, hashes.
    QTest::newRow("cavity") << u"Braided_Steel_Cable_cavity"_s << QString();
    QTest::newRow("cavity before ao") << u"Clean_Grass_cavity_ao"_s << QString();
    QTest::newRow("cavity run into the name") << u"Mudcavity_ao"_s << QString();
    QTest::newRow("clear-coat roughness") << u"Carbon_Fiber_coatRoughness"_s << QString();
    QTest::newRow("detail normal") << u"Rock_DetailNormal"_s << QString();
    QTest::newRow("anisotropy") << u"Carbon_Fiber_anisotropyAngle"_s << QString();
    QTest::newRow("blend mask") << u"brick_dirt_mask"_s << QString();
    QTest::newRow("reflection mask") << u"arm_showroom_refl"_s << QString();
    QTest::newRow("curvature alone") << u"Rock_Curvature"_s << QString();
    QTest::newRow("preview after a map word") << u"Oak_Color_Preview"_s << QString();
    QTest::newRow("thumbnail") << u"Oak_thumbnail"_s << QString();
    QTest::newRow("environment map") << u"Sky_Env_Normal"_s << QString();
    QTest::newRow("macOS resource fork") << u"._Oak_Color"_s << QString();
    QTest::newRow("hash") << u"d41d8cd98f00b204e9800998ecf8427e"_s << QString();
    QTest::newRow("hash beginning with ao") << u"ao3f9c1d2e"_s << QString();
    QTest::newRow("digits only") << u"6772804448157695701"_s << QString();
    // A non-ASCII letter in a name word does not stop the map word after it from being read.
    QTest::newRow("non-ASCII name word") << u"Ölfarbe_Normal"_s << u"normal"_s;
    QTest::newRow("empty") << QString() << QString();
}

void MapDetectionTest::extended()
{
    QFETCH(QString, stem);
    QFETCH(QString, expected);
    const engine::MapTypeDetector detector(engine::Detection::Extended, QStringList{stem});
    // value_or(QString()) turns nullopt into the empty expected value used by the no-type rows.
    QCOMPARE(detector.detect(stem).value_or(QString()), expected);
}

// These rows give the same detector a whole folder, so readings that depend on sibling stems can
// be checked.
void MapDetectionTest::extended_in_folder_data()
{
    QTest::addColumn<QStringList>("folder");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("expected");

    // Single letters are read as channels only when several siblings of one base carry letters. A
    // letter alone, or variant letters such as A, B and D, gives no type.
    const QStringList rock = {u"T_Rock_A"_s, u"T_Rock_N"_s, u"T_Rock_R"_s};
    QTest::newRow("A beside other letters") << rock << u"T_Rock_A"_s << u"basecolor"_s;
    QTest::newRow("N beside other letters") << rock << u"T_Rock_N"_s << u"normal"_s;
    QTest::newRow("letter before a resolution")
        << QStringList{u"Oak_N_2K"_s, u"Oak_R_2K"_s} << u"Oak_N_2K"_s << u"normal"_s;
    QTest::newRow("N with a DX mark")
        << QStringList{u"Oak_N_DX"_s, u"Oak_R"_s} << u"Oak_N_DX"_s << u"normal_dx"_s;
    QTest::newRow("lone letter") << QStringList{u"T_Rock_N"_s, u"T_Rock_Color"_s} << u"T_Rock_N"_s
                                 << QString();
    QTest::newRow("variant letters are no channels")
        << QStringList{u"Tiles_A"_s, u"Tiles_B"_s, u"Tiles_D"_s} << u"Tiles_A"_s << QString();
    // A letter run into a word, as in Rock3D, is not a channel letter.
    QTest::newRow("letter joined to a word is no letter")
        << QStringList{u"O3DETopiary_N"_s, u"O3DETopiary_R"_s, u"Rock3D"_s} << u"Rock3D"_s << QString();
    // A is ambient occlusion when a colour code such as bc shares its base; A of a base without
    // one is base colour.
    QTest::newRow("A beside a colour word is occlusion")
        << QStringList{u"firewood_a"_s, u"firewood_bc"_s, u"firewood_n"_s, u"firewood_r"_s} << u"firewood_a"_s
        << u"ao"_s;
    QTest::newRow("A of another set beside a colour word")
        << QStringList{u"log_a"_s, u"firewood_bc"_s, u"firewood_n"_s, u"log_n"_s} << u"log_a"_s
        << u"basecolor"_s;
    QTest::newRow("letter beside short codes")
        << QStringList{u"block_bc"_s, u"block_mr"_s, u"block_n"_s} << u"block_n"_s << u"normal"_s;
    // D is height beside an A of the same base and diffuse colour otherwise. S is specular beside
    // a diffuse D, but beside an A it is left untyped.
    QTest::newRow("D beside A is displacement")
        << QStringList{u"T_Wall_A"_s, u"T_Wall_D"_s, u"T_Wall_N"_s} << u"T_Wall_D"_s << u"height"_s;
    QTest::newRow("D without A is diffuse")
        << QStringList{u"stone_d"_s, u"stone_s"_s, u"stone_h"_s} << u"stone_d"_s << u"basecolor"_s;
    QTest::newRow("S beside a diffuse D")
        << QStringList{u"stone_d"_s, u"stone_s"_s, u"stone_h"_s} << u"stone_s"_s << u"specular"_s;
    QTest::newRow("S beside A is unclear")
        << QStringList{u"T_X_A"_s, u"T_X_N"_s, u"T_X_S"_s} << u"T_X_S"_s << QString();
    QTest::newRow("letters in any case")
        << QStringList{u"T_MoldyCarpet_A"_s, u"T_MoldyCarpet_O"_s} << u"T_MoldyCarpet_O"_s << u"ao"_s;
    // A bare name with no map word is base colour when siblings extend it with map suffixes or
    // letters. It gets no type when a sibling already supplies colour, when only longer names such
    // as lionhead follow it, when its siblings have no type, or when it is a preview.
    QTest::newRow("bare name beside suffixed maps")
        << QStringList{u"lion"_s, u"lion_ddn"_s, u"lion2_ddn"_s} << u"lion"_s << u"basecolor"_s;
    QTest::newRow("bare name beside letters")
        << QStringList{u"dirt"_s, u"dirt_n"_s, u"dirt_r"_s} << u"dirt"_s << u"basecolor"_s;
    QTest::newRow("bare name that holds an other-map word")
        << QStringList{u"lava_flow"_s, u"lava_flow_e"_s, u"lava_flow_n"_s} << u"lava_flow"_s
        << u"basecolor"_s;
    QTest::newRow("bare name beside its colour map")
        << QStringList{u"Asphalt025C"_s, u"Asphalt025C_1K-JPG_Color"_s, u"Asphalt025C_1K-JPG_NormalGL"_s}
        << u"Asphalt025C"_s << QString();
    QTest::newRow("bare name beside longer names only")
        << QStringList{u"lion"_s, u"lionhead_ddn"_s} << u"lion"_s << QString();
    QTest::newRow("bare name beside untyped siblings")
        << QStringList{u"Bishop"_s, u"Bishop_geom"_s, u"Bishop_look"_s} << u"Bishop"_s << QString();
    QTest::newRow("preview is no bare colour")
        << QStringList{u"Oak_Preview"_s, u"Oak_Preview_n"_s, u"Oak_Preview_r"_s} << u"Oak_Preview"_s
        << QString();
    // The stem need not be in the folder list: T_Rock_O is read against the letters of T_Rock_A,
    // T_Rock_N and T_Rock_R.
    QTest::newRow("stem not given to the detector") << rock << u"T_Rock_O"_s << u"ao"_s;

    // A folder read as material sets.
    QTest::newRow("bare name without a colour sibling is the colour")
        << QStringList{u"Oak"_s, u"Oak_Normal"_s, u"Oak_Roughness"_s} << u"Oak"_s << u"basecolor"_s;
    QTest::newRow("bare name with a colour sibling is no map")
        << QStringList{u"Oak"_s, u"Oak_Color"_s, u"Oak_Normal"_s} << u"Oak"_s << QString();
    // Wood is only the first word of WoodFloor, so it is not that set's bare name, whereas Earth
    // before the case change of EarthNormal is.
    QTest::newRow("bare name of another set's first word")
        << QStringList{u"Wood"_s, u"WoodFloor_Normal"_s, u"WoodFloor_Roughness"_s} << u"Wood"_s << QString();
    QTest::newRow("bare name before a case change")
        << QStringList{u"Earth"_s, u"EarthNormal"_s, u"EarthSpec"_s} << u"Earth"_s << u"basecolor"_s;
    QTest::newRow("N beside the set's bare name")
        << QStringList{u"ball"_s, u"ball_n"_s, u"grass"_s, u"grass_n"_s} << u"ball_n"_s << u"normal"_s;
    QTest::newRow("bare name beside its N")
        << QStringList{u"ball"_s, u"ball_n"_s} << u"ball"_s << u"basecolor"_s;
    // A single letter such as t beside a bare name of the same base is read as a copy, not a
    // channel, and gets no type.
    QTest::newRow("another letter beside a bare name is a copy")
        << QStringList{u"snowflake1"_s, u"snowflake1_t"_s, u"snowflake2"_s, u"snowflake2_t"_s}
        << u"snowflake1_t"_s << QString();
    // A qualifier word shared by all members of a set (coat, clearcoat) is treated as part of the
    // set name, so the map word after it is read. A qualifier joined to its map word, or not
    // shared by the set, still blocks the type.
    QTest::newRow("shared name holds no qualifier")
        << QStringList{u"coat_baseColor"_s, u"coat_metallicRoughness"_s} << u"coat_baseColor"_s
        << u"basecolor"_s;
    QTest::newRow("shared name holds no qualifier before a map word")
        << QStringList{u"paint_clearcoat_normal"_s, u"paint_clearcoat_roughness"_s}
        << u"paint_clearcoat_normal"_s << u"normal"_s;
    QTest::newRow("qualifier joined to its map word stays")
        << QStringList{u"Carbon_Fiber_coatOpacity"_s, u"Carbon_Fiber_coatRoughness"_s}
        << u"Carbon_Fiber_coatRoughness"_s << QString();
    QTest::newRow("qualifier the set does not share stays")
        << QStringList{u"Clean_Grass_albedo"_s, u"Clean_Grass_cavity_ao"_s} << u"Clean_Grass_cavity_ao"_s
        << QString();
    // For names run together, the common prefix is taken as the set name, and it is cut back when
    // it runs into a map word, as woodfloordiffuse and woodfloordisp do.
    QTest::newRow("words written together after the shared name")
        << QStringList{u"woodfloordiffuse2"_s, u"woodfloornormal2"_s} << u"woodfloordiffuse2"_s
        << u"basecolor"_s;
    QTest::newRow("shared name shorter than a neighbour's")
        << QStringList{u"woodfloordiffuse1"_s, u"woodfloordiffuse2"_s, u"woodfloordiffuse3"_s,
                       u"woodfloornormal1"_s}
        << u"woodfloordiffuse2"_s << u"basecolor"_s;
    QTest::newRow("shared name cut back to a known word")
        << QStringList{u"woodfloordiffuse"_s, u"woodfloordisp"_s} << u"woodfloordiffuse"_s << u"basecolor"_s;
    // A map word that begins both stems stays the images' map word and is not taken into the set
    // name.
    QTest::newRow("a map word two images begin with stays theirs")
        << QStringList{u"Oak_Normal"_s, u"Oak_NormalDX"_s} << u"Oak_Normal"_s << u"normal"_s;
    // Three or more numbered images of one type form a series and lose their type, and so does an
    // unnumbered image of the same form beside them. Two images, several types, resolution
    // variants or differently named maps form no series.
    QTest::newRow("numbered series of one type")
        << QStringList{u"Pattern_Alpha_01"_s, u"Pattern_Alpha_02"_s, u"Pattern_Alpha_03"_s, u"Fx_01"_s}
        << u"Pattern_Alpha_02"_s << QString();
    QTest::newRow("numbered brushes")
        << QStringList{u"Brush_01_alpha"_s, u"Brush_02_alpha"_s, u"Brush_03_alpha"_s, u"Brush_Big_alpha"_s}
        << u"Brush_Big_alpha"_s << QString();
    QTest::newRow("two numbered images are no series")
        << QStringList{u"Brush_01_alpha"_s, u"Brush_02_alpha"_s} << u"Brush_01_alpha"_s << u"opacity"_s;
    QTest::newRow("numbered materials are no series")
        << QStringList{u"Wood_01_Color"_s,  u"Wood_02_Color"_s,  u"Wood_03_Color"_s,
                       u"Wood_01_Normal"_s, u"Wood_02_Normal"_s, u"Wood_03_Normal"_s}
        << u"Wood_02_Color"_s << u"basecolor"_s;
    QTest::newRow("resolutions of one map are no series")
        << QStringList{u"rock_rough_1K"_s, u"rock_rough_2048"_s, u"rock_rough_4K"_s} << u"rock_rough_4K"_s
        << u"roughness"_s;
    QTest::newRow("differently named maps of one type are no series")
        << QStringList{u"doblez_normal"_s, u"rascado_normal"_s, u"scratches_normal"_s} << u"rascado_normal"_s
        << u"normal"_s;
}

void MapDetectionTest::extended_in_folder()
{
    QFETCH(QStringList, folder);
    QFETCH(QString, stem);
    QFETCH(QString, expected);
    const engine::MapTypeDetector detector(engine::Detection::Extended, folder);
    QCOMPARE(detector.detect(stem).value_or(QString()), expected);
    // explain must reach the same type as detect for every row.
    QCOMPARE(detector.explain(stem).type.value_or(QString()), expected);
}

// The stems are ones that extended mode reads differently, plus table traps and an empty stem.
void MapDetectionTest::standard_equals_detect_map_type_data()
{
    QTest::addColumn<QString>("stem");

    // Names the extended mode reads differently, and the table's own traps.
    for (const char16_t* stem :
         {u"Metal_Rusty_Height", u"Oak_Color", u"Metal012_1K-JPG_Color", u"T_Rock_A", u"T_Rock_N", u"lion",
          u"lion_ddn", u"rock_nor_dx_2k", u"block_mr", u"Oak_Color_Preview", u"Display_Panel_Gloss",
          u"GSG_MC012_A345_Normal", u"Enormous_Rock_Height", u"OAK_GLOSS\u0130", u"Chaos_Tiles_Gloss", u""})
        QTest::newRow(qPrintable(QString::fromUtf16(stem))) << QString::fromUtf16(stem);
}

void MapDetectionTest::standard_equals_detect_map_type()
{
    QFETCH(QString, stem);
    // The folder holds siblings that would change an extended reading.
    const engine::MapTypeDetector detector(engine::Detection::Standard,
                                           QStringList{stem, u"T_Rock_R"_s, u"lion"_s, u"firewood_bc"_s});
    QCOMPARE(detector.detect(stem), engine::detect_map_type(stem));
    QCOMPARE(detector.explain(stem).type, engine::detect_map_type(stem));
}

// In standard mode explain reports the matched keyword and its position. last_map_word and
// earlier_words are filled only when an earlier keyword, rather than the last one, decided.
void MapDetectionTest::explain_standard_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("word");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<QString>("last_map_word");
    QTest::addColumn<QStringList>("earlier_words");

    QTest::newRow("last word decides")
        << u"Oak_Normal"_s << u"normal"_s << u"Normal"_s << qsizetype(4) << QString() << QStringList();
    // The earlier keyword Metal decides over Height, so Height is recorded as the last map word
    // and Metal as the earlier word.
    QTest::newRow("earlier row beats the last word")
        << u"Metal_Rusty_Height"_s << u"metallic"_s << u"Metal"_s << qsizetype(0) << u"Height"_s
        << QStringList{u"Metal"_s};
    // Standard mode matches keywords inside words, so norm inside Enormous at position 1 decides.
    QTest::newRow("keyword inside a name word") << u"Enormous_Rock_Height"_s << u"normal"_s << u"norm"_s
                                                << qsizetype(1) << u"Height"_s << QStringList{u"norm"_s};
    // When the last keyword decides, the earlier Metal is not reported.
    QTest::newRow("earlier word that lost is no warning")
        << u"Metal_Plate_Roughness"_s << u"roughness"_s << u"Roughness"_s << qsizetype(12) << QString()
        << QStringList();
    QTest::newRow("two earlier words")
        << u"normal_metal_roughness_height"_s << u"normal"_s << u"normal"_s << qsizetype(0) << u"height"_s
        << QStringList{u"normal"_s, u"metal"_s, u"roughness"_s};
    // At one position the longest keyword is taken, so metallic wins over metal.
    QTest::newRow("longest keyword at a place") << u"oak_metallic_ao"_s << u"metallic"_s << u"metallic"_s
                                                << qsizetype(4) << u"ao"_s << QStringList{u"metallic"_s};
    QTest::newRow("id prefix is not read") << u"GSG_MC012_A345_Normal"_s << u"normal"_s << u"Normal"_s
                                           << qsizetype(15) << QString() << QStringList();
    // With no keyword the position is -1 and every text field is empty.
    QTest::newRow("no keyword") << u"Oak_Preview"_s << QString() << QString() << qsizetype(-1) << QString()
                                << QStringList();
}

void MapDetectionTest::explain_standard()
{
    QFETCH(QString, stem);
    QFETCH(QString, type);
    QFETCH(QString, word);
    QFETCH(qsizetype, position);
    QFETCH(QString, last_map_word);
    QFETCH(QStringList, earlier_words);
    const engine::MapTypeDetector detector(engine::Detection::Standard, QStringList{stem});
    const engine::MapTypeDecision decision = detector.explain(stem);
    QCOMPARE(decision.type.value_or(QString()), type);
    // The basis is Keyword exactly when a type was found, and decided_by_earlier_word is set
    // exactly when last_map_word is non-empty.
    QCOMPARE(decision.basis, type.isEmpty() ? engine::DecisionBasis::None : engine::DecisionBasis::Keyword);
    QCOMPARE(decision.word, word);
    QCOMPARE(decision.word_position, position);
    QCOMPARE(decision.last_map_word, last_map_word);
    QCOMPARE(decision.decided_by_earlier_word, !last_map_word.isEmpty());
    QCOMPARE(decision.earlier_words, earlier_words);
}

// In extended mode, basis names the rule that gave the type and no_type_reason says why none was
// given. word is the stem text that decided, and it may span separators such as nor_gl or
// base_color.
void MapDetectionTest::explain_extended_data()
{
    QTest::addColumn<QStringList>("folder");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("type");
    QTest::addColumn<engine::DecisionBasis>("basis");
    QTest::addColumn<engine::NoTypeReason>("reason");
    QTest::addColumn<QString>("word");

    using B = engine::DecisionBasis;
    using R = engine::NoTypeReason;
    QTest::newRow("map word with its GL mark") << QStringList() << u"Asphalt025C_1K-JPG_NormalGL"_s
                                               << u"normal"_s << B::MapWord << R::NotNone << u"NormalGL"_s;
    QTest::newRow("separated GL mark")
        << QStringList() << u"leaves_nor_gl_1k"_s << u"normal"_s << B::MapWord << R::NotNone << u"nor_gl"_s;
    QTest::newRow("two words of one channel") << QStringList() << u"chessboard_base_color"_s << u"basecolor"_s
                                              << B::MapWord << R::NotNone << u"base_color"_s;
    QTest::newRow("later word, no earlier words")
        << QStringList() << u"Metal_Rusty_Height"_s << u"height"_s << B::MapWord << R::NotNone << u"Height"_s;
    QTest::newRow("packed words") << QStringList() << u"Lantern_roughnessMetallic"_s
                                  << u"roughness_metallic"_s << B::PackedWords << R::NotNone
                                  << u"roughnessMetallic"_s;
    QTest::newRow("packed code") << QStringList() << u"car_orm"_s << u"orm"_s << B::PackedCode << R::NotNone
                                 << u"orm"_s;
    QTest::newRow("channel letter") << QStringList{u"T_Rock_N"_s, u"T_Rock_R"_s} << u"T_Rock_N"_s
                                    << u"normal"_s << B::ChannelLetter << R::NotNone << u"N"_s;
    QTest::newRow("bare name") << QStringList{u"lion"_s, u"lion_ddn"_s} << u"lion"_s << u"basecolor"_s
                               << B::BareName << R::NotNone << QString();
    QTest::newRow("other map") << QStringList() << u"Cable_cavity"_s << QString() << B::None << R::OtherMap
                               << u"cavity"_s;
    // A qualified word is reported whole, so the reason text shows both cavity and ao.
    QTest::newRow("qualified map word")
        << QStringList() << u"Grass_cavity_ao"_s << QString() << B::None << R::OtherMap << u"cavity_ao"_s;
    QTest::newRow("not a map") << QStringList() << u"Oak_Color_Preview"_s << QString() << B::None
                               << R::NotAMap << u"Preview"_s;
    QTest::newRow("no map word") << QStringList() << u"Oak_Plank"_s << QString() << B::None << R::NoMapWord
                                 << QString();
    QTest::newRow("lone letter") << QStringList{u"T_Rock_N"_s} << u"T_Rock_N"_s << QString() << B::None
                                 << R::LoneLetter << u"N"_s;
    QTest::newRow("the set's preview") << QStringList{u"Oak"_s, u"Oak_Color"_s} << u"Oak"_s << QString()
                                       << B::None << R::SetPreview << QString();
    // For a series, the word is the series' shared word, Alpha.
    QTest::newRow("one of a series") << QStringList{u"P_Alpha_1"_s, u"P_Alpha_2"_s, u"P_Alpha_3"_s}
                                     << u"P_Alpha_3"_s << QString() << B::None << R::Series << u"Alpha"_s;
    QTest::newRow("hyphen-joined code")
        << QStringList() << u"Rock_R-M-A"_s << u"rma"_s << B::PackedCode << R::NotNone << u"R-M-A"_s;
    QTest::newRow("near miss") << QStringList() << u"Oak_Albeido"_s << u"basecolor"_s << B::MapWord
                               << R::NotNone << u"Albeido"_s;
}

void MapDetectionTest::explain_extended()
{
    QFETCH(QStringList, folder);
    QFETCH(QString, stem);
    QFETCH(QString, type);
    QFETCH(engine::DecisionBasis, basis);
    QFETCH(engine::NoTypeReason, reason);
    QFETCH(QString, word);
    const engine::MapTypeDetector detector(engine::Detection::Extended, folder);
    const engine::MapTypeDecision decision = detector.explain(stem);
    QCOMPARE(decision.type.value_or(QString()), type);
    QCOMPARE(decision.basis, basis);
    QCOMPARE(decision.no_type_reason, reason);
    QCOMPARE(decision.word, word);
    // The position is checked against the first occurrence of the word in the stem, so each row's
    // word first appears where it matched.
    QCOMPARE(decision.word_position, word.isEmpty() ? qsizetype(-1) : stem.indexOf(word));
    // Extended mode never fills the earlier-word fields; they belong to standard mode only.
    QVERIFY(!decision.decided_by_earlier_word);
    QVERIFY(decision.earlier_words.isEmpty());
}

// The set name is the stem without its map word, letter, resolution and format words, keeping a
// material number such as 02. It is empty when the stem is only a map name or has no type.
void MapDetectionTest::set_name_data()
{
    QTest::addColumn<QStringList>("folder");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("set_name");

    QTest::newRow("resolution and format dropped")
        << QStringList() << u"Metal012_1K-JPG_Color"_s << u"Metal012"_s;
    QTest::newRow("number of the material kept")
        << QStringList() << u"rough_plaster_brick_02_diff_1k"_s << u"rough_plaster_brick_02"_s;
    QTest::newRow("word joined to the map word") << QStringList() << u"EarthNormal"_s << u"Earth"_s;
    QTest::newRow("channel letter") << QStringList{u"T_Rock_A"_s, u"T_Rock_N"_s} << u"T_Rock_N"_s
                                    << u"T_Rock"_s;
    QTest::newRow("bare name") << QStringList{u"lion"_s, u"lion_ddn"_s} << u"lion"_s << u"lion"_s;
    QTest::newRow("bare map name") << QStringList() << u"albedo"_s << QString();
    QTest::newRow("no type, no set") << QStringList() << u"Oak_Preview"_s << QString();
}

void MapDetectionTest::set_name()
{
    QFETCH(QStringList, folder);
    QFETCH(QString, stem);
    QFETCH(QString, set_name);
    const engine::MapTypeDetector detector(engine::Detection::Extended, folder);
    QCOMPARE(detector.explain(stem).set_name, set_name);
    // Standard mode never yields a set name, whatever the folder.
    QCOMPARE(engine::MapTypeDetector(engine::Detection::Standard, folder).explain(stem).set_name, QString());
}

// Worked example: four Decal_NN_Color images make one series of four of type basecolor; Oak_Color
// and Oak_Normal are not part of it.
void MapDetectionTest::series_says_how_many()
{
    const QStringList folder{u"Decal_01_Color"_s, u"Decal_02_Color"_s, u"Decal_03_Color"_s,
                             u"Decal_04_Color"_s, u"Oak_Color"_s,      u"Oak_Normal"_s};
    const engine::MapTypeDetector detector(engine::Detection::Extended, folder);
    const engine::MapTypeDecision decision = detector.explain(u"Decal_03_Color"_s);
    QCOMPARE(decision.type, std::nullopt);
    QCOMPARE(decision.no_type_reason, engine::NoTypeReason::Series);
    QCOMPARE(decision.series_images, 4);
    QCOMPARE(decision.series_type, u"basecolor"_s);
    // The material set beside the series keeps its types.
    QCOMPARE(detector.detect(u"Oak_Color"_s), u"basecolor"_s);
}

namespace {

// A warning as one comparable text: kind and fields.
QString describe(const engine::FolderWarning& w)
{
    // The kind is written as its integer value and every field follows in a fixed order, joined by
    // bars, so empty fields show as adjacent bars in the expected texts.
    return QString::number(int(w.kind)) + u'|' + w.folder + u'|' + w.file_name + u'|' + w.other_file_name +
           u'|' + w.new_name + u'|' + w.map_type + u'|' + w.word + u'|' + w.last_map_word;
}

} // namespace

// Every list is judged as the folder Set. A SameNewName warning comes when two images would be
// renamed to the same Set_<type> name with the same suffix. DecidedByEarlierWord comes when
// standard mode let an earlier keyword decide, and MissingMap when no normal or base-colour map is
// found. Non-image files are ignored.
void MapDetectionTest::folder_warnings_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected");

    const int standard = int(engine::Detection::Standard);
    const int extended = int(engine::Detection::Extended);
    const QString same = QString::number(int(engine::FolderWarningKind::SameNewName));
    const QString earlier = QString::number(int(engine::FolderWarningKind::DecidedByEarlierWord));
    const QString missing = QString::number(int(engine::FolderWarningKind::MissingMap));

    // oak_nrm and oak_normal would both become Set_normal.png, so one warning names both files and
    // the clashing new name.
    QTest::newRow("second image to the same name")
        << QStringList{u"oak_nrm.png"_s, u"oak_normal.png"_s, u"oak_albedo.png"_s} << standard
        << QStringList{same + u"|Set|oak_nrm.png|oak_normal.png|Set_normal.png|||"_s};
    // The suffix is part of the clash test: Set_normal.png and Set_normal.jpg do not collide.
    QTest::newRow("the same name in another suffix is no clash")
        << QStringList{u"oak_nrm.png"_s, u"oak_normal.jpg"_s, u"oak_albedo.png"_s} << standard
        << QStringList();
    // An image that already carries the target name, such as Set_normal.png, counts as holding it.
    QTest::newRow("name held by an image already named")
        << QStringList{u"Set_normal.png"_s, u"a_nrm.png"_s, u"a_albedo.png"_s} << standard
        << QStringList{same + u"|Set|a_nrm.png|Set_normal.png|Set_normal.png|||"_s};
    QTest::newRow("a renamed image frees its name")
        << QStringList{u"Set_roughness.png"_s, u"Set_roughness_x.png"_s, u"b_albedo.png"_s, u"b_normal.png"_s}
        << standard
        << QStringList{same + u"|Set|Set_roughness_x.png|Set_roughness.png|Set_roughness.png|||"_s};
    // The expected fields carry the type metallic, the deciding word Metal and the last map word
    // Height.
    QTest::newRow("decided by an earlier word")
        << QStringList{u"Metal_Rusty_Height.png"_s, u"Oak_Albedo.png"_s, u"Oak_Normal.png"_s} << standard
        << QStringList{earlier + u"|Set|Metal_Rusty_Height.png|||metallic|Metal|Height"_s};
    QTest::newRow("extended reads the last word")
        << QStringList{u"Metal_Rusty_Height.png"_s, u"Oak_Albedo.png"_s, u"Oak_Normal.png"_s} << extended
        << QStringList();
    QTest::newRow("no normal map") << QStringList{u"Oak_Color.jpg"_s, u"readme.txt"_s} << extended
                                   << QStringList{missing + u"|Set||||normal||"_s};
    // In standard mode, Oak_Color.jpg is not counted as base colour, so basecolor is reported
    // missing.
    QTest::newRow("no base colour in standard mode")
        << QStringList{u"Oak_Color.jpg"_s, u"Oak_Normal.jpg"_s} << standard
        << QStringList{missing + u"|Set||||basecolor||"_s};
    // Packed maps count for each channel they hold, so AlbedoAO and AONormal cover both colour and
    // normal.
    QTest::newRow("packed maps hold colour and normal")
        << QStringList{u"Boat_AlbedoAO.tif"_s, u"Cave_AONormal.tif"_s} << extended << QStringList();
    QTest::newRow("channel letters") << QStringList{u"T_Rock_A.png"_s, u"T_Rock_N.png"_s, u"T_Rock_R.png"_s}
                                     << extended << QStringList();
    // With no image in the list no warning is raised, not even a missing-map warning.
    QTest::newRow("no images") << QStringList{u"readme.txt"_s, u"Oak.mtlx"_s} << standard << QStringList();
}

void MapDetectionTest::folder_warnings()
{
    QFETCH(QStringList, files);
    QFETCH(int, mode);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const engine::FolderWarning& warning :
         engine::folder_warnings(files, u"Set"_s, engine::Detection(mode)))
        got << describe(warning);
    QCOMPARE(got, expected);
}

// The generated main runs without a GUI application; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(MapDetectionTest)
#include "test_map_detection.moc"
