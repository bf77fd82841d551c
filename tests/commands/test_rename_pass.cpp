/*
 * Tests the rename pass of commands::rename_assets: it renames folders under a root by category,
 * subcategory or existing groups, renames the map files inside each folder, and prints a line for
 * each, both in a dry run and when applied. Pass builds engine::RenameParameters by chained
 * setters, and run fills in the root and the apply flag, collects the printed lines and drops the
 * Found count line. Each test compares those lines and the tree left on disk. RecordingJournal
 * stands in for the undo journal to check that each change is announced before it is made and its
 * outcome told after it. Outside Windows a rename hook lets one test create targets just before
 * each rename.
 */
#include "commands/rename.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#if !defined(Q_OS_WIN)
#include "tests/faults/rename_shim.h"
#endif

using namespace Qt::StringLiterals;
using engine::Path;

namespace {

// The pass parameters, each settable by name: Pass().category(u"Wood"_s).start_index(3).
struct Pass
{
    // Fields with no setter call keep RenameParameters' defaults; tests set selected_subfolders
    // and detection on m directly too.
    engine::RenameParameters m;

    // Each setter returns *this, so calls chain on a temporary Pass.
    Pass& category(const QString& value)
    {
        m.category = value;
        return *this;
    }
    Pass& subcategory(const QString& value)
    {
        m.subcategory = value;
        return *this;
    }
    Pass& start_index(int value)
    {
        m.start_index = value;
        return *this;
    }
    Pass& index_width(int value)
    {
        m.index_width = value;
        return *this;
    }
    Pass& rename_subfolders(bool value)
    {
        m.rename_subfolders = value;
        return *this;
    }
    Pass& rename_files(bool value)
    {
        m.rename_files = value;
        return *this;
    }
    Pass& naming_mode(const QString& value)
    {
        m.naming_mode = value;
        return *this;
    }
    Pass& remove_tokens(const std::optional<QStringList>& value)
    {
        m.remove_tokens = value;
        return *this;
    }
    Pass& base_tokens_from_left(const std::optional<int>& value)
    {
        m.base_tokens_from_left = value;
        return *this;
    }
    Pass& selected(const std::optional<engine::PathSet>& value)
    {
        m.selected_subfolders = value;
        return *this;
    }
};

// Runs one pass and returns its lines, leaving out the "[INFO] Found" line
// (checked where it matters) so that tables stay short.
QStringList run(const QString& root,
                const Pass& p,
                bool apply,
                QStringList* all = nullptr,
                const engine::Logger& extra = {},
                commands::StepJournal* journal = nullptr)
{
    QStringList local;
    // lines is the caller's list when one is given, else a local one; clearing it means a reused
    // list holds only this pass's lines.
    QStringList& lines = all ? *all : local;
    lines.clear();
    // Copied so the same Pass can be run again, as tests run a pass twice on one tree.
    engine::RenameParameters parameters = p.m;
    parameters.root = Path(root);
    parameters.apply_changes = apply;
    commands::rename_assets(parameters, commands::text_sink([&](const QString& line) {
                                // Every line, Found included, is kept; extra, when set, sees each
                                // line as it comes.
                                lines << line;
                                if (extra)
                                    extra(line);
                            }),
                            journal);
    QStringList filtered;
    for (const QString& line : lines) {
        if (!line.startsWith(u"[INFO] Found "_s))
            filtered << line;
    }
    return filtered;
}

// The last line of every pass that reaches its end.
const QString COMPLETE = u"[INFO] Processing complete."_s;

// A journal that writes down what it is told, checks that no announced change
// has been made yet, and refuses from its `refuse_at`-th call on.
class RecordingJournal : public commands::StepJournal
{
public:
    // A refuse_at of 99 never refuses within these passes; 2 lets the first announcement through
    // and refuses the second.
    explicit RecordingJournal(int refuse_at)
        : m_refuse_at(refuse_at)
    {}

    std::optional<QString> before_steps(std::span<const engine::Step* const> steps) override
    {
        // Calls are counted from 1; a refused call records nothing and adds nothing to
        // m_announced.
        if (++m_calls >= m_refuse_at)
            return u"disk full"_s;
        QStringList names;
        bool files = false;
        for (const engine::Step* step : steps) {
            const engine::Event& e = step->event;
            // A folder's rename told with the files of the folder before it.
            const bool folder = e.kind == engine::EventKind::FolderPlanned;
            // A folder step after file steps in one call is marked by "then", e.g. "a>b then
            // Oak>Oak_02".
            if (folder && files)
                names << u"then"_s;
            files = files || !folder;
            // If the entry's old name is gone already, the change was made before it was
            // announced.
            if (!step->folder().child(e.name).exists())
                made_early = true;
            names << e.name + u">"_s + e.new_name;
        }
        calls << u"announce "_s + names.join(u' ');
        // The number of announced steps whose outcome has not been told yet.
        m_announced += qsizetype(steps.size());
        return std::nullopt;
    }
    void after_step(const engine::Step& step, const engine::Event&, bool made) override
    {
        calls << (made ? u"done "_s : u"not done "_s) + step.event.name;
        // An outcome with no announcement pending drives the count below zero.
        if (--m_announced < 0)
            outcome_unannounced = true;
    }

    // Each call in order: "announce" with old>new pairs, or "done"/"not done" with the old name.
    QStringList calls;
    bool made_early = false;
    bool outcome_unannounced = false;

private:
    int m_refuse_at;
    int m_calls = 0;
    qsizetype m_announced = 0;
};

} // namespace

class RenamePassTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dry_run_changes_nothing();
    void same_name_still_logged();
    void category_mode_uses_up_numbers();
    void blank_category_uses_folder_names();
    void group_mode_numbers_each_group();
    void group_bases_are_case_sensitive();
    void dry_run_tests_targets_as_they_are();
    void files_with_the_same_new_name();
    void file_lines();
    void folder_renaming_off();
    void both_flags_off();
    void nothing_to_process_data();
    void nothing_to_process();
    void missing_root();
    void separator_in_category_stops_the_pass();
    void target_appearing_at_the_last_moment_survives();
    void selection_keeps_sorted_order();
    void padding();
    void names_that_are_not_utf8();
    void journal_hears_each_change_before_it_data();
    void journal_hears_each_change_before_it();
    void sidecars_follow_their_entries_data();
    void sidecars_follow_their_entries();
    void highest_resolution_takes_the_name_data();
    void highest_resolution_takes_the_name();
};

