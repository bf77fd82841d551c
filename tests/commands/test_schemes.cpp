// Map-name schemes through Preview, Apply, Undo and explain: every built-in
// scheme on a folder with every map type (packed maps and DirectX normals
// among them), names a scheme already gave, and a studio's schemes from a
// rules file, good and broken.

#include "commands/commands.h"
#include "commands/explain.h"
#include "commands/map_rules_file.h"
#include "commands/rename.h"
#include "commands/undo.h"
#include "engine/path.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class BoxPrompter : public commands::Prompter
{
public:
    // Boxes in the order they were shown. Tests clear it between checks that each expect their own
    // boxes.
    QStringList boxes;
    void show_error(const QString& title, const QString& text) override { boxes << title + u": "_s + text; }
    void show_warning(const QString& title, const QString& text) override { boxes << title + u": "_s + text; }
    // Always yes, so a run that asks for confirmation goes on without anyone at the keyboard.
    bool ask_yes_no(const QString&, const QString&) override { return true; }
};

// One image of every type extended detection gives, in the order of the
// folder's listing, with the type it is read as.
const QList<std::pair<QString, QString>> EVERY_TYPE = {
    {u"Rock_AO.png"_s, u"ao"_s},
    {u"Rock_AORM.png"_s, u"aorm"_s},
    {u"Rock_ARM.png"_s, u"arm"_s},
    {u"Rock_AlbedoAO.png"_s, u"albedo_ao"_s},
    {u"Rock_Color.png"_s, u"basecolor"_s},
    {u"Rock_Emissive.png"_s, u"emissive"_s},
    {u"Rock_Glossiness.png"_s, u"glossiness"_s},
    {u"Rock_Height.png"_s, u"height"_s},
    {u"Rock_MR.png"_s, u"metallic_roughness"_s},
    {u"Rock_MRA.png"_s, u"mra"_s},
    {u"Rock_MSLL.png"_s, u"msll"_s},
    {u"Rock_MaskMap.png"_s, u"mask"_s},
    {u"Rock_Metallic.png"_s, u"metallic"_s},
    {u"Rock_NormalDX.png"_s, u"normal_dx"_s},
    {u"Rock_NormalGL.png"_s, u"normal"_s},
    {u"Rock_ORM.png"_s, u"orm"_s},
    {u"Rock_Opacity.png"_s, u"opacity"_s},
    {u"Rock_RM.png"_s, u"roughness_metallic"_s},
    {u"Rock_RMA.png"_s, u"rma"_s},
    {u"Rock_RMO.png"_s, u"rmo"_s},
    {u"Rock_Roughness.png"_s, u"roughness"_s},
    {u"Rock_Specular.png"_s, u"specular"_s},
    {u"Rock_Translucency.png"_s, u"translucency"_s},
};

// Builds the paths that make_tree is given, relative to the tree root, in the order of EVERY_TYPE.
// For "Rock" the first is "Rock/Rock_AO.png".
QStringList every_type_files(const QString& folder)
{
    QStringList files;
    for (const auto& [name, type] : EVERY_TYPE)
        files << folder + u'/' + name;
    return files;
}

// Truncates the file first, so a second write replaces the whole rules file rather than leaving
// the old text after the new.
void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The file lines of a dry run of `folder` alone, files only.
QStringList file_lines(const QString& root, const engine::NameScheme& scheme, engine::Detection detection)
{
    // Subfolder renaming is off, so the only lines between the first and last are about files. The
    // root is the tree itself, so the folder holding the images supplies {folder}.
    engine::RenameParameters p;
    p.root = engine::Path(root);
    p.rename_subfolders = false;
    p.detection = detection;
    p.scheme = scheme;
    QStringList lines;
    // Every line that rename_assets reports is collected in order, header and footer included.
    commands::rename_assets(p, [&lines](const QString& line) { lines << line; });
    // mid(1, size - 2) keeps everything except the first and last line. Five lines ["Found…", a,
    // b, c, "Processing complete"] give [a, b, c].
    return lines.mid(1, lines.size() - 2); // without "Found" and "Processing complete"
}

