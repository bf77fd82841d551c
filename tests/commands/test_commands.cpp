/*
 * Exercises the commands layer against real temporary folders: integer and token parsing, the
 * renamer's form checks, its dry-run and apply logs, subfolder selection, and the Cleanup command.
 * Two test doubles stand in for the user and the system bin. RecordingPrompter turns every box
 * into one line in `events` and answers each question with `answer`. FakeTrash records the names
 * it moves and refuses the names listed in `refuse`. The `run` helper calls run_renamer and
 * collects its log, so most tests check the log and the prompter events as two separate lists;
 * each *_data slot builds the rows for the slot of the same name.
 */
#include "commands/commands.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace Qt::StringLiterals;
using commands::FormValues;
using engine::Path;

// Registers FormValues as a metatype so headers_data can use it as a data column and headers can
// fetch it with QFETCH.
Q_DECLARE_METATYPE(commands::FormValues)

namespace {

// Records every box and answers questions with a preset answer.
class RecordingPrompter : public commands::Prompter
{
public:
    // Every ask_yes_no returns this value; tests set it to false to act as a user who declines.
    bool answer = true;
    // Each box is stored as "kind: title | text", so a test can compare the exact wording and
    // order of every dialog as plain strings.
    QStringList events;

    void show_error(const QString& title, const QString& text) override
    {
        events << u"error: "_s + title + u" | "_s + text;
    }
    void show_warning(const QString& title, const QString& text) override
    {
        events << u"warning: "_s + title + u" | "_s + text;
    }
    bool ask_yes_no(const QString& title, const QString& text) override
    {
        events << u"question: "_s + title + u" | "_s + text;
        // The question is recorded before answering, so a test can see it was asked even when the
        // answer is no.
        return answer;
    }
};

// A trash that remembers what it was given and refuses names listed in `refuse`.
class FakeTrash : public commands::Trash
{
public:
    // Reported through available(); cleanup_trash_unavailable turns it off to check that cleanup
    // refuses to start.
    bool is_available = true;
    // Matched against the item's bare name, not its path; a refused item is not added to `moved`,
    // and its message is what cleanup logs as the failure reason.
    QStringList refuse;
    // Names in the order they were moved, which lets a test check that files go before folders.
    QStringList moved;

    bool available() const override { return is_available; }
    QString name() const override { return u"faketrash"_s; }
    QString install_command() const override { return u"install faketrash"_s; }
    // Returns nullopt for success and a message for failure; the TrashedItem record is left
    // untouched.
    std::optional<QString> move_to_trash(const Path& item, commands::TrashedItem* = nullptr) override
    {
        if (refuse.contains(item.name()))
            return u"refused by test"_s;
        moved << item.name();
        return std::nullopt;
    }
};

// Runs a dry run by default; with the default empty query, as in worked_example, every subfolder
// is processed.
QStringList run(const FormValues& form,
                RecordingPrompter& prompter,
                const commands::SelectionQuery& selection = {},
                bool apply = false)
{
    // Collects each renamer log line in order, while boxes go to prompter.events, so callers check
    // the two lists separately.
    QStringList log;
    commands::run_renamer(form, apply, prompter, selection, [&](const QString& l) { log << l; });
    return log;
}

} // namespace

// QTest runs these private slots in declaration order, and before each data-driven slot it calls
// the matching *_data slot to build that slot's rows.
class CommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_int_data();
    void parse_int();
    void remove_tokens_data();
    void remove_tokens();
    void form_checks_data();
    void form_checks();
    void apply_asks_before_any_check();
    void headers_data();
    void headers();
    void worked_example();
    void fatal_failure_is_logged();
    void selection_query();
    void cleanup_lists_asks_and_moves();
    void cleanup_keeps_data();
    void cleanup_keeps();
    void cleanup_answer_no();
    void cleanup_stops_data();
    void cleanup_stops();
    void cleanup_trash_unavailable();
};