void RenamePassTest::dry_run_changes_nothing()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s});
    QStringList all;
    // Category Wood and subcategory Oak give Wood_Oak with index 01; the map file takes the
    // folder's new name plus its map word.
    const QStringList lines = run(dir.path(), Pass().category(u"Wood"_s).subcategory(u"Oak"_s), false, &all);
    // all keeps the Found line that run drops; the root is shown as Path's text.
    QCOMPARE(all.first(), u"[INFO] Found 1 subfolder(s) in '"_s + Path(dir.path()).text() + u"'."_s);
    QCOMPARE(lines, (QStringList{u"[DRY RUN] Folder: 'Oak' -> 'Wood_Oak_01'"_s,
                                 u"DRY RUN file: 'oak_nrm.png' -> 'Wood_Oak_01_normal.png'"_s, COMPLETE}));
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Oak/"_s, u"Oak/oak_nrm.png"_s}));
}

void RenamePassTest::same_name_still_logged()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Metal_Corroded_01/rust_rough.jpg"_s});
    // The folder already carries its target name, yet its rename line is still printed; the file's
    // rough becomes roughness.
    const QStringList lines = run(dir.path(), Pass().category(u"Metal"_s).subcategory(u"Corroded"_s), true);
    QCOMPARE(lines, (QStringList{u"[RENAME] Folder: 'Metal_Corroded_01' -> 'Metal_Corroded_01'"_s,
                                 u"RENAME file: 'rust_rough.jpg' -> 'Metal_Corroded_01_roughness.jpg'"_s,
                                 COMPLETE}));
    QCOMPARE(tests::list_tree(dir.path()),
             (QStringList{u"Metal_Corroded_01/"_s, u"Metal_Corroded_01/Metal_Corroded_01_roughness.jpg"_s}));
}

void RenamePassTest::category_mode_uses_up_numbers()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"A/"_s, u"B/"_s, u"Wood_Oak_02/"_s});
    // Folders are numbered in sorted order: A gets 01; B's target 02 is taken by the existing
    // folder, so B is skipped and 02 is used up; Wood_Oak_02 then gets 03.
    const QStringList lines = run(dir.path(), Pass().category(u"Wood"_s).subcategory(u"Oak"_s), true);
    QCOMPARE(lines, (QStringList{
                        u"[RENAME] Folder: 'A' -> 'Wood_Oak_01'"_s,
                        u"[SKIP] Target folder already exists, skipping folder rename 'B' -> 'Wood_Oak_02'"_s,
                        u"[RENAME] Folder: 'Wood_Oak_02' -> 'Wood_Oak_03'"_s, COMPLETE}));
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"B/"_s, u"Wood_Oak_01/"_s, u"Wood_Oak_03/"_s}));
}

void RenamePassTest::blank_category_uses_folder_names()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/"_s, u"Pine/"_s});
    // A category of blanks and an empty subcategory give each folder its own name plus its number.
    const Pass blank = Pass().category(u"  "_s).subcategory(QString());
    run(dir.path(), blank, true);
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Oak_01/"_s, u"Pine_02/"_s}));
    // A second pass appends again: Oak_01 is folder 1 and becomes Oak_01_01, Pine_02 is folder 2
    // and becomes Pine_02_02.
    run(dir.path(), blank, true);
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Oak_01_01/"_s, u"Pine_02_02/"_s}));
}

void RenamePassTest::group_mode_numbers_each_group()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Metal_Corroded_01/"_s, u"Metal_Corroded_02/"_s, u"Wood_Oak_05/"_s,
                                  u"Wood_Oak_Dark_07/"_s});
    // The base is a folder's first two tokens, and each base is numbered from 01 on its own:
    // Wood_Oak_05 and Wood_Oak_Dark_07 share Wood_Oak and become 01 and 02.
    const Pass group = Pass().naming_mode(engine::MODE_GROUP_EXISTING).base_tokens_from_left(2);
    const QStringList lines = run(dir.path(), group, true);
    QCOMPARE(lines, (QStringList{u"[RENAME] Folder: 'Metal_Corroded_01' -> 'Metal_Corroded_01'"_s,
                                 u"[RENAME] Folder: 'Metal_Corroded_02' -> 'Metal_Corroded_02'"_s,
                                 u"[RENAME] Folder: 'Wood_Oak_05' -> 'Wood_Oak_01'"_s,
                                 u"[RENAME] Folder: 'Wood_Oak_Dark_07' -> 'Wood_Oak_02'"_s, COMPLETE}));
    const QStringList after = tests::list_tree(dir.path());
    QCOMPARE(after, (QStringList{u"Metal_Corroded_01/"_s, u"Metal_Corroded_02/"_s, u"Wood_Oak_01/"_s,
                                 u"Wood_Oak_02/"_s}));
    run(dir.path(), group, true);
    QCOMPARE(tests::list_tree(dir.path()), after); // stable on its own result
}

void RenamePassTest::group_bases_are_case_sensitive()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Wood_Oak_7/"_s, u"wood_oak_3/"_s});
    // With 0 tokens from the left, the outputs show the base as the name without its trailing
    // number; both bases start at index 5 with width 2.
    const Pass group =
        Pass().start_index(5).naming_mode(engine::MODE_GROUP_EXISTING).base_tokens_from_left(0);
    const QStringList lines = run(dir.path(), group, false);
#if defined(Q_OS_WIN)
    // Letter case is ignored in the order, not in the bases.
    QCOMPARE(lines, (QStringList{u"[DRY RUN] Folder: 'wood_oak_3' -> 'wood_oak_05'"_s,
                                 u"[DRY RUN] Folder: 'Wood_Oak_7' -> 'Wood_Oak_05'"_s, COMPLETE}));
