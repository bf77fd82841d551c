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

struct Setup
{
    Bytes lib;          // the library root
    Bytes home;         // the user's home
    RunOptions options; // environment of the run
    Bytes trash;        // where items should land; empty: nowhere
};

using Prepare = std::function<void(Setup&)>;

uid_t user_id()
{
    return running_as_root() ? uid_t(UNPRIVILEGED_ID) : ::getuid();
}

// The original path a trash record names; relative paths count from the
// trash's top directory (the folder above ".Trash-<uid>").
Bytes recorded_path(const Bytes& trash, const Bytes& name)
{
    const Bytes info = read_file(trash + "/info/" + name + ".trashinfo");
    const std::size_t at = info.find("\nPath=");
    if (at == Bytes::npos)
        return {};
    Bytes path = QByteArray::fromPercentEncoding(
                     QByteArray::fromStdString(info.substr(at + 6, info.find('\n', at + 6) - at - 6)))
                     .toStdString();
    if (!path.empty() && path.front() != '/')
        path = trash.substr(0, trash.rfind('/')) + '/' + path;
    return path;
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
};

void FaultsTrashTest::trash_data()
{
    QTest::addColumn<Prepare>("prepare");

    QTest::newRow("no data directory yet") << Prepare([](Setup& s) {
        s.options.unset_env = {"XDG_DATA_HOME"};
        s.trash = s.home + "/.local/share/Trash";
    });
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
        s.options.env = {{"HOME", journal_home}, {"XDG_DATA_HOME", s.home + "/.local/share"}};
        if (running_as_root())
            ::lchown(s.home.c_str(), 0, 0);
        ::chmod(s.home.c_str(), 0555);
    });
    QTest::newRow("a file where the data directory should be") << Prepare([](Setup& s) {
        make(s.home, {".local/share"});
        give_to_unprivileged(s.home);
        s.options.unset_env = {"XDG_DATA_HOME"};
    });
    QTest::newRow("a file where the trash should be") << Prepare([](Setup& s) {
        make(s.home, {".local/share/Trash"});
        give_to_unprivileged(s.home);
        s.options.unset_env = {"XDG_DATA_HOME"};
    });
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
    make(s.lib, {"Oak/a.png", "Oak/notes.txt", "Oak/nested/x.png"});
    make(scratch.path(), {"home/", "cwd/"});
    give_to_unprivileged(scratch.path());
    s.options = as_user();
    s.options.env = {{"HOME", s.home}};
    s.options.cwd = scratch / "cwd";
    prepare(s);
    const Snapshot lib_before = snapshot(s.lib);
    const Snapshot home_before = snapshot(s.home);

    const Run r = run_cli({"cleanup", s.lib, "--yes"}, s.options);
    ::chmod(s.home.c_str(), 0755);

    const Bytes items[] = {s.lib + "/Oak/notes.txt", s.lib + "/Oak/nested"};
    if (!s.trash.empty()) {
        QCOMPARE(r.exit_code, 0);
        QVERIFY2(has_line(r.out, "[INFO][CLEANUP] Completed. Sent 2 item(s) to the system bin, 0 error(s)."),
                 r.out.c_str());
        QCOMPARE(snapshot(s.lib), (Snapshot{{"Oak", "D"}, {"Oak/a.png", "F:Oak/a.png"}}));
        QCOMPARE(snapshot(s.trash + "/files"), (Snapshot{{"notes.txt", "F:Oak/notes.txt"},
                                                         {"nested", "D"},
                                                         {"nested/x.png", "F:Oak/nested/x.png"}}));
        QCOMPARE(recorded_path(s.trash, "notes.txt"), items[0]);
        QCOMPARE(recorded_path(s.trash, "nested"), items[1]);
        struct stat st;
        QCOMPARE(::stat(s.trash.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 077, 0u); // private to the user
    } else {
        QCOMPARE(r.exit_code, 1);
        for (const Bytes& item : items)
            QVERIFY2(r.out.find("[ERROR][CLEANUP] Failed to move '" + item + "' to system bin: ") !=
                         Bytes::npos,
                     r.out.c_str());
        QVERIFY(has_line(r.out, "[INFO][CLEANUP] Completed. Sent 0 item(s) to the system bin, 2 error(s)."));
        QVERIFY(snapshot(s.lib) == lib_before);
        Snapshot home_after = snapshot(s.home);
        // An empty trash skeleton may be left; no item went into it.
        std::erase_if(home_after, [](const auto& e) { return e.second == "D"; });
        std::erase_if(home_after, [&](const auto& e) { return home_before.count(e.first) != 0; });
        QVERIFY2(home_after.empty(), qPrintable(describe(home_after)));
    }
    QCOMPARE(snapshot(scratch / "cwd"), Snapshot());
}

