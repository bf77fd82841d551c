// tessoran-cli --json end to end: every command runs twice from one saved
// state (library, journals and trash alike), once for its log text and once
// for JSON Lines, and the two must tell the same run.

#include "tests/support/byte_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;
using tests::write_file;

namespace {

struct Run
{
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

bool entry_exists(const QByteArray& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(fs::path(path.toStdString()), ec));
}

// A private home (journals and trash) with the library below it, on one
// device. save() and restore() take the whole of it back to one state.
class World
{
public:
    World()
        : m_dir(QDir::homePath() + u"/json-XXXXXX"_s)
        , m_base(QFile::encodeName(m_dir.path()).toStdString())
    {
        fs::create_directories(m_base / "home");
    }
    ~World()
    {
        std::error_code ec;
        fs::remove_all(m_base, ec); // QTemporaryDir cannot remove names that are not UTF-8
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    QString library() const { return m_dir.path() + u"/home/lib"_s; }
    fs::path library_path() const { return m_base / "home" / "lib"; }

    // "<lib>" in an argument stands for the library.
    Run run(QStringList args) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = m_dir.path() + u"/home"_s;
        env.insert(u"HOME"_s, home);
        env.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
        process.setProcessEnvironment(env);
        process.setStandardInputFile(QProcess::nullDevice()); // no terminal to answer on
        process.start(qEnvironmentVariable("TESSORAN_CLI"), args.replaceInStrings(u"<lib>"_s, library()));
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    void save() const
    {
        fs::copy(m_base / "home", m_base / "saved",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    void restore() const
    {
        fs::remove_all(m_base / "home");
        fs::copy(m_base / "saved", m_base / "home",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }

private:
    QTemporaryDir m_dir;
    fs::path m_base;
};

// A variant folder and a file whose names are not UTF-8, a folder whose new
// name is taken, a file already named, one without a map type, one whose new
// name is taken, and Cleanup items: a file, a nested folder, a file whose
// name is not UTF-8.
void make_library(const fs::path& lib)
{
    for (const char* name :
         {"Gl\xe4nzend/gl\xe4nzend_albedo.jpg", "Gl\xe4nzend/readme\xff.txt", "Oak/oak_nrm.png",
          "Oak/oak_albedo.jpg", "Oak/notes.txt", "Oak/extras/x.png", "Pine/pine_rough.png",
          "Pine/Pine_roughness.png", "Pine/pine_preview.jpg", "Wood_03/w_normal.png"})
        write_file(lib / name, name);
}

int lines_starting(const QList<QByteArray>& lines, std::initializer_list<const char*> tags)
{
    int n = 0;
    for (const QByteArray& line : lines) {
        for (const char* tag : tags) {
            if (line.startsWith(tag)) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// The closing counts the log text of a run gives.
QJsonObject counts_from_text(const QString& command, const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (command == u"explain") {
        const QRegularExpressionMatch m =
            QRegularExpression(u"\nExplained (\\d+) image\\(s\\) in (\\d+) folder\\(s\\): (\\d+) with a map "
                               "type, (\\d+) without; (\\d+) warning\\(s\\)\\.\n"_s)
                .match(QString::fromUtf8(text));
        if (!m.hasMatch())
            return {
                {u"folders"_s, 0}, {u"images"_s, 0}, {u"typed"_s, 0}, {u"untyped"_s, 0}, {u"warnings"_s, 0}};
        return {{u"folders"_s, m.captured(2).toInt()},
                {u"images"_s, m.captured(1).toInt()},
                {u"typed"_s, m.captured(3).toInt()},
                {u"untyped"_s, m.captured(4).toInt()},
                {u"warnings"_s, m.captured(5).toInt()}};
    }
    if (command == u"history")
        return {{u"runs"_s, text.startsWith("[INFO] No journaled runs") ? 0 : int(lines.size() - 1)}};
    // No rename of these runs fails, so every "[RENAME]" line is a change made.
    return {{u"planned"_s, lines_starting(lines, {"[DRY RUN]", "DRY RUN file:", "[CLEANUP] BIN "})},
            {u"done"_s,
             lines_starting(lines, {"[RENAME]", "RENAME file:", "[BINNED]", "[UNDO] ", "[UNDO][CLEANUP]"})},
            {u"skipped"_s, lines_starting(lines, {"[SKIP]", "[OK]"})},
            {u"failed"_s, lines_starting(lines, {"[ERROR", "[FATAL]"})}};
}

// The exact bytes of a text member: its "_b64" companion, or its UTF-8.
QByteArray bytes_of(const QJsonObject& object, const QString& key)
{
    const QJsonValue raw = object.value(key + u"_b64"_s);
    return raw.isString() ? QByteArray::fromBase64(raw.toString().toLatin1())
                          : object.value(key).toString().toUtf8();
}

} // namespace

class JsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void json_tells_the_same_run_data();
    void json_tells_the_same_run();
    void usage_error_prints_no_json();
};

void JsonTest::initTestCase()
{
    QVERIFY2(QFileInfo(qEnvironmentVariable("TESSORAN_CLI")).isExecutable(), "TESSORAN_CLI is not set");
    QVERIFY(QDir().mkpath(QDir::homePath()));
}

void JsonTest::json_tells_the_same_run_data()
{
    // Steps run first: a command line, or "write PATH" to create a file in
    // the library.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("args");
    // Library paths that must come with their exact bytes ("_b64").
    QTest::addColumn<QByteArrayList>("raw_paths");
    QTest::addColumn<int>("exit_status");

    const QString apply = u"apply <lib> --category Wood --yes"_s;
    const QString cleanup = u"cleanup <lib> --yes"_s;
    QTest::newRow("preview") << QStringList()
                             << QStringList{u"preview"_s, u"<lib>"_s, u"--category"_s, u"Wood"_s}
                             << QByteArrayList{"Gl\xe4nzend", "Gl\xe4nzend/gl\xe4nzend_albedo.jpg"} << 0;
    QTest::newRow("preview refused by a check")
        << QStringList() << QStringList{u"preview"_s, u"<lib>"_s, u"--no-folders"_s, u"--no-files"_s}
        << QByteArrayList() << 2;
    QTest::newRow("preview ending in a fatal error")
        << QStringList() << QStringList{u"preview"_s, u"<lib>"_s, u"--category"_s, u"Wood/Floor"_s}
        << QByteArrayList() << 1;
    QTest::newRow("apply") << QStringList() << apply.split(u' ')
                           << QByteArrayList{"Gl\xe4nzend", "Wood_01/gl\xe4nzend_albedo.jpg"} << 0;
    QTest::newRow("apply answered no")
        << QStringList() << QStringList{u"apply"_s, u"<lib>"_s, u"--category"_s, u"Wood"_s}
        << QByteArrayList() << 2;
    QTest::newRow("cleanup") << QStringList() << cleanup.split(u' ')
                             << QByteArrayList{"Gl\xe4nzend/readme\xff.txt"} << 0;
    QTest::newRow("cleanup answered no") << QStringList() << QStringList{u"cleanup"_s, u"<lib>"_s}
                                         << QByteArrayList{"Gl\xe4nzend/readme\xff.txt"} << 0;
    QTest::newRow("explain") << QStringList() << QStringList{u"explain"_s, u"<lib>"_s}
                             << QByteArrayList{"Gl\xe4nzend"} << 1;
    QTest::newRow("explain extended")
        << QStringList() << QStringList{u"explain"_s, u"<lib>"_s, u"--detection"_s, u"extended"_s}
        << QByteArrayList{"Gl\xe4nzend"} << 1;
    QTest::newRow("undo of an apply") << QStringList{apply} << QStringList{u"undo"_s, u"<lib>"_s, u"--yes"_s}
                                      << QByteArrayList{"Gl\xe4nzend", "Wood_01/gl\xe4nzend_albedo.jpg"} << 0;
    QTest::newRow("undo of a cleanup")
        << QStringList{cleanup} << QStringList{u"undo"_s, u"<lib>"_s, u"--yes"_s}
        << QByteArrayList{"Gl\xe4nzend/readme\xff.txt"} << 0;
    QTest::newRow("undo meeting a taken name")
        << QStringList{apply, u"write Wood_02/oak_nrm.png"_s}
        << QStringList{u"undo"_s, u"<lib>"_s, u"--yes"_s} << QByteArrayList{"Gl\xe4nzend"} << 1;
    QTest::newRow("nothing to undo") << QStringList() << QStringList{u"undo"_s, u"<lib>"_s, u"--yes"_s}
                                     << QByteArrayList() << 2;
    QTest::newRow("history") << QStringList{apply, cleanup, u"undo <lib> --yes"_s}
                             << QStringList{u"history"_s, u"<lib>"_s} << QByteArrayList() << 0;
    QTest::newRow("history without runs")
        << QStringList() << QStringList{u"history"_s} << QByteArrayList() << 0;
}

void JsonTest::json_tells_the_same_run()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, args);
    QFETCH(QByteArrayList, raw_paths);
    QFETCH(int, exit_status);
    World world;
    make_library(world.library_path());
    for (const QString& step : setup) {
        if (step.startsWith(u"write "_s))
            write_file(world.library_path() / step.mid(6).toStdString(), "newcomer");
        else
            QVERIFY(world.run(step.split(u' ')).exit_code >= 0);
    }
    world.save();
    const Run text = world.run(args);
    world.restore();
    const Run json = world.run(QStringList{u"--json"_s} + args);
    QCOMPARE(text.exit_code, exit_status);

    // Questions and boxes go to standard error as without --json.
    QCOMPARE(json.err, text.err);
    QCOMPARE(json.exit_code, text.exit_code);

    QVERIFY2(json.out.endsWith('\n'), json.out.constData());
    const QList<QByteArray> lines = json.out.chopped(1).split('\n');
    QList<QJsonObject> objects;
    for (const QByteArray& line : lines) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(), line.constData());
        objects << document.object();
        QCOMPARE(objects.last().value(u"tessoran_json"_s), QJsonValue(1));
        QVERIFY2(!objects.last().value(u"kind"_s).toString().isEmpty(), line.constData());
    }

    // The lines of the objects, in order, are the log text byte for byte.
    const QJsonObject summary = objects.takeLast();
    QByteArray rebuilt;
    for (const QJsonObject& object : objects) {
        QVERIFY(object.contains(u"line"_s));
        if (!object.value(u"line"_s).isNull())
            rebuilt += bytes_of(object, u"line"_s) + '\n';
    }
    QCOMPARE(rebuilt, text.out);

    // Every "_b64" member holds bytes that are not UTF-8, shown in its text
    // member with U+FFFD; the library's odd names come with theirs.
    const QByteArray lib = QFile::encodeName(world.library());
    QSet<QByteArray> raw;
    for (const QJsonObject& object : std::as_const(objects)) {
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!it.key().endsWith(u"_b64"_s))
                continue;
            const QString key = it.key().chopped(4);
            const QByteArray bytes = bytes_of(object, key);
            QVERIFY2(QString::fromUtf8(bytes).toUtf8() != bytes, bytes.constData());
            QCOMPARE(object.value(key).toString(), QString::fromUtf8(bytes));
            raw.insert(bytes);
        }
    }
    for (const QByteArray& path : std::as_const(raw_paths))
        QVERIFY2(raw.contains(lib + '/' + path), path.constData());