#else
    // Here upper case sorts before lower case, and since the bases differ only in case, each is a
    // group of its own with 05.
    QCOMPARE(lines, (QStringList{u"[DRY RUN] Folder: 'Wood_Oak_7' -> 'Wood_Oak_05'"_s,
                                 u"[DRY RUN] Folder: 'wood_oak_3' -> 'wood_oak_05'"_s, COMPLETE}));
#endif
}

void RenamePassTest::dry_run_tests_targets_as_they_are()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Wood_Oak_02/"_s, u"Wood_Oak_Light_01/"_s});
    const Pass group = Pass().naming_mode(engine::MODE_GROUP_EXISTING).base_tokens_from_left(2);
    // The dry run tests each target against the disk as it is, so Wood_Oak_02 still exists when
    // Wood_Oak_Light_01 is checked and it is skipped.
    QCOMPARE(
        run(dir.path(), group, false),
        (QStringList{u"[DRY RUN] Folder: 'Wood_Oak_02' -> 'Wood_Oak_01'"_s,
                     u"[SKIP] Target folder already exists, skipping folder rename 'Wood_Oak_Light_01' -> "
                     u"'Wood_Oak_02'"_s,
                     COMPLETE}));
    // When applied, Wood_Oak_02 is renamed first, so target 02 is free by the time the second
    // folder is reached.
    QCOMPARE(run(dir.path(), group, true),
             (QStringList{u"[RENAME] Folder: 'Wood_Oak_02' -> 'Wood_Oak_01'"_s,
                          u"[RENAME] Folder: 'Wood_Oak_Light_01' -> 'Wood_Oak_02'"_s, COMPLETE}));
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Wood_Oak_01/"_s, u"Wood_Oak_02/"_s}));
}

void RenamePassTest::files_with_the_same_new_name()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak_Set/oak_normal.png"_s, u"Oak_Set/oak_nrm.png"_s});
    const Pass files_only = Pass().rename_subfolders(false);
    // The dry run lists both files under the same new name, since it does not track names it has
    // given already.
    QCOMPARE(run(dir.path(), files_only, false),
             (QStringList{u"DRY RUN file: 'oak_normal.png' -> 'Oak_Set_normal.png'"_s,
                          u"DRY RUN file: 'oak_nrm.png' -> 'Oak_Set_normal.png'"_s, COMPLETE}));
    // Applied, the first file takes the name; the second is skipped.
    QCOMPARE(run(dir.path(), files_only, true),
             (QStringList{u"RENAME file: 'oak_normal.png' -> 'Oak_Set_normal.png'"_s,
                          u"[SKIP] Target file already exists, skipping rename 'oak_nrm.png' -> "
                          u"'Oak_Set_normal.png'"_s,
                          COMPLETE}));
    // The contents show which file got the name and that nothing was overwritten.
    QCOMPARE(tests::read_file(dir.path() + u"/Oak_Set/Oak_Set_normal.png"_s), u"Oak_Set/oak_normal.png"_s);
    QCOMPARE(tests::read_file(dir.path() + u"/Oak_Set/oak_nrm.png"_s), u"Oak_Set/oak_nrm.png"_s);
}

void RenamePassTest::file_lines()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(),
                     {u"Oak/readme.txt"_s, u"Oak/LICENSE"_s, u"Oak/preview.jpg"_s, u"Oak/Oak_01_normal.png"_s,
                      u"Oak/oak_ROUGH.TGA"_s, u"Oak/nested/oak_nrm.png"_s, u"Oak/.png"_s,
                      u"Oak/oak_ao.png.bak"_s, u"Oak/oak_height.dds"_s});
    // readme.txt, LICENSE, .png, oak_ao.png.bak, oak_height.dds and the nested file print no line
    // at all; preview.jpg gets a skip line; the .TGA extension keeps its case.
    const QStringList lines = run(dir.path(), Pass().category(u"Oak"_s), true);
    QCOMPARE(lines, (QStringList{u"[RENAME] Folder: 'Oak' -> 'Oak_01'"_s,
                                 u"[OK] Already named correctly: 'Oak_01_normal.png'"_s,
                                 u"RENAME file: 'oak_ROUGH.TGA' -> 'Oak_01_roughness.TGA'"_s,
                                 u"[SKIP] Could not detect map type for 'preview.jpg'"_s, COMPLETE}));
    QCOMPARE(tests::list_tree(dir.path()),
             (QStringList{u"Oak_01/"_s, u"Oak_01/.png"_s, u"Oak_01/LICENSE"_s, u"Oak_01/Oak_01_normal.png"_s,
                          u"Oak_01/Oak_01_roughness.TGA"_s, u"Oak_01/nested/"_s,
                          u"Oak_01/nested/oak_nrm.png"_s, u"Oak_01/oak_ao.png.bak"_s,
                          u"Oak_01/oak_height.dds"_s, u"Oak_01/preview.jpg"_s, u"Oak_01/readme.txt"_s}));
}

void RenamePassTest::folder_renaming_off()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak Planks/oak_nrm.png"_s});
    // With folder renaming off, files take the folder's current name, space included; the category
    // is not used.
    QCOMPARE(run(dir.path(), Pass().category(u"Wood"_s).rename_subfolders(false), true),
             (QStringList{u"RENAME file: 'oak_nrm.png' -> 'Oak Planks_normal.png'"_s, COMPLETE}));
    QCOMPARE(tests::list_tree(dir.path()),
             (QStringList{u"Oak Planks/"_s, u"Oak Planks/Oak Planks_normal.png"_s}));
}

void RenamePassTest::both_flags_off()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s});
    QStringList all;
    // With both off, only the Found line and the completion line are printed.
    run(dir.path(), Pass().rename_subfolders(false).rename_files(false), true, &all);
    QCOMPARE(all.size(), 2);
    QVERIFY(all.first().startsWith(u"[INFO] Found 1 subfolder(s)"_s));
    QCOMPARE(all.last(), COMPLETE);
}

void RenamePassTest::nothing_to_process_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<bool>("with_selection");
    QTest::addColumn<QString>("line");

    QTest::newRow("selection matches none")
        << QStringList{u"Oak/"_s} << true << u"[INFO] No selected subfolders to process."_s;
    QTest::newRow("selection, root without subfolders")
        << QStringList{u"file.png"_s} << true << u"[INFO] No selected subfolders to process."_s;
    QTest::newRow("no selection, only files")
        << QStringList{u"file.png"_s} << false << u"[INFO] No subfolders found to process."_s;
}

