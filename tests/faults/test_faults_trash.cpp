// Cleanup with trashes that are elsewhere, missing or impossible: every item
// either reaches a trash the desktop restores it from (with its record
// naming where it came from), or stays where it was with its line.

#include "tests/faults/fault_support.h"

#include <QTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace faults;

namespace {

// The paths and environment one run of trash() works with; each Prepare may change any of these
// fields.
struct Setup
{
    Bytes lib;          // the library root
    Bytes home;         // the user's home
    RunOptions options; // environment of the run
    Bytes trash;        // where items should land; empty: nowhere
};

using Prepare = std::function<void(Setup&)>;

// The uid Cleanup runs under. When the suite is root, runs use UNPRIVILEGED_ID, so mount trash
// names such as ".Trash-<uid>" must use that id.
uid_t user_id()
{
    return running_as_root() ? uid_t(UNPRIVILEGED_ID) : ::getuid();
}

} // namespace

Q_DECLARE_METATYPE(Prepare)

class FaultsTrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trash_data();
    void trash();
    void trash_on_another_mount_data();
    void trash_on_another_mount();
    void link_into_another_mount_with_a_locked_trash();
    void same_named_items_from_many_folders_data();
    void same_named_items_from_many_folders();
    void mount_trash_choice_data();
    void mount_trash_choice();
};

// Each row's Prepare changes the setup. Rows that set s.trash expect both items to land there.
// Rows that leave it empty expect every move to fail and the library to stay as it was.
void FaultsTrashTest::trash_data()
{
    QTest::addColumn<Prepare>("prepare");

    // With XDG_DATA_HOME unset, the trash is expected under home/.local/share. That folder does
    // not exist yet, so Cleanup has to make the whole path.
    QTest::newRow("no data directory yet") << Prepare([](Setup& s) {
        s.options.unset_env = {"XDG_DATA_HOME"};
        s.trash = s.home + "/.local/share/Trash";
    });
    // XDG_DATA_HOME names a folder that does not exist; the trash is expected to be made inside
    // it.
    QTest::newRow("data directory named but missing") << Prepare([](Setup& s) {
        s.options.env.push_back({"XDG_DATA_HOME", s.home + "/data"});
        s.trash = s.home + "/data/Trash";
    });
    QTest::newRow("home not writable") << Prepare([](Setup& s) {
        // The data directory is the usual one below the home, named outright;
        // the per-user directory, where the undo journal goes, lives in a
        // home of its own: an unwritable home stops a run before it moves
        // anything, which the journal tests cover.
        const Bytes journal_home = s.home.substr(0, s.home.rfind('/')) + "/journal-home";
        make(journal_home, {".pellucar_tessoran/"});
        give_to_unprivileged(journal_home);
        // This replaces the whole environment list, including the HOME that trash() set before
        // calling prepare.
        s.options.env = {{"HOME", journal_home}, {"XDG_DATA_HOME", s.home + "/.local/share"}};
        // As root, the home is handed to uid 0, so the user running Cleanup no longer owns it and
        // cannot make it writable again; the chmod to 0555 then leaves it unwritable.
        if (running_as_root())
            ::lchown(s.home.c_str(), 0, 0);
        ::chmod(s.home.c_str(), 0555);
    });
    // Without a trailing slash, make creates a plain file named share, so no data directory or
    // trash can be made under it.
    QTest::newRow("a file where the data directory should be") << Prepare([](Setup& s) {
        make(s.home, {".local/share"});
        give_to_unprivileged(s.home);
        s.options.unset_env = {"XDG_DATA_HOME"};
    });
    // A plain file named Trash blocks the trash folder itself.
    QTest::newRow("a file where the trash should be") << Prepare([](Setup& s) {
        make(s.home, {".local/share/Trash"});
        give_to_unprivileged(s.home);
        s.options.unset_env = {"XDG_DATA_HOME"};
    });
    // Both trash folders exist, but mode 0555 keeps any item or record from going in.
    QTest::newRow("trash folders not writable") << Prepare([](Setup& s) {
        make(s.home, {".local/share/Trash/files/", ".local/share/Trash/info/"});
        give_to_unprivileged(s.home);
        ::chmod((s.home + "/.local/share/Trash/files").c_str(), 0555);
        ::chmod((s.home + "/.local/share/Trash/info").c_str(), 0555);
        s.options.unset_env = {"XDG_DATA_HOME"};
    });
}