// Every row that expects 42 is text the parser rejects, because 42 is the fallback passed in
// parse_int; surrounding whitespace, leading zeros and a sign are still accepted.
void CommandsTest::parse_int_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("plain") << u"7"_s << 7;
    QTest::newRow("spaces around") << u"  7 \t"_s << 7;
    QTest::newRow("leading zeros") << u"007"_s << 7;
    QTest::newRow("plus") << u"+3"_s << 3;
    QTest::newRow("minus") << u"-5"_s << -5;
    // From here to "blank", each row is rejected: letters, fractions, exponents, hex, inner
    // spaces, a lone sign, and empty or blank text all give the fallback.
    QTest::newRow("letters") << u"abc"_s << 42;
    QTest::newRow("fraction") << u"1.5"_s << 42;
    QTest::newRow("exponent") << u"1e3"_s << 42;
    QTest::newRow("hex") << u"0x10"_s << 42;
    QTest::newRow("inner space") << u"1 0"_s << 42;
    QTest::newRow("sign alone") << u"-"_s << 42;
    QTest::newRow("empty") << QString() << 42;
    QTest::newRow("blank") << u"   "_s << 42;
    // Values beyond the int range clamp to the nearest limit instead of giving the fallback.
    QTest::newRow("too large saturates") << u"99999999999999999999999"_s << std::numeric_limits<int>::max();
    QTest::newRow("too small saturates") << u"-99999999999999999999999"_s << std::numeric_limits<int>::min();
}

void CommandsTest::parse_int()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(commands::parse_int(text, 42), expected);
}

// Only commas split; each piece is trimmed, empty pieces are dropped, and order and repeats are
// kept, so "a,b,a" stays three items.
void CommandsTest::remove_tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("trimmed, empty pieces dropped")
        << u" Tiles , Vol1,, Vol2 "_s << QStringList{u"Tiles"_s, u"Vol1"_s, u"Vol2"_s};
    QTest::newRow("only commas") << u" , ,, "_s << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("space does not split") << u"Tiles Vol1"_s << QStringList{u"Tiles Vol1"_s};
    QTest::newRow("semicolon does not split") << u"a;b"_s << QStringList{u"a;b"_s};
    QTest::newRow("repeats stay") << u"a,b,a"_s << QStringList{u"a"_s, u"b"_s, u"a"_s};
}

void CommandsTest::remove_tokens()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(commands::parse_remove_tokens(text), expected);
}

// Each row expects exactly one box, which shows the order of the checks: missing root, then not a
// folder, then empty selection, then both flags off. The "nothing selected, before the flags" row
// has both problems, yet only the selection warning appears. The "root missing" row shows a
// trailing slash dropped from the printed path.
void CommandsTest::form_checks_data()
{
    QTest::addColumn<QString>("root"); // "<dir>" stands for the temporary library
    QTest::addColumn<bool>("empty_selection");
    QTest::addColumn<bool>("flags_off");
    QTest::addColumn<QString>("event");

    QTest::newRow("empty root") << QString() << true << true
                                << u"error: Missing root folder | Please choose a root folder first."_s;
    QTest::newRow("blank root") << u"  \t "_s << false << false
                                << u"error: Missing root folder | Please choose a root folder first."_s;
    QTest::newRow("root is a file")
        << u"<dir>/Oak/oak_nrm.png"_s << true << true
        << u"error: Invalid root folder | The selected path is not a folder:\n<dir>/Oak/oak_nrm.png"_s;
    QTest::newRow("root missing")
        << u"<dir>/missing/"_s << false << false
        << u"error: Invalid root folder | The selected path is not a folder:\n<dir>/missing"_s;
    QTest::newRow("nothing selected, before the flags")
        << u"<dir>"_s << true << true
        << u"warning: No subfolders selected | No subfolders are selected for processing.\nUse the subfolder "
           u"list "
           u"in the Root folder section to choose which ones to include."_s;
    // The spaces around "<dir>" do not make the root invalid, because the root is trimmed before
    // it is checked.
    QTest::newRow("both flags off")
        << u" <dir> "_s << false << true
        << u"warning: Nothing to do | Both 'rename subfolders' and 'rename files' are "
           u"disabled.\nEnable at least one option before running."_s;
}