    // A change done left its old path and is at its new one (a file undone
    // inside a folder undone later has moved on with its folder).
    for (const QJsonObject& object : std::as_const(objects)) {
        if (object.value(u"outcome"_s) != u"done"_s ||
            (object.value(u"kind"_s) == u"undo_renamed"_s && object.value(u"entry"_s) == u"file"_s))
            continue;
        QVERIFY2(!entry_exists(bytes_of(object, u"old"_s)), bytes_of(object, u"old"_s).constData());
        QVERIFY2(entry_exists(bytes_of(object, u"new"_s)), bytes_of(object, u"new"_s).constData());
    }

    // Members that restate part of their line agree with it.
    for (const QJsonObject& object : std::as_const(objects)) {
        const QString kind = object.value(u"kind"_s).toString();
        const QString line = object.value(u"line"_s).toString();
        if (kind == u"explain_image") {
            const QString explanation = object.value(u"explanation"_s).toString();
            const QString type = object.value(u"map_type"_s).toString();
            QCOMPARE(line, u'\'' + object.value(u"file"_s).toString() + u"' -> "_s + explanation);
            QVERIFY2(explanation.startsWith(type.isEmpty() ? u"no type ("_s : type + u" ("_s),
                     qPrintable(line));
        } else if (kind == u"history_entry") {
            QVERIFY2(line.contains(u"'%1'  %2 change(s)"_s.arg(object.value(u"root"_s).toString())
                                       .arg(object.value(u"changes"_s).toInt())),
                     qPrintable(line));
            QCOMPARE(line.endsWith(u"(undone)"_s), object.value(u"undone"_s).toBool());
        }
    }

