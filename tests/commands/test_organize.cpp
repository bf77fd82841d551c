// Organize: every material in a folder of its own directly under the root,
// its maps directly inside; the plan listed, asked for, done, journaled and
// undone to the very tree of before.

#include "commands/executor.h"
#include "commands/journal.h"
#include "commands/organize.h"
#include "commands/undo.h"
#include "engine/organize.h"
#include "tests/support/byte_tree.h"
#include "tests/support/kill_after.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

using namespace Qt::StringLiterals;
using engine::Path;

namespace {

// Answers every question with `answer`, and may change the disk first.
class Prompter : public commands::Prompter
{
public:
    // Returned for every question; true by default, so runs go ahead unless a test sets it false.
    bool answer = true;
    QStringList asked;
    // Called after the question is recorded and before the answer is returned, so a test can
    // change the disk between the listing and the go-ahead; empty by default.
    std::function<void()> before_answer;

    void show_error(const QString& title, const QString& text) override { asked << title + u": "_s + text; }
    void show_warning(const QString& title, const QString& text) override { asked << title + u": "_s + text; }
    bool ask_yes_no(const QString& title, const QString& text) override
    {
        asked << title + u": "_s + text;
        if (before_answer)
            before_answer();
        return answer;
    }
};

// The outcome of one organize run: whether run_organize reported it ran, and every line it
// printed, in order.
struct Organized
{
    bool ran = false;
    QStringList lines;
};

Organized organize(const QString& root,
                   Prompter& prompter,
                   const QString& journal,
                   engine::Detection detection = engine::Detection::Extended)
{
    Organized result;
    // Every output line is appended to result.lines through the sink; the journal folder given is
    // where the run's journal is written and where undo later looks.
    result.ran =
        commands::run_organize(root, detection, prompter, {},
                               commands::text_sink([&](const QString& l) { result.lines << l; }), journal);
    return result;
}

using tests::KillAfter;
using tests::Killed;

std::string native(const QString& path)
{
    // QFile::encodeName gives the path in the file system's own byte encoding, so std::filesystem
    // snapshots reach the same entries even when names are not valid UTF-8.
    return QFile::encodeName(path).toStdString();
}

} // namespace

class OrganizeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void organizes_data();
    void organizes();
    void lists_asks_and_undoes();
    void answer_no_changes_nothing();
    void already_organized();
    void taken_folder_name_gets_a_free_one();
    void names_that_are_not_utf8();
    void killed_at_every_step_then_undone_data();
    void killed_at_every_step_then_undone();
};