void RenamePassTest::nothing_to_process()
{
    QFETCH(QStringList, tree);
    QFETCH(bool, with_selection);
    QFETCH(QString, line);
    QTemporaryDir dir;
    tests::make_tree(dir.path(), tree);
    Pass p;
    // The selection names a folder that does not exist, so nothing selected is found.
    if (with_selection)
        p.selected(engine::PathSet({Path(dir.path()).child(u"Renamed_Meanwhile"_s)}));
    QCOMPARE(run(dir.path(), p, true), QStringList{line});
    // The tree is left exactly as made.
    QCOMPARE(tests::list_tree(dir.path()), tree);
}

void RenamePassTest::missing_root()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"file.png"_s});
    // A missing path and a path to a file give the same single error line; not even the Found line
    // is printed.
    for (const QString& root : {dir.path() + u"/missing"_s, dir.path() + u"/file.png"_s}) {
        QCOMPARE(
            run(root, {}, true),
            QStringList{u"[ERROR] Root folder does not exist or is not a directory: "_s + Path(root).text()});
    }
}

void RenamePassTest::separator_in_category_stops_the_pass()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s, u"Pine/"_s});
    QStringList lines;
    try {
        // The separator in the category makes the folder's new name Wood/Floor_01, which is
        // invalid.
        run(dir.path(), Pass().category(u"Wood/Floor"_s), true, &lines);
        // Reached only if no exception was thrown.
        QFAIL("the pass went on with a separator in the new name");
    } catch (const engine::InvalidName& e) {
        QCOMPARE(QString::fromUtf8(e.what()), u"Invalid name 'Wood/Floor_01'"_s);
    }
    // Only the Found line was printed, and the tree is unchanged: the pass stopped before its
    // first change.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(u"[INFO] Found 2 subfolder(s)"_s));
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Oak/"_s, u"Oak/oak_nrm.png"_s, u"Pine/"_s}));
}

void RenamePassTest::target_appearing_at_the_last_moment_survives()
{
#if defined(Q_OS_WIN)
    QSKIP("the other program is played from inside renameat2(), which Windows has not");
#else
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s, u"Pine/"_s});
    // Another program creates both targets at the last moment before the
    // renames; the pass reports them as taken, as if they had been there
    // when it reached them, and replaces neither.
    faults::shim_before_rename = [&](int, const char* new_path) {
        const QString target = QString::fromUtf8(new_path).section(u'/', -1);
        if (target == u"Oak_02"_s)
            tests::make_tree(dir.path(), {u"Oak_02/other"_s});
        if (target == u"Oak_01_normal.png"_s)
            tests::make_tree(dir.path(), {u"Oak_01/Oak_01_normal.png"_s});
        return 0;
    };
    const QStringList lines = run(dir.path(), Pass().category(u"Oak"_s), true);
    // Cleared so that later tests rename without the hook.
    faults::shim_before_rename = nullptr;
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), u"[RENAME] Folder: 'Oak' -> 'Oak_01'"_s);
    QCOMPARE(lines.at(1),
             u"[SKIP] Target file already exists, skipping rename 'oak_nrm.png' -> 'Oak_01_normal.png'"_s);
    QCOMPARE(lines.at(2),
             u"[SKIP] Target folder already exists, skipping folder rename 'Pine' -> 'Oak_02'"_s);
    QCOMPARE(lines.at(3), COMPLETE);
    // The planted file kept its content, and the original oak_nrm.png is still there under its old
    // name.
    QCOMPARE(tests::read_file(dir.path() + u"/Oak_01/Oak_01_normal.png"_s), u"Oak_01/Oak_01_normal.png"_s);
    QCOMPARE(tests::read_file(dir.path() + u"/Oak_01/oak_nrm.png"_s), u"Oak/oak_nrm.png"_s);
    QCOMPARE(tests::list_tree(dir.path()),
             (QStringList{u"Oak_01/"_s, u"Oak_01/Oak_01_normal.png"_s, u"Oak_01/oak_nrm.png"_s, u"Oak_02/"_s,
                          u"Oak_02/other"_s, u"Pine/"_s}));
#endif
}

void RenamePassTest::selection_keeps_sorted_order()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"a/"_s, u"B/"_s, u"c/"_s, u"Wood_10/"_s, u"Wood_9/"_s});
    const Path root(dir.path());
    Pass p = Pass().category(u"X"_s);
    // not_there is not on disk and is left out, so 4 subfolders are found.
    p.m.selected_subfolders =
        engine::PathSet({root.child(u"c"_s), root.child(u"Wood_9"_s), root.child(u"Wood_10"_s),
                         root.child(u"B"_s), root.child(u"not_there"_s)});
    QStringList all;
    const QStringList lines = run(dir.path(), p, false, &all);
    QVERIFY(all.first().startsWith(u"[INFO] Found 4 subfolder(s)"_s));
#if defined(Q_OS_WIN)
    // Letter case is ignored in the order.
    QCOMPARE(lines, (QStringList{u"[DRY RUN] Folder: 'B' -> 'X_01'"_s, u"[DRY RUN] Folder: 'c' -> 'X_02'"_s,
                                 u"[DRY RUN] Folder: 'Wood_10' -> 'X_03'"_s,
                                 u"[DRY RUN] Folder: 'Wood_9' -> 'X_04'"_s, COMPLETE}));
#else
    // Sorted by code unit: 'B' before 'W' before 'c', and Wood_10 before Wood_9 since '1' comes
    // before '9'.
    QCOMPARE(lines,
             (QStringList{u"[DRY RUN] Folder: 'B' -> 'X_01'"_s, u"[DRY RUN] Folder: 'Wood_10' -> 'X_02'"_s,
                          u"[DRY RUN] Folder: 'Wood_9' -> 'X_03'"_s, u"[DRY RUN] Folder: 'c' -> 'X_04'"_s,
                          COMPLETE}));
#endif
}