// Whether `new_name` names another file of the folder of every type: where
// names ignore letter case, `Rock_orm.png` names `Rock_ORM.png`, and the
// rename of `Rock_ARM.png` to it is skipped.
bool names_another(const QString& new_name, const QString& name)
{
    // The entry for `name` itself is passed over, so a rename that only changes letter case of the
    // same file is not counted as a clash. When same_name finds no other entry, the test expects a
    // plain DRY RUN line instead of a SKIP.
    return std::any_of(EVERY_TYPE.cbegin(), EVERY_TYPE.cend(), [&](const auto& entry) {
        return entry.first != name && engine::same_name(entry.first, new_name);
    });
}

// Lines sorted, for lists whose files come in the system's name order, which
// on Windows takes no notice of letter case.
QStringList sorted(QStringList lines)
{
    // QStringList::sort puts both sides in one order whatever order the folder was listed in.
    // Sorting only reorders, so each expected line must still be present, and as many times.
    lines.sort();
    return lines;
}

// "studio" puts the word before the folder and gives words only to basecolor and albedo_ao, so
// every other type has no word under it. "unreal-dx" takes unreal's pattern and words and replaces
// only normal's word: Oak_NormalGL.png becomes T_Oak_N_GL.png, while normal_dx keeps unreal's N.
const QByteArray STUDIO_RULES = R"({
  "tessoran_rules": 1,
  "schemes": {
    "studio": {"pattern": "{type}_{folder}", "words": {"basecolor": "Diffuse", "albedo_ao": "DiffuseAO"}},
    "unreal-dx": {"based_on": "unreal", "words": {"normal": "N_GL"}}
  }
}
)";

} // namespace

// Each slot runs as its own case. A slot ending in _data feeds its rows to the slot of the same
// name without that ending.
class SchemesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void every_scheme_on_every_type_data();
    void every_scheme_on_every_type();
    void apply_then_undo_under_a_scheme();
    void names_a_scheme_gave_stay();
    void explain_follows_the_scheme();
    void studio_schemes();
    void scheme_mistakes_data();
    void scheme_mistakes();
    void schemes_that_cannot_be_had();
};