    // The closing object: the command, the real exit status, and the counts
    // the log text gives (and the objects' outcomes add up to).
    QCOMPARE(summary.value(u"kind"_s), QJsonValue(u"summary"_s));
    QCOMPARE(summary.value(u"command"_s), QJsonValue(args.first()));
    QCOMPARE(summary.value(u"exit_status"_s), QJsonValue(json.exit_code));
    const QJsonObject counts = summary.value(u"counts"_s).toObject();
    QCOMPARE(counts, counts_from_text(args.first(), text.out));
    if (counts.contains(u"done"_s)) {
        QJsonObject tally{{u"planned"_s, 0}, {u"done"_s, 0}, {u"skipped"_s, 0}, {u"failed"_s, 0}};
        for (const QJsonObject& object : std::as_const(objects)) {
            const QString outcome = object.value(u"outcome"_s).toString();
            if (tally.contains(outcome))
                tally[outcome] = tally[outcome].toInt() + 1;
        }
        QCOMPARE(tally, counts);
    }
}

void JsonTest::usage_error_prints_no_json()
{
    World world;
    const Run r = world.run({u"preview"_s, u"<lib>"_s, u"--json"_s, u"--colour"_s});
    QCOMPARE(r.exit_code, 2);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, QByteArray("tessoran-cli: Unknown option 'colour'.\nTry 'tessoran-cli --help'.\n"));
}

QTEST_GUILESS_MAIN(JsonTest)
#include "test_json.moc"