// Each row is run as both a dry run and an apply. Every check must stop the run before a single
// log line, show exactly one box and leave the tree untouched. Only that one box is expected even
// when apply is true, so run_renamer itself asks no confirmation question.
void CommandsTest::form_checks()
{
    QFETCH(QString, root);
    QFETCH(bool, empty_selection);
    QFETCH(bool, flags_off);
    QFETCH(QString, event);
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s});
    // Expected paths use the form Path prints, so the placeholder is replaced with that form and
    // not with the raw temporary path.
    const QString base = Path(dir.path()).text();

    FormValues form;
    form.root_dir = QString(root).replace(u"<dir>"_s, base);
    // With flags_off false, both rename options are on, so only the earlier checks can stop the
    // run.
    form.rename_folders = form.rename_files = !flags_off;
    RecordingPrompter prompter;
    // An empty list means the user ticked nothing, while nullopt means no selection was made and
    // every subfolder counts.
    const commands::SelectionQuery selection = [&](const Path&) {
        return empty_selection ? std::optional<QList<Path>>(QList<Path>{}) : std::nullopt;
    };
    for (bool apply : {false, true}) {
        prompter.events.clear();
        QCOMPARE(run(form, prompter, selection, apply), QStringList());
        // Box texts show paths with native separators, so the expected event is converted the same
        // way.
        QCOMPARE(prompter.events,
                 QStringList{QDir::toNativeSeparators(QString(event).replace(u"<dir>"_s, base))});
    }
    // Neither mode may have renamed or created anything on disk.
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Oak/"_s, u"Oak/oak_nrm.png"_s}));
}

// run_apply asks for confirmation before it validates anything. With the answer no, it returns
// false after the one question; with yes, the empty-root error follows as the second box. Neither
// attempt logs a line.
void CommandsTest::apply_asks_before_any_check()
{
    RecordingPrompter prompter;
    QStringList log;
    auto logger = [&](const QString& l) { log << l; };
    prompter.answer = false;
    QVERIFY(!commands::run_apply(FormValues{}, prompter, {}, logger));
    QCOMPARE(prompter.events,
             QStringList{u"question: Apply changes | Are you sure you want to apply the renaming "
                         u"changes?\nThis will rename folders and/or files on disk."_s});
    prompter.events.clear();
    prompter.answer = true;
    QVERIFY(!commands::run_apply(FormValues{}, prompter, {}, logger));
    QCOMPARE(prompter.events.size(), 2);
    QVERIFY(prompter.events.at(1).startsWith(u"error: Missing root folder"_s));
    QVERIFY(log.isEmpty());
}

// Each row gives the header lines printed between "Root folder" and "Starting processing...". With
// no category, the pattern falls back to "<existing-folder-name>_XX"; a category is trimmed and
// joined with the subcategory. A bad start index ("abc") and a negative width ("-2") leave the
// header unchanged. In group mode, the remove tokens are parsed as in parse_remove_tokens and
// joined with ", ". A base count of -3 prints as "all tokens", while " 3 " prints as 3.
void CommandsTest::headers_data()
{
    QTest::addColumn<FormValues>("form");
    QTest::addColumn<QStringList>("header");

    FormValues blank;
    QTest::newRow("blank category") << blank
                                    << QStringList{u"Naming mode: Use Category + Subcategory pattern"_s,
                                                   u"Base name pattern: <existing-folder-name>_XX"_s};
    FormValues category;
    category.category = u"  Metal "_s;
    category.subcategory = u"Rusty"_s;
    category.start_index = u"abc"_s;
    category.index_width = u"-2"_s;
    QTest::newRow("category trimmed") << category
                                      << QStringList{u"Naming mode: Use Category + Subcategory pattern"_s,
                                                     u"Base name pattern: Metal_Rusty_XX"_s};
    FormValues unknown;
    unknown.naming_mode = QString();
    unknown.category = u"Wood"_s;
    QTest::newRow("empty mode is category mode")
        << unknown
        << QStringList{u"Naming mode: Use Category + Subcategory pattern"_s, u"Base name pattern: Wood_XX"_s};
    FormValues group;
    group.naming_mode = engine::MODE_GROUP_EXISTING;
    group.remove_tokens = u" Tiles , Vol1,, Vol2 "_s;
    group.base_tokens_left = u"-3"_s;
    const QString group_pattern =
        u"Base name pattern: <derived-from-existing>_XX (e.g. Metal_Corroded_01, Wood_Oak_02)"_s;
    QTest::newRow("group, all tokens")
        << group
        << QStringList{u"Naming mode: Group & number by existing folder names"_s, group_pattern,
                       u"Remove tokens: Tiles, Vol1, Vol2"_s, u"Base tokens from left: all tokens"_s};
    group.remove_tokens = u" ,, "_s;
    group.base_tokens_left = u" 3 "_s;
    QTest::newRow("group, none removed")
        << group
        << QStringList{u"Naming mode: Group & number by existing folder names"_s, group_pattern,
                       u"Remove tokens: (none)"_s, u"Base tokens from left: 3"_s};
}