// One row per built-in scheme. The prefix goes before "Rock_", so the unreal row turns the AO
// image into "T_Rock_AO.png".
void SchemesTest::every_scheme_on_every_type_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("prefix");
    // The word each image gets, in the order of EVERY_TYPE; "-": no word.
    QTest::addColumn<QStringList>("words");

    // Words equal the type names in lower case, so nearly every name still changes. "Rock_AO.png"
    // is expected to become "Rock_ao.png", because the exact comparison below tells case apart.
    QTest::newRow("tessoran") << u"tessoran"_s << QString()
                              << QStringList{u"ao"_s,         u"aorm"_s,        u"arm"_s,
                                             u"albedo_ao"_s,  u"basecolor"_s,   u"emissive"_s,
                                             u"glossiness"_s, u"height"_s,      u"metallic_roughness"_s,
                                             u"mra"_s,        u"msll"_s,        u"mask"_s,
                                             u"metallic"_s,   u"normal_dx"_s,   u"normal"_s,
                                             u"orm"_s,        u"opacity"_s,     u"roughness_metallic"_s,
                                             u"rma"_s,        u"rmo"_s,         u"roughness"_s,
                                             u"specular"_s,   u"translucency"_s};
    // normal and normal_dx both get N, so both images expect "T_Rock_N.png". aorm, albedo_ao, msll
    // and mask have no word and expect SKIP lines.
    QTest::newRow("unreal") << u"unreal"_s << u"T_"_s
                            << QStringList{u"AO"_s,  u"-"_s,   u"ORM"_s, u"-"_s,   u"BC"_s, u"E"_s,
                                           u"G"_s,   u"H"_s,   u"MR"_s,  u"MRA"_s, u"-"_s,  u"-"_s,
                                           u"M"_s,   u"N"_s,   u"N"_s,   u"ORM"_s, u"A"_s,  u"RM"_s,
                                           u"RMA"_s, u"RMO"_s, u"R"_s,   u"S"_s,   u"SSS"_s};
    // With no prefix several words match the current names. "Rock_MaskMap.png" with word MaskMap
    // gives the same name and expects "[OK] Already named correctly", as do Height, Metallic,
    // Opacity, Roughness, Specular and Translucency.
    QTest::newRow("unity") << u"unity"_s << QString()
                           << QStringList{u"Occlusion"_s, u"-"_s,        u"-"_s,           u"-"_s,
                                          u"BaseMap"_s,   u"Emission"_s, u"Smoothness"_s,  u"Height"_s,
                                          u"-"_s,         u"-"_s,        u"-"_s,           u"MaskMap"_s,
                                          u"Metallic"_s,  u"-"_s,        u"Normal"_s,      u"-"_s,
                                          u"Opacity"_s,   u"-"_s,        u"-"_s,           u"-"_s,
                                          u"Roughness"_s, u"Specular"_s, u"Translucency"_s};
    // arm and orm share "orm". Rock_ARM.png would become Rock_orm.png, which names_another matches
    // against Rock_ORM.png where case is ignored. Rock_ORM.png itself is excluded by its own name
    // and expects a DRY RUN that changes only case.
    QTest::newRow("godot") << u"godot"_s << QString()
                           << QStringList{u"ao"_s,        u"-"_s,        u"orm"_s,         u"-"_s,
                                          u"albedo"_s,    u"emission"_s, u"glossiness"_s,  u"height"_s,
                                          u"-"_s,         u"-"_s,        u"-"_s,           u"-"_s,
                                          u"metallic"_s,  u"-"_s,        u"normal"_s,      u"orm"_s,
                                          u"opacity"_s,   u"-"_s,        u"-"_s,           u"-"_s,
                                          u"roughness"_s, u"specular"_s, u"transmission"_s};
    // arm and orm both get occlusionRoughnessMetallic. No file of the folder has that name, so
    // names_another is false and both expect DRY RUN lines to the same new name.
    QTest::newRow("gltf") << u"gltf"_s << QString()
                          << QStringList{u"occlusion"_s,
                                         u"-"_s,
                                         u"occlusionRoughnessMetallic"_s,
                                         u"-"_s,
                                         u"baseColor"_s,
                                         u"emissive"_s,
                                         u"glossiness"_s,
                                         u"height"_s,
                                         u"metallicRoughness"_s,
                                         u"-"_s,
                                         u"-"_s,
                                         u"-"_s,
                                         u"metallic"_s,
                                         u"-"_s,
                                         u"normal"_s,
                                         u"occlusionRoughnessMetallic"_s,
                                         u"opacity"_s,
                                         u"-"_s,
                                         u"-"_s,
                                         u"-"_s,
                                         u"roughness"_s,
                                         u"specular"_s,
                                         u"transmission"_s};
}

// Builds the expected line for each image, then compares it with the dry run's lines and checks
// that the tree is unchanged. The order of the checks decides the line: a missing word, then an
// unchanged name, then a clash with another file, and only then a rename.
void SchemesTest::every_scheme_on_every_type()
{
    QFETCH(QString, scheme);
    QFETCH(QString, prefix);
    QFETCH(QStringList, words);
    // Catches a row whose word list does not match EVERY_TYPE in length before at(i) indexes it.
    QCOMPARE(words.size(), EVERY_TYPE.size());
    QTemporaryDir dir;
    // The images sit in "Rock/", so the folder word in every new name is "Rock".
    tests::make_tree(dir.path(), every_type_files(u"Rock"_s));
    QStringList expected;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const auto& [name, type] = EVERY_TYPE.at(i);
        const QString new_name = prefix + u"Rock_"_s + words.at(i) + u".png"_s;
        if (words.at(i) == u"-")
            expected << u"[SKIP] The map names have no word for map type '%1', skipping rename of '%2'"_s.arg(
                type, name);
        else if (new_name == name)
            expected << u"[OK] Already named correctly: '%1'"_s.arg(name);
        else if (names_another(new_name, name))
            expected << u"[SKIP] Target file already exists, skipping rename '%1' -> '%2'"_s.arg(name,
                                                                                                 new_name);
        else
            expected << u"DRY RUN file: '%1' -> '%2'"_s.arg(name, new_name);
    }
    // Listing taken before the dry run; comparing it afterwards shows that the dry run renamed
    // nothing.
    const QStringList before = tests::list_tree(dir.path());
    // Both sides are sorted because the dry run reports files in the system's listing order, while
    // `expected` follows EVERY_TYPE.
    QCOMPARE(sorted(file_lines(dir.path(), *engine::built_in_scheme(scheme), engine::Detection::Extended)),
             sorted(expected));
    QCOMPARE(tests::list_tree(dir.path()), before);
}

