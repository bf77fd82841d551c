// Another program changing the library while a pass or Cleanup runs: targets
// that appear at the last moment before a rename, files and folders removed
// or moved away, items swapped between Cleanup's list and its moves. The
// other program acts from the rename itself (just before the system call) or
// from the question box, at the one moment that matters, so every race is hit
// every time. Renames are also run as on file
// systems without RENAME_NOREPLACE and without hard links.

#include "commands/commands.h"
#include "commands/rename.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/rename_shim.h"

#include <QDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace faults;

// Registering Bytes as a meta type is what lets it serve as a QTest column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(faults::Bytes)
Q_DECLARE_METATYPE(std::vector<faults::Bytes>)

namespace {

// Chooses which file system abilities the rename shim takes away for the length of one row.
enum class Shim
{
    None,
    NoRenameat2,
    NoRenameat2NoLink,
};

// Sets the shim flags for the life of one scope. The destructor clears both flags, so rows and
// tests that run later make the real calls again.
struct ShimGuard
{
    explicit ShimGuard(Shim shim)
    {
        // Any shim but None turns off renameat2. Only NoRenameat2NoLink also turns off hard links,
        // so that value clears both.
        shim_no_renameat2 = shim != Shim::None;
        shim_no_link = shim == Shim::NoRenameat2NoLink;
    }
    ~ShimGuard() { shim_no_renameat2 = shim_no_link = false; }
};

// Turns raw bytes into a QString through the engine's own decode_bytes. Paths and expected log
// lines are then compared in the same text form the engine produces.
QString q(const Bytes& b)
{
    return engine::decode_bytes(QByteArray::fromStdString(b));
}

// What the other program does, given the library root.
using Act = std::function<void(const Bytes& root)>;

// A prompter that records each error or warning box as "title: text" and answers yes to every
// question. Before it answers, it runs before_yes. cleanup_races uses that hook to change the
// library after Cleanup has made its list and before it moves anything.
class Answer : public commands::Prompter
{
public:
    // May be empty; ask_yes_no then only answers yes.
    std::function<void()> before_yes;
    void show_error(const QString& title, const QString& text) override
    {
        boxes << title + QStringLiteral(": ") + text;
    }
    void show_warning(const QString& title, const QString& text) override
    {
        boxes << title + QStringLiteral(": ") + text;
    }
    bool ask_yes_no(const QString&, const QString&) override
    {
        if (before_yes)
            before_yes();
        return true;
    }
    // Every box shown, in order. cleanup_races expects this list to stay empty, since failures
    // must show up only as log lines.
    QStringList boxes;
};

} // namespace

// Shim and Act are registered so they can be QTest columns as well.
Q_DECLARE_METATYPE(Shim)
Q_DECLARE_METATYPE(Act)

class FaultsRacesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both tests make their scratch folders under the home, and the real trash lives there too, so
    // the home must exist first.
    void initTestCase();
    void rename_races_data();
    void rename_races();
    void cleanup_races_data();
    void cleanup_races();
};

void FaultsRacesTest::initTestCase()
{
    QVERIFY(QDir().mkpath(QDir::homePath()));
}