// The root is an empty temporary folder, so the log is the header followed by the no-subfolders
// notice, and no box may appear.
void CommandsTest::headers()
{
    QFETCH(FormValues, form);
    QFETCH(QStringList, header);
    QTemporaryDir dir;
    form.root_dir = dir.path();
    RecordingPrompter prompter;
    const QStringList log = run(form, prompter);
    QCOMPARE(prompter.events, QStringList());
    const QString root = Path(dir.path()).text();
    QStringList expected{u"=== DRY RUN ==="_s, u"Root folder: "_s + root};
    expected << header << u"Starting processing...\n"_s << u"[INFO] No subfolders found to process."_s
             << u"\nDone.\n"_s;
    QCOMPARE(log, expected);
}

// Two folders are numbered 01 and 02 in listing order, and each image is renamed to the folder's
// new name plus its detected map type. For example, oak_nrm.png in the first folder becomes
// Wood_Planks_01_normal.png. The extension's case is kept (.PNG), notes.txt is not mentioned
// because it is not an image, and pine_preview.jpg gets a SKIP line because no map type is found.
void CommandsTest::worked_example()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(),
                     {u"oak planks/notes.txt"_s, u"oak planks/oak_albedo.jpg"_s, u"oak planks/oak_nrm.png"_s,
                      u"Pine/pine_preview.jpg"_s, u"Pine/pine_rough.PNG"_s});
    const QString root = Path(dir.path()).text();
    FormValues form;
    // The trailing slash does not appear in the logged root, which is printed without it.
    form.root_dir = dir.path() + u"/"_s;
    form.category = u"Wood"_s;
    form.subcategory = u"Planks"_s;
    RecordingPrompter prompter;
#if defined(Q_OS_WIN)
    // Letter case is ignored in the order: 'oak planks' comes before 'Pine'.
    const QStringList body{u"[INFO] Found 2 subfolder(s) in '"_s + root + u"'."_s,
                           u"[DRY RUN] Folder: 'oak planks' -> 'Wood_Planks_01'"_s,
                           u"DRY RUN file: 'oak_albedo.jpg' -> 'Wood_Planks_01_basecolor.jpg'"_s,
                           u"DRY RUN file: 'oak_nrm.png' -> 'Wood_Planks_01_normal.png'"_s,
                           u"[DRY RUN] Folder: 'Pine' -> 'Wood_Planks_02'"_s,
                           u"[SKIP] Could not detect map type for 'pine_preview.jpg'"_s,
                           u"DRY RUN file: 'pine_rough.PNG' -> 'Wood_Planks_02_roughness.PNG'"_s,
                           u"[INFO] Processing complete."_s};
#else
    // Here 'Pine' sorts first, because uppercase 'P' comes before lowercase 'o' when case is not
    // ignored.
    const QStringList body{u"[INFO] Found 2 subfolder(s) in '"_s + root + u"'."_s,
                           u"[DRY RUN] Folder: 'Pine' -> 'Wood_Planks_01'"_s,
                           u"[SKIP] Could not detect map type for 'pine_preview.jpg'"_s,
                           u"DRY RUN file: 'pine_rough.PNG' -> 'Wood_Planks_01_roughness.PNG'"_s,
                           u"[DRY RUN] Folder: 'oak planks' -> 'Wood_Planks_02'"_s,
                           u"DRY RUN file: 'oak_albedo.jpg' -> 'Wood_Planks_02_basecolor.jpg'"_s,
                           u"DRY RUN file: 'oak_nrm.png' -> 'Wood_Planks_02_normal.png'"_s,
                           u"[INFO] Processing complete."_s};