// Trees before and after: every file holds its own first path, so where it
// went shows.
void OrganizeTest::organizes_data()
{
    // Relative paths to create; an entry ending in '/' is a folder.
    QTest::addColumn<QStringList>("before");
    // The sorted listing after the run: a folder as "path/", a file as "new path=its content",
    // which is its path before the run.
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("standard"); // standard detection, else extended

    QTest::newRow("a flat folder of many materials")
        << QStringList{u"Rock02_H.tga"_s,      u"Rock02_N.tga"_s, u"Rock03_H.tga"_s, u"Rock03_N.tga"_s,
                       u"Rock03_N.tga.meta"_s, u"readme.txt"_s,   u"LICENSE"_s}
        << QStringList{u"LICENSE=LICENSE"_s,
                       u"Rock02/"_s,
                       u"Rock02/Rock02_H.tga=Rock02_H.tga"_s,
                       u"Rock02/Rock02_N.tga=Rock02_N.tga"_s,
                       u"Rock03/"_s,
                       u"Rock03/Rock03_H.tga=Rock03_H.tga"_s,
                       u"Rock03/Rock03_N.tga=Rock03_N.tga"_s,
                       u"Rock03/Rock03_N.tga.meta=Rock03_N.tga.meta"_s,
                       u"readme.txt=readme.txt"_s}
        << false;
    QTest::newRow("maps one level down in Textures")
        << QStringList{u"Rock/Rock.mat"_s, u"Rock/Textures/Rock_N.tga"_s, u"Rock/Textures/Rock_N.tga.meta"_s,
                       u"Rock/Textures/Rock_Albedo.tga"_s}
        << QStringList{u"Rock/"_s, u"Rock/Rock.mat=Rock/Rock.mat"_s,
                       u"Rock/Rock_Albedo.tga=Rock/Textures/Rock_Albedo.tga"_s,
                       u"Rock/Rock_N.tga=Rock/Textures/Rock_N.tga"_s,
                       u"Rock/Rock_N.tga.meta=Rock/Textures/Rock_N.tga.meta"_s}
        << false;
    // Both rough maps would collide when moved up, so each takes its resolution folders as a
    // suffix (REGULAR/1K gives _REGULAR_1K); 1K is removed once empty, and 4K stays because
    // notes.txt remains.
    QTest::newRow("resolution folders: every resolution moves, named apart")
        << QStringList{u"Bark/bark_diff.png"_s, u"Bark/REGULAR/1K/bark_rough.png"_s,
                       u"Bark/REGULAR/4K/bark_rough.png"_s, u"Bark/REGULAR/4K/notes.txt"_s}
        << QStringList{u"Bark/"_s,
                       u"Bark/REGULAR/"_s,
                       u"Bark/REGULAR/4K/"_s,
                       u"Bark/REGULAR/4K/notes.txt=Bark/REGULAR/4K/notes.txt"_s,
                       u"Bark/bark_diff.png=Bark/bark_diff.png"_s,
                       u"Bark/bark_rough_REGULAR_1K.png=Bark/REGULAR/1K/bark_rough.png"_s,
                       u"Bark/bark_rough_REGULAR_4K.png=Bark/REGULAR/4K/bark_rough.png"_s}
        << false;
    // The new folders take lowercase names from the map files (oak, pine), not from the folders;
    // Pine stays for its notes.txt, and Wood stays because Pine is still inside it.
    QTest::newRow("a category folder of materials")
        << QStringList{u"Wood/Oak/oak_diff.png"_s, u"Wood/Oak/oak_nrm.png"_s, u"Wood/Pine/pine_albedo.png"_s,
                       u"Wood/Pine/pine_normal.png"_s, u"Wood/Pine/notes.txt"_s}
        << QStringList{u"Wood/"_s,
                       u"Wood/Pine/"_s,
                       u"Wood/Pine/notes.txt=Wood/Pine/notes.txt"_s,
                       u"oak/"_s,
                       u"oak/oak_diff.png=Wood/Oak/oak_diff.png"_s,
                       u"oak/oak_nrm.png=Wood/Oak/oak_nrm.png"_s,
                       u"pine/"_s,
                       u"pine/pine_albedo.png=Wood/Pine/pine_albedo.png"_s,
                       u"pine/pine_normal.png=Wood/Pine/pine_normal.png"_s}
        << false;
    // The Oak files stay where they are; the birch set in old/ gets its own folder at the root,
    // and old/ is removed once empty.
    QTest::newRow("a variant folder holding a second material")
        << QStringList{u"Oak/oak_diff.png"_s, u"Oak/oak_nrm.png"_s, u"Oak/old/birch_diff.png"_s,
                       u"Oak/old/birch_nrm.png"_s}
        << QStringList{u"Oak/"_s,
                       u"Oak/oak_diff.png=Oak/oak_diff.png"_s,
                       u"Oak/oak_nrm.png=Oak/oak_nrm.png"_s,
                       u"birch/"_s,
                       u"birch/birch_diff.png=Oak/old/birch_diff.png"_s,
                       u"birch/birch_nrm.png=Oak/old/birch_nrm.png"_s}
        << false;
    const QStringList one_material{u"Asphalt/Asphalt_Brushed_Color.png"_s,
                                   u"Asphalt/Asphalt_Brushed_Normal.png"_s,
                                   u"Asphalt/Asphalt_Brushed_Ambient Occlusion.png"_s,
                                   u"Asphalt/Previews/Asphalt_Brushed_Rough_render00.png"_s};
    // The expected tree is built rather than written out: both folders plus every file mapped to
    // itself.
    QStringList unchanged{u"Asphalt/"_s, u"Asphalt/Previews/"_s};
    for (const QString& file : one_material)
        unchanged << file + u'=' + file;
    // Sorted so that it matches the order list_tree returns.
    unchanged.sort();
    QTest::newRow("one material named in two ways, with renders, stays")
        << one_material << unchanged << false;
    QTest::newRow("an image named like a set goes with it; other images stay")
        << QStringList{u"Slate_Color.jpg"_s, u"Slate_Normal.jpg"_s, u"Slate.jpg"_s, u"logo.png"_s}
        << QStringList{u"Slate/"_s, u"Slate/Slate.jpg=Slate.jpg"_s,
                       u"Slate/Slate_Color.jpg=Slate_Color.jpg"_s,
                       u"Slate/Slate_Normal.jpg=Slate_Normal.jpg"_s, u"logo.png=logo.png"_s}
        << false;
    // Standard keywords do not type Rock02_H, but its name reads as a map of
    // another material: the set below goes to a folder of its own rather
    // than up beside it, as extended detection, which types them, has it.
    const QStringList beside{u"Flat/Rock02_H.tga"_s, u"Flat/Rock02_N.tga"_s, u"Flat/Tex/oak_diff.png"_s,
                             u"Flat/Tex/oak_nrm.png"_s};
    // Both detections give this same tree: the oak set leaves Flat/Tex for a folder of its own,
    // and Tex is removed once empty.
    const QStringList apart{
        u"Flat/"_s, u"Flat/Rock02_H.tga=Flat/Rock02_H.tga"_s,    u"Flat/Rock02_N.tga=Flat/Rock02_N.tga"_s,
        u"oak/"_s,  u"oak/oak_diff.png=Flat/Tex/oak_diff.png"_s, u"oak/oak_nrm.png=Flat/Tex/oak_nrm.png"_s};
    QTest::newRow("a set below maps the keywords miss, standard") << beside << apart << true;
    QTest::newRow("a set below maps the keywords miss, extended") << beside << apart << false;
    // A map named after its map word alone belongs to the folder's material.
    const QString sand = u"floor/coast_sand_rocks_02_1k/coast_sand_rocks_02_"_s;
    QTest::newRow("a set below a bare map word goes up, standard")
        << QStringList{u"floor/alpha.jpg"_s, sand + u"diff_1k.jpg"_s, sand + u"disp_1k.jpg"_s}
        << QStringList{u"floor/"_s, u"floor/alpha.jpg=floor/alpha.jpg"_s,
                       u"floor/coast_sand_rocks_02_diff_1k.jpg="_s + sand + u"diff_1k.jpg"_s,
                       u"floor/coast_sand_rocks_02_disp_1k.jpg="_s + sand + u"disp_1k.jpg"_s}
        << true;
}

