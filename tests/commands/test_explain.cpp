/*
 * Tests run_explain, which logs for each folder how every image's map type was found and which
 * warnings apply, under Standard or Extended detection, without changing the tree. It also tests
 * warning_text, which turns engine folder warnings into sentences. run_explain returns counts of
 * folders, images, typed images and warnings, or nothing when a check stops it. BoxPrompter keeps
 * only box titles and always answers no, so tests can check which check stopped a run.
 */
#include "commands/explain.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using engine::Detection;

namespace {

// Only titles are kept, because these tests care which check fired, not the full wording.
class BoxPrompter : public commands::Prompter
{
public:
    QStringList boxes;
    void show_error(const QString& title, const QString&) override { boxes << title; }
    void show_warning(const QString& title, const QString&) override { boxes << title; }
    bool ask_yes_no(const QString&, const QString&) override { return false; }
};

} // namespace

class ExplainTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void explains_each_image_data();
    void explains_each_image();
    void changes_nothing_and_counts();
    void selection_and_bad_roots();
    void warning_text_data();
    void warning_text();
};

void ExplainTest::explains_each_image_data()
{
    // Stored as an int and cast back to Detection when the row is run.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("folder_lines");

    // Standard mode: the material's name decides before the map word, and the
    // explanation says which word lost. An image already named as Apply would
    // name it keeps its name, so the other normal map is the one skipped.
    QTest::newRow("standard: an earlier keyword wins")
        << int(Detection::Standard)
        << QStringList{
               u"[FOLDER] 'Metal012'"_s,
               u"'Metal012_1K-JPG_Color.jpg' -> metallic (keyword 'Metal')"_s,
               u"'Metal012_1K-JPG_NormalGL.jpg' -> normal (keyword 'Normal')"_s,
               u"'Metal012_normal.jpg' -> normal (keyword 'normal')"_s,
               u"'Metal_Rusty_Height.png' -> metallic (keyword 'Metal'; the later map word 'Height' lost to "
               u"'Metal')"_s,
               u"'preview.jpg' -> no type (no map word)"_s,
               u"[WARNING] 'Metal012': 'Metal012_1K-JPG_NormalGL.jpg' would take the same new name "
               u"'Metal012_normal.jpg' as 'Metal012_normal.jpg' and would be skipped"_s,
               u"[WARNING] 'Metal012': 'Metal_Rusty_Height.png' is 'metallic' by the word 'Metal', not by "
               u"the later map word 'Height'"_s,
               u"[WARNING] 'Metal012': no base colour map"_s,
               u"[WARNING] 'Metal012': 2 images of 'Metal012' are 'metallic' (resolutions or formats of one map); "
               u"Organize keeps them all with the material, and extended Apply names the highest resolution"_s,
               u"[WARNING] 'Metal012': 2 images of 'Metal012' are 'normal' (resolutions or formats of one map); "
               u"Organize keeps them all with the material, and extended Apply names the highest resolution"_s};
    // The same files give a different result here. Color becomes basecolor and Height becomes
    // height, and preview is reported as not a map. The earlier-word, missing base colour and
    // duplicate metallic warnings disappear, leaving the name clash and the two normal images.
    QTest::newRow("extended: the last map word decides")
        << int(Detection::Extended)
        << QStringList{
               u"[FOLDER] 'Metal012'"_s,
               u"'Metal012_1K-JPG_Color.jpg' -> basecolor (word 'Color')"_s,
               u"'Metal012_1K-JPG_NormalGL.jpg' -> normal (word 'NormalGL')"_s,
               u"'Metal012_normal.jpg' -> normal (word 'normal')"_s,
               u"'Metal_Rusty_Height.png' -> height (word 'Height')"_s,
               u"'preview.jpg' -> no type (not a map: 'preview')"_s,
               u"[WARNING] 'Metal012': 'Metal012_1K-JPG_NormalGL.jpg' would take the same new name "
               u"'Metal012_normal.jpg' as 'Metal012_normal.jpg' and would be skipped"_s,
               u"[WARNING] 'Metal012': 2 images of 'Metal012' are 'normal' (resolutions or formats of one "
               u"map); Organize keeps them all with the material, and extended Apply names the highest "
               u"resolution"_s};
}