// Each of the six races below runs under each of the three shims, which gives 18 rows. make writes
// each file's own relative path as its content. An expected entry "X<=Y" therefore means the file
// at X holds what was made at Y, and a trailing "/" marks a folder.
void FaultsRacesTest::rename_races_data()
{
    QTest::addColumn<Shim>("shim");
    QTest::addColumn<Bytes>("trigger");
    QTest::addColumn<Act>("act");
    QTest::addColumn<std::vector<Bytes>>("expected_lines");
    QTest::addColumn<std::vector<Bytes>>("expected_tree");

    const std::pair<const char*, Shim> shims[] = {{"renameat2", Shim::None},
                                                  {"no renameat2", Shim::NoRenameat2},
                                                  {"no renameat2, no hard links", Shim::NoRenameat2NoLink}};
    for (const auto& [shim_name, shim] : shims) {
        // Names the row "<race>, <shim>" and streams the shim first, so it fills the first column.
        // The reference it returns lets each row chain its other four columns.
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", name, shim_name) << shim;
        };

        // An empty folder is what a plain rename() would silently replace.
        // A target that is there when the rename is made is reported as
        // taken, as if it had been there when the pass reached it.
        row("empty folder appears at the folder target")
            << Bytes("Wood_01") << Act([](const Bytes& root) { make(root, {"Wood_01/"}); })
            << std::vector<
                   Bytes>{"[SKIP] Target folder already exists, skipping folder rename 'A' -> 'Wood_01'",
                          "RENAME file: 'a_nrm.png' -> 'A_normal.png'",
                          "RENAME file: 'b_rough.png' -> 'A_roughness.png'",
                          "[RENAME] Folder: 'B' -> 'Wood_02'",
                          "RENAME file: 'c_albedo.png' -> 'Wood_02_basecolor.png'",
                          "[INFO] Processing complete."}
            << std::vector<Bytes>{"A/",
                                  "A/A_normal.png<=A/a_nrm.png",
                                  "A/A_roughness.png<=A/b_rough.png",
                                  "Wood_01/",
                                  "Wood_02/",
                                  "Wood_02/Wood_02_basecolor.png<=B/c_albedo.png"};
        // Just before a_nrm.png is renamed, another program writes "theirs" at the target. The
        // rename must neither overwrite nor swap it: the new file keeps "theirs", and a_nrm.png
        // stays under its old name.
        row("file appears at the file target")
            << Bytes("Wood_01_normal.png")
            << Act([](const Bytes& root) { write_file(root + "/Wood_01/Wood_01_normal.png", "theirs"); })
            << std::vector<Bytes>{"[RENAME] Folder: 'A' -> 'Wood_01'",
                                  "[SKIP] Target file already exists, skipping rename 'a_nrm.png' -> "
                                  "'Wood_01_normal.png'",
                                  "RENAME file: 'b_rough.png' -> 'Wood_01_roughness.png'",
                                  "[RENAME] Folder: 'B' -> 'Wood_02'",
                                  "RENAME file: 'c_albedo.png' -> 'Wood_02_basecolor.png'",
                                  "[INFO] Processing complete."}
            << std::vector<Bytes>{"Wood_01/",
                                  "Wood_01/a_nrm.png<=A/a_nrm.png",
                                  "Wood_01/Wood_01_normal.png<=theirs",
                                  "Wood_01/Wood_01_roughness.png<=A/b_rough.png",
                                  "Wood_02/",
                                  "Wood_02/Wood_02_basecolor.png<=B/c_albedo.png"};
        // A folder, not a file, takes the file's target name. It is still reported as a taken
        // target, and the folder and a_nrm.png are both left as they are. The folder rename line
        // is left out of this list; that is allowed because the listed lines only need to appear,
        // in order.
        row("folder appears at a file target")
            << Bytes("Wood_01_normal.png")
            << Act([](const Bytes& root) { make(root, {"Wood_01/Wood_01_normal.png/"}); })
            << std::vector<Bytes>{"[SKIP] Target file already exists, skipping rename 'a_nrm.png' -> "
                                  "'Wood_01_normal.png'",
                                  "RENAME file: 'b_rough.png' -> 'Wood_01_roughness.png'",
                                  "[RENAME] Folder: 'B' -> 'Wood_02'",
                                  "RENAME file: 'c_albedo.png' -> 'Wood_02_basecolor.png'",
                                  "[INFO] Processing complete."}
            << std::vector<Bytes>{"Wood_01/",
                                  "Wood_01/a_nrm.png<=A/a_nrm.png",
                                  "Wood_01/Wood_01_normal.png/",
                                  "Wood_01/Wood_01_roughness.png<=A/b_rough.png",
                                  "Wood_02/",
                                  "Wood_02/Wood_02_basecolor.png<=B/c_albedo.png"};
        // b_rough.png is removed after the pass has listed it. Its RENAME line is still logged
        // before the attempt, then an ENOENT error follows, and nothing takes its target name.
        row("listed file removed")
            << Bytes("Wood_01_normal.png")
            << Act([](const Bytes& root) { ::unlink((root + "/Wood_01/b_rough.png").c_str()); })
            << std::vector<Bytes>{"RENAME file: 'a_nrm.png' -> 'Wood_01_normal.png'",
                                  "RENAME file: 'b_rough.png' -> 'Wood_01_roughness.png'",
                                  "[ERROR] Failed to rename file 'b_rough.png': No such file or directory",
                                  "[RENAME] Folder: 'B' -> 'Wood_02'",
                                  "RENAME file: 'c_albedo.png' -> 'Wood_02_basecolor.png'",
                                  "[INFO] Processing complete."}
            << std::vector<Bytes>{"Wood_01/", "Wood_01/Wood_01_normal.png<=A/a_nrm.png", "Wood_02/",
                                  "Wood_02/Wood_02_basecolor.png<=B/c_albedo.png"};
        // The file survives under the other program's name, b.keep, with its content untouched.
        row("listed file renamed by another program")
            << Bytes("Wood_01_normal.png") << Act([](const Bytes& root) {
                   ::rename((root + "/Wood_01/b_rough.png").c_str(), (root + "/Wood_01/b.keep").c_str());
               })
            << std::vector<Bytes>{"RENAME file: 'b_rough.png' -> 'Wood_01_roughness.png'",
                                  "[ERROR] Failed to rename file 'b_rough.png': No such file or directory",
                                  "[RENAME] Folder: 'B' -> 'Wood_02'",
                                  "RENAME file: 'c_albedo.png' -> 'Wood_02_basecolor.png'",
                                  "[INFO] Processing complete."}
            << std::vector<Bytes>{"Wood_01/", "Wood_01/Wood_01_normal.png<=A/a_nrm.png",
                                  "Wood_01/b.keep<=A/b_rough.png", "Wood_02/",
                                  "Wood_02/Wood_02_basecolor.png<=B/c_albedo.png"};
        // While A is being renamed, B is moved to the scratch folder beside the library, since
        // root is scratch/lib. B's folder rename then fails with ENOENT. No file rename is
        // expected for c_albedo.png, which keeps its old name in the moved folder.
        row("listed folder moved away")
            << Bytes("Wood_01")
            << Act([](const Bytes& root) { ::rename((root + "/B").c_str(), (root + "/../moved").c_str()); })
            << std::vector<Bytes>{"[RENAME] Folder: 'A' -> 'Wood_01'",
                                  "RENAME file: 'a_nrm.png' -> 'Wood_01_normal.png'",
                                  "RENAME file: 'b_rough.png' -> 'Wood_01_roughness.png'",
                                  "[RENAME] Folder: 'B' -> 'Wood_02'",
                                  "[ERROR] Failed to rename folder 'B': No such file or directory",
                                  "[INFO] Processing complete."}
            << std::vector<Bytes>{"Wood_01/", "Wood_01/Wood_01_normal.png<=A/a_nrm.png",
                                  "Wood_01/Wood_01_roughness.png<=A/b_rough.png", "../moved/",
                                  "../moved/c_albedo.png<=B/c_albedo.png"};
    }
}