void OrganizeTest::organizes()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, standard);
    QTemporaryDir dir;
    QTemporaryDir journal;
    tests::make_tree(dir.path(), before);
    // A byte-level snapshot of the tree before the run, compared again after undo.
    const tests::Tree original = tests::snapshot(native(dir.path()));
    Prompter prompter;
    const Organized run = organize(dir.path(), prompter, journal.path(),
                                   standard ? engine::Detection::Standard : engine::Detection::Extended);
    QVERIFY(run.ran);
    // On failure the whole output is printed, so the failing step shows.
    QVERIFY2(!run.lines.join(u'\n').contains(u"[ERROR"_s), qPrintable(run.lines.join(u'\n')));
    QStringList got;
    for (const QString& entry : tests::list_tree(dir.path()))
        got << (entry.endsWith(u'/') ? entry : entry + u'=' + tests::read_file(dir.path() + u'/' + entry));
    QCOMPARE(got, after);

    // Undo gives back the very tree of before.
    QCOMPARE(
        commands::run_undo(dir.path(), prompter, commands::text_sink([](const QString&) {}), journal.path()),
        run.lines.last().contains(u"Nothing to organize"_s) ? commands::UndoResult::NothingToUndo
                                                            : commands::UndoResult::Ran);
    // The tree must match byte for byte, contents included, not just by names.
    QVERIFY(tests::snapshot(native(dir.path())) == original);
}

