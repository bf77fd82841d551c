// Undo end to end: tessoran-cli apply and cleanup killed at many points of a
// run, and undo giving back the very tree of before, bytes of names and
// contents alike; undo refusing what it cannot reverse safely.

#include "tests/support/byte_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;
using tests::snapshot;
using tests::Tree;
using tests::write_file;

namespace {

// A library as vendors ship them: 40 variant folders of images in several
// spellings and clutter (text files, files without a suffix, nested folders
// of renders), a folder and files whose names are not UTF-8. Every file holds
// its own relative path, so a file put back under another's name shows.
void make_library(const std::string& root)
{
    const char* materials[] = {"Oak Planks", "metal_rust", "Brick-Wall", "Gl\xe4nzend Lack", "tile_floor"};
    const char* images[] = {"albedo.jpg", "nrm.png", "Rough.PNG", "ao.tif", "height.exr", "preview.jpg"};
    const char* clutter[] = {"notes.txt", "README", "license.pdf", "map.jpg.bak"};
    for (int i = 0; i < 40; ++i) {
        const std::string folder = std::string(materials[i % 5]) + " " + std::to_string(i) + "K";
        for (int k = 0; k < 6; ++k) {
            const std::string name = std::string(i % 7 == 3 ? "v\xff_" : "v_") + images[k];
            write_file(fs::path(root) / folder / name, folder + "/" + name);
        }
        for (int k = 0; k < 4; ++k) {
            if ((i + k) % 3 == 0) {
                const std::string name = clutter[k];
                write_file(fs::path(root) / folder / name, folder + "/" + name);
            }
        }
        if (i % 4 == 1)
            write_file(fs::path(root) / folder / "Previews" / "render.png", folder + "/Previews/render.png");
    }
}

// A library as people have them: materials side by side in the root and in a
// category folder, maps one level down in Textures/ and in resolution
// folders, engine sidecars beside images and folders, names that are not
// UTF-8, and clutter. Every file holds its own relative path.
void make_messy_library(const std::string& root)
{
    auto file = [&](const std::string& rel) { write_file(fs::path(root) / rel, rel); };
    const char* maps[] = {"Color.jpg", "NormalGL.jpg", "Roughness.jpg", "Displacement.jpg"};
    for (int i = 0; i < 6; ++i) {
        const std::string set = (i % 3 == 2 ? "Gr\xe4s" : "Rock0") + std::to_string(i);
        for (const char* map : maps) {
            file(set + "_2K_" + map);
            if (i % 2 == 0)
                file(set + "_2K_" + map + ".meta");
        }
    }
    for (const char* material : {"Oak", "Pine", "Birch"}) {
        const std::string lower = std::string(material) == "Oak" ? "oak" : material;
        file(std::string("Wood/") + material + "/" + lower + "_diff.png");
        file(std::string("Wood/") + material + "/" + lower + "_nrm.png");
    }
    file("Wood/Pine/notes.txt");
    for (int i = 0; i < 4; ++i) {
        const std::string v = "Metal" + std::to_string(i);
        file(v + "/" + v + "_BaseColor.png");
        file(v + "/" + v + "_BaseColor.png.meta");
        file(v + "/Textures/" + v + "_Normal.png");
        file(v + "/Textures/" + v + "_Normal.png.meta");
        file(v + "/Textures.meta");
        file(v + "/REGULAR/1K/" + v + "_Roughness.png");
        file(v + "/REGULAR/4K/" + v + "_Roughness.png");
        file(v + "/" + v + ".mat");
    }
    file("LICENSE.txt");
}

// A temporary folder removed by its bytes (QTemporaryDir cannot remove names
// that are not UTF-8).
struct TempDir
{
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(QFile::encodeName(dir.path()).toStdString(), ec);
    }
};

struct Run
{
    bool finished = false; // it ended on its own, not by the kill
    int exit_code = -1;
    QByteArray out;
};

// Runs tessoran-cli on a terminal (so that every line goes out on its own),
// kills it with SIGKILL as soon as it has written `lines` lines, and reaps it.
Run run_killed_after(const QStringList& args, int lines)
{
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(qEnvironmentVariable("TESSORAN_CLI")));
    for (const QString& arg : args)
        storage.push_back(QFile::encodeName(arg));
    std::vector<char*> argv;
    for (QByteArray& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0); // no terminal to answer on
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Run run;
    int seen = 0;
    char c = 0;
    while (seen < lines && ::read(master, &c, 1) == 1) {
        run.out += c;
        if (c == '\n')
            ++seen;
    }
    if (seen >= lines)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    run.finished = WIFEXITED(status);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

