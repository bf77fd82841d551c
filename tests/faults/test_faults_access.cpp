// Permission faults met by Apply, Preview and Cleanup, on a real tree, with
// tessoran-cli running as an unprivileged user so that the bits are enforced
// even when the suite itself runs as root.

#include "tests/faults/fault_support.h"

#include <QTest>

#include <sys/stat.h>

using namespace faults;

// Registering these types lets addColumn and QFETCH carry raw byte strings and lists of them as
// test data.
Q_DECLARE_METATYPE(faults::Bytes)
Q_DECLARE_METATYPE(std::vector<faults::Bytes>)

namespace {

// "<root>" in an expected line stands for the library root.
Bytes expand(Bytes line, const Bytes& root)
{
    // The search starts again from the beginning after each replacement, so every "<root>" is
    // replaced; for example "'<root>/B'" with root "/s/lib" becomes "'/s/lib/B'".
    for (std::size_t pos; (pos = line.find("<root>")) != Bytes::npos;)
        line.replace(pos, 6, root);
    return line;
}

// The expected lines, in this order, among the output's lines; a line ending in
// "*" matches any line with that beginning.
QString missing_line(const Bytes& out, const std::vector<Bytes>& expected, const Bytes& root)
{
    // Returns an empty string when every expected line is found, or else a message naming the
    // first one that is not, followed by the whole output. Matching is in order but not
    // contiguous: other output lines may sit between expected ones. With expected {"X", "Y*"} and
    // output lines {"a", "X", "b", "Yz"}, "X" matches at index 1, the search for "Y*" resumes at
    // index 2, skips "b" and matches "Yz" by prefix.
    const std::vector<Bytes> got = lines(out);
    std::size_t at = 0;
    for (const Bytes& raw : expected) {
        const Bytes want = expand(raw, root);
        // An empty expected line is never a prefix pattern, so it matches only an empty output
        // line, such as the blank line before "Done.".
        const bool prefix = !want.empty() && want.back() == '*';
        const Bytes stem = prefix ? want.substr(0, want.size() - 1) : want;
        // rfind(stem, 0) == 0 is a starts-with test.
        while (at < got.size() && !(prefix ? got[at].rfind(stem, 0) == 0 : got[at] == stem))
            ++at;
        if (at == got.size())
            return QString::fromStdString("missing or out of order: " + want + "\n--- output:\n" + out);
        // Moving past the matched line means one output line cannot satisfy two expected lines, so
        // an expected line given twice needs two occurrences.
        ++at;
    }
    return {};
}

// Three variant folders with one file each; the expected lines show the suffixes nrm, rough and
// albedo renamed to normal, roughness and basecolor.
const std::vector<Bytes> LIBRARY = {"A/a_nrm.png", "B/b_rough.png", "C/c_albedo.jpg"};

} // namespace

// QTest runs initTestCase once before anything else, then runs renames and cleanup_faults once for
// each row that their _data functions add.
class FaultsAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void renames_data();
    void renames();
    void cleanup_faults_data();
    void cleanup_faults();
};

// Checks the setup that the other tests rely on: a folder with mode 0 must give "Permission
// denied" to the program run as the unprivileged user. If this fails, the rows below would pass or
// fail for the wrong reason.
void FaultsAccessTest::initTestCase()
{
    // The program must see the bits: as root it runs as another user.
    Scratch probe;
    make(probe.path(), {"locked/"});
    give_to_unprivileged(probe.path());
    ::chmod((probe / "locked").c_str(), 0);
    const Run r = run_cli({"preview", probe / "locked"}, as_user());
    QVERIFY2(r.exit_code != 126, "the program could not be started as the unprivileged user (uid 65534)");
    QCOMPARE(r.exit_code, 1);
    QVERIFY2(
        has_line(r.out, "[ERROR] Cannot list subfolders in '" + (probe / "locked") + "': Permission denied"),
        r.out.c_str());
}