void FaultsRacesTest::rename_races()
{
    QFETCH(Shim, shim);
    QFETCH(Bytes, trigger);
    QFETCH(Act, act);
    QFETCH(std::vector<Bytes>, expected_lines);
    QFETCH(std::vector<Bytes>, expected_tree);

    Scratch scratch(QDir::homePath().toStdString());
    const Bytes root = scratch / "lib";
    // Two variant folders under category Wood. If no race interferes, the pass gives A→Wood_01 and
    // B→Wood_02, and each file is named after its folder's new name.
    make(root, {"A/a_nrm.png", "A/b_rough.png", "B/c_albedo.png"});

    QStringList got;
    // exchange(true) lets act run at most once per row, at the first rename whose target matches.
    // acted also records whether the race was reached at all.
    std::atomic<bool> acted = false;
    {
        const ShimGuard guard(shim);
        // The other program strikes just before the rename to `trigger`.
        shim_before_rename = [&](int, const char* new_path) {
            const char* slash = std::strrchr(new_path, '/');
            if (Bytes(slash ? slash + 1 : new_path) == trigger && !acted.exchange(true))
                act(root);
            return 0;
        };
        engine::RenameParameters parameters;
        // apply_changes makes the pass really rename, and the real rename is where the shim hooks
        // in.
        parameters.root = engine::Path(q(root));
        parameters.category = QStringLiteral("Wood");
        parameters.apply_changes = true;
        commands::rename_assets(parameters, [&](const QString& line) { got << line; });
        // The hook is cleared inside this scope, before the guard resets the flags. No later
        // rename in the process can then call into a lambda that captures these locals after they
        // are gone.
        shim_before_rename = nullptr;
    }
    // Proves the race really took place in this row; the checks below are only meaningful if it
    // did.
    QVERIFY(acted);
    got.removeFirst(); // "[INFO] Found 2 subfolder(s) ..."
    QStringList expected;
    for (const Bytes& line : expected_lines)
        expected << q(line);
    // Lines listed are expected in this order; the full log must hold them all.
    qsizetype at = 0;
    for (const QString& line : expected) {
        at = got.indexOf(line, at);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing: ") + line + QStringLiteral("\n--- log:\n") +
                                     got.join(u'\n')));
        ++at;
    }
    // Because extra lines are allowed, the number of ERROR lines must match exactly, so an
    // unexpected error cannot slip through.
    QCOMPARE(got.filter(QStringLiteral("[ERROR]")).size(), expected.filter(QStringLiteral("[ERROR]")).size());

    // The tree of the moved-away folder is merged in under keys starting with "../moved/", to
    // match the expected entries of the "listed folder moved away" row.
    Snapshot after = snapshot(root);
    for (const auto& [path, what] : snapshot(scratch / "moved"))
        after["../moved/" + path] = what;
    // The "../moved" folder entry is added only when that folder exists, which happens only in the
    // moved-away rows.
    if (::access((scratch / "moved").c_str(), F_OK) == 0)
        after["../moved"] = "D";
    // tree turns the expected list into a Snapshot; when they differ, describe prints the actual
    // tree.
    QVERIFY2(after == tree(expected_tree), qPrintable(describe(after)));
}