void OrganizeTest::lists_asks_and_undoes()
{
    QTemporaryDir dir;
    QTemporaryDir journal;
    tests::make_tree(dir.path(), {u"Rock02_H.tga"_s, u"Rock02_N.tga"_s, u"Oak/Textures/oak_nrm.png"_s,
                                  u"Oak/oak_diff.png"_s});
    // Paths are written with the system's separators.
    const QString root = QDir::toNativeSeparators(dir.path());
    // Swaps '/' for the native separator in the expected lines; where the separator already is
    // '/', nothing changes.
    auto with_separators = [](const QStringList& lines) {
        QStringList out;
        for (const QString& line : lines)
            out << QString(line).replace(u'/', QDir::separator());
        return out;
    };
    Prompter prompter;
    const Organized run = organize(dir.path(), prompter, journal.path());
    // The plan is listed first (header, root, detection, planned steps), then each change as it is
    // made, in plan order: the new folder before the moves into it, and the removal of the emptied
    // Textures last.
    QCOMPARE(
        run.lines,
        with_separators(QStringList{
            u"=== ORGANIZE PREVIEW ==="_s, u"Root folder: "_s + root, u"Detection: extended"_s,
            u"[ORGANIZE] NEW FOLDER: "_s + root + u"/Rock02"_s,
            u"[ORGANIZE] MOVE: "_s + root + u"/Rock02_H.tga -> "_s + root + u"/Rock02/Rock02_H.tga"_s,
            u"[ORGANIZE] MOVE: "_s + root + u"/Rock02_N.tga -> "_s + root + u"/Rock02/Rock02_N.tga"_s,
            u"[ORGANIZE] MOVE: "_s + root + u"/Oak/Textures/oak_nrm.png -> "_s + root + u"/Oak/oak_nrm.png"_s,
            u"[ORGANIZE] REMOVE EMPTY FOLDER: "_s + root + u"/Oak/Textures"_s,
            u"[MADE][ORGANIZE] "_s + root + u"/Rock02"_s,
            u"[MOVED][ORGANIZE] "_s + root + u"/Rock02_H.tga -> "_s + root + u"/Rock02/Rock02_H.tga"_s,
            u"[MOVED][ORGANIZE] "_s + root + u"/Rock02_N.tga -> "_s + root + u"/Rock02/Rock02_N.tga"_s,
            u"[MOVED][ORGANIZE] "_s + root + u"/Oak/Textures/oak_nrm.png -> "_s + root +
                u"/Oak/oak_nrm.png"_s,
            u"[REMOVED][ORGANIZE] "_s + root + u"/Oak/Textures"_s,
            u"[INFO][ORGANIZE] Completed. Moved 3 file(s), made 1 folder(s), removed 1 empty "
            u"folder(s), 0 error(s)."_s}));
    // Two sets are counted: the Rock02 maps going into a new folder and oak_nrm going up into Oak;
    // the 3 files are those three moves.
    QCOMPARE(prompter.asked,
             (QStringList{
                 u"Organize folders: Found 2 material set(s) to move: 3 file(s), into 1 new folder(s) and "
                 u"up into 1 variant folder(s). 1 folder(s) left empty will be removed.\n\nYou can "
                 u"reverse this with Undo last run.\n\nDo you want to continue?"_s}));

    QStringList undo;
    QCOMPARE(commands::run_undo(dir.path(), prompter,
                                commands::text_sink([&](const QString& l) { undo << l; }), journal.path()),
             commands::UndoResult::Ran);
    // mid(3) skips undo's first three lines; the changes are reversed last first, so Textures is
    // made again before oak_nrm returns, and Rock02 is removed only after it is emptied: 1 folder,
    // 3 moves and 1 removal make 5.
    QCOMPARE(undo.mid(3), with_separators(QStringList{
                              u"[UNDO][ORGANIZE] Made folder again "_s + root + u"/Oak/Textures"_s,
                              u"[UNDO][ORGANIZE] Moved back "_s + root + u"/Oak/oak_nrm.png -> "_s + root +
                                  u"/Oak/Textures/oak_nrm.png"_s,
                              u"[UNDO][ORGANIZE] Moved back "_s + root + u"/Rock02/Rock02_N.tga -> "_s +
                                  root + u"/Rock02_N.tga"_s,
                              u"[UNDO][ORGANIZE] Moved back "_s + root + u"/Rock02/Rock02_H.tga -> "_s +
                                  root + u"/Rock02_H.tga"_s,
                              u"[UNDO][ORGANIZE] Removed folder "_s + root + u"/Rock02"_s,
                              u"[INFO][UNDO] Completed. Reversed 5 change(s), 0 error(s)."_s}));
    // The prompter kept the questions of both runs, so the last one is undo's.
    QVERIFY(prompter.asked.last().startsWith(u"Undo last run: Undo the last Organize on "_s + root));
}