void FaultsAccessTest::renames_data()
{
    // locked is a path relative to the library root ("." is the root itself) and mode is the octal
    // mode it gets before the run.
    QTest::addColumn<Bytes>("locked");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<std::vector<Bytes>>("expected_lines");
    // Each tree entry is a folder ending in "/" or "path<=origin", meaning a file now at path that
    // holds the content first created at origin.
    QTest::addColumn<std::vector<Bytes>>("expected_tree");
    QTest::addColumn<int>("exit_code");

    const std::vector<Bytes> untouched = {"A/", "A/a_nrm.png", "B/", "B/b_rough.png", "C/", "C/c_albedo.jpg"};

    // 0300 gives the owner write and search permission but no read permission, so the root cannot
    // be listed and nothing is renamed.
    QTest::newRow("unreadable root, apply")
        << Bytes(".") << 0300 << true
        << std::vector<Bytes>{"=== APPLY CHANGES ===",
                              "[ERROR] Cannot list subfolders in '<root>': Permission denied", "", "Done."}
        << untouched << 1;
    // In a dry run B's rename is still planned, but its files are not listed; A and C go on, and
    // the [ERROR] line makes the exit code 1.
    QTest::newRow("unreadable variant folder, preview")
        << Bytes("B") << 0300 << false
        << std::vector<Bytes>{"[DRY RUN] Folder: 'A' -> 'Wood_01'",
                              "DRY RUN file: 'a_nrm.png' -> 'Wood_01_normal.png'",
                              "[DRY RUN] Folder: 'B' -> 'Wood_02'",
                              "[ERROR] Cannot list files in '<root>/B': Permission denied",
                              "[DRY RUN] Folder: 'C' -> 'Wood_03'",
                              "DRY RUN file: 'c_albedo.jpg' -> 'Wood_03_basecolor.jpg'",
                              "[INFO] Processing complete."}
        << untouched << 1;
    // The folder is renamed first, because that needs write permission only on the root. The
    // listing then fails under the new name Wood_02, so b_rough.png keeps its name.
    QTest::newRow("unreadable variant folder, apply")
        << Bytes("B") << 0300 << true
        << std::vector<Bytes>{"[RENAME] Folder: 'A' -> 'Wood_01'",
                              "RENAME file: 'a_nrm.png' -> 'Wood_01_normal.png'",
                              "[RENAME] Folder: 'B' -> 'Wood_02'",
                              "[ERROR] Cannot list files in '<root>/Wood_02': Permission denied",
                              "[RENAME] Folder: 'C' -> 'Wood_03'",
                              "RENAME file: 'c_albedo.jpg' -> 'Wood_03_basecolor.jpg'",
                              "[INFO] Processing complete."}
        << std::vector<Bytes>{"Wood_01/", "Wood_01/Wood_01_normal.png<=A/a_nrm.png",
                              "Wood_02/", "Wood_02/b_rough.png<=B/b_rough.png",
                              "Wood_03/", "Wood_03/Wood_03_basecolor.jpg<=C/c_albedo.jpg"}
        << 1;
    // 0555 leaves B readable but not writable: the folder can be renamed in the writable root, but
    // renaming a file inside it fails.
    QTest::newRow("unwritable variant folder")
        << Bytes("B") << 0555 << true
        << std::vector<Bytes>{"[RENAME] Folder: 'B' -> 'Wood_02'",
                              "RENAME file: 'b_rough.png' -> 'Wood_02_roughness.png'",
                              "[ERROR] Failed to rename file 'b_rough.png': Permission denied",
                              "[RENAME] Folder: 'C' -> 'Wood_03'", "[INFO] Processing complete."}
        << std::vector<Bytes>{"Wood_01/", "Wood_01/Wood_01_normal.png<=A/a_nrm.png",
                              "Wood_02/", "Wood_02/b_rough.png<=B/b_rough.png",
                              "Wood_03/", "Wood_03/Wood_03_basecolor.jpg<=C/c_albedo.jpg"}
        << 1;
    // Folder renames fail, yet files are still renamed, using the folder's old name as their
    // prefix: a_nrm.png becomes A_normal.png rather than Wood_01_normal.png.
    QTest::newRow("unwritable root")
        << Bytes(".") << 0555 << true
        << std::vector<Bytes>{"[RENAME] Folder: 'A' -> 'Wood_01'",
                              "[ERROR] Failed to rename folder 'A': Permission denied",
                              "RENAME file: 'a_nrm.png' -> 'A_normal.png'",
                              "[RENAME] Folder: 'B' -> 'Wood_02'",
                              "[ERROR] Failed to rename folder 'B': Permission denied",
                              "RENAME file: 'b_rough.png' -> 'B_roughness.png'",
                              "[INFO] Processing complete."}
        << std::vector<Bytes>{"A/", "A/A_normal.png<=A/a_nrm.png",
                              "B/", "B/B_roughness.png<=B/b_rough.png",
                              "C/", "C/C_basecolor.jpg<=C/c_albedo.jpg"}
        << 1;
    // A file with mode 0 is renamed anyway, because renaming needs write permission on the parent
    // folder, not on the file; no error, so exit code 0.
    QTest::newRow("unreadable file") << Bytes("A/a_nrm.png") << 0 << true
                                     << std::vector<Bytes>{"RENAME file: 'a_nrm.png' -> 'Wood_01_normal.png'",
                                                           "[INFO] Processing complete."}
                                     << std::vector<Bytes>{"Wood_01/",
                                                           "Wood_01/Wood_01_normal.png<=A/a_nrm.png",
                                                           "Wood_02/",
                                                           "Wood_02/Wood_02_roughness.png<=B/b_rough.png",
                                                           "Wood_03/",
                                                           "Wood_03/Wood_03_basecolor.jpg<=C/c_albedo.jpg"}
                                     << 0;
}