void FaultsRacesTest::cleanup_races_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<std::vector<Bytes>>("expected_lines");
    QTest::addColumn<std::vector<Bytes>>("expected_tree");
    QTest::addColumn<std::vector<Bytes>>("expected_trash");

    // notes.txt disappears after the question is answered. Its move fails with ENOENT while nested
    // is still binned, so the counts come to 1 sent and 1 error. Only nested reaches the trash.
    QTest::newRow("listed file removed")
        << Act([](const Bytes& root) { ::unlink((root + "/A/notes.txt").c_str()); })
        << std::vector<
               Bytes>{"[ERROR][CLEANUP] Failed to move '<root>/A/notes.txt' to system bin: No such file or "
                      "directory",
                      "[BINNED][CLEANUP] <root>/A/nested",
                      "[INFO][CLEANUP] Completed. Sent 1 item(s) to the system bin, 1 error(s)."}
        << std::vector<Bytes>{"A/", "A/a.png", "../outside/", "../outside/keep.txt<=outside/keep.txt"}
        << std::vector<Bytes>{"nested/", "nested/n.png<=A/nested/n.png"};
    // The folder's name now leads out of the library: the link goes, never
    // what it points to.
    QTest::newRow("listed folder swapped for a link")
        << Act([](const Bytes& root) {
               // The link's target text is taken relative to lib/A, so lib/A/../../outside
               // resolves to scratch/outside, outside the library.
               remove_tree(root + "/A/nested");
               ::symlink("../../outside", (root + "/A/nested").c_str());
           })
        << std::vector<Bytes>{"[BINNED][CLEANUP] <root>/A/notes.txt", "[BINNED][CLEANUP] <root>/A/nested",
                              "[INFO][CLEANUP] Completed. Sent 2 item(s) to the system bin, 0 error(s)."}
        << std::vector<Bytes>{"A/", "A/a.png", "../outside/", "../outside/keep.txt<=outside/keep.txt"}
        << std::vector<Bytes>{"notes.txt<=A/notes.txt", "nested<=L"};
    // The link itself goes to the trash and keep.txt stays where it is. "notes.txt<=L" is compared
    // by kind only; see the mapping further down.
    QTest::newRow("listed file swapped for a link")
        << Act([](const Bytes& root) {
               ::unlink((root + "/A/notes.txt").c_str());
               ::symlink("../../outside/keep.txt", (root + "/A/notes.txt").c_str());
           })
        << std::vector<Bytes>{"[BINNED][CLEANUP] <root>/A/notes.txt", "[BINNED][CLEANUP] <root>/A/nested",
                              "[INFO][CLEANUP] Completed. Sent 2 item(s) to the system bin, 0 error(s)."}
        << std::vector<Bytes>{"A/", "A/a.png", "../outside/", "../outside/keep.txt<=outside/keep.txt"}
        << std::vector<Bytes>{"notes.txt<=L", "nested/", "nested/n.png<=A/nested/n.png"};
}