void RenamePassTest::padding()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"a/"_s, u"b/"_s});
    // Start 0 with width 2 gives 00.
    QCOMPARE(run(dir.path(), Pass().category(u"X"_s).start_index(0).index_width(2), false).first(),
             u"[DRY RUN] Folder: 'a' -> 'X_00'"_s);
    // Start 7 with width 3 gives 007.
    QCOMPARE(run(dir.path(), Pass().category(u"X"_s).start_index(7).index_width(3), false).first(),
             u"[DRY RUN] Folder: 'a' -> 'X_007'"_s);
    // Folder b is second, so 123 + 1 = 124; width 2 is a minimum, so all three digits are kept.
    QCOMPARE(run(dir.path(), Pass().category(u"X"_s).start_index(123).index_width(2), false).at(1),
             u"[DRY RUN] Folder: 'b' -> 'X_124'"_s);
}

void RenamePassTest::names_that_are_not_utf8()
{
#if defined(Q_OS_WIN)
    QSKIP("names are UTF-16 on Windows");
#else
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    // A Latin-1 folder name and a Latin-1 file name, next to a file whose name
    // is what a lossy decoding of the latter would give.
    std::filesystem::create_directory(std::string(root.constData()) + "/Gl\xe4nzend");
    std::ofstream(std::string(root.constData()) + "/Gl\xe4nzend/gl\xe4nzend_nrm.png") << "latin";
    std::ofstream(std::string(root.constData()) + "/Gl\xe4nzend/gl\xef\xbf\xbdnzend_nrm.png") << "utf8";

    QStringList lines;
    // The folder is reached by its raw bytes, while the name used for new file names comes from
    // engine::decode_bytes.
    commands::rename_files_in_folder(Path(dir.path()).child(std::string("Gl\xe4nzend")),
                                     engine::decode_bytes("Gl\xe4nzend"), true,
                                     commands::text_sink([&](const QString& l) { lines << l; }));
    // Both files map to the same new name: the raw-byte one is renamed and the other is skipped,
    // so the two names were never taken for one.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith(u"RENAME file: "_s));
    QVERIFY(lines.at(1).startsWith(u"[SKIP] Target file already exists"_s));
    std::ifstream renamed(std::string(root.constData()) + "/Gl\xe4nzend/Gl\xe4nzend_normal.png");
    std::string content;
    // >> reads one word, enough for these one-word contents.
    renamed >> content;
    QCOMPARE(QByteArray::fromStdString(content), QByteArray("latin"));
    std::ifstream untouched(std::string(root.constData()) + "/Gl\xe4nzend/gl\xef\xbf\xbdnzend_nrm.png");
    untouched >> content;
    QCOMPARE(QByteArray::fromStdString(content), QByteArray("utf8"));
#endif
}