void FaultsAccessTest::renames()
{
    QFETCH(Bytes, locked);
    QFETCH(int, mode);
    QFETCH(bool, apply);
    QFETCH(std::vector<Bytes>, expected_lines);
    QFETCH(std::vector<Bytes>, expected_tree);
    QFETCH(int, exit_code);

    Scratch scratch;
    const Bytes root = scratch / "lib";
    make(root, LIBRARY);
    give_to_unprivileged(root);
    // For the "." rows this path is "<root>/.", which is the root itself; the chmod must succeed
    // or the row tests nothing.
    QCOMPARE(::chmod((root + '/' + locked).c_str(), mode_t(mode)), 0);
    // A home of the user's own, where Apply keeps its undo journal.
    const Bytes home = scratch / "home";
    make(home, {".local/share/"});
    give_to_unprivileged(home);

    // --category Wood yields the names Wood_01, Wood_02, … in folder order.
    std::vector<Bytes> args = {apply ? "apply" : "preview", root, "--category", "Wood"};
    if (apply)
        args.push_back("--yes");
    RunOptions options = as_user();
    options.env = {{"HOME", home}, {"XDG_DATA_HOME", home + "/.local/share"}};
    const Run r = run_cli(args, options);
    // The locked item may have moved; unlock wherever it is, so that the
    // tree can be read back also when the suite itself is not root.
    make_readable(root);

    QCOMPARE(r.exit_code, exit_code); // 1: an [ERROR] line was written
    // All messages, including [ERROR] lines, are expected on standard output; standard error must
    // stay empty.
    QCOMPARE(r.err, Bytes());
    const QString missing = missing_line(r.out, expected_lines, root);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    const Snapshot after = snapshot(root);
    QVERIFY2(after == tree(expected_tree), qPrintable(describe(after)));
}

// expected_trash lists what should end up under Trash/files, in the same "path<=origin" form as
// the tree.
void FaultsAccessTest::cleanup_faults_data()
{
    QTest::addColumn<Bytes>("locked");
    QTest::addColumn<int>("mode");
    QTest::addColumn<std::vector<Bytes>>("expected_lines");
    QTest::addColumn<std::vector<Bytes>>("expected_tree");
    QTest::addColumn<std::vector<Bytes>>("expected_trash");

    // This row has a single expected line; cleanup_faults takes that as the sign of an exit code
    // of 1.
    QTest::newRow("unreadable root")
        << Bytes(".") << 0300
        << std::vector<Bytes>{"[ERROR][CLEANUP] Cannot list subfolders in '<root>': Permission denied"}
        << std::vector<Bytes>{"A/",          "A/a.png", "A/notes.txt", "B/", "B/nested/", "B/nested/x.png",
                              "B/readme.md", "C/",      "C/c.txt"}
        << std::vector<Bytes>{};
    // The listing lines all come before the [BINNED] lines, so cleanup lists everything first and
    // moves it afterwards; B's contents stay in place.
    QTest::newRow("unreadable variant folder")
        << Bytes("B") << 0300
        << std::vector<Bytes>{"=== CLEANUP PREVIEW ===",
                              "[CLEANUP] BIN FILE: <root>/A/notes.txt",
                              "[ERROR][CLEANUP] Cannot list contents of '<root>/B': Permission denied",
                              "[CLEANUP] BIN FILE: <root>/C/c.txt",
                              "[BINNED][CLEANUP] <root>/A/notes.txt",
                              "[BINNED][CLEANUP] <root>/C/c.txt",
                              "[INFO][CLEANUP] Completed. Sent 2 item(s) to the system bin, 0 error(s)."}
        << std::vector<Bytes>{"A/", "A/a.png", "B/", "B/nested/", "B/nested/x.png", "B/readme.md", "C/"}
        << std::vector<Bytes>{"notes.txt<=A/notes.txt", "c.txt<=C/c.txt"};
    // Nothing can leave B without write permission on B. The error text after the colon is matched
    // with "*", as a prefix only; the other folders still give up two items.
    QTest::newRow("unwritable variant folder")
        << Bytes("B") << 0555
        << std::vector<Bytes>{"[CLEANUP] BIN FILE: <root>/B/readme.md",
                              "[CLEANUP] BIN FOLDER: <root>/B/nested",
                              "[BINNED][CLEANUP] <root>/A/notes.txt",
                              "[ERROR][CLEANUP] Failed to move '<root>/B/readme.md' to system bin: *",
                              "[BINNED][CLEANUP] <root>/C/c.txt",
                              "[ERROR][CLEANUP] Failed to move '<root>/B/nested' to system bin: *",
                              "[INFO][CLEANUP] Completed. Sent 2 item(s) to the system bin, 2 error(s)."}
        << std::vector<Bytes>{"A/", "A/a.png", "B/", "B/nested/", "B/nested/x.png", "B/readme.md", "C/"}
        << std::vector<Bytes>{"notes.txt<=A/notes.txt", "c.txt<=C/c.txt"};
    // Moving a folder to another parent needs write access to the folder itself.
    QTest::newRow("locked nested folder")
        << Bytes("B/nested") << 0
        << std::vector<
               Bytes>{"[CLEANUP] BIN FOLDER: <root>/B/nested", "[BINNED][CLEANUP] <root>/C/c.txt",
                      "[ERROR][CLEANUP] Failed to move '<root>/B/nested' to system bin: Permission denied",
                      "[INFO][CLEANUP] Completed. Sent 3 item(s) to the system bin, 1 error(s)."}
        << std::vector<Bytes>{"A/", "A/a.png", "B/", "B/nested/", "B/nested/x.png", "C/"}
        << std::vector<Bytes>{"notes.txt<=A/notes.txt", "c.txt<=C/c.txt", "readme.md<=B/readme.md"};
    // Mode 0 on the file does not stop the move, which needs write permission on A. The four items
    // moved are notes.txt, readme.md, c.txt and the nested folder; a.png stays.
    QTest::newRow("unreadable file")
        << Bytes("A/notes.txt") << 0
        << std::vector<Bytes>{"[BINNED][CLEANUP] <root>/A/notes.txt",
                              "[INFO][CLEANUP] Completed. Sent 4 item(s) to the system bin, 0 error(s)."}
        << std::vector<Bytes>{"A/", "A/a.png", "B/", "C/"}
        << std::vector<Bytes>{"notes.txt<=A/notes.txt", "c.txt<=C/c.txt", "readme.md<=B/readme.md", "nested/",
                              "nested/x.png<=B/nested/x.png"};
}