void FaultsTrashTest::trash()
{
    QFETCH(Prepare, prepare);

    Scratch scratch;
    Setup s;
    s.lib = scratch / "lib";
    s.home = scratch / "home";
    // Cleanup is expected to bin notes.txt and the nested folder and to keep a.png.
    make(s.lib, {"Oak/a.png", "Oak/notes.txt", "Oak/nested/x.png"});
    make(scratch.path(), {"home/", "cwd/"});
    // The whole scratch folder goes to the user before prepare runs, so the ownership and mode
    // changes made by Prepare come after it and are not undone.
    give_to_unprivileged(scratch.path());
    s.options = as_user();
    s.options.env = {{"HOME", s.home}};
    // A separate, empty working directory; at the end it must still be empty, so nothing was
    // written relative to the current directory.
    s.options.cwd = scratch / "cwd";
    prepare(s);
    const Snapshot lib_before = snapshot(s.lib);
    const Snapshot home_before = snapshot(s.home);

    // --yes answers the question up front, so the run needs no input.
    const Run r = run_cli({"cleanup", s.lib, "--yes"}, s.options);
    ::chmod(s.home.c_str(), 0755);

    const Bytes items[] = {s.lib + "/Oak/notes.txt", s.lib + "/Oak/nested"};
    if (!s.trash.empty()) {
        QCOMPARE(r.exit_code, 0);
        QVERIFY2(has_line(r.out, "[INFO][CLEANUP] Completed. Sent 2 item(s) to the system bin, 0 error(s)."),
                 r.out.c_str());
        // Of the library, only Oak and a.png remain.
        QCOMPARE(snapshot(s.lib), (Snapshot{{"Oak", "D"}, {"Oak/a.png", "F:Oak/a.png"}}));
        QCOMPARE(snapshot(s.trash + "/files"), (Snapshot{{"notes.txt", "F:Oak/notes.txt"},
                                                         {"nested", "D"},
                                                         {"nested/x.png", "F:Oak/nested/x.png"}}));
        // restore_target reads the record stored for a trashed name and gives back the path it
        // names, which is where the desktop would restore the item.
        QCOMPARE(restore_target(s.trash, "notes.txt"), items[0]);
        QCOMPARE(restore_target(s.trash, "nested"), items[1]);
        struct stat st;
        QCOMPARE(::stat(s.trash.c_str(), &st), 0);
        // Neither group nor others may have any permission bits on the trash folder.
        QCOMPARE(st.st_mode & 077, 0u); // private to the user
    } else {
        QCOMPARE(r.exit_code, 1);
        // The match is by prefix only, because the reason after the colon depends on which error
        // the system returned.
        for (const Bytes& item : items)
            QVERIFY2(r.out.find("[ERROR][CLEANUP] Failed to move '" + item + "' to system bin: ") !=
                         Bytes::npos,
                     r.out.c_str());
        QVERIFY(has_line(r.out, "[INFO][CLEANUP] Completed. Sent 0 item(s) to the system bin, 2 error(s)."));
        // A failed run must leave the library exactly as it was.
        QVERIFY(snapshot(s.lib) == lib_before);
        // Folders and entries that were already there are dropped from the comparison. Any file
        // left over means an item or a record went into the home despite the failure.
        Snapshot home_after = snapshot(s.home);
        // An empty trash skeleton may be left; no item went into it.
        std::erase_if(home_after, [](const auto& e) { return e.second == "D"; });
        std::erase_if(home_after, [&](const auto& e) { return home_before.count(e.first) != 0; });
        QVERIFY2(home_after.empty(), qPrintable(describe(home_after)));
    }
    // Holds in every row, whether the run succeeds or fails.
    QCOMPARE(snapshot(scratch / "cwd"), Snapshot());
}

void FaultsTrashTest::trash_on_another_mount_data()
{
    QTest::addColumn<bool>("trash_possible");
    QTest::newRow("trash made on that mount") << true;
    QTest::newRow("no trash possible on that mount") << false;
}