Run run_cli(const QStringList& args, const QString& home = QString())
{
    QProcess process;
    if (!home.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home);
        process.setProcessEnvironment(env);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(qEnvironmentVariable("TESSORAN_CLI"), args);
    Run run;
    if (!process.waitForFinished(120000))
        return run;
    run.finished = true;
    run.exit_code = process.exitCode();
    run.out = process.readAllStandardOutput() + process.readAllStandardError();
    return run;
}

QString trash_files()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/files"_s;
}

} // namespace

class UndoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killed_run_undone_data();
    void killed_run_undone();
    void killed_undo_finished_data();
    void killed_undo_finished();
    void killed_organize_undone_data();
    void killed_organize_undone();
    void undo_refuses_what_it_cannot_reverse();
    void history_lists_runs();
    void no_journal_no_change_data();
    void no_journal_no_change();
};

void UndoTest::initTestCase()
{
    QVERIFY2(QFileInfo(qEnvironmentVariable("TESSORAN_CLI")).isExecutable(), "TESSORAN_CLI is not set");
    QVERIFY(QDir().mkpath(QDir::homePath()));
}

void UndoTest::killed_run_undone_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("lines");
    // The apply output has about 280 lines; cleanup lists about 70 items and
    // then bins them.
    for (const int lines : {1, 7, 9, 20, 45, 90, 150, 220, 270, 100000})
        QTest::addRow("apply killed after %d lines", lines) << u"apply"_s << lines;
    for (const int lines : {3, 60, 75, 80, 100, 120, 140, 100000})
        QTest::addRow("cleanup killed after %d lines", lines) << u"cleanup"_s << lines;
}

void UndoTest::killed_run_undone()
{
    QFETCH(QString, command);
    QFETCH(int, lines);
    TempDir dir;
    const std::string root = QFile::encodeName(dir.path()).toStdString();
    make_library(root);
    const Tree before = snapshot(root);

    QStringList args{command, dir.path(), u"--yes"_s};
    if (command == u"apply")
        args << u"--category"_s << u"Wood"_s;
    const Run run = run_killed_after(args, lines);
    if (lines == 100000)
        QVERIFY2(run.finished, run.out.constData());
    const bool changed = snapshot(root) != before;

    const Run undo = run_cli({u"undo"_s, dir.path(), u"--yes"_s});
    QVERIFY(undo.finished);
    if (changed) {
        QVERIFY2(undo.exit_code == 0, undo.out.constData());
        QVERIFY(!undo.out.contains("[ERROR]"));
    } else {
        QVERIFY2(undo.exit_code == 0 || undo.exit_code == 2, undo.out.constData());
    }
    QVERIFY2(snapshot(root) == before, undo.out.constData());

    // Nothing is undone twice.
    const Run again = run_cli({u"undo"_s, dir.path(), u"--yes"_s});
    QCOMPARE(again.exit_code, 2);
    QVERIFY(again.out.contains("[INFO][UNDO] Nothing to undo on"));
    QVERIFY(snapshot(root) == before);
}

// Organize, and Apply with sidecars after it, killed at many points: undo
// gives back the very tree of before.
void UndoTest::killed_organize_undone_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("lines");
    // Organize lists 85 changes after its three header lines, then makes
    // them; Apply on the library Organize left writes 94 lines.
    for (const int lines : {2, 40, 89, 90, 95, 110, 130, 150, 170, 100000})
        QTest::addRow("organize killed after %d lines", lines) << u"organize"_s << lines;
    for (const int lines : {10, 30, 50, 70, 90, 100000})
        QTest::addRow("apply with sidecars killed after %d lines", lines) << u"apply"_s << lines;
}

