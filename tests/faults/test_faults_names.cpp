// Hostile names and odd entries through tessoran-cli, byte for byte: names
// that are not UTF-8, names at the file system's length limit, every byte
// Linux allows in a name, roots given with "..", trailing slashes and links,
// and links, broken links, a FIFO and a socket inside variant folders.

#include "tests/faults/fault_support.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace faults;

Q_DECLARE_METATYPE(faults::Bytes)

namespace {

RunOptions with_home(const Bytes& home, const Bytes& cwd = {})
{
    RunOptions options;
    options.env = {{"HOME", home}, {"XDG_DATA_HOME", home + "/.local/share"}};
    options.cwd = cwd;
    return options;
}

// The same trash, with the per-user directory (and the undo journals in it)
// in the suite's own home, outside the trees these tests compare.
RunOptions with_data_home(const Bytes& home, const Bytes& cwd = {})
{
    RunOptions options = with_home(home, cwd);
    options.env[0].second = QDir::homePath().toStdString();
    return options;
}

// The output's lines after the run command's header, up to "Done.".
std::vector<Bytes> pass_lines(const Bytes& out)
{
    std::vector<Bytes> all = lines(out);
    auto start = std::find(all.begin(), all.end(), Bytes("Starting processing..."));
    if (start == all.end())
        return all;
    std::vector<Bytes> result(start + 2, all.end()); // past the blank line
    while (!result.empty() && (result.back().empty() || result.back() == "Done."))
        result.pop_back();
    return result;
}

QString show(const std::vector<Bytes>& v)
{
    QString text;
    for (const Bytes& l : v)
        text += QString::fromLocal8Bit(QByteArray::fromStdString(l)) + u'\n';
    return text;
}

// The text between `before` and the next "'\n" in `out`, or nothing.
std::optional<Bytes> after_marker(const Bytes& out, const Bytes& before)
{
    const std::size_t at = out.find(before);
    if (at == Bytes::npos)
        return std::nullopt;
    const std::size_t from = at + before.size();
    const std::size_t end = out.find("'\n", from);
    return end == Bytes::npos ? std::nullopt : std::optional<Bytes>(out.substr(from, end - from));
}

void make_socket(const Bytes& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(path.size() < sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

} // namespace

class FaultsNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_not_utf8();
    void cleanup_names_not_utf8();
    void order_of_names_not_utf8();
    void names_too_long();
    void every_byte_linux_allows();
    void roots_data();
    void roots();
    void links_fifos_and_sockets();
};

void FaultsNamesTest::names_not_utf8()
{
    Scratch scratch;
    const Bytes root = scratch / "lib\xff";
    // The same letter é once in Latin-1 (not UTF-8) and once in UTF-8: two
    // different files that must never be taken for one another.
    make(root, {"Oak\xe9_Planks_01/oak\xe9_nrm.png", "Oak\xe9_Planks_01/oak\xc3\xa9_nrm.png",
                "Pine/pine\xfe_rough.png"});

    const Run preview = run_cli({"preview", root, "--mode", "group", "--start", "5"});
    QCOMPARE(preview.exit_code, 0);
    QVERIFY(has_line(preview.out, "Root folder: " + root));
    const std::vector<Bytes> planned = {
        "[INFO] Found 2 subfolder(s) in '" + root + "'.",
        "[DRY RUN] Folder: 'Oak\xe9_Planks_01' -> 'Oak\xe9_Planks_05'",
        "DRY RUN file: 'oak\xc3\xa9_nrm.png' -> 'Oak\xe9_Planks_05_normal.png'",
        "DRY RUN file: 'oak\xe9_nrm.png' -> 'Oak\xe9_Planks_05_normal.png'",
        "[DRY RUN] Folder: 'Pine' -> 'Pine_05'",
        "DRY RUN file: 'pine\xfe_rough.png' -> 'Pine_05_roughness.png'",
        "[INFO] Processing complete."};
    QVERIFY2(pass_lines(preview.out) == planned, qPrintable(show(pass_lines(preview.out))));

    const Run r = run_cli({"apply", root, "--mode", "group", "--start", "5", "--yes"});
    QCOMPARE(r.exit_code, 0);
    const std::vector<Bytes> expected = {
        "[INFO] Found 2 subfolder(s) in '" + root + "'.",
        "[RENAME] Folder: 'Oak\xe9_Planks_01' -> 'Oak\xe9_Planks_05'",
        "RENAME file: 'oak\xc3\xa9_nrm.png' -> 'Oak\xe9_Planks_05_normal.png'",
        "[SKIP] Target file already exists, skipping rename 'oak\xe9_nrm.png' -> "
        "'Oak\xe9_Planks_05_normal.png'",
        "[RENAME] Folder: 'Pine' -> 'Pine_05'",
        "RENAME file: 'pine\xfe_rough.png' -> 'Pine_05_roughness.png'",
        "[INFO] Processing complete."};
    QVERIFY2(pass_lines(r.out) == expected, qPrintable(show(pass_lines(r.out))));
    const Snapshot want = {
        {"Oak\xe9_Planks_05", "D"},
        {"Oak\xe9_Planks_05/Oak\xe9_Planks_05_normal.png", "F:Oak\xe9_Planks_01/oak\xc3\xa9_nrm.png"},
        {"Oak\xe9_Planks_05/oak\xe9_nrm.png", "F:Oak\xe9_Planks_01/oak\xe9_nrm.png"},
        {"Pine_05", "D"},
        {"Pine_05/Pine_05_roughness.png", "F:Pine/pine\xfe_rough.png"}};
    QVERIFY2(snapshot(root) == want, qPrintable(describe(snapshot(root))));
}

void FaultsNamesTest::cleanup_names_not_utf8()
{
    // The trash takes names as bytes: a name that is not UTF-8 and its UTF-8
    // look-alike both go, each to an entry the desktop restores to its own
    // place, byte for byte.
    Scratch scratch;
    const Bytes root = scratch / "lib";
    make(root, {"Oak/notes\xff.txt", "Oak/notes\xc3\xbf.txt", "Oak/a.png", "Oak/\xe9t\xe9/x.png"});
    make(scratch.path(), {"home/"});
    const Run r = run_cli({"cleanup", root, "--yes"}, with_home(scratch / "home"));
    QCOMPARE(r.exit_code, 0);
    QVERIFY(has_line(r.out, "[CLEANUP] BIN FILE: " + root + "/Oak/notes\xff.txt"));
    QVERIFY(has_line(r.out, "[BINNED][CLEANUP] " + root + "/Oak/notes\xc3\xbf.txt"));
    QVERIFY2(has_line(r.out, "[BINNED][CLEANUP] " + root + "/Oak/notes\xff.txt"), r.out.c_str());
    QVERIFY2(has_line(r.out, "[BINNED][CLEANUP] " + root + "/Oak/\xe9t\xe9"), r.out.c_str());
    QVERIFY(has_line(r.out, "[INFO][CLEANUP] Completed. Sent 3 item(s) to the system bin, 0 error(s)."));
    const Snapshot want = {{"Oak", "D"}, {"Oak/a.png", "F:Oak/a.png"}};
    QVERIFY2(snapshot(root) == want, qPrintable(describe(snapshot(root))));
    const Bytes trash = scratch / "home/.local/share/Trash";
    QCOMPARE(snapshot(trash + "/files"), (Snapshot{{"notes\xc3\xbf.txt", "F:Oak/notes\xc3\xbf.txt"},
                                                   {"notes\xff.txt", "F:Oak/notes\xff.txt"},
                                                   {"\xe9t\xe9", "D"},
                                                   {"\xe9t\xe9/x.png", "F:Oak/\xe9t\xe9/x.png"}}));
    QCOMPARE(restore_target(trash, "notes\xff.txt"), root + "/Oak/notes\xff.txt");
    QCOMPARE(restore_target(trash, "notes\xc3\xbf.txt"), root + "/Oak/notes\xc3\xbf.txt");
    QCOMPARE(restore_target(trash, "\xe9t\xe9"), root + "/Oak/\xe9t\xe9");
}

void FaultsNamesTest::order_of_names_not_utf8()
{
    // A byte that is not UTF-8 counts as the code point U+DC80..U+DCFF it is
    // carried as, so it sorts before U+E000 and before every code point above
    // U+FFFF; the order is the same total order for every set of names.
    Scratch scratch;
    const Bytes root = scratch / "lib";
    make(root, {"A\xf0\x9f\x99\x82/", "A\xff/"});
    const Run r = run_cli({"apply", root, "--category", "Wood", "--no-files", "--yes"});
    QCOMPARE(r.exit_code, 0);
    const std::vector<Bytes> expected = {
        "[INFO] Found 2 subfolder(s) in '" + root + "'.", "[RENAME] Folder: 'A\xff' -> 'Wood_01'",
        "[RENAME] Folder: 'A\xf0\x9f\x99\x82' -> 'Wood_02'", "[INFO] Processing complete."};
    QVERIFY2(pass_lines(r.out) == expected, qPrintable(show(pass_lines(r.out))));

    // With U+E000 and U+D7FF as well, the order stays one total order.
    make(scratch.path(),
         {"four/A\xf0\x9f\x99\x82/", "four/A\xee\x80\x80/", "four/A\xff/", "four/A\xed\x9f\xbf/"});
    const Run four = run_cli({"preview", scratch / "four", "--category", "Wood", "--no-files"});
    QVERIFY(has_line(four.out, "[DRY RUN] Folder: 'A\xed\x9f\xbf' -> 'Wood_01'"));
    QVERIFY(has_line(four.out, "[DRY RUN] Folder: 'A\xff' -> 'Wood_02'"));
    QVERIFY(has_line(four.out, "[DRY RUN] Folder: 'A\xee\x80\x80' -> 'Wood_03'"));
    QVERIFY(has_line(four.out, "[DRY RUN] Folder: 'A\xf0\x9f\x99\x82' -> 'Wood_04'"));
}

void FaultsNamesTest::names_too_long()
{
    Scratch scratch;
    const Bytes root = scratch / "lib";
    const long name_max = ::pathconf(scratch.path().c_str(), _PC_NAME_MAX);
    QVERIFY(name_max > 20 && name_max < 100000);
    const Bytes longest(std::size_t(name_max), 'L');
    const Bytes longest_file = Bytes(std::size_t(name_max) - 8, 'f') + "_nrm.png";
    make(root, {longest + "/n_nrm.png", "Oak/" + longest_file});
    const Snapshot before = snapshot(root);

    // A dry run lists the plan as it is; only the rename meets the limit.
    const Run preview = run_cli({"preview", root});
    QCOMPARE(preview.exit_code, 0);
    const std::vector<Bytes> planned = {"[INFO] Found 2 subfolder(s) in '" + root + "'.",
                                        "[DRY RUN] Folder: '" + longest + "' -> '" + longest + "_01'",
                                        "DRY RUN file: 'n_nrm.png' -> '" + longest + "_01_normal.png'",
                                        "[DRY RUN] Folder: 'Oak' -> 'Oak_02'",
                                        "DRY RUN file: '" + longest_file + "' -> 'Oak_02_normal.png'",
                                        "[INFO] Processing complete."};
    QVERIFY2(pass_lines(preview.out) == planned, qPrintable(show(pass_lines(preview.out))));
    QVERIFY(snapshot(root) == before);

    const Run r = run_cli({"apply", root, "--yes"});
    QCOMPARE(r.exit_code, 1);
    const std::vector<Bytes> expected = {"[INFO] Found 2 subfolder(s) in '" + root + "'.",
                                         "[RENAME] Folder: '" + longest + "' -> '" + longest + "_01'",
                                         "[ERROR] Failed to rename folder '" + longest +
                                             "': File name too long",
                                         "RENAME file: 'n_nrm.png' -> '" + longest + "_normal.png'",
                                         "[ERROR] Failed to rename file 'n_nrm.png': File name too long",
                                         "[RENAME] Folder: 'Oak' -> 'Oak_02'",
                                         "RENAME file: '" + longest_file + "' -> 'Oak_02_normal.png'",
                                         "[INFO] Processing complete."};
    QVERIFY2(pass_lines(r.out) == expected, qPrintable(show(pass_lines(r.out))));
    const Snapshot want = {{longest, "D"},
                           {longest + "/n_nrm.png", "F:" + longest + "/n_nrm.png"},
                           {"Oak_02", "D"},
                           {"Oak_02/Oak_02_normal.png", "F:Oak/" + longest_file}};
    QVERIFY2(snapshot(root) == want, qPrintable(describe(snapshot(root))));

    // A wide number makes the folder name too long; the files still go on.
    const Run wide =
        run_cli({"apply", root, "--select", "Oak_02", "--width", std::to_string(name_max), "--yes"});
    QCOMPARE(wide.exit_code, 1);
    QVERIFY(has_line(wide.out, "[ERROR] Failed to rename folder 'Oak_02': File name too long"));
    QVERIFY(has_line(wide.out, "[OK] Already named correctly: 'Oak_02_normal.png'"));
    QVERIFY(snapshot(root) == want);
}

void FaultsNamesTest::every_byte_linux_allows()
{
    // Folder and file names made of every byte but '/' and NUL: control
    // characters, newlines, quotes, leading dashes, and bytes that are not
    // UTF-8. Each file must end where its log line says, exactly once.
    Scratch scratch;
    const Bytes root = scratch / "lib";
    std::vector<Bytes> folders = {"-rf",         "--yes",       "a\nb",
                                  "tab\tx",      "q'uote",      " sp ace ",
                                  "*?[",         "back\\slash", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x99\x82",
                                  "\xed\xa0\x80"};
    Bytes all;
    for (int b = 1; b < 256; ++b) {
        if (b != '/')
            all += char(b);
    }
    for (std::size_t i = 0; i < all.size(); i += 60)
        folders.push_back(all.substr(i, 60));
    std::vector<Bytes> entries;
    for (const Bytes& f : folders) {
        entries.push_back(f + "/-" + f.substr(0, 20) + "\n_nrm.png");
        entries.push_back(f + "/" + f.substr(f.size() / 2) + "_rough.tga");
    }
    make(root, entries);
    const Snapshot before = snapshot(root);

    // The root itself starts with dashes and is given after "--".
    const Bytes dashed = scratch / "--yes";
    QCOMPARE(::rename(root.c_str(), dashed.c_str()), 0);
    const Run r = run_cli({"apply", "--category", "Wood", "--yes", "--", "--yes"},
                          with_home(scratch.path(), scratch.path()));
    QCOMPARE(r.exit_code, 0);
    QVERIFY(has_line(r.out, "Root folder: --yes"));
    const Snapshot after = snapshot(dashed);

    std::set<Bytes> numbers;
    std::size_t files_seen = 0;
    for (const Bytes& f : folders) {
        const auto to = after_marker(r.out, "[RENAME] Folder: '" + f + "' -> '");
        QVERIFY2(to, f.c_str());
        QVERIFY(to->size() == 7 && to->rfind("Wood_", 0) == 0);
        QVERIFY(numbers.insert(*to).second);
        for (const auto& [path, what] : before) {
            if (path.rfind(f + "/", 0) != 0 || path.find('/', f.size() + 1) != Bytes::npos)
                continue;
            const Bytes name = path.substr(f.size() + 1);
            const auto new_name = after_marker(r.out, "RENAME file: '" + name + "' -> '");
            QVERIFY2(new_name, name.c_str());
            QVERIFY(new_name->rfind(*to + "_", 0) == 0);
            const auto it = after.find(*to + "/" + *new_name);
            QVERIFY2(it != after.end(), new_name->c_str());
            QCOMPARE(it->second, what);
            ++files_seen;
        }
    }
    QCOMPARE(files_seen, entries.size());
    QCOMPARE(after.size(), before.size()); // nothing gained, nothing lost
}

void FaultsNamesTest::roots_data()
{
    QTest::addColumn<Bytes>("argument");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<Bytes>("shown");
    QTest::addColumn<Bytes>("renamed_in");

    QTest::newRow("trailing slashes") << Bytes("/lib///") << false << Bytes("/lib") << Bytes("lib");
    QTest::newRow("dot components") << Bytes("/./lib/.") << false << Bytes("/lib") << Bytes("lib");
    QTest::newRow("double dots") << Bytes("/x/../lib") << false << Bytes("/x/../lib") << Bytes("lib");
    QTest::newRow("relative") << Bytes("lib/") << true << Bytes("lib") << Bytes("lib");
    QTest::newRow("relative with dots") << Bytes("./x/../lib") << true << Bytes("x/../lib") << Bytes("lib");
    QTest::newRow("link to the library") << Bytes("/link") << false << Bytes("/link") << Bytes("lib");
    QTest::newRow("link with trailing slash") << Bytes("/link/") << false << Bytes("/link") << Bytes("lib");
    // The system resolves ".." after a link from the link's target: the
    // folder listed is the folder renamed in, and the other is left alone.
    QTest::newRow("double dots after a link")
        << Bytes("/hop/../lib") << false << Bytes("/hop/../lib") << Bytes("deep/lib");
}

void FaultsNamesTest::roots()
{
    QFETCH(Bytes, argument);
    QFETCH(bool, relative);
    QFETCH(Bytes, shown);
    QFETCH(Bytes, renamed_in);

    Scratch scratch;
    const Bytes s = scratch.path();
    make(s, {"lib/A/a_nrm.png", "x/", "deep/inner/", "deep/lib/A/a_nrm.png"});
    QCOMPARE(::symlink("lib", (s + "/link").c_str()), 0);
    QCOMPARE(::symlink("deep/inner", (s + "/hop").c_str()), 0);
    Snapshot want = snapshot(s);

    const Bytes root_arg = relative ? argument : s + argument;
    const Run r = run_cli({"apply", root_arg, "--category", "Wood", "--yes"}, with_data_home(s, s));
    QCOMPARE(r.exit_code, 0);
    const Bytes root_text = relative ? shown : s + shown;
    QVERIFY2(has_line(r.out, "Root folder: " + root_text), r.out.c_str());
    QVERIFY(has_line(r.out, "[INFO] Found 1 subfolder(s) in '" + root_text + "'."));
    QVERIFY(has_line(r.out, "[RENAME] Folder: 'A' -> 'Wood_01'"));
    QVERIFY(has_line(r.out, "RENAME file: 'a_nrm.png' -> 'Wood_01_normal.png'"));

    want.erase(renamed_in + "/A");
    want.erase(renamed_in + "/A/a_nrm.png");
    want[renamed_in + "/Wood_01"] = "D";
    want[renamed_in + "/Wood_01/Wood_01_normal.png"] = "F:" + renamed_in + "/A/a_nrm.png";
    QVERIFY2(snapshot(s) == want, qPrintable(describe(snapshot(s))));
}

void FaultsNamesTest::links_fifos_and_sockets()
{
    Scratch scratch;
    const Bytes s = scratch.path();
    const Bytes root = s + "/lib";
    make(s, {"lib/Oak/a_rough.png", "outside/real_nrm.png", "outside/dir/inside.txt", "outside/important.txt",
             "outside/variant/v_nrm.png", "home/"});
    const Bytes oak = root + "/Oak";
    QCOMPARE(::symlink("../../outside/real_nrm.png", (oak + "/filelink_nrm.png").c_str()), 0);
    QCOMPARE(::symlink("../../outside/dir", (oak + "/dirlink_nrm.png").c_str()), 0);
    QCOMPARE(::symlink("../../outside/missing.png", (oak + "/broken_nrm.png").c_str()), 0);
    QCOMPARE(::symlink("loop_nrm.png", (oak + "/loop_nrm.png").c_str()), 0);
    QCOMPARE(::symlink("..", (oak + "/up").c_str()), 0);
    QCOMPARE(::symlink("../../outside/important.txt", (oak + "/notes.txt").c_str()), 0);
    QCOMPARE(::mkfifo((oak + "/fifo_nrm.png").c_str(), 0644), 0);
    QCOMPARE(::mkfifo((oak + "/fifo.txt").c_str(), 0644), 0);
    make_socket(oak + "/sock_nrm.png");
    QCOMPARE(::symlink("../outside/variant", (root + "/Linked").c_str()), 0);
    QCOMPARE(::symlink("../outside/nothing", (root + "/Broken").c_str()), 0);
    QCOMPARE(::mkfifo((root + "/Fifo").c_str(), 0644), 0);
    const Snapshot before = snapshot(s);

    // A link to a folder is a variant folder: the link is renamed and the
    // files it leads to are renamed where they are. A link to a file is
    // renamed itself. Nothing else in Oak is a regular file.
    const Run r = run_cli({"apply", root, "--category", "Wood", "--yes"}, with_data_home(s + "/home"));
    QCOMPARE(r.exit_code, 0); // also: nothing blocked on the FIFOs
    const std::vector<Bytes> expected = {"[INFO] Found 2 subfolder(s) in '" + root + "'.",
                                         "[RENAME] Folder: 'Linked' -> 'Wood_01'",
                                         "RENAME file: 'v_nrm.png' -> 'Wood_01_normal.png'",
                                         "[RENAME] Folder: 'Oak' -> 'Wood_02'",
                                         "RENAME file: 'a_rough.png' -> 'Wood_02_roughness.png'",
                                         "RENAME file: 'filelink_nrm.png' -> 'Wood_02_normal.png'",
                                         "[INFO] Processing complete."};
    QVERIFY2(pass_lines(r.out) == expected, qPrintable(show(pass_lines(r.out))));

    Snapshot want = before;
    auto move = [&](const Bytes& from, const Bytes& to) {
        want[to] = want.at(from);
        want.erase(from);
    };
    move("lib/Linked", "lib/Wood_01");
    move("outside/variant/v_nrm.png", "outside/variant/Wood_01_normal.png");
    for (const char* name : {"a_rough.png", "filelink_nrm.png", "dirlink_nrm.png", "broken_nrm.png",
                             "loop_nrm.png", "up", "notes.txt", "fifo_nrm.png", "fifo.txt", "sock_nrm.png"})
        move(Bytes("lib/Oak/") + name, Bytes("lib/Wood_02/") + name);
    move("lib/Oak", "lib/Wood_02");
    move("lib/Wood_02/a_rough.png", "lib/Wood_02/Wood_02_roughness.png");
    move("lib/Wood_02/filelink_nrm.png", "lib/Wood_02/Wood_02_normal.png");
    QVERIFY2(snapshot(s) == want, qPrintable(describe(snapshot(s))));

    // Cleanup moves the links themselves, never what they lead to; it
    // ignores broken links, FIFOs and sockets.
    const Run c = run_cli({"cleanup", root, "--yes"}, with_data_home(s + "/home"));
    QCOMPARE(c.exit_code, 0);
    for (const Bytes& line :
         {"[CLEANUP] BIN FILE: " + root + "/Wood_02/notes.txt",
          "[CLEANUP] BIN FOLDER: " + root + "/Wood_02/dirlink_nrm.png",
          "[CLEANUP] BIN FOLDER: " + root + "/Wood_02/up", "[BINNED][CLEANUP] " + root + "/Wood_02/notes.txt",
          "[BINNED][CLEANUP] " + root + "/Wood_02/dirlink_nrm.png",
          "[BINNED][CLEANUP] " + root + "/Wood_02/up",
          Bytes("[INFO][CLEANUP] Completed. Sent 3 item(s) to the system bin, 0 error(s).")})
        QVERIFY2(has_line(c.out, line), c.out.c_str());
    QCOMPARE(std::count(c.out.begin(), c.out.end(), '\n'), 9); // header, three listed, three moved, summary
    for (const Bytes name : {"notes.txt", "dirlink_nrm.png", "up"}) {
        want["home/.local/share/Trash/files/" + name] = want.at("lib/Wood_02/" + name);
        want.erase("lib/Wood_02/" + name);
    }
    Snapshot after = snapshot(s);
    for (auto it = after.begin(); it != after.end();) {
        // Only the trash's own bookkeeping is new.
        const Bytes& p = it->first;
        const bool bookkeeping = p == "home/.local" || p == "home/.local/share" ||
                                 p == "home/.local/share/Trash" || p == "home/.local/share/Trash/files" ||
                                 p.rfind("home/.local/share/Trash/info", 0) == 0;
        it = bookkeeping ? after.erase(it) : std::next(it);
    }
    QVERIFY2(after == want, qPrintable(describe(after)));
}

QTEST_GUILESS_MAIN(FaultsNamesTest)
#include "test_faults_names.moc"