// The library lives on /dev/shm and the home does not. Items must go to that mount's own trash,
// ".Trash-<uid>" at its top, and not to the home trash.
void FaultsTrashTest::trash_on_another_mount()
{
    QFETCH(bool, trash_possible);

    // /dev/shm is a mount of its own on Linux systems; the home is not on it.
    Scratch scratch;
    struct stat home_st, other_st;
    // Equal st_dev values mean the scratch folder and /dev/shm share one file system, and the test
    // cannot work without two.
    if (::stat("/dev/shm", &other_st) != 0 || ::stat(scratch.path().c_str(), &home_st) != 0 ||
        other_st.st_dev == home_st.st_dev || ::access("/dev/shm", W_OK) != 0)
        QSKIP("no writable second file system at /dev/shm");
    Scratch other("/dev/shm");
    const Bytes lib = other / "lib";
    make(lib, {"Oak/a.png", "Oak/notes.txt", "Oak/nested/x.png"});
    make(scratch.path(), {"home/.local/share/", "cwd/"});
    give_to_unprivileged(scratch.path());
    give_to_unprivileged(other.path());

    const Bytes top_trash = "/dev/shm/.Trash-" + std::to_string(user_id());
    struct stat st;
    // An existing trash cannot be blocked, so the failing row is skipped. The passing row uses the
    // existing trash and afterwards removes only the items this test put there.
    const bool existed = ::lstat(top_trash.c_str(), &st) == 0;
    if (existed && !trash_possible)
        QSKIP("a trash already exists on /dev/shm");
    if (!trash_possible)
        write_file(top_trash, "in the way"); // the user cannot make the trash there

    RunOptions options = as_user();
    options.env = {{"HOME", scratch / "home"}, {"XDG_DATA_HOME", scratch / "home/.local/share"}};
    options.cwd = scratch / "cwd";
    const Run r = run_cli({"cleanup", lib, "--yes"}, options);

    const Bytes items[] = {lib + "/Oak/notes.txt", lib + "/Oak/nested"};
    Bytes in_trash[2];
    if (trash_possible) {
        QVERIFY2(has_line(r.out, "[INFO][CLEANUP] Completed. Sent 2 item(s) to the system bin, 0 error(s)."),
                 r.out.c_str());
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(snapshot(lib), (Snapshot{{"Oak", "D"}, {"Oak/a.png", "F:Oak/a.png"}}));
        // Each item sits in that mount's own trash under some free name,
        // with a record that leads back to where it was.
        const Snapshot files = snapshot(top_trash + "/files");
        // For each item, finds the top-level trash name whose record leads back to it. Names
        // containing "/" are skipped because they are entries inside a trashed folder.
        for (int i = 0; i < 2; ++i) {
            for (const auto& [name, what] : files) {
                if (name.find('/') == Bytes::npos && restore_target(top_trash, name) == items[i])
                    in_trash[i] = name;
            }
            QVERIFY2(!in_trash[i].empty(), qPrintable(describe(files)));
        }
        QCOMPARE(read_file(top_trash + "/files/" + in_trash[0]), Bytes("Oak/notes.txt"));
        QCOMPARE(read_file(top_trash + "/files/" + in_trash[1] + "/x.png"), Bytes("Oak/nested/x.png"));
        // Nothing went to the home trash instead.
        QCOMPARE(snapshot(scratch / "home/.local/share"), Snapshot());
    } else {
        QCOMPARE(r.exit_code, 1);
        for (const Bytes& item : items)
            QVERIFY2(r.out.find("[ERROR][CLEANUP] Failed to move '" + item + "' to system bin: ") !=
                         Bytes::npos,
                     r.out.c_str());
        // After a failure, both items remain in place with their content.
        QCOMPARE(snapshot(lib), (Snapshot{{"Oak", "D"},
                                          {"Oak/a.png", "F:Oak/a.png"},
                                          {"Oak/notes.txt", "F:Oak/notes.txt"},
                                          {"Oak/nested", "D"},
                                          {"Oak/nested/x.png", "F:Oak/nested/x.png"}}));
        // Apart from folders, the home holds nothing, so no item was copied into the home trash as
        // a fallback.
        Snapshot home = snapshot(scratch / "home");
        std::erase_if(home, [](const auto& e) { return e.second == "D"; });
        QVERIFY2(home.empty(), qPrintable(describe(home)));
    }
    QCOMPARE(snapshot(scratch / "cwd"), Snapshot());

    // A trash this test created is removed whole; in an existing trash only the names found above
    // are removed, along with their records.
    if (!existed) {
        remove_tree(top_trash);
    } else {
        for (const Bytes& name : in_trash) {
            if (!name.empty()) {
                remove_tree(top_trash + "/files/" + name);
                ::unlink((top_trash + "/info/" + name + ".trashinfo").c_str());
            }
        }
    }
}