void UndoTest::killed_organize_undone()
{
    QFETCH(QString, command);
    QFETCH(int, lines);
    TempDir dir;
    const std::string root = QFile::encodeName(dir.path()).toStdString();
    make_messy_library(root);
    if (command == u"apply") {
        const Run organized =
            run_cli({u"organize"_s, dir.path(), u"--detection"_s, u"extended"_s, u"--yes"_s});
        QVERIFY2(organized.exit_code == 0, organized.out.constData());
    }
    const Tree before = snapshot(root);

    QStringList args{command, dir.path(), u"--yes"_s, u"--detection"_s, u"extended"_s};
    if (command == u"apply")
        args << u"--mode"_s << u"group"_s;
    const Run run = run_killed_after(args, lines);
    if (lines == 100000)
        QVERIFY2(run.finished && run.exit_code == 0, run.out.constData());
    // Killed before its first change, the run left nothing to undo: an undo
    // would reverse the Organize before it.
    if (snapshot(root) == before)
        return;
    const Run undo = run_cli({u"undo"_s, dir.path(), u"--yes"_s});
    QVERIFY(undo.finished);
    QVERIFY2(undo.exit_code == 0, undo.out.constData());
    QVERIFY(!undo.out.contains("[ERROR]"));
    QVERIFY2(snapshot(root) == before, undo.out.constData());
}

void UndoTest::killed_undo_finished_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("lines");
    for (const int lines : {1, 4, 6, 30, 90, 150, 200})
        QTest::addRow("apply, undo killed after %d lines", lines) << u"apply"_s << lines;
    for (const int lines : {4, 6, 20, 50})
        QTest::addRow("cleanup, undo killed after %d lines", lines) << u"cleanup"_s << lines;
}

void UndoTest::killed_undo_finished()
{
    QFETCH(QString, command);
    QFETCH(int, lines);
    TempDir dir;
    const std::string root = QFile::encodeName(dir.path()).toStdString();
    make_library(root);
    const Tree before = snapshot(root);
    QStringList args{command, dir.path(), u"--yes"_s};
    if (command == u"apply")
        args << u"--mode"_s << u"group"_s;
    const Run run = run_cli(args);
    QVERIFY(run.finished);
    QVERIFY(snapshot(root) != before);

    run_killed_after({u"undo"_s, dir.path(), u"--yes"_s}, lines);
    const Run undo = run_cli({u"undo"_s, dir.path(), u"--yes"_s});
    QVERIFY2(undo.exit_code == 0 || undo.exit_code == 2, undo.out.constData());
    QVERIFY(!undo.out.contains("[ERROR]"));
    QVERIFY2(snapshot(root) == before, undo.out.constData());
    QCOMPARE(run_cli({u"undo"_s, dir.path(), u"--yes"_s}).exit_code, 2);
}

void UndoTest::undo_refuses_what_it_cannot_reverse()
{
    TempDir dir;
    const fs::path root = QFile::encodeName(dir.path()).toStdString();
    write_file(root / "oak" / "oak_albedo.jpg", "oak albedo");
    write_file(root / "oak" / "oak_nrm.png", "oak normal");
    write_file(root / "oak" / "notes.txt", "oak notes");
    write_file(root / "pine" / "pine_rough.png", "pine rough");
    write_file(root / "pine" / "readme.txt", "pine readme");
    const Tree before = snapshot(root);

    // Cleanup, then one of its items leaves the trash.
    QCOMPARE(run_cli({u"cleanup"_s, dir.path(), u"--yes"_s}).exit_code, 0);
    QDir files(trash_files());
    const QStringList trashed = files.entryList({u"readme*"_s}, QDir::Files);
    QCOMPARE(trashed.size(), 1);
    QVERIFY(files.remove(trashed.first()));
    Run undo = run_cli({u"undo"_s, dir.path(), u"--yes"_s});
    QVERIFY2(undo.exit_code == 1, undo.out.constData());
    QVERIFY2(undo.out.contains("[ERROR][UNDO] Cannot restore '" + QFile::encodeName(dir.path()) +
                               "/pine/readme.txt': it is no longer in the trash"),
             undo.out.constData());
    QVERIFY(
        undo.out.contains("[UNDO][CLEANUP] Restored " + QFile::encodeName(dir.path()) + "/oak/notes.txt"));
    Tree expected = before;
    expected.erase("pine/readme.txt");
    QVERIFY(snapshot(root) == expected);

    // Apply, then a name it freed is taken again: that one change stays,
    // everything else comes back, and the newcomer is untouched.
    QCOMPARE(run_cli({u"apply"_s, dir.path(), u"--category"_s, u"Wood"_s, u"--yes"_s}).exit_code, 0);
    write_file(root / "Wood_01" / "oak_nrm.png", "newcomer");
    undo = run_cli({u"undo"_s, dir.path(), u"--yes"_s});
    QVERIFY2(undo.exit_code == 1, undo.out.constData());
    QVERIFY2(undo.out.contains("[ERROR][UNDO] Cannot rename file 'Wood_01_normal.png' back to 'oak_nrm.png': "
                               "'oak_nrm.png' is taken"),
             undo.out.constData());
    QVERIFY(undo.out.contains("[UNDO] File: 'Wood_01_basecolor.jpg' -> 'oak_albedo.jpg'"));
    QVERIFY(undo.out.contains("[UNDO] Folder: 'Wood_01' -> 'oak'"));
    QVERIFY(undo.out.contains("[UNDO] Folder: 'Wood_02' -> 'pine'"));
    QVERIFY(undo.out.contains("[INFO][UNDO] Completed. Reversed 4 change(s), 1 error(s)."));
    expected["oak/oak_nrm.png"] = "Fnewcomer";
    expected["oak/Wood_01_normal.png"] = "Foak normal";
    QVERIFY(snapshot(root) == expected);

    // The Apply counts as undone; the Cleanup before it was undone already.
    undo = run_cli({u"undo"_s, dir.path(), u"--yes"_s});
    QCOMPARE(undo.exit_code, 2);
    QVERIFY(snapshot(root) == expected);

    // Declined: nothing changes, exit status 2.
    QCOMPARE(run_cli({u"apply"_s, dir.path(), u"--category"_s, u"Stone"_s, u"--yes"_s}).exit_code, 0);
    const Tree applied = snapshot(root);
    undo = run_cli({u"undo"_s, dir.path()});
    QCOMPARE(undo.exit_code, 2);
    QVERIFY(undo.out.contains("[INFO][UNDO] Operation cancelled by user."));
    QVERIFY(snapshot(root) == applied);
}

