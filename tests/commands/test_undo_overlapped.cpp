// Undo after an Apply or a Cleanup whose folders ran side by side (as on a
// network share): the journal is written from the workers, and undo gives back
// the very tree of before, bytes of names and contents alike, also after the
// run was killed at some point.

#include "commands/commands.h"
#include "commands/trash.h"
#include "commands/undo.h"
#include "tests/support/byte_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;
using tests::snapshot;
using tests::Tree;
using tests::write_file;

namespace {

// 40 variant folders of images and clutter that many folders share (text
// files, a nested folder of renders), names that are not UTF-8; every file
// holds its own relative path, so a file put back under another's name shows.
void make_library(const std::string& root)
{
    const char* materials[] = {"Oak Planks", "metal_rust", "Brick-Wall", "Gl\xe4nzend Lack", "tile_floor"};
    const char* images[] = {"albedo.jpg", "nrm.png", "Rough.PNG", "ao.tif", "preview.jpg"};
    const char* clutter[] = {"notes.txt", "README", "n\xfc.txt", "readme.txt"};
    for (int i = 0; i < 40; ++i) {
        const std::string folder = std::string(materials[i % 5]) + " " + std::to_string(i) + "K";
        for (const char* image : images) {
            const std::string name = std::string(i % 7 == 3 ? "v\xff_" : "v_") + image;
            write_file(fs::path(root) / folder / name, folder + "/" + name);
        }
        for (int k = 0; k < 4; ++k) {
            if ((i + k) % 3 != 1)
                write_file(fs::path(root) / folder / clutter[k], folder + "/" + clutter[k]);
        }
        if (i % 3 == 1)
            write_file(fs::path(root) / folder / "Previews" / "render.png", folder + "/Previews/render.png");
    }
}

// A temporary folder in the home (so that the home trash is on its device),
// removed by its bytes (QTemporaryDir cannot remove names that are not UTF-8).
struct TempDir
{
    QTemporaryDir dir{QDir::homePath() + u"/undo-overlapped-XXXXXX"_s};
    QString path() const { return dir.path(); }
    std::string native() const { return QFile::encodeName(dir.path()).toStdString(); }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(native(), ec);
    }
};

// The library below a fresh folder, its journal folder, and its tree as made.
struct Library
{
    TempDir dir;
    TempDir journal;
    std::string root = dir.native() + "/lib";
    QString root_text = QFile::decodeName(QByteArray::fromStdString(root));
    Tree before;

    Library()
    {
        if (valid()) {
            make_library(root);
            before = snapshot(root);
        }
    }
    bool valid() const { return dir.dir.isValid() && journal.dir.isValid(); }
};

class Yes : public commands::Prompter
{
public:
    void show_error(const QString& title, const QString&) override { boxes << title; }
    void show_warning(const QString& title, const QString&) override { boxes << title; }
    bool ask_yes_no(const QString&, const QString&) override { return true; }
    QStringList boxes;
};

// Runs Apply (with category "Wood", or in group mode) or Cleanup on `root`
// with `workers` side by side; returns the events' error lines.
QStringList run(const QString& command,
                const QString& root,
                const QString& journal,
                int workers,
                const std::function<void()>& on_event = {})
{
    Yes yes;
    QStringList errors;
    const commands::EventSink sink = [&](const engine::Event& e) {
        if (commands::is_error(e.kind))
            errors << commands::render_line(e).value_or(QString::number(int(e.kind)));
        if (on_event)
            on_event();
    };
    if (command == u"cleanup") {
        commands::SystemTrash trash;
        commands::run_cleanup(root, yes, {}, trash, sink, journal, workers);
    } else {
        commands::FormValues form;
        form.root_dir = root;
        if (command == u"apply")
            form.category = u"Wood"_s;
        else
            form.naming_mode = engine::MODE_GROUP_EXISTING;
        commands::run_renamer(form, true, yes, {}, sink, journal, workers);
    }
    errors << yes.boxes;
    return errors;
}