// The trash on the other mount is made ahead of time with info set to 0555, so no record can be
// written there. The link's move fails while notes.txt is still binned.
void FaultsTrashTest::link_into_another_mount_with_a_locked_trash()
{
    // A link in a variant folder leads to a folder on another mount, whose
    // trash is there but cannot take new items. The link must not hang
    // Cleanup: it stays with its line, and the rest goes on.
    Scratch scratch;
    struct stat home_st, other_st;
    if (::stat("/dev/shm", &other_st) != 0 || ::stat(scratch.path().c_str(), &home_st) != 0 ||
        other_st.st_dev == home_st.st_dev || ::access("/dev/shm", W_OK) != 0)
        QSKIP("no writable second file system at /dev/shm");
    const Bytes top_trash = "/dev/shm/.Trash-" + std::to_string(user_id());
    struct stat st;
    if (::lstat(top_trash.c_str(), &st) == 0)
        QSKIP("a trash already exists on /dev/shm");
    Scratch other("/dev/shm");
    make(other.path(), {"target/t.txt"});
    make(top_trash, {"files/", "info/"});
    give_to_unprivileged(top_trash);
    ::chmod((top_trash + "/info").c_str(), 0555);

    const Bytes lib = scratch / "lib";
    make(lib, {"Oak/notes.txt"});
    make(scratch.path(), {"home/.local/share/", "cwd/"});
    // An absolute link from the library into the other mount; it is the item that has nowhere to
    // go.
    QCOMPARE(::symlink((other / "target").c_str(), (lib + "/Oak/elsewhere").c_str()), 0);
    give_to_unprivileged(scratch.path());

    RunOptions options = as_user();
    options.env = {{"HOME", scratch / "home"}, {"XDG_DATA_HOME", scratch / "home/.local/share"}};
    options.cwd = scratch / "cwd";
    // Bounds the run, so a hang fails the test instead of stalling it.
    options.timeout_seconds = 20;
    const Run r = run_cli({"cleanup", lib, "--yes"}, options);
    // Removed before any check, so a failing QCOMPARE, which returns at once, cannot leave this
    // trash behind on /dev/shm.
    remove_tree(top_trash);

    QCOMPARE(r.exit_code, 1);
    QVERIFY2(has_line(r.out, "[BINNED][CLEANUP] " + lib + "/Oak/notes.txt"), r.out.c_str());
    QVERIFY2(r.out.find("[ERROR][CLEANUP] Failed to move '" + lib + "/Oak/elsewhere' to system bin: ") !=
                 Bytes::npos,
             r.out.c_str());
    // The link stays a link, pointing where it pointed before.
    QCOMPARE(snapshot(lib), (Snapshot{{"Oak", "D"}, {"Oak/elsewhere", "L:" + other / "target"}}));
    // What the link leads to is untouched.
    QCOMPARE(snapshot(other.path()), (Snapshot{{"target", "D"}, {"target/t.txt", "F:target/t.txt"}}));
}

// The trash starts empty, already holding the same 600 names from an earlier run, or holding a
// readme.txt entry that has no record.
void FaultsTrashTest::same_named_items_from_many_folders_data()
{
    QTest::addColumn<bool>("trash_holds_them");
    QTest::addColumn<bool>("entry_without_record");
    QTest::newRow("empty trash") << false << false;
    QTest::newRow("trash already holding them") << true << false;
    QTest::newRow("an entry without its record in the way") << false << true;
}