#endif
    const QStringList head{u"Root folder: "_s + root, u"Naming mode: Use Category + Subcategory pattern"_s,
                           u"Base name pattern: Wood_Planks_XX"_s, u"Starting processing...\n"_s};
    QCOMPARE(run(form, prompter),
             QStringList{u"=== DRY RUN ==="_s} + head + body + QStringList{u"\nDone.\n"_s});

    // Apply prints the same body with the DRY RUN markers swapped, so its expected log is derived
    // from the dry-run one.
    QStringList applied = body;
    applied.replaceInStrings(u"[DRY RUN] Folder:"_s, u"[RENAME] Folder:"_s);
    applied.replaceInStrings(u"DRY RUN file:"_s, u"RENAME file:"_s);
    QCOMPARE(run(form, prompter, {}, true),
             QStringList{u"=== APPLY CHANGES ==="_s} + head + applied + QStringList{u"\nDone.\n"_s});
#if defined(Q_OS_WIN)
    // Skipped and non-image files keep their names but move along with their renamed folder.
    QCOMPARE(tests::list_tree(dir.path()),
             (QStringList{u"Wood_Planks_01/"_s, u"Wood_Planks_01/Wood_Planks_01_basecolor.jpg"_s,
                          u"Wood_Planks_01/Wood_Planks_01_normal.png"_s, u"Wood_Planks_01/notes.txt"_s,
                          u"Wood_Planks_02/"_s, u"Wood_Planks_02/Wood_Planks_02_roughness.PNG"_s,
                          u"Wood_Planks_02/pine_preview.jpg"_s}));
#else
    QCOMPARE(tests::list_tree(dir.path()),
             (QStringList{u"Wood_Planks_01/"_s, u"Wood_Planks_01/Wood_Planks_01_roughness.PNG"_s,
                          u"Wood_Planks_01/pine_preview.jpg"_s, u"Wood_Planks_02/"_s,
                          u"Wood_Planks_02/Wood_Planks_02_basecolor.jpg"_s,
                          u"Wood_Planks_02/Wood_Planks_02_normal.png"_s, u"Wood_Planks_02/notes.txt"_s}));
#endif
    // Neither the dry run nor the apply raised a box.
    QCOMPARE(prompter.events, QStringList());
}

// The category's slash makes the first new name 'Wood/Floor_01', which is rejected during apply.
// The run then logs a [FATAL] line followed by "Done." and leaves the tree exactly as it was.
void CommandsTest::fatal_failure_is_logged()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s});
    FormValues form;
    form.root_dir = dir.path();
    form.category = u"Wood/Floor"_s;
    RecordingPrompter prompter;
    const QStringList log = run(form, prompter, {}, true);
    QCOMPARE(log.mid(log.size() - 3),
             (QStringList{u"[INFO] Found 1 subfolder(s) in '"_s + Path(dir.path()).text() + u"'."_s,
                          u"[FATAL] An unexpected error occurred: Invalid name 'Wood/Floor_01'"_s,
                          u"\nDone.\n"_s}));
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Oak/"_s, u"Oak/oak_nrm.png"_s}));
}

// With no rows there is no selection, so the result is nullopt. Otherwise the result keeps only
// ticked rows inside the root, in row order. Unticked /lib/a and outside /other/c are dropped, and
// a root that matches no row gives an empty list, not nullopt.
void CommandsTest::selection_query()
{
    const Path root(u"/lib"_s);
    QCOMPARE(commands::selected_subfolders({}, root), std::nullopt);
    const QList<commands::SelectionRow> rows{
        {u"/lib/b"_s, true}, {u"/lib/a"_s, false}, {u"/other/c"_s, true}, {u"/lib/d"_s, true}};
    QCOMPARE(commands::selected_subfolders(rows, root), (QList<Path>{Path(u"/lib/b"_s), Path(u"/lib/d"_s)}));
    QCOMPARE(commands::selected_subfolders(rows, Path(u"/elsewhere"_s)), QList<Path>());
}