// Undo, as the command line's undo does it; returns its error lines.
QStringList undo(const QString& root, const QString& journal, commands::UndoResult* result = nullptr)
{
    Yes yes;
    QStringList errors;
    const commands::UndoResult ran = commands::run_undo(
        root, yes,
        [&](const engine::Event& e) {
            if (commands::is_error(e.kind))
                errors << commands::render_line(e).value_or(QString::number(int(e.kind)));
        },
        journal);
    if (result)
        *result = ran;
    return errors << yes.boxes;
}

} // namespace

class UndoOverlappedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void undone_data();
    void undone();
    void killed_run_undone_data();
    void killed_run_undone();
};

void UndoOverlappedTest::initTestCase()
{
    QVERIFY(QDir().mkpath(QDir::homePath()));
}

void UndoOverlappedTest::undone_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("workers");
    for (const char* command : {"apply", "group", "cleanup"}) {
        for (const int workers : {2, 16})
            QTest::addRow("%s, %d workers", command, workers) << QString::fromLatin1(command) << workers;
    }
}

void UndoOverlappedTest::undone()
{
    QFETCH(QString, command);
    QFETCH(int, workers);
    const Library library;
    QVERIFY(library.valid());

    QCOMPARE(run(command, library.root_text, library.journal.path(), workers), QStringList());
    QVERIFY(snapshot(library.root) != library.before);

    commands::UndoResult result = commands::UndoResult::Refused;
    QCOMPARE(undo(library.root_text, library.journal.path(), &result), QStringList());
    QCOMPARE(result, commands::UndoResult::Ran);
    QVERIFY(snapshot(library.root) == library.before);

    // Nothing is undone twice.
    QCOMPARE(undo(library.root_text, library.journal.path(), &result), QStringList());
    QCOMPARE(result, commands::UndoResult::NothingToUndo);
    QVERIFY(snapshot(library.root) == library.before);
}

void UndoOverlappedTest::killed_run_undone_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("events");
    // Apply reports about 300 events, Cleanup lists about 130 items and then
    // bins them. Workers run ahead of the events delivered, so a kill after
    // n events finds more done than those say.
    for (const int events : {3, 8, 40, 120, 250})
        QTest::addRow("apply killed after %d events", events) << u"apply"_s << events;
    for (const int events : {135, 140, 170, 230})
        QTest::addRow("cleanup killed after %d events", events) << u"cleanup"_s << events;
}

void UndoOverlappedTest::killed_run_undone()
{
    QFETCH(QString, command);
    QFETCH(int, events);
    const Library library;
    QVERIFY(library.valid());

    // The run in a child process, killed with SIGKILL once it has reported
    // `events` events (one byte each through the pipe).
    int pipe_fds[2];
    QVERIFY(::pipe(pipe_fds) == 0);
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        ::close(pipe_fds[0]);
        run(command, library.root_text, library.journal.path(), 16,
            [&] { (void)!::write(pipe_fds[1], "e", 1); });
        // The workers run ahead of the events: on a busy machine the run may
        // be over before the kill arrives. It waits for the kill all the same.
        ::close(pipe_fds[1]);
        for (;;)
            ::pause();
    }
    ::close(pipe_fds[1]);
    int seen = 0;
    char c = 0;
    while (seen < events && ::read(pipe_fds[0], &c, 1) == 1)
        ++seen;
    QCOMPARE(seen, events); // killed mid-run, not after it
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(pipe_fds[0]);
    QVERIFY(WIFSIGNALED(status));

    commands::UndoResult result = commands::UndoResult::Refused;
    QCOMPARE(undo(library.root_text, library.journal.path(), &result), QStringList());
    QVERIFY(result == commands::UndoResult::Ran || result == commands::UndoResult::NothingToUndo);
    QVERIFY(snapshot(library.root) == library.before);
}

QTEST_GUILESS_MAIN(UndoOverlappedTest)
#include "test_undo_overlapped.moc"