void FaultsTrashTest::same_named_items_from_many_folders()
{
    // Every variant folder holds a readme.txt and a Previews folder: each
    // lands in the trash under a name of its own, with a record that leads
    // back to where it was, and nothing already in the trash is touched.
    QFETCH(bool, trash_holds_them);
    QFETCH(bool, entry_without_record);
    // 300 folders give 600 items to bin, all named either readme.txt or Previews, so their names
    // collide again and again.
    constexpr int folders = 300;

    Scratch scratch;
    const Bytes trash = scratch / "home/.local/share/Trash";
    // Builds folders F1000 to F1299, each with a.png, readme.txt and Previews/p.png. Because each
    // file holds its own relative path, every copy can be told apart once it is in the trash.
    auto library = [&](const Bytes& root) {
        std::vector<Bytes> entries;
        for (int i = 0; i < folders; ++i) {
            const Bytes folder = "F" + std::to_string(1000 + i);
            entries.push_back(folder + "/a.png");
            entries.push_back(folder + "/readme.txt");
            entries.push_back(folder + "/Previews/p.png");
        }
        make(root, entries);
    };
    library(scratch / "lib");
    make(scratch.path(), {"home/.local/share/", "cwd/"});
    // files/readme.txt has no record in info; that name must still be treated as taken.
    if (entry_without_record)
        make(trash, {"files/readme.txt", "info/"});
    give_to_unprivileged(scratch.path());
    RunOptions options = as_user();
    options.env = {{"HOME", scratch / "home"}, {"XDG_DATA_HOME", scratch / "home/.local/share"}};
    options.cwd = scratch / "cwd";

    Snapshot before;
    // An earlier Cleanup of a second library with the same layout fills the trash with 600 entries
    // first.
    if (trash_holds_them) {
        library(scratch / "earlier");
        give_to_unprivileged(scratch.path());
        const Run earlier = run_cli({"cleanup", scratch / "earlier", "--yes"}, options);
        QCOMPARE(earlier.exit_code, 0);
    }
    before = snapshot(trash + "/files");

    const Run r = run_cli({"cleanup", scratch / "lib", "--yes"}, options);
    QCOMPARE(r.exit_code, 0);
    const Bytes completed = "[INFO][CLEANUP] Completed. Sent " + std::to_string(2 * folders) +
                            " item(s) to the system bin, 0 error(s).";
    QVERIFY2(has_line(r.out, completed), r.out.c_str());

    // What was in the trash is still there, as it was.
    const Snapshot after = snapshot(trash + "/files");
    for (const auto& [path, what] : before) {
        const auto now = after.find(path);
        QVERIFY2(now != after.end() && now->second == what, path.c_str());
    }
    // Each item is restorable to its own place, and holds what it held.
    std::map<Bytes, Bytes> by_origin;
    // Only new top-level names are counted. Each must have a record, and emplace fails when two
    // trashed names lead back to the same origin.
    for (const auto& [name, what] : after) {
        if (name.find('/') != Bytes::npos || before.count(name) != 0)
            continue;
        const Bytes origin = restore_target(trash, name);
        QVERIFY2(!origin.empty(), name.c_str());
        QVERIFY2(by_origin.emplace(origin, name).second, origin.c_str());
    }
    QCOMPARE(by_origin.size(), std::size_t(2 * folders));
    const Bytes lib = scratch / "lib";
    // Each folder's two items are found by their origins, and their content proves which folder
    // they came from.
    for (int i = 0; i < folders; ++i) {
        const Bytes folder = "F" + std::to_string(1000 + i);
        const auto file = by_origin.find(lib + '/' + folder + "/readme.txt");
        const auto nested = by_origin.find(lib + '/' + folder + "/Previews");
        QVERIFY2(file != by_origin.end() && nested != by_origin.end(), folder.c_str());
        QCOMPARE(read_file(trash + "/files/" + file->second), folder + "/readme.txt");
        QCOMPARE(read_file(trash + "/files/" + nested->second + "/p.png"), folder + "/Previews/p.png");
    }
    Snapshot left = snapshot(lib);
    // Only folders and the a.png files may remain in the library.
    std::erase_if(left, [](const auto& e) { return e.second == "D" || e.first.ends_with("/a.png"); });
    QVERIFY2(left.empty(), qPrintable(describe(left)));
    QCOMPARE(snapshot(scratch / "cwd"), Snapshot());
}

void FaultsTrashTest::mount_trash_choice_data()
{
    // How $top/.Trash is prepared, and whether $top/.Trash/$uid is then the
    // trash (else $top/.Trash-$uid is).
    QTest::addColumn<int>("shared_mode");
    QTest::addColumn<bool>("shared_is_link");
    QTest::addColumn<bool>("shared_used");
    // A sticky folder at $top/.Trash is used, with the items going to $top/.Trash/$uid.
    QTest::newRow("a folder with the sticky bit") << 01777 << false << true;
    // Without the sticky bit the shared folder is passed over, and $top/.Trash-$uid is used.
    QTest::newRow("a folder without the sticky bit") << 0777 << false << false;
    // A link at $top/.Trash is not used, even when it leads to a sticky folder.
    QTest::newRow("a link to a folder with the sticky bit") << 01777 << true << false;
}