// Defines main, which runs every slot declared in the class, including those defined further down.
QTEST_GUILESS_MAIN(RenamePassTest)
// The journal hears of every change before it is made, in the order the
// changes are made, and of its outcome after it. A folder's renames are told
// in one go, except that one whose target is taken already (by an entry, or
// by an earlier rename of the folder) is told alone, right before it.
void RenamePassTest::journal_hears_each_change_before_it_data()
{
    QTest::addColumn<QStringList>("files");
    // The 1-based call at which the journal starts refusing.
    QTest::addColumn<int>("refuse_at");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("lines");
    const QStringList oak{u"Oak/oak_ao.png"_s, u"Oak/oak_nrm.png"_s, u"Oak/oak_rough.png"_s,
                          u"Oak/readme.txt"_s};
    // readme.txt gets no rename, so it is never announced; the folder is told alone, then its
    // three files in one call.
    QTest::newRow("a folder's renames at once")
        << oak << 99
        << QStringList{u"announce Oak>Oak_01"_s,
                       u"done Oak"_s,
                       u"announce oak_ao.png>Oak_01_ao.png oak_nrm.png>Oak_01_normal.png "
                       u"oak_rough.png>Oak_01_roughness.png"_s,
                       u"done oak_ao.png"_s,
                       u"done oak_nrm.png"_s,
                       u"done oak_rough.png"_s}
        << QStringList{u"[RENAME] Folder: 'Oak' -> 'Oak_01'"_s,
                       u"RENAME file: 'oak_ao.png' -> 'Oak_01_ao.png'"_s,
                       u"RENAME file: 'oak_nrm.png' -> 'Oak_01_normal.png'"_s,
                       u"RENAME file: 'oak_rough.png' -> 'Oak_01_roughness.png'"_s, COMPLETE};
    QStringList taken_lines{
        u"[RENAME] Folder: 'Oak' -> 'Oak_01'"_s,
        u"[OK] Already named correctly: 'Oak_01_ao.png'"_s,
        u"[SKIP] Target file already exists, skipping rename 'ao.png' -> 'Oak_01_ao.png'"_s,
        u"RENAME file: 'oak_albedo.png' -> 'Oak_01_basecolor.png'"_s,
        u"RENAME file: 'oak_normal.png' -> 'Oak_01_normal.png'"_s,
        u"[SKIP] Target file already exists, skipping rename 'oak_nrm.png' -> "
        u"'Oak_01_normal.png'"_s,
        u"RENAME file: 'oak_rough.png' -> 'Oak_01_roughness.png'"_s,
        COMPLETE};
#if defined(Q_OS_WIN)
    taken_lines.swapItemsAt(1, 2); // letter case is ignored in the order: ao.png comes first
#endif
    // Oak_01_ao.png exists, so ao.png is told alone and not done; oak_normal and oak_nrm both
    // target Oak_01_normal.png, so oak_nrm, whose target the earlier rename has taken, is told
    // alone after that call.
    QTest::newRow("taken targets told alone")
        << QStringList{u"Oak/Oak_01_ao.png"_s, u"Oak/ao.png"_s,         u"Oak/oak_albedo.png"_s,
                       u"Oak/oak_nrm.png"_s,   u"Oak/oak_normal.png"_s, u"Oak/oak_rough.png"_s}
        << 99
        << QStringList{u"announce Oak>Oak_01"_s,
                       u"done Oak"_s,
                       u"announce ao.png>Oak_01_ao.png"_s,
                       u"not done ao.png"_s,
                       u"announce oak_albedo.png>Oak_01_basecolor.png oak_normal.png>Oak_01_normal.png"_s,
                       u"done oak_albedo.png"_s,
                       u"done oak_normal.png"_s,
                       u"announce oak_nrm.png>Oak_01_normal.png"_s,
                       u"not done oak_nrm.png"_s,
                       u"announce oak_rough.png>Oak_01_roughness.png"_s,
                       u"done oak_rough.png"_s}
        << taken_lines;
    const QStringList two{u"Birch/birch_ao.png"_s, u"Birch/birch_nrm.png"_s, u"Oak/oak_rough.png"_s};
    // The last call for Birch's files also carries Oak's folder rename, marked "then"; with
    // category Oak, Birch becomes Oak_01.
    QTest::newRow("the next folder's rename told with the last renames before it")
        << two << 99
        << QStringList{u"announce Birch>Oak_01"_s,
                       u"done Birch"_s,
                       u"announce birch_ao.png>Oak_01_ao.png birch_nrm.png>Oak_01_normal.png then Oak>Oak_02"_s,
                       u"done birch_ao.png"_s,
                       u"done birch_nrm.png"_s,
                       u"done Oak"_s,
                       u"announce oak_rough.png>Oak_02_roughness.png"_s,
                       u"done oak_rough.png"_s}
        << QStringList{u"[RENAME] Folder: 'Birch' -> 'Oak_01'"_s,
                       u"RENAME file: 'birch_ao.png' -> 'Oak_01_ao.png'"_s,
                       u"RENAME file: 'birch_nrm.png' -> 'Oak_01_normal.png'"_s,
                       u"[RENAME] Folder: 'Oak' -> 'Oak_02'"_s,
                       u"RENAME file: 'oak_rough.png' -> 'Oak_02_roughness.png'"_s,
                       COMPLETE};
    // Oak_02 exists, so Oak is told alone and not done; Oak's file then takes the folder's
    // unchanged name Oak, and the existing Oak_02 becomes Oak_03 in its turn.
    QTest::newRow("a folder's taken target told alone")
        << QStringList{u"Birch/birch_ao.png"_s, u"Oak/oak_ao.png"_s, u"Oak_02/notes.txt"_s} << 99
        << QStringList{u"announce Birch>Oak_01"_s,
                       u"done Birch"_s,
                       u"announce birch_ao.png>Oak_01_ao.png"_s,
                       u"done birch_ao.png"_s,
                       u"announce Oak>Oak_02"_s,
                       u"not done Oak"_s,
                       u"announce oak_ao.png>Oak_ao.png then Oak_02>Oak_03"_s,
                       u"done oak_ao.png"_s,
                       u"done Oak_02"_s}
        << QStringList{u"[RENAME] Folder: 'Birch' -> 'Oak_01'"_s,
                       u"RENAME file: 'birch_ao.png' -> 'Oak_01_ao.png'"_s,
                       u"[SKIP] Target folder already exists, skipping folder rename 'Oak' -> 'Oak_02'"_s,
                       u"RENAME file: 'oak_ao.png' -> 'Oak_ao.png'"_s,
                       u"[RENAME] Folder: 'Oak_02' -> 'Oak_03'"_s,
                       COMPLETE};
    // The second call, holding Birch's files and Oak's rename, is refused, so only the Birch
    // folder changes and an error line ends the pass.
    QTest::newRow("a refusal holds back the next folder's rename")
        << two << 2 << QStringList{u"announce Birch>Oak_01"_s, u"done Birch"_s}
        << QStringList{u"[RENAME] Folder: 'Birch' -> 'Oak_01'"_s,
                       u"[ERROR] Cannot write the undo journal, so nothing more is changed: disk full"_s};
    // Oak.meta sits at the root beside the folder, so it is announced and renamed with the folder.
    QTest::newRow("sidecars told with their images")
        << QStringList{u"Oak/oak_nrm.png"_s, u"Oak/oak_nrm.png.meta"_s, u"Oak/oak_rough.png"_s, u"Oak.meta"_s}
        << 99
        << QStringList{u"announce Oak>Oak_01 Oak.meta>Oak_01.meta"_s,
                       u"done Oak"_s,
                       u"done Oak.meta"_s,
                       u"announce oak_nrm.png>Oak_01_normal.png oak_nrm.png.meta>Oak_01_normal.png.meta "
                       u"oak_rough.png>Oak_01_roughness.png"_s,
                       u"done oak_nrm.png"_s,
                       u"done oak_nrm.png.meta"_s,
                       u"done oak_rough.png"_s}
        << QStringList{u"[RENAME] Folder: 'Oak' -> 'Oak_01'"_s,
                       u"RENAME file: 'Oak.meta' -> 'Oak_01.meta'"_s,
                       u"RENAME file: 'oak_nrm.png' -> 'Oak_01_normal.png'"_s,
                       u"RENAME file: 'oak_nrm.png.meta' -> 'Oak_01_normal.png.meta'"_s,
                       u"RENAME file: 'oak_rough.png' -> 'Oak_01_roughness.png'"_s,
                       COMPLETE};
    // Oak_01_ao.png is taken, so oak_ao.png stays; oak_nrm.png and its sidecar are told together
    // and both renamed.
    QTest::newRow("a sidecar whose image is not renamed is told it was not made")
        << QStringList{u"Oak/oak_ao.png"_s, u"Oak/oak_nrm.png"_s, u"Oak/oak_nrm.png.meta"_s,
                       u"Oak/Oak_01_ao.png"_s}
        << 99
        << QStringList{u"announce Oak>Oak_01"_s,
                       u"done Oak"_s,
                       u"announce oak_ao.png>Oak_01_ao.png"_s,
                       u"not done oak_ao.png"_s,
                       u"announce oak_nrm.png>Oak_01_normal.png oak_nrm.png.meta>Oak_01_normal.png.meta"_s,
                       u"done oak_nrm.png"_s,
                       u"done oak_nrm.png.meta"_s}
        << QStringList{
               u"[RENAME] Folder: 'Oak' -> 'Oak_01'"_s,
               u"[OK] Already named correctly: 'Oak_01_ao.png'"_s,
               u"[SKIP] Target file already exists, skipping rename 'oak_ao.png' -> 'Oak_01_ao.png'"_s,
               u"RENAME file: 'oak_nrm.png' -> 'Oak_01_normal.png'"_s,
               u"RENAME file: 'oak_nrm.png.meta' -> 'Oak_01_normal.png.meta'"_s,
               COMPLETE};
    // The second call is the file batch; refused, it leaves every file with its old name.
    QTest::newRow("a refusal changes nothing more")
        << oak << 2 << QStringList{u"announce Oak>Oak_01"_s, u"done Oak"_s}
        << QStringList{u"[RENAME] Folder: 'Oak' -> 'Oak_01'"_s,
                       u"[ERROR] Cannot write the undo journal, so nothing more is changed: disk full"_s};
}