void ExplainTest::explains_each_image()
{
    QFETCH(int, mode);
    QFETCH(QStringList, folder_lines);
    QTemporaryDir dir;
    tests::make_tree(dir.path(),
                     {u"Metal012/Metal012_1K-JPG_Color.jpg"_s, u"Metal012/Metal012_1K-JPG_NormalGL.jpg"_s,
                      u"Metal012/Metal_Rusty_Height.png"_s, u"Metal012/preview.jpg"_s,
                      u"Metal012/Metal012_normal.jpg"_s, u"Metal012/Metal012.mtlx"_s});
    BoxPrompter prompter;
    QStringList lines;
    // Six files are made, but Metal012.mtlx is not an image, so five images are counted.
    const auto counts = commands::run_explain(dir.path(), Detection(mode), prompter, {},
                                              [&](const QString& line) { lines << line; });
    QVERIFY(counts);
    QCOMPARE(prompter.boxes, QStringList());
    QCOMPARE(lines.mid(0, 3), (QStringList{u"=== EXPLAIN MAP TYPES ==="_s,
                                           u"Root folder: "_s + QDir::toNativeSeparators(dir.path()),
                                           u"Detection: "_s + engine::detection_text(Detection(mode))}));
    // The folder block starts at index 4, one line after the three header lines.
    QCOMPARE(lines.mid(4, folder_lines.size()), folder_lines);
    QCOMPARE(counts->images, 5);
    // The warning count must match the number of [WARNING] lines in the row's expected block.
    QCOMPARE(counts->warnings, qint64(folder_lines.filter(u"[WARNING]"_s).size()));
}

// A holds two images and notes.txt, and B is empty. Both folders are counted, but only images are
// counted as images, and listing the tree afterwards proves nothing changed.
void ExplainTest::changes_nothing_and_counts()
{
    QTemporaryDir dir;
    const QStringList tree{u"A/"_s, u"A/a_albedo.png"_s, u"A/a_nrm.png"_s, u"A/notes.txt"_s, u"B/"_s};
    tests::make_tree(dir.path(), tree);
    BoxPrompter prompter;
    QStringList lines;
    const auto counts = commands::run_explain(dir.path(), Detection::Extended, prompter, {},
                                              [&](const QString& line) { lines << line; });
    QVERIFY(counts);
    QCOMPARE(counts->folders, 2);
    QCOMPARE(counts->images, 2);
    QCOMPARE(counts->typed, 2);
    QCOMPARE(counts->warnings, 0); // a folder without images is not warned about
    QCOMPARE(lines.last(),
             u"Explained 2 image(s) in 2 folder(s): 2 with a map type, 0 without; 0 warning(s)."_s);
    QCOMPARE(tests::list_tree(dir.path()), tree);
}

// The only_b selection limits the output to B. Then three stops each return nothing, show one box
// and log no line: an empty selection, a missing root, and a blank root. The box titles appear in
// call order.
void ExplainTest::selection_and_bad_roots()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"A/a_albedo.png"_s, u"B/b_albedo.png"_s});
    BoxPrompter prompter;
    QStringList lines;
    const auto log = [&](const QString& line) { lines << line; };

    const engine::Path root(dir.path());
    const commands::SelectionQuery only_b = [&](const engine::Path&) {
        return std::optional<QList<engine::Path>>(QList<engine::Path>{root.child(u"B"_s)});
    };
    QVERIFY(commands::run_explain(dir.path(), Detection::Standard, prompter, only_b, log));
    QCOMPARE(lines.filter(u"[FOLDER]"_s), QStringList{u"[FOLDER] 'B'"_s});

    lines.clear();
    const commands::SelectionQuery nothing = [](const engine::Path&) {
        return std::optional<QList<engine::Path>>(QList<engine::Path>{});
    };
    QVERIFY(!commands::run_explain(dir.path(), Detection::Standard, prompter, nothing, log));
    QVERIFY(!commands::run_explain(dir.path() + u"/missing"_s, Detection::Standard, prompter, {}, log));
    QVERIFY(!commands::run_explain(u"  "_s, Detection::Standard, prompter, {}, log));
    QCOMPARE(prompter.boxes,
             (QStringList{u"No subfolders selected"_s, u"Invalid root folder"_s, u"Missing root folder"_s}));
    QCOMPARE(lines, QStringList());
}

// Each row passes bare file names and the folder name Oak_01 to folder_warnings under Standard
// detection. In "same new name", oak_normal.png and oak_nrm.png both map to Oak_01_normal.png, and
// oak_nrm.png is the one reported skipped. A lone metallic image also brings the missing base
// colour and missing normal warnings.
void ExplainTest::warning_text_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("same new name")
        << QStringList{u"oak_normal.png"_s, u"oak_nrm.png"_s, u"oak_albedo.png"_s}
        << QStringList{u"'Oak_01': 'oak_nrm.png' would take the same new name 'Oak_01_normal.png' as "
                       u"'oak_normal.png' and would be skipped"_s};
    QTest::newRow("earlier word and missing maps")
        << QStringList{u"Metal_Rusty_Height.png"_s}
        << QStringList{
               u"'Oak_01': 'Metal_Rusty_Height.png' is 'metallic' by the word 'Metal', not by the later "
               u"map word 'Height'"_s,
               u"'Oak_01': no base colour map"_s, u"'Oak_01': no normal map"_s};
}

// Each sentence starts with the folder name in quotes; run_explain's log adds "[WARNING] " in
// front of the same text.
void ExplainTest::warning_text()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const engine::FolderWarning& warning :
         engine::folder_warnings(files, u"Oak_01"_s, engine::Detection::Standard))
        got << commands::warning_text(warning);
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(ExplainTest)
#include "test_explain.moc"
