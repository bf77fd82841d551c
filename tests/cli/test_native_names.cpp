// Names under each system's own rules, through the file-system layer and
// through tessoran-cli: renames that change only the letter case, names that
// Windows refuses or quietly changes, the journal as the system writes it,
// and undo across a move to the system's trash. The same cases run on every
// system; what Windows does differently is said where it is checked.

#include "engine/fs/folder.h"
#include "engine/fs/native_rules.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using engine::Path;

namespace {

const bool WINDOWS = QSysInfo::productType() == u"windows";

struct Result
{
    int exit_code = -1;
    QString out;
};

Result run_cli(const QStringList& args)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(qEnvironmentVariable("TESSORAN_CLI"), args);
    Result r;
    if (!process.waitForFinished(120000))
        return r;
    r.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return r;
}

// True when a rename that changes only the letter case of a name shows in the
// folder's listing afterwards. NTFS keeps it; Wine, whose files lie on a Linux
// file system, reports such a rename done and keeps the old name.
bool case_only_rename_shows(const QString& folder)
{
    QFile probe(folder + u"/case_probe"_s);
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    const bool renamed = QFile::rename(probe.fileName(), folder + u"/CASE_PROBE"_s);
    const bool shows = renamed && QDir(folder).entryList(QDir::Files).contains(u"CASE_PROBE"_s);
    QFile::remove(folder + u"/CASE_PROBE"_s);
    return shows;
}

} // namespace

class NativeNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refused_names_data();
    void refused_names();
    void refused_targets_change_nothing_data();
    void refused_targets_change_nothing();
    void case_only_renames_and_undo();
    void journal_written_whole();
    void cleanup_undone_from_the_trash();
};

void NativeNamesTest::initTestCase()
{
    QVERIFY2(QFile::exists(qEnvironmentVariable("TESSORAN_CLI")), "TESSORAN_CLI is not set");
    QVERIFY(QDir().mkpath(QDir::homePath()));
}

// The names Windows will not keep as they are, and the reason given; every
// system but Windows keeps them all.
void NativeNamesTest::refused_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("windows_reason"); // empty: Windows keeps it too
    QTest::newRow("device") << u"CON"_s << u"Windows keeps the name 'CON' for a device"_s;
    QTest::newRow("device in lower case") << u"nul"_s << u"Windows keeps the name 'NUL' for a device"_s;
    QTest::newRow("device before a suffix") << u"aux.png"_s << u"Windows keeps the name 'AUX' for a device"_s;
    QTest::newRow("numbered device") << u"com1.tif"_s << u"Windows keeps the name 'COM1' for a device"_s;
    QTest::newRow("device with a superscript")
        << u"LPT\u00B9"_s << u"Windows keeps the name 'LPT\u00B9' for a device"_s;
    QTest::newRow("trailing dot") << u"Wood_01."_s
                                  << u"Windows drops a dot or a space at the end of a name"_s;
    QTest::newRow("trailing space") << u"Wood_01 "_s
                                    << u"Windows drops a dot or a space at the end of a name"_s;
    for (const QChar c : u"<>:\"|?*"_s)
        QTest::newRow(qPrintable(u"holds "_s + c))
            << u"Wood"_s + c + u"Oak_01"_s << u"Windows does not allow '"_s + c + u"' in a name"_s;
    QTest::newRow("control character")
        << u"Wood\tOak"_s << u"Windows does not allow control characters in a name"_s;
    QTest::newRow("device inside a longer name") << u"CONCRETE_01"_s << QString();
    QTest::newRow("numbered past 9") << u"COM10"_s << QString();
    QTest::newRow("dots inside") << u"Wood.Oak.01.png"_s << QString();
}

void NativeNamesTest::refused_names()
{
    QFETCH(QString, name);
    QFETCH(QString, windows_reason);
    const std::optional<QString> reason = engine::fs::name_refused(name);
    if (WINDOWS && !windows_reason.isEmpty())
        QCOMPARE(reason.value_or(u"(kept)"_s), windows_reason);
    else
        QCOMPARE(reason, std::nullopt);
}

// A Category that makes a folder name Windows would refuse or change: there
// the folder's rename fails with a clear [ERROR] line, the folder keeps its
// name and nothing is lost; elsewhere the folder takes the name.
void NativeNamesTest::refused_targets_change_nothing_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("reason");
    QTest::newRow("colon: a stream of another file on NTFS")
        << u"Wood:Oak"_s << u"Windows does not allow ':' in a name"_s;
    QTest::newRow("question mark") << u"Wood?"_s << u"Windows does not allow '?' in a name"_s;
    QTest::newRow("quote") << u"Wood\"Oak"_s << u"Windows does not allow '\"' in a name"_s;
    QTest::newRow("pipe") << u"Wood|Oak"_s << u"Windows does not allow '|' in a name"_s;
    QTest::newRow("device before a dot") << u"aux.wood"_s << u"Windows keeps the name 'AUX' for a device"_s;
}