void FaultsTrashTest::mount_trash_choice()
{
    QFETCH(int, shared_mode);
    QFETCH(bool, shared_is_link);
    QFETCH(bool, shared_used);

    Scratch scratch;
    struct stat home_st, other_st;
    if (::stat("/dev/shm", &other_st) != 0 || ::stat(scratch.path().c_str(), &home_st) != 0 ||
        other_st.st_dev == home_st.st_dev || ::access("/dev/shm", W_OK) != 0)
        QSKIP("no writable second file system at /dev/shm");
    const Bytes uid = std::to_string(user_id());
    const Bytes shared = "/dev/shm/.Trash";
    const Bytes own = "/dev/shm/.Trash-" + uid;
    struct stat st;
    // Any existing trash on /dev/shm would decide the choice in place of this row, so the row is
    // skipped.
    if (::lstat(shared.c_str(), &st) == 0 || ::lstat(own.c_str(), &st) == 0)
        QSKIP("a trash already exists on /dev/shm");
    Scratch other("/dev/shm");
    const Bytes lib = other / "lib";
    make(lib, {"Oak/a.png", "Oak/notes.txt", "Oak/nested/x.png"});
    make(scratch.path(), {"home/.local/share/", "cwd/"});
    give_to_unprivileged(scratch.path());
    give_to_unprivileged(other.path());
    // In the link row, the real folder lives in the scratch folder on /dev/shm and $top/.Trash is
    // a link to it.
    const Bytes sticky = shared_is_link ? other / "sticky" : shared;
    // The folder is made 0700 and then chmod is called, because mkdir's mode is masked by the
    // umask while chmod sets the exact bits, sticky bit included.
    QCOMPARE(::mkdir(sticky.c_str(), 0700), 0);
    QCOMPARE(::chmod(sticky.c_str(), mode_t(shared_mode)), 0);
    if (shared_is_link)
        QCOMPARE(::symlink(sticky.c_str(), shared.c_str()), 0);

    RunOptions options = as_user();
    options.env = {{"HOME", scratch / "home"}, {"XDG_DATA_HOME", scratch / "home/.local/share"}};
    options.cwd = scratch / "cwd";
    const Run r = run_cli({"cleanup", lib, "--yes"}, options);
    // Both trashes and their records are read before the cleanup below removes them.
    const Snapshot in_shared = snapshot(sticky);
    const Snapshot in_own = snapshot(own);
    const Bytes used_trash = shared_used ? shared + "/" + uid : own;
    const Bytes notes_origin = restore_target(used_trash, "notes.txt");
    const Bytes nested_origin = restore_target(used_trash, "nested");
    ::unlink(shared.c_str());
    remove_tree(shared);
    remove_tree(own);

    QCOMPARE(r.exit_code, 0);
    QVERIFY2(has_line(r.out, "[INFO][CLEANUP] Completed. Sent 2 item(s) to the system bin, 0 error(s)."),
             r.out.c_str());
    const Snapshot used = shared_used ? in_shared : in_own;
    const Snapshot unused = shared_used ? in_own : in_shared;
    // The trash that was not chosen gets nothing at all, not even an empty folder.
    QVERIFY2(unused.empty(), qPrintable(describe(unused)));
    // Inside the shared folder, the items sit under the uid's own subfolder.
    const Bytes prefix = shared_used ? uid + "/" : Bytes();
    QCOMPARE(used.at(prefix + "files/notes.txt"), Bytes("F:Oak/notes.txt"));
    QCOMPARE(used.at(prefix + "files/nested/x.png"), Bytes("F:Oak/nested/x.png"));
    QCOMPARE(notes_origin, lib + "/Oak/notes.txt");
    QCOMPARE(nested_origin, lib + "/Oak/nested");
    // Nothing went to the home trash.
    QCOMPARE(snapshot(scratch / "home/.local/share"), Snapshot());
}

QTEST_GUILESS_MAIN(FaultsTrashTest)
#include "test_faults_trash.moc"