void FaultsTrashTest::trash_on_another_mount_data()
{
    QTest::addColumn<bool>("trash_possible");
    QTest::newRow("trash made on that mount") << true;
    QTest::newRow("no trash possible on that mount") << false;
}

void FaultsTrashTest::trash_on_another_mount()
{
    QFETCH(bool, trash_possible);

    // /dev/shm is a mount of its own on Linux systems; the home is not on it.
    Scratch scratch;
    struct stat home_st, other_st;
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
        for (int i = 0; i < 2; ++i) {
            for (const auto& [name, what] : files) {
                if (name.find('/') == Bytes::npos && recorded_path(top_trash, name) == items[i])
                    in_trash[i] = name;
            }
            QVERIFY2(!in_trash[i].empty(), qPrintable(describe(files)));
        }
        QCOMPARE(read_file(top_trash + "/files/" + in_trash[0]), Bytes("Oak/notes.txt"));
        QCOMPARE(read_file(top_trash + "/files/" + in_trash[1] + "/x.png"), Bytes("Oak/nested/x.png"));
        QCOMPARE(snapshot(scratch / "home/.local/share"), Snapshot());
    } else {
        QCOMPARE(r.exit_code, 1);
        for (const Bytes& item : items)
            QVERIFY2(r.out.find("[ERROR][CLEANUP] Failed to move '" + item + "' to system bin: ") !=
                         Bytes::npos,
                     r.out.c_str());
        QCOMPARE(snapshot(lib), (Snapshot{{"Oak", "D"},
                                          {"Oak/a.png", "F:Oak/a.png"},
                                          {"Oak/notes.txt", "F:Oak/notes.txt"},
                                          {"Oak/nested", "D"},
                                          {"Oak/nested/x.png", "F:Oak/nested/x.png"}}));
        Snapshot home = snapshot(scratch / "home");
        std::erase_if(home, [](const auto& e) { return e.second == "D"; });
        QVERIFY2(home.empty(), qPrintable(describe(home)));
    }
    QCOMPARE(snapshot(scratch / "cwd"), Snapshot());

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
    QCOMPARE(::symlink((other / "target").c_str(), (lib + "/Oak/elsewhere").c_str()), 0);
    give_to_unprivileged(scratch.path());

    RunOptions options = as_user();
    options.env = {{"HOME", scratch / "home"}, {"XDG_DATA_HOME", scratch / "home/.local/share"}};
    options.cwd = scratch / "cwd";
    options.timeout_seconds = 20;
    const Run r = run_cli({"cleanup", lib, "--yes"}, options);
    remove_tree(top_trash);

    QCOMPARE(r.exit_code, 1);
    QVERIFY2(has_line(r.out, "[BINNED][CLEANUP] " + lib + "/Oak/notes.txt"), r.out.c_str());
    QVERIFY2(r.out.find("[ERROR][CLEANUP] Failed to move '" + lib + "/Oak/elsewhere' to system bin: ") !=
                 Bytes::npos,
             r.out.c_str());
    QCOMPARE(snapshot(lib), (Snapshot{{"Oak", "D"}, {"Oak/elsewhere", "L:" + other / "target"}}));
    QCOMPARE(snapshot(other.path()), (Snapshot{{"target", "D"}, {"target/t.txt", "F:target/t.txt"}}));
}

QTEST_GUILESS_MAIN(FaultsTrashTest)
#include "test_faults_trash.moc"