void NativeNamesTest::refused_targets_change_nothing()
{
    QFETCH(QString, category);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s, u"Oak/notes.txt"_s});
    const QStringList before = tests::list_tree(dir.path());
    const QString target = category + u"_01"_s;

    const Result preview = run_cli({u"preview"_s, dir.path(), u"--category"_s, category});
    QCOMPARE(preview.exit_code, 0);
    QVERIFY2(preview.out.contains(u"[DRY RUN] Folder: 'Oak' -> '"_s + target + u"'\n"_s),
             qPrintable(preview.out));

    const Result r = run_cli({u"apply"_s, dir.path(), u"--category"_s, category, u"--yes"_s});
    if (!WINDOWS) {
        QCOMPARE(r.exit_code, 0);
        QVERIFY2(r.out.contains(u"[RENAME] Folder: 'Oak' -> '"_s + target + u"'\n"_s), qPrintable(r.out));
        QCOMPARE(tests::read_file(dir.path() + u"/"_s + target + u"/"_s + target + u"_normal.png"_s),
                 u"Oak/oak_nrm.png"_s);
        return;
    }
    QCOMPARE(r.exit_code, 1);
    QVERIFY2(r.out.contains(u"[RENAME] Folder: 'Oak' -> '"_s + target +
                            u"'\n[ERROR] Failed to rename folder 'Oak': "_s + reason +
                            u"\nRENAME file: 'oak_nrm.png' -> 'Oak_normal.png'\n"_s),
             qPrintable(r.out));
    // The folder keeps its name, and its files are named after it.
    QCOMPARE(tests::list_tree(dir.path()),
             (QStringList{u"Oak/"_s, u"Oak/Oak_normal.png"_s, u"Oak/notes.txt"_s}));
    QCOMPARE(tests::read_file(dir.path() + u"/Oak/Oak_normal.png"_s), u"Oak/oak_nrm.png"_s);
}

// A folder and a file whose new names differ from theirs only in letter case,
// and a file renamed for real inside that folder. The log is the same
// everywhere. Windows takes the folder's target for the folder itself and
// leaves it as it is; a case-only rename of the file shows wherever the file
// system keeps it (NTFS, not Wine). Undo gives back every name.
void NativeNamesTest::case_only_renames_and_undo()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"wood_oak_01/wood_ALBEDO.png"_s, u"wood_oak_01/wood_oak_01_Normal.png"_s});
    const QStringList before = tests::list_tree(dir.path());
    const bool case_shows = case_only_rename_shows(dir.path());
    if (!case_shows)
        qInfo("This file system keeps the old letter case of a case-only rename: the rename is checked "
              "by its line, its exit status and the file's content.");

    const Result r = run_cli(
        {u"apply"_s, dir.path(), u"--category"_s, u"Wood"_s, u"--subcategory"_s, u"Oak"_s, u"--yes"_s});
    QCOMPARE(r.exit_code, 0);
    QVERIFY2(r.out.contains(u"[RENAME] Folder: 'wood_oak_01' -> 'Wood_Oak_01'\n"
                            u"RENAME file: 'wood_ALBEDO.png' -> 'Wood_Oak_01_basecolor.png'\n"
                            u"RENAME file: 'wood_oak_01_Normal.png' -> 'Wood_Oak_01_normal.png'\n"
                            u"[INFO] Processing complete.\n"_s),
             qPrintable(r.out));
    QVERIFY2(!r.out.contains(u"[SKIP]"_s) && !r.out.contains(u"[ERROR"_s), qPrintable(r.out));

    const QString folder = WINDOWS ? u"wood_oak_01"_s : u"Wood_Oak_01"_s;
    const QString normal = WINDOWS && !case_shows ? u"wood_oak_01_Normal.png"_s : u"Wood_Oak_01_normal.png"_s;
    QCOMPARE(
        tests::list_tree(dir.path()),
        (QStringList{folder + u"/"_s, folder + u"/Wood_Oak_01_basecolor.png"_s, folder + u"/"_s + normal}));
    QCOMPARE(tests::read_file(dir.path() + u"/Wood_Oak_01/Wood_Oak_01_basecolor.png"_s),
             u"wood_oak_01/wood_ALBEDO.png"_s);
    QCOMPARE(tests::read_file(dir.path() + u"/Wood_Oak_01/Wood_Oak_01_normal.png"_s),
             u"wood_oak_01/wood_oak_01_Normal.png"_s);

    const Result undo = run_cli({u"undo"_s, dir.path(), u"--yes"_s});
    QVERIFY2(undo.out.contains(u"[UNDO] File: 'Wood_Oak_01_basecolor.png' -> 'wood_ALBEDO.png'"_s),
             qPrintable(undo.out));
    // A case-only rename goes back too: on Windows the old name names the
    // very file it renames, which undo does not take for a taken name.
    QVERIFY2(undo.exit_code == 0, qPrintable(undo.out));
    if (!WINDOWS || case_shows)
        QCOMPARE(tests::list_tree(dir.path()), before);
    QCOMPARE(tests::read_file(dir.path() + u"/wood_oak_01/wood_ALBEDO.png"_s),
             u"wood_oak_01/wood_ALBEDO.png"_s);
}