// What Cleanup keeps besides the images of the variant folders: their
// sidecars, and with the library's own files kept, those files, their
// sidecars, and the nested folders that lead to them (whose other contents go).
void CommandsTest::cleanup_keeps_data()
{
    // Turns on keeping the files that match options.library_files.
    QTest::addColumn<bool>("keep_library_files");
    QTest::addColumn<QStringList>("patterns"); // empty: the built-in list
    QTest::addColumn<QStringList>("binned");

    // With library files not kept, every non-image entry goes except oak_albedo.png.meta and
    // oak_nrm.png.import, the sidecars of existing images. orphan.png.meta goes because no
    // orphan.png exists, and the folders Textures and docs are binned whole.
    const QStringList everything_else{u"Oak/Textures"_s,    u"Oak/Textures.meta"_s,   u"Oak/LICENSE.txt"_s,
                                      u"Oak/Oak.mtlx"_s,    u"Oak/Oak.mtlx.meta"_s,   u"Oak/info.JSON"_s,
                                      u"Oak/notes.txt"_s,   u"Oak/orphan.png.meta"_s, u"Oak/docs"_s,
                                      u"Oak/scene.blend1"_s};
    QTest::newRow("sidecars of the images stay") << false << QStringList() << everything_else;
    QTest::newRow("a library's own files stay")
        << true << QStringList()
        << QStringList{u"Oak/Textures"_s,        u"Oak/Textures.meta"_s,   u"Oak/notes.txt"_s,
                       u"Oak/orphan.png.meta"_s, u"Oak/docs/readme.txt"_s, u"Oak/docs/shot.png"_s,
                       u"Oak/scene.blend1"_s};
    // A custom list replaces the built-in one. "*.BLEND1" keeps scene.blend1, so matching ignores
    // case, and everything the built-in list kept now goes, docs whole again.
    QTest::newRow("a studio's own list")
        << true << QStringList{u"notes.*"_s, u"*.BLEND1"_s}
        << QStringList{u"Oak/Textures"_s,        u"Oak/Textures.meta"_s, u"Oak/LICENSE.txt"_s,
                       u"Oak/Oak.mtlx"_s,        u"Oak/Oak.mtlx.meta"_s, u"Oak/info.JSON"_s,
                       u"Oak/orphan.png.meta"_s, u"Oak/docs"_s};
}

// Runs cleanup on one fixed tree with the default selection and reads the binned items back from
// the log instead of from FakeTrash, so nested paths can be compared.
void CommandsTest::cleanup_keeps()
{
    QFETCH(bool, keep_library_files);
    QFETCH(QStringList, patterns);
    QFETCH(QStringList, binned);
    QTemporaryDir dir;
    tests::make_tree(dir.path(),
                     {u"Oak/oak_albedo.png"_s, u"Oak/oak_albedo.png.meta"_s, u"Oak/oak_nrm.png"_s,
                      u"Oak/oak_nrm.png.import"_s, u"Oak/Textures/oak_ao.png"_s, u"Oak/Textures.meta"_s,
                      u"Oak/LICENSE.txt"_s, u"Oak/Oak.mtlx"_s, u"Oak/Oak.mtlx.meta"_s, u"Oak/info.JSON"_s,
                      u"Oak/notes.txt"_s, u"Oak/orphan.png.meta"_s, u"Oak/docs/credits.md"_s,
                      u"Oak/docs/readme.txt"_s, u"Oak/docs/shot.png"_s, u"Oak/scene.blend1"_s});
    RecordingPrompter prompter;
    FakeTrash trash;
    commands::CleanupOptions options;
    options.keep_library_files = keep_library_files;
    if (!patterns.isEmpty())
        options.library_files = patterns;
    QStringList log;
    // The prompter's default answer of yes confirms the move, so the call is expected to succeed.
    QVERIFY(commands::run_cleanup(dir.path(), prompter, {}, trash,
                                  commands::text_sink([&](const QString& l) { log << l; }), std::nullopt, 1,
                                  options));
    QStringList moved;
    // 18 is the length of "[BINNED][CLEANUP] "; the rest of the line is an absolute path, made
    // relative by cutting off the temporary folder and one separator.
    for (const QString& line : log) {
        if (line.startsWith(u"[BINNED][CLEANUP] "_s))
            moved << QDir::fromNativeSeparators(line.mid(18)).mid(dir.path().size() + 1);
    }
    // The log follows the file system's listing order, so both lists are sorted before comparing.
    moved.sort();
    binned.sort();
    QCOMPARE(moved, binned);
}