// An engine's sidecar (Unity's "<name>.meta", Godot's "<name>.import") keeps
// its entry's name: it gets a line of its own right after its entry's, in the
// same kind, and is renamed by the same no-replace rule. A skipped or failed
// rename of its entry leaves it alone.
void RenamePassTest::sidecars_follow_their_entries_data()
{
    QTest::addColumn<QStringList>("files");
    // Whether folders are renamed too.
    QTest::addColumn<bool>("folders");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("tree");
    // notes.txt.meta has no entry beside it, and preview.jpg gets no map type, so neither sidecar
    // is renamed.
    const QStringList set{u"Oak/"_s,
                          u"Oak.meta"_s,
                          u"Oak/oak_albedo.png"_s,
                          u"Oak/oak_albedo.png.meta"_s,
                          u"Oak/oak_nrm.png"_s,
                          u"Oak/oak_nrm.png.import"_s,
                          u"Oak/oak_nrm.png.meta"_s,
                          u"Oak/notes.txt.meta"_s,
                          u"Oak/preview.jpg"_s,
                          u"Oak/preview.jpg.meta"_s};
    const QStringList renamed{u"[RENAME] Folder: 'Oak' -> 'Wood_Oak_01'"_s,
                              u"RENAME file: 'Oak.meta' -> 'Wood_Oak_01.meta'"_s,
                              u"RENAME file: 'oak_albedo.png' -> 'Wood_Oak_01_basecolor.png'"_s,
                              u"RENAME file: 'oak_albedo.png.meta' -> 'Wood_Oak_01_basecolor.png.meta'"_s,
                              u"RENAME file: 'oak_nrm.png' -> 'Wood_Oak_01_normal.png'"_s,
                              u"RENAME file: 'oak_nrm.png.meta' -> 'Wood_Oak_01_normal.png.meta'"_s,
                              u"RENAME file: 'oak_nrm.png.import' -> 'Wood_Oak_01_normal.png.import'"_s,
                              u"[SKIP] Could not detect map type for 'preview.jpg'"_s,
                              COMPLETE};
    // The dry-run lines are the applied ones with their tags swapped.
    QStringList planned = renamed;
    for (QString& line : planned)
        line.replace(u"[RENAME] Folder"_s, u"[DRY RUN] Folder"_s)
            .replace(u"RENAME file"_s, u"DRY RUN file"_s);
    QTest::newRow("previewed after their entries") << set << true << false << planned << set;
    // mid(3) drops the first three listed paths, leaving the tree after the rename, with the
    // unrenamed sidecars inside Wood_Oak_01.
    QTest::newRow("renamed with their entries")
        << set << true << true << renamed
        << QStringList{u"Oak/notes.txt.meta"_s,
                       u"Oak/preview.jpg"_s,
                       u"Oak/preview.jpg.meta"_s,
                       u"Wood_Oak_01.meta"_s,
                       u"Wood_Oak_01/"_s,
                       u"Wood_Oak_01/Wood_Oak_01_basecolor.png"_s,
                       u"Wood_Oak_01/Wood_Oak_01_basecolor.png.meta"_s,
                       u"Wood_Oak_01/Wood_Oak_01_normal.png"_s,
                       u"Wood_Oak_01/Wood_Oak_01_normal.png.import"_s,
                       u"Wood_Oak_01/Wood_Oak_01_normal.png.meta"_s,
                       u"Wood_Oak_01/notes.txt.meta"_s,
                       u"Wood_Oak_01/preview.jpg"_s,
                       u"Wood_Oak_01/preview.jpg.meta"_s}
               .mid(3);
    // With folders off, the prefix is the folder's name Oak, and Oak_normal.png already exists.
    const QStringList taken_image{u"Oak/"_s, u"Oak/Oak_normal.png"_s, u"Oak/oak_nrm.png"_s,
                                  u"Oak/oak_nrm.png.meta"_s};
    QTest::newRow("an image whose target is taken keeps its sidecar")
        << taken_image << false << true
        << QStringList{u"[OK] Already named correctly: 'Oak_normal.png'"_s,
                       u"[SKIP] Target file already exists, skipping rename 'oak_nrm.png' -> 'Oak_normal.png'"_s,
                       COMPLETE}
        << taken_image;
    const QStringList taken_sidecar{u"Oak/"_s, u"Oak/Oak_normal.png.meta"_s, u"Oak/oak_nrm.png"_s,
                                    u"Oak/oak_nrm.png.meta"_s};
    QTest::newRow("a sidecar whose target is taken is skipped like a file")
        << taken_sidecar << false << true
        << QStringList{u"RENAME file: 'oak_nrm.png' -> 'Oak_normal.png'"_s,
                       u"[SKIP] Target file already exists, skipping rename 'oak_nrm.png.meta' -> "
                       u"'Oak_normal.png.meta'"_s,
                       COMPLETE}
        << QStringList{u"Oak/"_s, u"Oak/Oak_normal.png"_s, u"Oak/Oak_normal.png.meta"_s,
                       u"Oak/oak_nrm.png.meta"_s};
    // Wood_Oak_01 exists, so Oak is skipped and keeps Oak.meta; the existing folder moves on to
    // Wood_Oak_02.
    const QStringList taken_folder{u"Oak/"_s, u"Oak.meta"_s, u"Wood_Oak_01/"_s};
    QTest::newRow("a folder that is skipped keeps its sidecar")
        << taken_folder << true << true
        << QStringList{u"[SKIP] Target folder already exists, skipping folder rename 'Oak' -> 'Wood_Oak_01'"_s,
                       u"[RENAME] Folder: 'Wood_Oak_01' -> 'Wood_Oak_02'"_s, COMPLETE}
        << QStringList{u"Oak.meta"_s, u"Oak/"_s, u"Wood_Oak_02/"_s};
    // A folder named like a sidecar is left where it is.
    QTest::newRow("a folder is no sidecar")
        << QStringList{u"Oak/"_s, u"Oak/oak_nrm.png"_s, u"Oak/oak_nrm.png.meta/"_s} << false << true
        << QStringList{u"RENAME file: 'oak_nrm.png' -> 'Oak_normal.png'"_s, COMPLETE}
        << QStringList{u"Oak/"_s, u"Oak/Oak_normal.png"_s, u"Oak/oak_nrm.png.meta/"_s};
    // Where same_name tells a from A apart, names differ by letter case, so a sidecar whose suffix
    // differs in case is no sidecar.
    if (!engine::same_name(u"a"_s, u"A"_s)) {
        // Where letter case tells names apart, only the exact name is a sidecar.
        QTest::newRow("only the exact name is a sidecar")
            << QStringList{u"Oak/"_s, u"Oak/oak_nrm.png"_s, u"Oak/oak_nrm.png.META"_s} << false << true
            << QStringList{u"RENAME file: 'oak_nrm.png' -> 'Oak_normal.png'"_s, COMPLETE}
            << QStringList{u"Oak/"_s, u"Oak/Oak_normal.png"_s, u"Oak/oak_nrm.png.META"_s};
    }
}