// The journal as this system's file calls write it: opened new, one write
// per record, synced and closed at the end. Read back after the run, every
// line is a whole JSON object and the last one closes the run. (That the sync
// reaches the disk before a power cut cannot be seen from here.)
void NativeNamesTest::journal_written_whole()
{
    QTemporaryDir dir;
    QStringList entries;
    for (int i = 0; i < 30; ++i)
        entries << u"Set %1/set_%1_nrm.png"_s.arg(i) << u"Set %1/set_%1_albedo.jpg"_s.arg(i);
    tests::make_tree(dir.path(), entries);
    const QDir journals(QDir::homePath() + u"/.pellucar_tessoran/journal"_s);
    const QStringList old = journals.entryList(QDir::Files);

    const Result r = run_cli({u"apply"_s, dir.path(), u"--category"_s, u"Tile"_s, u"--yes"_s});
    QCOMPARE(r.exit_code, 0);
    QStringList written = journals.entryList(QDir::Files);
    for (const QString& name : old)
        written.removeOne(name);
    QCOMPARE(written.size(), 1);
    QFile file(journals.filePath(written.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith('\n'));
    QVERIFY2(!bytes.contains('\r'), "the journal's lines end in a bare line feed on every system");
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    QVERIFY(lines.size() > 2);
    for (const QByteArray& line : lines) {
        QJsonParseError error;
        QVERIFY2(QJsonDocument::fromJson(line, &error).isObject(), line.constData());
    }
    const Result history = run_cli({u"history"_s, dir.path()});
    QCOMPARE(history.exit_code, 0);
    QVERIFY2(history.out.contains(u"90 change(s)"_s), qPrintable(history.out));
}

// Cleanup moves clutter to the system's trash (the Recycle Bin on Windows),
// and undo brings it back to its place with its content. Where the system
// has no trash that takes the item (a Wine without one), the run must say so
// in an [ERROR] line and keep the item.
void NativeNamesTest::cleanup_undone_from_the_trash()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s, u"Oak/notes.txt"_s, u"Oak/renders/a.png"_s});
    const QStringList before = tests::list_tree(dir.path());
    const Result r = run_cli({u"cleanup"_s, dir.path(), u"--yes"_s});
    if (r.exit_code == 1 && r.out.contains(u"[ERROR][CLEANUP] Failed to move"_s)) {
        QCOMPARE(tests::list_tree(dir.path()), before);
        const QString line = r.out.split(u'\n').filter(u"[ERROR][CLEANUP]"_s).first();
        QSKIP(qPrintable(u"the system's trash refused the items, which stayed where they were: "_s + line));
    }
    QCOMPARE(r.exit_code, 0);
    QVERIFY2(
        r.out.contains(u"[BINNED][CLEANUP] "_s + QDir::toNativeSeparators(dir.path() + u"/Oak/notes.txt"_s)),
        qPrintable(r.out));
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Oak/"_s, u"Oak/oak_nrm.png"_s}));

    const Result undo = run_cli({u"undo"_s, dir.path(), u"--yes"_s});
    QCOMPARE(undo.exit_code, 0);
    QVERIFY2(undo.out.contains(u"[UNDO][CLEANUP] Restored "_s), qPrintable(undo.out));
    QCOMPARE(tests::list_tree(dir.path()), before);
    QCOMPARE(tests::read_file(dir.path() + u"/Oak/notes.txt"_s), u"Oak/notes.txt"_s);
    QCOMPARE(tests::read_file(dir.path() + u"/Oak/renders/a.png"_s), u"Oak/renders/a.png"_s);
}

QTEST_GUILESS_MAIN(NativeNamesTest)
#include "test_native_names.moc"