// Only Oak and Pine are selected, so root_notes.txt and Skip/junk.txt are never listed. Image
// detection ignores case (.PNG and .Tif stay), map.jpg.bak and a file named just ".png" count as
// non-images, and Oak/sub is binned whole even though it holds only an image. The root is passed
// with spaces around it, and these are trimmed.
void CommandsTest::cleanup_lists_asks_and_moves()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"root_notes.txt"_s, u"Oak/albedo.PNG"_s, u"Oak/normal.Tif"_s,
                                  u"Oak/notes.txt"_s, u"Oak/README"_s, u"Oak/map.jpg.bak"_s, u"Oak/.png"_s,
                                  u"Oak/sub/only_images.png"_s, u"Pine/preview.pdf"_s, u"Skip/junk.txt"_s});
    const Path root(dir.path());
    RecordingPrompter prompter;
    FakeTrash trash;
    trash.refuse = {u"README"_s};
    QStringList log;
    const commands::SelectionQuery selection = [&](const Path& r) {
        return std::optional<QList<Path>>({r.child(u"Oak"_s), r.child(u"Pine"_s)});
    };
    QVERIFY(commands::run_cleanup(u" "_s + dir.path() + u" "_s, prompter, selection, trash,
                                  [&](const QString& l) { log << l; }));

    // The log is the two header lines, six preview lines, six outcome lines and one summary,
    // matching the 2 + 6 + 6 + 1 checked at the end.
    QCOMPARE(log.mid(0, 2), (QStringList{u"=== CLEANUP PREVIEW ==="_s, u"Root folder: "_s + root.text()}));
    // Listing order is the system's: compare the Oak block as a set.
    const QString oak = root.child(u"Oak"_s).text();
    // Oak's five entries come right after the header, and Pine's single entry follows at index 7.
    const QStringList oak_block = log.mid(2, 5);
    QCOMPARE(std::set<QString>(oak_block.begin(), oak_block.end()),
             (std::set<QString>{u"[CLEANUP] BIN FILE: "_s + QDir::toNativeSeparators(oak + u"/notes.txt"_s),
                                u"[CLEANUP] BIN FILE: "_s + QDir::toNativeSeparators(oak + u"/README"_s),
                                u"[CLEANUP] BIN FILE: "_s + QDir::toNativeSeparators(oak + u"/map.jpg.bak"_s),
                                u"[CLEANUP] BIN FILE: "_s + QDir::toNativeSeparators(oak + u"/.png"_s),
                                u"[CLEANUP] BIN FOLDER: "_s + QDir::toNativeSeparators(oak + u"/sub"_s)}));
    QCOMPARE(log.at(7),
             u"[CLEANUP] BIN FILE: "_s + QDir::toNativeSeparators(root.text() + u"/Pine/preview.pdf"_s));
    // Only one confirmation question is asked, counting five files across both folders and the one
    // nested folder.
    QCOMPARE(prompter.events.size(), 1);
    QCOMPARE(
        prompter.events.first(),
        u"question: Cleanup non-image files | Found 5 non-image file(s) and 1 nested folder(s) inside the "
        u"variant folders.\n\nThis will move ALL of these items to the system Recycle Bin / Trash.\nYou can "
        u"reverse this with Undo last run.\n\nDo you want to continue?"_s);
    // Every file first, then the folders.
    QCOMPARE(trash.moved.size(), 5);
    // Of six items, README is refused, so five are moved, and the folder sub comes last.
    QCOMPARE(trash.moved.last(), u"sub"_s);
    QVERIFY(log.contains(u"[ERROR][CLEANUP] Failed to move '"_s +
                         QDir::toNativeSeparators(oak + u"/README"_s) +
                         u"' to system bin: refused by test"_s));
    QVERIFY(log.contains(u"[BINNED][CLEANUP] "_s + QDir::toNativeSeparators(oak + u"/sub"_s)));
    QCOMPARE(log.last(), u"[INFO][CLEANUP] Completed. Sent 5 item(s) to the system bin, 1 error(s)."_s);
    QCOMPARE(log.size(), 2 + 6 + 6 + 1);
}