void RenamePassTest::sidecars_follow_their_entries()
{
    QFETCH(QStringList, files);
    QFETCH(bool, folders);
    QFETCH(bool, apply);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, tree);
    QTemporaryDir dir;
    tests::make_tree(dir.path(), files);
    Pass pass = Pass().category(u"Wood"_s).subcategory(u"Oak"_s).rename_subfolders(folders);
    QCOMPARE(run(dir.path(), pass, apply), lines);
    // The expected tree is sorted to match list_tree's order.
    tree.sort();
    QCOMPARE(tests::list_tree(dir.path()), tree);
    // A sidecar keeps its own content wherever it went.
    if (apply && folders && files.contains(u"Oak/oak_nrm.png.meta"_s))
        QCOMPARE(tests::read_file(dir.path() + u"/Wood_Oak_01/Wood_Oak_01_normal.png.meta"_s),
                 u"Oak/oak_nrm.png.meta"_s);
}

// Extended detection gives the name to the highest resolution of one map;
// the others keep theirs with the usual skip line. Standard detection keeps
// the order of the names.
void RenamePassTest::highest_resolution_takes_the_name_data()
{
    // Stored as an int and turned back into engine::Detection where the test reads it.
    QTest::addColumn<int>("detection");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QStringList>("lines");
    // Extended gives the name to the 4K file, and its .meta follows it; 1K and 2048 keep their
    // names.
    QTest::newRow("extended")
        << int(engine::Detection::Extended) << u"Rock/rock_rough_4K.png"_s
        << QStringList{u"RENAME file: 'rock_rough_4K.png' -> 'Rock_roughness.png'"_s,
                       u"RENAME file: 'rock_rough_4K.png.meta' -> 'Rock_roughness.png.meta'"_s,
                       u"[SKIP] Target file already exists, skipping rename 'rock_rough_1K.png' -> "
                       u"'Rock_roughness.png'"_s,
                       u"[SKIP] Target file already exists, skipping rename 'rock_rough_2048.png' -> "
                       u"'Rock_roughness.png'"_s,
                       COMPLETE};
    // Standard takes the files in name order, 1K then 2048 then 4K, so 1K gets the name.
    QTest::newRow("standard")
        << int(engine::Detection::Standard) << u"Rock/rock_rough_1K.png"_s
        << QStringList{u"RENAME file: 'rock_rough_1K.png' -> 'Rock_roughness.png'"_s,
                       u"[SKIP] Target file already exists, skipping rename 'rock_rough_2048.png' -> "
                       u"'Rock_roughness.png'"_s,
                       u"[SKIP] Target file already exists, skipping rename 'rock_rough_4K.png' -> "
                       u"'Rock_roughness.png'"_s,
                       COMPLETE};
}

void RenamePassTest::highest_resolution_takes_the_name()
{
    QFETCH(int, detection);
    QFETCH(QString, named);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Rock/rock_rough_1K.png"_s, u"Rock/rock_rough_2048.png"_s,
                                  u"Rock/rock_rough_4K.png"_s, u"Rock/rock_rough_4K.png.meta"_s});
    Pass pass = Pass().rename_subfolders(false);
    pass.m.detection = engine::Detection(detection);
    QCOMPARE(run(dir.path(), pass, true), lines);
    // The content names the file that took the name.
    QCOMPARE(tests::read_file(dir.path() + u"/Rock/Rock_roughness.png"_s), named);
}

void RenamePassTest::journal_hears_each_change_before_it()
{
    QFETCH(QStringList, files);
    QFETCH(int, refuse_at);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    tests::make_tree(dir.path(), files);
    const QStringList before = tests::list_tree(dir.path());
    RecordingJournal journal(refuse_at);
    const Pass pass = Pass().category(u"Oak"_s);
    // No extra logger is given; the journal is passed through to the pass.
    QCOMPARE(run(dir.path(), pass, true, nullptr, {}, &journal), lines);
    QCOMPARE(journal.calls, calls);
    // Every entry was still under its old name when it was announced.
    QVERIFY(!journal.made_early);
    // No outcome was told without an announcement before it.
    QVERIFY(!journal.outcome_unannounced);
    if (refuse_at < 99) {
        // Only the first folder was renamed: every file keeps its name.
        const QString first = before.first();
        QStringList expected;
        for (QString entry : before)
            expected << entry.replace(first, u"Oak_01/"_s);
        // Sorted again because the new prefix may change the order.
        expected.sort();
        QCOMPARE(tests::list_tree(dir.path()), expected);
    }
}

#include "test_rename_pass.moc"