// Apply under unity with the category Wood turns folder Oak into Wood_01 and prefixes its files
// with "Wood_01_". The .meta file follows its image's new name. oak_orm.png has no unity word, so
// it keeps its name but moves with the renamed folder. Undo from the same journal must restore the
// listing taken before.
void SchemesTest::apply_then_undo_under_a_scheme()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_albedo.jpg"_s, u"Oak/oak_nrm.png"_s, u"Oak/oak_nrm.png.meta"_s,
                                  u"Oak/oak_orm.png"_s});
    const QStringList before = tests::list_tree(dir.path());
    // The journal lives in its own temporary folder, so its files never show up in the tree
    // listings being compared.
    QTemporaryDir journal_dir;
    const QString journal = journal_dir.path();
    commands::FormValues form;
    // The root is given with a trailing slash; the expected listing shows the run works from it.
    form.root_dir = dir.path() + u"/"_s;
    form.category = u"Wood"_s;
    form.map_names = u"unity"_s;
    form.extended_detection = true;
    BoxPrompter prompter;
    QStringList log;
    QVERIFY(commands::run_apply(form, prompter, {},
                                commands::text_sink([&log](const QString& l) { log << l; }), journal));
    // A successful Apply here raises no error or warning box.
    QVERIFY(prompter.boxes.isEmpty());
    QVERIFY2(log.contains(u"Map names: unity"_s), qPrintable(log.join(u'\n')));
    QVERIFY(log.contains(u"RENAME file: 'oak_nrm.png' -> 'Wood_01_Normal.png'"_s));
    QVERIFY(log.contains(u"RENAME file: 'oak_nrm.png.meta' -> 'Wood_01_Normal.png.meta'"_s));
    QVERIFY(log.contains(
        u"[SKIP] The map names have no word for map type 'orm', skipping rename of 'oak_orm.png'"_s));
    QCOMPARE(tests::list_tree(dir.path()),
             (QStringList{u"Wood_01/"_s, u"Wood_01/Wood_01_BaseMap.jpg"_s, u"Wood_01/Wood_01_Normal.png"_s,
                          u"Wood_01/Wood_01_Normal.png.meta"_s, u"Wood_01/oak_orm.png"_s}));
    // The journal needs nothing new: undo brings every name back.
    log.clear();
    // Undo reads the journal that run_apply wrote, with nothing added between the two runs.
    QCOMPARE(commands::run_undo(dir.path(), prompter,
                                commands::text_sink([&log](const QString& l) { log << l; }), journal),
             commands::UndoResult::Ran);
    QCOMPARE(tests::list_tree(dir.path()), before);
}

void SchemesTest::names_a_scheme_gave_stay()
{
    // Standard detection reads T_Metal_01_R as metallic (the folder's word
    // "Metal"); the name is unreal's own roughness name, so it stays.
    QTemporaryDir dir;
    // Both T_ names already have unreal's form T_Metal_01_<word> for folder Metal_01. The expected
    // lines show them staying, while only metal_01_albedo.png is renamed, to T_Metal_01_BC.png.
    tests::make_tree(dir.path(), {u"Metal_01/T_Metal_01_R.png"_s, u"Metal_01/T_Metal_01_N.png"_s,
                                  u"Metal_01/metal_01_albedo.png"_s});
    const engine::NameScheme& unreal = *engine::built_in_scheme(u"unreal");
    QCOMPARE(sorted(file_lines(dir.path(), unreal, engine::Detection::Standard)),
             (QStringList{u"DRY RUN file: 'metal_01_albedo.png' -> 'T_Metal_01_BC.png'"_s,
                          u"[OK] Already named correctly: 'T_Metal_01_N.png'"_s,
                          u"[OK] Already named correctly: 'T_Metal_01_R.png'"_s}));
    // The default scheme keeps today's reading, name or not.
    QVERIFY(file_lines(dir.path(), engine::default_scheme(), engine::Detection::Standard)
                .contains(u"DRY RUN file: 'T_Metal_01_N.png' -> 'Metal_01_metallic.png'"_s));
}