void OrganizeTest::answer_no_changes_nothing()
{
    QTemporaryDir dir;
    QTemporaryDir journal;
    tests::make_tree(dir.path(), {u"Rock02_H.tga"_s, u"Rock02_N.tga"_s});
    const QStringList before = tests::list_tree(dir.path());
    Prompter prompter;
    // Declining must leave the tree as it was and write no journal file.
    prompter.answer = false;
    const Organized run = organize(dir.path(), prompter, journal.path());
    QCOMPARE(run.lines.last(), u"[INFO][ORGANIZE] Operation cancelled by user."_s);
    QCOMPARE(tests::list_tree(dir.path()), before);
    QVERIFY(QDir(journal.path()).isEmpty());
}

void OrganizeTest::already_organized()
{
    QTemporaryDir dir;
    QTemporaryDir journal;
    tests::make_tree(dir.path(), {u"Oak/oak_diff.png"_s, u"Oak/oak_nrm.png"_s, u"Oak/Previews/render.png"_s,
                                  u"Pine/pine_albedo.png"_s, u"notes.txt"_s});
    const QStringList before = tests::list_tree(dir.path());
    Prompter prompter;
    const Organized run = organize(dir.path(), prompter, journal.path());
    // mid(3) skips the three header lines (title, root, detection), so the only line after them is
    // the nothing-to-organize one.
    QCOMPARE(
        run.lines.mid(3),
        QStringList{u"[INFO][ORGANIZE] Nothing to organize: every material is in a folder of its own."_s});
    // With nothing to do, no question is asked at all.
    QVERIFY(prompter.asked.isEmpty());
    QCOMPARE(tests::list_tree(dir.path()), before);
}

// A folder name taken when the plan is made gets the next free one; one taken
// after it was listed too, by the no-replace rule, and nothing is overwritten.
void OrganizeTest::taken_folder_name_gets_a_free_one()
{
    QTemporaryDir dir;
    QTemporaryDir journal;
    // Rock02 has no trailing '/', so it is a file holding "Rock02"; it takes the name the Rock02
    // set would have, so the plan picks Rock02_2.
    tests::make_tree(dir.path(), {u"Rock02"_s, u"Rock02_H.tga"_s, u"Rock02_N.tga"_s, u"Slate_Color.jpg"_s,
                                  u"Slate_Normal.jpg"_s});
    Prompter prompter;
    // Between the listing and the answer another program makes "Slate".
    prompter.before_answer = [&] { QVERIFY(QDir(dir.path()).mkdir(u"Slate"_s)); };
    const Organized run = organize(dir.path(), prompter, journal.path());
    // Lines show the root with native separators, so the expected paths are built the same way.
    const QString root = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    QVERIFY2(run.lines.contains(u"[ORGANIZE] NEW FOLDER: "_s + root + u"Rock02_2"_s),
             qPrintable(run.lines.join(u'\n')));
    QVERIFY(run.lines.contains(u"[MADE][ORGANIZE] "_s + root + u"Slate_2"_s));
    QCOMPARE(tests::list_tree(dir.path()),
             (QStringList{u"Rock02"_s, u"Rock02_2/"_s, u"Rock02_2/Rock02_H.tga"_s, u"Rock02_2/Rock02_N.tga"_s,
                          u"Slate/"_s, u"Slate_2/"_s, u"Slate_2/Slate_Color.jpg"_s,
                          u"Slate_2/Slate_Normal.jpg"_s}));
    // The file named Rock02 still holds its own content: nothing replaced it.
    QCOMPARE(tests::read_file(dir.path() + u"/Rock02"_s), u"Rock02"_s);
}