void FaultsRacesTest::cleanup_races()
{
    QFETCH(Act, act);
    QFETCH(std::vector<Bytes>, expected_lines);
    QFETCH(std::vector<Bytes>, expected_tree);
    QFETCH(std::vector<Bytes>, expected_trash);

    Scratch scratch(QDir::homePath().toStdString());
    const Bytes root = scratch / "lib";
    // According to the expected trees, a.png stays, while notes.txt and the nested folder are the
    // items Cleanup moves to the bin.
    make(root, {"A/a.png", "A/notes.txt", "A/nested/n.png"});
    // outside sits beside lib; it is what the swapped-in links point to, and it must survive every
    // row.
    make(scratch.path(), {"outside/keep.txt"});
    // SystemTrash uses the real trash under the home. It is emptied first so that snapshots of it
    // hold only this row's items, and it is emptied again at the end.
    const Bytes trash = QDir::homePath().toStdString() + "/.local/share/Trash";
    remove_tree(trash);

    Answer answer;
    // act runs inside ask_yes_no, in the gap between Cleanup building its list and making its
    // moves.
    answer.before_yes = [&] { act(root); };
    commands::SystemTrash system_trash;
    QStringList got;
    // The log lines here are checked by presence only, not by order as in rename_races.
    QVERIFY(commands::run_cleanup(q(root), answer, {}, system_trash, [&](const QString& l) { got << l; }));
    QCOMPARE(answer.boxes, QStringList());
    for (const Bytes& line : expected_lines) {
        Bytes want = line;
        // Replaces every "<root>" placeholder, six characters long, with the real library path.
        // Each search starts again from the front of the string.
        for (std::size_t pos; (pos = want.find("<root>")) != Bytes::npos;)
            want.replace(pos, 6, root);
        QVERIFY2(got.contains(q(want)),
                 qPrintable(q(want) + QStringLiteral("\n--- log:\n") + got.join(u'\n')));
    }

    Snapshot after = snapshot(root);
    for (const auto& [path, what] : snapshot(scratch / "outside"))
        after["../outside/" + path] = what;
    // Added without condition because outside must still be there as a folder in every row.
    after["../outside"] = "D";
    QVERIFY2(after == tree(expected_tree), qPrintable(describe(after)));

    Snapshot in_trash = snapshot(trash + "/files");
    // Links in the trash are compared by kind alone. Any "L:<text>" becomes "F:L", which is what
    // an expected "name<=L" entry turns into.
    for (auto& [path, what] : in_trash) {
        if (what.rfind("L:", 0) == 0)
            what = "F:L"; // a link, whatever its text
    }
    QVERIFY2(in_trash == tree(expected_trash), qPrintable(describe(in_trash)));
    remove_tree(trash);
}

QTEST_GUILESS_MAIN(FaultsRacesTest)
#include "test_faults_races.moc"