// Explain under three schemes on the same four images. godot has no word for normal_dx, so there
// is one warning. Under unreal both normals take T_Rock_N, so there is one clash warning. The
// default scheme has a word for each type, so there are no warnings.
void SchemesTest::explain_follows_the_scheme()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Rock/Rock_Color.png"_s, u"Rock/Rock_NormalDX.png"_s,
                                  u"Rock/Rock_ORM.png"_s, u"Rock/Rock_NormalGL.png"_s});
    BoxPrompter prompter;
    QStringList lines;
    const auto counts = commands::run_explain(
        dir.path(), engine::Detection::Extended, prompter, {}, [&lines](const QString& l) { lines << l; },
        *engine::built_in_scheme(u"godot"));
    // run_explain returns an optional of counts; it must be present before its warnings field is
    // read.
    QVERIFY(counts);
    // The scheme line is expected as the fourth line, after the header lines.
    QCOMPARE(lines.at(3), u"Map names: godot"_s);
    QVERIFY(lines.contains(u"[WARNING] 'Rock': 'Rock_NormalDX.png' is 'normal_dx', for which the map names "
                           u"'godot' have no word: Apply leaves its name as it is"_s));
    // Exactly one warning: Color, ORM and NormalGL have godot words (albedo, orm, normal); only
    // normal_dx lacks one.
    QCOMPARE(counts->warnings, 1);
    // Under unreal both normals take T_Rock_N: the second is skipped.
    lines.clear();
    const auto unreal = commands::run_explain(
        dir.path(), engine::Detection::Extended, prompter, {}, [&lines](const QString& l) { lines << l; },
        *engine::built_in_scheme(u"unreal"));
    // NormalDX comes before NormalGL in the listing, so NormalGL is the one named as skipped.
    QVERIFY(lines.contains(u"[WARNING] 'Rock': 'Rock_NormalGL.png' would take the same new name "
                           u"'T_Rock_N.png' as 'Rock_NormalDX.png' and would be skipped"_s));
    // The clash is the only warning, since unreal has words for all four types (BC, N, N, ORM).
    QCOMPARE(unreal->warnings, 1);
    // The default scheme writes no "Map names" line and warns of nothing here.
    lines.clear();
    // Leaving out the last argument gives the default scheme.
    const auto standard = commands::run_explain(dir.path(), engine::Detection::Extended, prompter, {},
                                                [&lines](const QString& l) { lines << l; });
    QVERIFY(!lines.join(u'\n').contains(u"Map names"_s));
    QCOMPARE(standard->warnings, 0);
}