void OrganizeTest::names_that_are_not_utf8()
{
#if defined(Q_OS_WIN)
    QSKIP("names are UTF-16 on Windows");
#endif
    QTemporaryDir dir;
    QTemporaryDir journal;
    // Root kept as raw bytes so the entries below can be named by bytes that are not UTF-8.
    const std::filesystem::path root = native(dir.path());
    tests::write_file(root / "Gl\xe4nzend_Color.png", "colour");
    tests::write_file(root / "Gl\xe4nzend_Normal.png", "normal");
    tests::write_file(root / "Oak" / "Tex" / "oak_\xff_nrm.png", "oak normal");
    tests::write_file(root / "Oak" / "oak_\xff_diff.png", "oak colour");
    // Snapshot by bytes, as QString paths could not name these entries exactly.
    const tests::Tree before = tests::snapshot(root.string());
    Prompter prompter;
    const Organized run = organize(dir.path(), prompter, journal.path());
    QVERIFY2(!run.lines.join(u'\n').contains(u"[ERROR"_s), qPrintable(run.lines.join(u'\n')));
    const tests::Tree after = tests::snapshot(root.string());
    // The snapshot stores a file as 'F' followed by its content; the colour map now sits in a new
    // folder named by the set's byte prefix.
    QCOMPARE(after.at("Gl\xe4nzend/Gl\xe4nzend_Color.png"), std::string("Fcolour"));
    // The oak normal map moved up out of Tex into Oak under its unchanged byte name.
    QCOMPARE(after.at("Oak/oak_\xff_nrm.png"), std::string("Foak normal"));
    QCOMPARE(
        commands::run_undo(dir.path(), prompter, commands::text_sink([](const QString&) {}), journal.path()),
        commands::UndoResult::Ran);
    // Undo puts back the very bytes of every name and content.
    QVERIFY(tests::snapshot(root.string()) == before);
}

// The run stopped after each of its changes in turn, as a kill would leave
// it: undo, from the journal as it was on disk then, gives back the tree.
void OrganizeTest::killed_at_every_step_then_undone_data()
{
    // How many changes may be journaled before the run is stopped.
    QTest::addColumn<int>("kill_after");
    // The plan makes 13 changes: two folders, nine moves, two removals.
    for (int n = 1; n <= 13; ++n)
        QTest::addRow("killed after change %d", n) << n;
    // 99 is more than the plan's 13 changes, so this row is never stopped.
    QTest::newRow("run to its end") << 99;
}

void OrganizeTest::killed_at_every_step_then_undone()
{
    QFETCH(int, kill_after);
    QTemporaryDir dir;
    QTemporaryDir journal;
    QTemporaryDir killed;
    tests::make_tree(dir.path(),
                     {u"Rock02_H.tga"_s, u"Rock02_N.tga"_s, u"Rock02_N.tga.meta"_s, u"Rock03_H.tga"_s,
                      u"Rock03_N.tga"_s, u"Oak/Textures/oak_nrm.png"_s, u"Oak/oak_diff.png"_s,
                      u"Oak/4K/oak_rough.png"_s, u"Oak/1K/oak_rough.png"_s});
    const tests::Tree before = tests::snapshot(native(dir.path()));
    engine::OrganizeParameters parameters;
    parameters.root = Path(dir.path());
    parameters.detection = engine::Detection::Extended;
    // The plan is made and executed directly, without a question, so the executor can be given the
    // kill wrapper.
    engine::Plan plan = engine::plan_organize(parameters, commands::ORGANIZE_EVENT_KINDS);
    QString error;
    // On failure writer is null and error holds the reason, which QVERIFY2 prints.
    auto writer = commands::JournalWriter::create(journal.path(), u"organize"_s, parameters.root, "{}",
                                                  QString(), &error);
    QVERIFY2(writer, qPrintable(error));
    // KillAfter wraps the writer; at the kill, the journal as it stands goes to the killed folder
    // under the writer's own file name, so undo there reads it as a kill would have left it.
    KillAfter killer(*writer, kill_after,
                     QDir(killed.path()).filePath(QFileInfo(writer->file_path()).fileName()));
    bool was_killed = false;
    try {
        commands::execute(plan, {true, &killer, nullptr}, [](const engine::Event&) {});
    } catch (const Killed&) {
        was_killed = true;
    }
    // Killed is thrown exactly when the limit falls within the plan.
    QCOMPARE(was_killed, kill_after != 99);
    // The writer is destroyed before undo reads the journal folder.
    writer.reset();

    Prompter prompter;
    QStringList undo;
    const auto result =
        commands::run_undo(dir.path(), prompter, commands::text_sink([&](const QString& l) { undo << l; }),
                           was_killed ? killed.path() : journal.path());
    QCOMPARE(result, commands::UndoResult::Ran);
    QVERIFY2(!undo.join(u'\n').contains(u"[ERROR"_s), qPrintable(undo.join(u'\n')));
    QVERIFY2(tests::snapshot(native(dir.path())) == before, qPrintable(undo.join(u'\n')));
}

QTEST_GUILESS_MAIN(OrganizeTest)
#include "test_organize.moc"