// The whole scratch tree, including home and cwd, is given to the user, and the program runs from
// cwd so that the test can check that nothing is written there.
void FaultsAccessTest::cleanup_faults()
{
    QFETCH(Bytes, locked);
    QFETCH(int, mode);
    QFETCH(std::vector<Bytes>, expected_lines);
    QFETCH(std::vector<Bytes>, expected_tree);
    QFETCH(std::vector<Bytes>, expected_trash);

    Scratch scratch;
    const Bytes root = scratch / "lib";
    const Bytes home = scratch / "home";
    make(root, {"A/a.png", "A/notes.txt", "B/readme.md", "B/nested/x.png", "C/c.txt"});
    make(home, {".local/share/"});
    make(scratch.path(), {"cwd/"});
    give_to_unprivileged(scratch.path());
    QCOMPARE(::chmod((root + '/' + locked).c_str(), mode_t(mode)), 0);

    RunOptions options = as_user();
    options.env = {{"HOME", home}, {"XDG_DATA_HOME", home + "/.local/share"}};
    options.cwd = scratch / "cwd";
    const Run r = run_cli({"cleanup", root, "--yes"}, options);
    // Both trees are made readable again so that the snapshots below can see inside locked items
    // and the trash.
    make_readable(root);
    make_readable(home);

    const QString missing = missing_line(r.out, expected_lines, root);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // The expected exit code is 1 for the single-line row or whenever any [ERROR] appears; for
    // example, the "unreadable file" row has no error, so it expects 0.
    QCOMPARE(r.exit_code, expected_lines.size() == 1 || r.out.find("[ERROR]") != Bytes::npos ? 1 : 0);
    Snapshot after = snapshot(root);
    QVERIFY2(after == tree(expected_tree), qPrintable(describe(after)));

    // What left the library is in the user's trash, each item with the record
    // the desktop restores it by; nothing went anywhere else.
    const Bytes trash = home + "/.local/share/Trash";
    Snapshot in_trash = snapshot(trash + "/files");
    QVERIFY2(in_trash == tree(expected_trash), qPrintable(describe(in_trash)));
    // Only top-level trash entries get a restore record; nested ones such as "nested/x.png" are
    // checked through the snapshot alone. Each record must point back inside the library root.
    for (const auto& [name, what] : in_trash) {
        if (name.find('/') == Bytes::npos)
            QVERIFY2(restore_target(trash, name).rfind(root + '/', 0) == 0, name.c_str());
    }
    // The working directory must still be empty after the run.
    QCOMPARE(snapshot(scratch / "cwd"), Snapshot());
}

// Generates a main() that runs the test object without creating a GUI application.
QTEST_GUILESS_MAIN(FaultsAccessTest)
#include "test_faults_access.moc"