void UndoTest::history_lists_runs()
{
    TempDir dir;
    const fs::path root = QFile::encodeName(dir.path()).toStdString();
    write_file(root / "oak" / "oak_albedo.jpg", "x");
    write_file(root / "oak" / "notes.txt", "y");
    QCOMPARE(run_cli({u"apply"_s, dir.path(), u"--yes"_s}).exit_code, 0);
    QCOMPARE(run_cli({u"cleanup"_s, dir.path(), u"--yes"_s}).exit_code, 0);
    QCOMPARE(run_cli({u"undo"_s, dir.path(), u"--yes"_s}).exit_code, 0);
    const Run history = run_cli({u"history"_s, dir.path()});
    QCOMPARE(history.exit_code, 0);
    const QList<QByteArray> lines = history.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    const QByteArray quoted = "'" + QFile::encodeName(QDir(dir.path()).canonicalPath()) + "'";
    QVERIFY2(lines[0].contains("Undo") && lines[0].contains("1 change(s)") &&
                 lines[0].contains("(undoes the Cleanup of"),
             lines[0].constData());
    QVERIFY2(lines[1].contains("Cleanup") && lines[1].contains(quoted) && lines[1].contains("(undone)"),
             lines[1].constData());
    QVERIFY2(lines[2].contains("Apply") && lines[2].contains("2 change(s)") && !lines[2].contains("undone"),
             lines[2].constData());
}

void UndoTest::no_journal_no_change_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("apply") << QStringList{u"apply"_s, u"--yes"_s}
                           << QByteArray(
                                  "[ERROR] Cannot write the undo journal, so nothing more is changed: ");
    QTest::newRow("cleanup") << QStringList{u"cleanup"_s, u"--yes"_s}
                             << QByteArray(
                                    "[ERROR][CLEANUP] Cannot write the undo journal, so nothing more is "
                                    "changed: ");
}

// A journal that cannot be written (here a file stands where its folder
// should be, which stops root too) stops the run before its first change.
void UndoTest::no_journal_no_change()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, error);
    TempDir dir;
    TempDir home;
    const fs::path root = QFile::encodeName(dir.path()).toStdString();
    write_file(root / "oak" / "oak_albedo.jpg", "x");
    write_file(root / "oak" / "notes.txt", "y");
    write_file(fs::path(QFile::encodeName(home.path()).toStdString()) / ".pellucar_tessoran" / "journal", "");
    const Tree before = snapshot(root);
    args.insert(1, dir.path());
    const Run run = run_cli(args, home.path());
    QVERIFY2(run.exit_code == 1, run.out.constData());
    QVERIFY2(run.out.contains(error), run.out.constData());
    QVERIFY(!run.out.contains("RENAME") && !run.out.contains("[BINNED]"));
    QVERIFY(snapshot(root) == before);
}

QTEST_GUILESS_MAIN(UndoTest)
#include "test_undo.moc"