void SchemesTest::studio_schemes()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/Oak_Color.png"_s, u"Oak/Oak_NormalGL.png"_s,
                                  u"Oak/Oak_NormalDX.png"_s, u"Oak/Oak_AlbedoAO.png"_s});
    const QString rules = dir.filePath(u"rules.json"_s);
    write_file(rules, STUDIO_RULES);
    // read_rules_file returns a variant that holds either a RulesFile or an error; the
    // holds_alternative check must pass before std::get.
    auto read = commands::read_rules_file(rules);
    QVERIFY(std::holds_alternative<commands::RulesFile>(read));
    const QList<engine::NameScheme>& schemes = std::get<commands::RulesFile>(read).schemes;
    // The file's two schemes, in the file's order; `source` records the file they came from.
    QCOMPARE(schemes.size(), 2);
    QCOMPARE(schemes.at(0).source, rules);
    // unreal-dx gives no pattern of its own, so based_on supplies unreal's pattern.
    QCOMPARE(schemes.at(1).pattern, u"T_{folder}_{type}"_s); // from unreal
    // The five built-in names come first, then the file's schemes in the file's order.
    QCOMPARE(commands::scheme_names(rules), (QStringList{u"tessoran"_s, u"unreal"_s, u"unity"_s, u"godot"_s,
                                                         u"gltf"_s, u"studio"_s, u"unreal-dx"_s}));

    BoxPrompter prompter;
    const std::optional<engine::NameScheme> studio = commands::scheme_for_run(u"studio"_s, rules, prompter);
    QVERIFY(studio);
    // Lines in listing order, unsorted: AlbedoAO, Color, NormalDX, NormalGL. The studio pattern
    // puts the word first: "DiffuseAO_Oak.png".
    QCOMPARE(file_lines(dir.path(), *studio, engine::Detection::Extended),
             (QStringList{u"DRY RUN file: 'Oak_AlbedoAO.png' -> 'DiffuseAO_Oak.png'"_s,
                          u"DRY RUN file: 'Oak_Color.png' -> 'Diffuse_Oak.png'"_s,
                          u"[SKIP] The map names have no word for map type 'normal_dx', skipping rename of "
                          u"'Oak_NormalDX.png'"_s,
                          u"[SKIP] The map names have no word for map type 'normal', skipping rename of "
                          u"'Oak_NormalGL.png'"_s}));
    const std::optional<engine::NameScheme> based = commands::scheme_for_run(u"unreal-dx"_s, rules, prompter);
    QVERIFY(based);
    // mid(2) drops the AlbedoAO and Color lines. Because normal's word is overridden to N_GL, the
    // two normals no longer share T_Oak_N.png as they do under plain unreal.
    QCOMPARE(file_lines(dir.path(), *based, engine::Detection::Extended).mid(2),
             (QStringList{u"DRY RUN file: 'Oak_NormalDX.png' -> 'T_Oak_N.png'"_s,
                          u"DRY RUN file: 'Oak_NormalGL.png' -> 'T_Oak_N_GL.png'"_s}));
    QVERIFY(prompter.boxes.isEmpty());

    // The form names it; Preview reads the file given, in standard detection too.
    commands::FormValues form;
    form.root_dir = dir.path();
    form.rename_folders = false;
    // Extended detection is not set here, so Preview reads Oak_AlbedoAO.png in standard detection
    // as basecolor. It takes "Diffuse_Oak.png" rather than the "DiffuseAO_Oak.png" it got above.
    form.map_names = u"studio"_s;
    form.rules_file = rules;
    QStringList log;
    // Passing false makes this a Preview, whose log must show the scheme's name.
    QVERIFY(commands::run_renamer(form, false, prompter, {}, [&log](const QString& l) { log << l; }));
    QVERIFY2(log.contains(u"Map names: studio"_s), qPrintable(log.join(u'\n')));
    QVERIFY(log.contains(u"DRY RUN file: 'Oak_AlbedoAO.png' -> 'Diffuse_Oak.png'"_s));
}

void SchemesTest::scheme_mistakes_data()
{
    QTest::addColumn<QByteArray>("schemes"); // the "schemes" section
    QTest::addColumn<QString>("error");      // after "r.json:"

    QTest::newRow("not an object") << QByteArray("[]")
                                   << u"1:34: \"schemes\" is an object of schemes by name"_s;
    // Column 35 is the opening quote of the key "unity", the byte after the section's "{".
    QTest::newRow("a built-in name") << QByteArray("{\"unity\": {\"based_on\": \"unity\"}}")
                                     << u"1:35: 'unity' is a built-in scheme"_s;
    QTest::newRow("a name with a space")
        << QByteArray("{\"my scheme\": {}}") << u"1:35: 'my scheme' is not a scheme's name"_s;
    // Column 40 is the "{" that opens the scheme's own object: { at 34, "s" at 35–37, ":" at 38, a
    // space at 39.
    QTest::newRow("no pattern and no base") << QByteArray("{\"s\": {\"words\": {\"normal\": \"N\"}}}")
                                            << u"1:40: the scheme \"s\" needs a \"pattern\""_s;
    // Column 53 is the opening quote of the value "unreal4": "based_on" takes 41–50, then ":" and
    // a space.
    QTest::newRow("unknown base")
        << QByteArray("{\"s\": {\"based_on\": \"unreal4\"}}")
        << u"1:53: 'unreal4' is not a built-in scheme; they are tessoran, unreal, unity, "
           u"godot, gltf"_s;
    // Column 52 is the opening quote of the pattern's value.
    QTest::newRow("pattern without type")
        << QByteArray("{\"s\": {\"pattern\": \"{folder}\"}}")
        << u"1:52: the pattern '{folder}' must hold {folder} and {type} once each"_s;
    // After the 17-character pattern value (52–68), a comma and "words": {, the key "colour"
    // starts at column 81.
    QTest::newRow("unknown type")
        << QByteArray("{\"s\": {\"pattern\": \"{folder}_{type}\", \"words\": {\"colour\": \"C\"}}}")
        << u"1:81: \"colour\" is not a map type"_s;
    // The key "normal" takes 81–88, so its value's quote is at 91.
    QTest::newRow("a word with a slash")
        << QByteArray("{\"s\": {\"pattern\": \"{folder}_{type}\", \"words\": {\"normal\": \"N/GL\"}}}")
        << u"1:91: 'N/GL' holds '/', which a file name cannot hold"_s;
    QTest::newRow("a word as a list")
        << QByteArray("{\"s\": {\"pattern\": \"{folder}_{type}\", \"words\": {\"normal\": [\"N\"]}}}")
        << u"1:91: the word of \"normal\" is a text in double quotes, not a list"_s;
    // Column 41 is the quote of the key "prefix" inside the scheme's object.
    QTest::newRow("unknown member") << QByteArray("{\"s\": {\"prefix\": \"T_\"}}")
                                    << u"1:41: unknown member \"prefix\" of the scheme \"s\""_s;
}