// The trailing slash makes Oak/nested an empty folder, and it still counts as a nested folder.
// Answering no logs the cancellation and moves nothing.
void CommandsTest::cleanup_answer_no()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/a.txt"_s, u"Oak/b.txt"_s, u"Oak/nested/"_s});
    RecordingPrompter prompter;
    prompter.answer = false;
    FakeTrash trash;
    QStringList log;
    commands::run_cleanup(dir.path(), prompter, {}, trash, [&](const QString& l) { log << l; });
    QVERIFY(prompter.events.first().contains(u"Found 2 non-image file(s) and 1 nested folder(s)"_s));
    QCOMPARE(log.last(), u"[INFO][CLEANUP] Operation cancelled by user."_s);
    QCOMPARE(trash.moved, QStringList());
}

// Each row stops before any question is asked. "nothing ticked" has an empty selection, and "no
// subfolders" has only a root-level file; both give the same message. "only images" finds nothing
// to bin because .png and the uppercase .EXR are both images.
void CommandsTest::cleanup_stops_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<bool>("empty_selection");
    QTest::addColumn<QString>("line");

    QTest::newRow("nothing ticked") << QStringList{u"Oak/a.txt"_s} << true
                                    << u"[INFO][CLEANUP] No variant subfolders found to clean."_s;
    QTest::newRow("no subfolders") << QStringList{u"a.txt"_s} << false
                                   << u"[INFO][CLEANUP] No variant subfolders found to clean."_s;
    QTest::newRow("only images")
        << QStringList{u"Oak/a.png"_s, u"Oak/b.EXR"_s} << false
        << u"[INFO][CLEANUP] No non-image files or nested subfolders found to clean."_s;
}

// In every stop case, no box is shown and nothing is moved.
void CommandsTest::cleanup_stops()
{
    QFETCH(QStringList, tree);
    QFETCH(bool, empty_selection);
    QFETCH(QString, line);
    QTemporaryDir dir;
    tests::make_tree(dir.path(), tree);
    RecordingPrompter prompter;
    FakeTrash trash;
    QStringList log;
    const commands::SelectionQuery selection = [&](const Path&) {
        return empty_selection ? std::optional<QList<Path>>(QList<Path>{}) : std::nullopt;
    };
    commands::run_cleanup(dir.path(), prompter, selection, trash, [&](const QString& l) { log << l; });
    QCOMPARE(log.last(), line);
    QCOMPARE(prompter.events, QStringList());
    QCOMPARE(trash.moved, QStringList());
}

// The unavailable-trash box is built from name() and install_command(), so both FakeTrash strings
// appear in it. The run stops with one error log line and nothing listed.
void CommandsTest::cleanup_trash_unavailable()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/a.txt"_s});
    RecordingPrompter prompter;
    FakeTrash trash;
    trash.is_available = false;
    QStringList log;
    auto logger = [&](const QString& l) { log << l; };
    // An empty root is reported first; the trash is looked at only for a valid root.
    QVERIFY(!commands::run_cleanup(QString(), prompter, {}, trash, logger));
    QCOMPARE(prompter.events,
             QStringList{u"error: Missing root folder | Please choose a root folder first."_s});
    QVERIFY(log.isEmpty());
    prompter.events.clear();
    QVERIFY(!commands::run_cleanup(dir.path(), prompter, {}, trash, logger));
    QCOMPARE(prompter.events,
             QStringList{u"error: Cleanup unavailable | The 'faketrash' package is not available, so cleanup "
                         u"cannot move items to the system bin.\n\nInstall it with:\n\ninstall faketrash"_s});
    QCOMPARE(log, QStringList{u"[ERROR][CLEANUP] faketrash is not available. Cleanup aborted."_s});
}

// Builds a main without a GUI application. The moc include is needed because the Q_OBJECT test
// class is declared in this source file.
QTEST_GUILESS_MAIN(CommandsTest)
#include "test_commands.moc"