void SchemesTest::scheme_mistakes()
{
    QFETCH(QByteArray, schemes);
    QFETCH(QString, error);
    // parse_rules_file works from bytes; the given name, "r.json", starts each error's text.
    const auto read =
        commands::parse_rules_file("{\"tessoran_rules\": 1, \"schemes\": " + schemes + '}', u"r.json"_s);
    const commands::RulesError* found = std::get_if<commands::RulesError>(&read);
    QVERIFY(found);
    // Only the start is checked, so the message may go on after the expected text.
    QVERIFY2(found->text().startsWith(u"r.json:"_s + error), qPrintable(found->text()));
}

// A broken rules file, or one without the named scheme, gives nullopt and one error box, while a
// built-in name still resolves. Preview with such a scheme stops before writing any line.
void SchemesTest::schemes_that_cannot_be_had()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s});
    const QString rules = dir.filePath(u"rules.json"_s);
    write_file(rules, "{\"tessoran_rules\": 1,\n \"schemes\": {\"studio\": {\"pattern\": \"{type}\"}}}");
    BoxPrompter prompter;
    QCOMPARE(commands::scheme_for_run(u"studio"_s, rules, prompter), std::nullopt);
    QCOMPARE(prompter.boxes, QStringList{u"Map rules: "_s + rules +
                                         u":2:36: the pattern '{type}' must hold {folder} and {type} "
                                         u"once each"_s});
    // A built-in scheme needs no file, broken or not.
    QVERIFY(commands::scheme_for_run(u"gltf"_s, rules, prompter));
    prompter.boxes.clear();
    // A valid file with no schemes section, so the box lists only the built-in schemes.
    write_file(rules, "{\"tessoran_rules\": 1}");
    QCOMPARE(commands::scheme_for_run(u"studio"_s, rules, prompter), std::nullopt);
    QCOMPARE(prompter.boxes,
             QStringList{u"Map names: There are no map names 'studio': the schemes are tessoran, "
                         u"unreal, unity, godot, gltf."_s});
    // Preview stops before its header, and changes nothing.
    prompter.boxes.clear();
    commands::FormValues form;
    form.root_dir = dir.path();
    form.map_names = u"studio"_s;
    form.rules_file = rules;
    QStringList log;
    // run_renamer returns false and logs nothing; its only report is the single box.
    QVERIFY(!commands::run_renamer(form, false, prompter, {}, [&log](const QString& l) { log << l; }));
    QVERIFY(log.isEmpty());
    QCOMPARE(prompter.boxes.size(), 1);
    // Without a rules file of its own, only the built-in schemes are known.
    QCOMPARE(commands::scheme_names(dir.filePath(u"none.json"_s)).size(), 5);
}

// Runs the cases with a non-GUI application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(SchemesTest)
#include "test_schemes.moc"
