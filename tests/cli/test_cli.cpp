// tessoran-cli on real folders with exact output: most cases run the command
// table in-process on captured streams; a few run the real program end to end
// (its standard streams, its environment, the libraries it links).

#include "cli/run.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Outcome of one run: exit status and the exact bytes written to standard output and standard
// error; the tests compare these bytes unchanged.
struct Result
{
    // Stays -1 when run_process gives up and returns a default Result, so a check against 0, 1 or
    // 2 then fails.
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// The real program, with no terminal to answer on.
Result run_process(const QStringList& args,
                   const QString& working_dir = QString(),
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    // The default is the test's own environment; cleanup_without_a_data_directory passes one with
    // HOME and XDG_DATA_HOME moved into a fresh folder.
    process.setProcessEnvironment(env);
    if (!working_dir.isEmpty())
        process.setWorkingDirectory(working_dir);
    // Any prompt the program shows then reads end of input at once; apply_needs_a_yes relies on
    // this for its refused apply.
    process.setStandardInputFile(QProcess::nullDevice()); // no terminal to answer on
    // The program path comes from TESSORAN_CLI, which initTestCase checks; if it cannot start,
    // waitForFinished returns false and the default Result is returned.
    process.start(qEnvironmentVariable("TESSORAN_CLI"), args);
    // Waits up to 60000 ms; a run that has not finished by then yields the default Result, with
    // exit_code -1 and empty streams.
    if (!process.waitForFinished(60000))
        return {};
    // Both streams are read only after the process has finished, so each array holds everything
    // that stream received.
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The same command line run in-process, with no terminal to answer on.
Result run_cli(const QStringList& args)
{
    // Output and errors are collected in byte arrays instead of the process streams; in
    // cleanup_answer_no a question asked here ends as a refusal.
    cli::CapturedConsole console;
    // The program name is put first so args line up as they would in the real process; the return
    // value is the exit status that process would have.
    const int status = cli::run(QStringList{u"tessoran-cli"_s} + args, console);
    return {status, console.output, console.errors};
}

} // namespace

// Each private slot is one Qt Test function; a slot ending in _data supplies the rows of the slot
// with the same name without that suffix.
class CliTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void preview_prints_the_log_exactly();
    void apply_needs_a_yes();
    void form_boxes_go_to_stderr_data();
    void form_boxes_go_to_stderr();
    void usage_errors_data();
    void usage_errors();
    void help();
    void links_no_window_libraries();
    void errors_set_exit_status_one();
    void select_names_rows();
    void group_mode_options();
    void extended_detection_and_explain();
    void studio_rules();
    void vendor_library_applied();
    void cleanup_moves_to_a_restorable_trash();
    void cleanup_without_a_data_directory();
    void cleanup_answer_no();
};

void CliTest::initTestCase()
{
    // Fails once, before any test, when TESSORAN_CLI does not name an executable file, so later
    // process runs do not each fail on their own.
    QVERIFY2(QFileInfo(qEnvironmentVariable("TESSORAN_CLI")).isExecutable(), "TESSORAN_CLI is not set");
    // The cleanup tests make their libraries below the home folder; mkpath also returns true when
    // the folder already exists.
    QVERIFY(QDir().mkpath(QDir::homePath()));
}

void CliTest::preview_prints_the_log_exactly()
{
    QTemporaryDir dir;
    // Two folders with five files: notes.txt is not an image and gets no line in the log, while
    // pine_preview.jpg is an image whose map type is not found.
    tests::make_tree(dir.path(),
                     {u"oak planks/notes.txt"_s, u"oak planks/oak_albedo.jpg"_s, u"oak planks/oak_nrm.png"_s,
                      u"Pine/pine_preview.jpg"_s, u"Pine/pine_rough.PNG"_s});
    // Snapshot of the tree, compared again at the end to prove a preview renames nothing.
    const QStringList before = tests::list_tree(dir.path());
    // The root comes with two leading spaces and a trailing "/  ", and the subcategory in the
    // --name=value form; the expected "Root folder" line uses the cleaned path, so the command
    // must trim and clean it.
    const Result r = run_process({u"preview"_s, u"  "_s + dir.path() + u"/  "_s, u"--category"_s, u"Wood"_s,
                                  u"--subcategory=Planks"_s});
    // Local 8-bit file-name bytes with native separators, so the comparison also holds on Windows
    // with backslashes.
    const QByteArray root = QFile::encodeName(QDir::toNativeSeparators(QDir::cleanPath(dir.path())));
    QCOMPARE(r.err, QByteArray());
#if defined(Q_OS_WIN)
    // Letter case is ignored in the order: 'oak planks' comes before 'Pine'.
    const QByteArray folders = "[DRY RUN] Folder: 'oak planks' -> 'Wood_Planks_01'\n"
                               "DRY RUN file: 'oak_albedo.jpg' -> 'Wood_Planks_01_basecolor.jpg'\n"
                               "DRY RUN file: 'oak_nrm.png' -> 'Wood_Planks_01_normal.png'\n"
                               "[DRY RUN] Folder: 'Pine' -> 'Wood_Planks_02'\n"
                               "[SKIP] Could not detect map type for 'pine_preview.jpg'\n"
                               "DRY RUN file: 'pine_rough.PNG' -> 'Wood_Planks_02_roughness.PNG'\n";
#else
    // Here the order is by byte value: 'P' (0x50) sorts before 'o' (0x6F), so 'Pine' is numbered
    // 01 and 'oak planks' 02; extensions keep their case, as in '.PNG'.
    const QByteArray folders = "[DRY RUN] Folder: 'Pine' -> 'Wood_Planks_01'\n"
                               "[SKIP] Could not detect map type for 'pine_preview.jpg'\n"
                               "DRY RUN file: 'pine_rough.PNG' -> 'Wood_Planks_01_roughness.PNG'\n"
                               "[DRY RUN] Folder: 'oak planks' -> 'Wood_Planks_02'\n"
                               "DRY RUN file: 'oak_albedo.jpg' -> 'Wood_Planks_02_basecolor.jpg'\n"
                               "DRY RUN file: 'oak_nrm.png' -> 'Wood_Planks_02_normal.png'\n";
#endif
    // The whole log is compared byte for byte; the pattern line shows category and subcategory
    // joined by '_' with XX where the number goes.
    QCOMPARE(r.out, "=== DRY RUN ===\n"
                    "Root folder: " +
                        root +
                        "\n"
                        "Naming mode: Use Category + Subcategory pattern\n"
                        "Base name pattern: Wood_Planks_XX\n"
                        "Starting processing...\n"
                        "\n"
                        "[INFO] Found 2 subfolder(s) in '" +
                        root + "'.\n" + folders +
                        "[INFO] Processing complete.\n"
                        "\n"
                        "Done.\n"
                        "\n");
    QCOMPARE(r.exit_code, 0);
    // The folders and files are the same after the preview as before it.
    QCOMPARE(tests::list_tree(dir.path()), before);
}

void CliTest::apply_needs_a_yes()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s});
    // Real process with no --yes: stdin is the null device, so nobody answers the question.
    Result r = run_process({u"apply"_s, dir.path(), u"--category"_s, u"Wood"_s});
    // A refused apply exits with 2, writes nothing to standard output and puts the question on
    // standard error.
    QCOMPARE(r.exit_code, 2);
    QCOMPARE(r.out, QByteArray());
    QVERIFY(r.err.startsWith("Apply changes: Are you sure you want to apply the renaming changes?"));
    // list_tree names folders with a trailing '/'; nothing was renamed.
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Oak/"_s, u"Oak/oak_nrm.png"_s}));

    // In-process with --yes, so no question is asked and the renames happen.
    r = run_cli({u"apply"_s, dir.path(), u"--category"_s, u"Wood"_s, u"--yes"_s});
    QCOMPARE(r.exit_code, 0);
    QVERIFY(r.out.startsWith("=== APPLY CHANGES ===\n"));
    // With only a category the folder becomes 'Wood_01', and the file takes the folder's new name
    // plus the map type.
    QVERIFY(r.out.contains(
        "[RENAME] Folder: 'Oak' -> 'Wood_01'\nRENAME file: 'oak_nrm.png' -> 'Wood_01_normal.png'\n"));
    // Both the folder and the file are renamed on disk, matching the log.
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Wood_01/"_s, u"Wood_01/Wood_01_normal.png"_s}));
}

void CliTest::form_boxes_go_to_stderr_data()
{
    QTest::addColumn<QStringList>("args"); // "<dir>" stands for the library
    QTest::addColumn<QByteArray>("err");

    // A root of only whitespace counts as missing, like the trimmed root of the preview test.
    QTest::newRow("missing root") << QStringList{u"preview"_s, u" "_s}
                                  << QByteArray("Missing root folder: Please choose a root folder first.\n");
    // The root names the file made by form_boxes_go_to_stderr; the message shows the path on a
    // line of its own.
    QTest::newRow("root is a file")
        << QStringList{u"cleanup"_s, u"<dir>/Oak/a.txt"_s, u"--yes"_s}
        << QByteArray("Invalid root folder: The selected path is not a folder:\n<dir>/Oak/a.txt\n");
    // 'Oak/deeper' names no subfolder directly below the root, so the selection ends up empty.
    QTest::newRow("selection outside the root")
        << QStringList{u"preview"_s, u"<dir>"_s, u"--select"_s, u"Oak/deeper"_s}
        << QByteArray(
               "No subfolders selected: No subfolders are selected for processing.\nUse the subfolder list "
               "in the Root folder section to choose which ones to include.\n");
    // Turning off both folder and file renaming is refused even with --yes.
    QTest::newRow("nothing to do") << QStringList{u"apply"_s, u"<dir>"_s, u"--no-folders"_s, u"--no-files"_s,
                                                  u"--yes"_s}
                                   << QByteArray(
                                          "Nothing to do: Both 'rename subfolders' and 'rename files' are "
                                          "disabled.\nEnable at least one option before running.\n");
}

void CliTest::form_boxes_go_to_stderr()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/a.txt"_s});
    // The placeholder is only known once the temporary folder exists, so it is filled in here in
    // the arguments and below in the expected message.
    const Result r = run_cli(args.replaceInStrings(u"<dir>"_s, dir.path()));
    // The whole expected message is turned to native separators after the path is filled in; none
    // of these messages has another slash that this could change.
    QCOMPARE(r.err,
             QDir::toNativeSeparators(QString::fromUtf8(err).replace(u"<dir>"_s, dir.path())).toUtf8());
    QCOMPARE(r.out, QByteArray());
    // These form messages exit with 2 like usage errors, but without the 'tessoran-cli:' prefix
    // and the help hint.
    QCOMPARE(r.exit_code, 2);
    // Even cleanup with --yes left a.txt in place, so each refusal comes before any change.
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Oak/"_s, u"Oak/a.txt"_s}));
}

void CliTest::usage_errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    // Only the program name is passed.
    QTest::newRow("no command") << QStringList{} << QByteArray("Missing command.");
    QTest::newRow("unknown command") << QStringList{u"rename"_s, u"/tmp"_s}
                                     << QByteArray("Unknown command 'rename'.");
    QTest::newRow("no root") << QStringList{u"preview"_s} << QByteArray("Missing ROOT.");
    // A second positional argument after ROOT is refused by name.
    QTest::newRow("two roots") << QStringList{u"preview"_s, u"/tmp"_s, u"/var"_s}
                               << QByteArray("Unexpected argument '/var'.");
    // The message names the option without its leading dashes.
    QTest::newRow("unknown option") << QStringList{u"preview"_s, u"/tmp"_s, u"--colour"_s}
                                    << QByteArray("Unknown option 'colour'.");
    QTest::newRow("missing value") << QStringList{u"preview"_s, u"/tmp"_s, u"--category"_s}
                                   << QByteArray("Missing value after '--category'.");
    // A flag given with '=value' is refused instead of the value being ignored.
    QTest::newRow("value for a flag")
        << QStringList{u"apply"_s, u"/tmp"_s, u"--yes=1"_s} << QByteArray("Unexpected value after '--yes'.");
    QTest::newRow("unknown mode") << QStringList{u"preview"_s, u"/tmp"_s, u"--mode"_s, u"folders"_s}
                                  << QByteArray("Unknown mode 'folders'.");
    // Naming options belong to the renaming commands; cleanup refuses them by their full '--'
    // name.
    QTest::newRow("naming option for cleanup")
        << QStringList{u"cleanup"_s, u"/tmp"_s, u"--category"_s, u"X"_s}
        << QByteArray("The cleanup command takes no option '--category'.");
    QTest::newRow("unknown detection") << QStringList{u"preview"_s, u"/tmp"_s, u"--detection"_s, u"fancy"_s}
                                       << QByteArray("Unknown detection 'fancy'.");
    QTest::newRow("detection for cleanup")
        << QStringList{u"cleanup"_s, u"/tmp"_s, u"--detection"_s, u"extended"_s}
        << QByteArray("The cleanup command takes no option '--detection'.");
    QTest::newRow("naming option for explain")
        << QStringList{u"explain"_s, u"/tmp"_s, u"--no-files"_s}
        << QByteArray("The explain command takes no option '--no-files'.");
    // Even for preview, --rules alone is a usage error until extended detection is asked for.
    QTest::newRow("rules without extended detection")
        << QStringList{u"preview"_s, u"/tmp"_s, u"--rules"_s, u"r.json"_s}
        << QByteArray("'--rules' gives words to extended detection: add '--detection extended'.");
    QTest::newRow("rules for cleanup") << QStringList{u"cleanup"_s, u"/tmp"_s, u"--rules"_s, u"r.json"_s}
                                       << QByteArray("The cleanup command takes no option '--rules'.");
    QTest::newRow("yes for preview") << QStringList{u"preview"_s, u"/tmp"_s, u"--yes"_s}
                                     << QByteArray(
                                            "The preview command asks nothing, so '--yes' does not apply.");
}

void CliTest::usage_errors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    const Result r = run_cli(args);
    QCOMPARE(r.exit_code, 2);
    QCOMPARE(r.out, QByteArray());
    // Every usage error has this shape: program prefix, message, a hint line, exit status 2 and
    // nothing on standard output.
    QCOMPARE(r.err, "tessoran-cli: " + message + "\nTry 'tessoran-cli --help'.\n");
}

void CliTest::help()
{
    // --help and --version go through the real program, so its own main and streams are checked,
    // not only the in-process table.
    const Result r = run_process({u"--help"_s});
    QCOMPARE(r.exit_code, 0);
    QVERIFY(r.out.startsWith("Usage:\n  tessoran-cli preview ROOT"));
    QCOMPARE(r.err, QByteArray());

    const Result version = run_process({u"--version"_s});
    QCOMPARE(version.exit_code, 0);
    // The version line must be three dot-separated numbers and a newline, with nothing before or
    // after.
    QVERIFY(QRegularExpression(u"^tessoran-cli \\d+\\.\\d+\\.\\d+\\n$"_s)
                .match(QString::fromUtf8(version.out))
                .hasMatch());
}

void CliTest::links_no_window_libraries()
{
#if !defined(Q_OS_LINUX)
    // Only Linux runs this check.
    QSKIP("ldd is a Linux tool");
#else
    QProcess ldd;
    // ldd lists the shared libraries the program resolves at load time.
    ldd.start(u"ldd"_s, {QString::fromLocal8Bit(qgetenv("TESSORAN_CLI"))});
    QVERIFY(ldd.waitForFinished(30000));
    QCOMPARE(ldd.exitCode(), 0);
    const QByteArray libraries = ldd.readAllStandardOutput();
    QVERIFY2(libraries.contains("libQt6Core"), libraries.constData());
    // Qt Core must be linked but neither Qt Gui nor Qt Widgets; the whole ldd output is shown when
    // the check fails.
    QVERIFY2(!libraries.contains("libQt6Gui") && !libraries.contains("libQt6Widgets"), libraries.constData());
#endif
}

void CliTest::errors_set_exit_status_one()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s});
    // The slash in the category only fails when a folder's new name 'Wood/Floor_01' is built
    // during processing.
    const Result r = run_cli({u"preview"_s, dir.path(), u"--category"_s, u"Wood/Floor"_s});
    // A failure during processing exits with 1, not 2, and its FATAL line goes to the log on
    // standard output.
    QCOMPARE(r.exit_code, 1);
    QVERIFY(
        r.out.contains("\n[FATAL] An unexpected error occurred: Invalid name 'Wood/Floor_01'\n\nDone.\n\n"));
    QCOMPARE(r.err, QByteArray());
}

void CliTest::select_names_rows()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"A/"_s, u"B/"_s, u"C/"_s});
    // 'C' and 'A/' name existing folders (a trailing '/' is accepted), while 'gone' names none and
    // is dropped without an error.
    const Result r = run_cli({u"preview"_s, dir.path(), u"--category"_s, u"X"_s, u"--select"_s, u"C"_s,
                              u"--select"_s, u"A/"_s, u"--select"_s, u"gone"_s});
    QCOMPARE(r.exit_code, 0);
    QVERIFY(r.out.contains("subfolder(s) in"));
    // Only the two selected folders are counted; B is left out.
    QVERIFY(r.out.contains("[INFO] Found 2 subfolder(s)"));
    // Numbering follows folder order, A then C, not the order of the --select options.
    QVERIFY(r.out.contains("[DRY RUN] Folder: 'A' -> 'X_01'\n[DRY RUN] Folder: 'C' -> 'X_02'\n"));
}

void CliTest::extended_detection_and_explain()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(),
                     {u"Metal012/Metal012_1K-JPG_Color.jpg"_s, u"Metal012/Metal012_1K-JPG_NormalGL.jpg"_s,
                      u"Metal012/Metal012_1K-JPG_NormalDX.jpg"_s});
    // Extended detection reads the words after the material name: Color is basecolor, NormalGL
    // normal and NormalDX normal_dx; NormalDX is listed before NormalGL because 'D' sorts before
    // 'G'.
    const QByteArray extended = "[DRY RUN] Folder: 'Metal012' -> 'M_01'\n"
                                "DRY RUN file: 'Metal012_1K-JPG_Color.jpg' -> 'M_01_basecolor.jpg'\n"
                                "DRY RUN file: 'Metal012_1K-JPG_NormalDX.jpg' -> 'M_01_normal_dx.jpg'\n"
                                "DRY RUN file: 'Metal012_1K-JPG_NormalGL.jpg' -> 'M_01_normal.jpg'\n";
    const Result r =
        run_cli({u"preview"_s, dir.path(), u"--category"_s, u"M"_s, u"--detection"_s, u"extended"_s});
    QCOMPARE(r.exit_code, 0);
    QVERIFY2(r.out.contains(extended), r.out.constData());
    // Standard stays the default: the material's name decides there.
    const Result standard = run_cli({u"preview"_s, dir.path(), u"--category"_s, u"M"_s});
    QVERIFY(standard.out.contains("DRY RUN file: 'Metal012_1K-JPG_Color.jpg' -> 'M_01_metallic.jpg'\n"));

    // explain takes no category; for each image it prints the map type and the word that decided
    // it, then a summary count.
    const Result clean = run_cli({u"explain"_s, dir.path(), u"--detection"_s, u"extended"_s});
    QCOMPARE(clean.exit_code, 0);
    QVERIFY(clean.out.contains("'Metal012_1K-JPG_NormalDX.jpg' -> normal_dx (word 'NormalDX')\n"));
    QVERIFY(clean.out.endsWith(
        "Explained 3 image(s) in 1 folder(s): 3 with a map type, 0 without; 0 warning(s).\n"));

    // Two normal maps take one name in standard mode: a warning, exit status 1.
    const Result warned = run_cli({u"explain"_s, dir.path()});
    QCOMPARE(warned.exit_code, 1);
    // Without a category, the standard mode's new name is built from the folder name itself, so
    // both normal maps would become 'Metal012_normal.jpg'.
    QVERIFY(
        warned.out.contains("[WARNING] 'Metal012': 'Metal012_1K-JPG_NormalGL.jpg' would take the same new "
                            "name 'Metal012_normal.jpg' as 'Metal012_1K-JPG_NormalDX.jpg' and would be "
                            "skipped\n"));
    // The folder and its three files: neither explain nor preview changed the tree.
    QCOMPARE(tests::list_tree(dir.path()).size(), 4);
}

void CliTest::studio_rules()
{
    QTemporaryDir dir;
    // 'Kleur' is a word only the rules file gives; 'Normal' is found without it.
    tests::make_tree(dir.path(), {u"Oak/Oak_Kleur.jpg"_s, u"Oak/Oak_Normal.jpg"_s});
    const QString rules = dir.filePath(u"rules.json"_s);
    QFile file(rules);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The rules file maps the word 'Kleur' to the basecolor map type.
    file.write(R"({"tessoran_rules": 1, "map_words": {"basecolor": {"words": ["Kleur"]}}})");
    file.close();
    const QStringList extended{u"--detection"_s, u"extended"_s};

    const Result preview = run_cli(QStringList{u"preview"_s, dir.path(), u"--category"_s, u"W"_s,
                                               u"--select"_s, u"Oak"_s, u"--rules"_s, rules} +
                                   extended);
    QCOMPARE(preview.exit_code, 0);
    QVERIFY2(preview.out.contains("DRY RUN file: 'Oak_Kleur.jpg' -> 'W_01_basecolor.jpg'\n"),
             preview.out.constData());
    const Result explain = run_cli(
        QStringList{u"explain"_s, dir.path(), u"--select"_s, u"Oak"_s, u"--rules"_s, rules} + extended);
    QCOMPARE(explain.exit_code, 0);
    // Words that come from the rules file are reported with the file's path; the built-in word
    // 'Normal' is reported without one.
    QVERIFY2(explain.out.contains(
                 (u"'Oak_Kleur.jpg' -> basecolor (word 'Kleur', by the rules in '"_s + rules + u"')\n"_s)
                     .toUtf8()),
             explain.out.constData());
    QVERIFY(explain.out.contains("'Oak_Normal.jpg' -> normal (word 'Normal')\n"));

    // A broken file stops the command before anything is read, like a failed check.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"tessoran_rules\": 1,\n \"ignored_words\": [\"UE4\"]}");
    file.close();
    const Result broken =
        run_cli(QStringList{u"explain"_s, dir.path(), u"--rules"_s, rules, u"--json"_s} + extended);
    // A broken rules file exits with 2 like a usage error, its message on standard error.
    QCOMPARE(broken.exit_code, 2);
    QCOMPARE(broken.err,
             (u"Map rules: "_s + rules +
              u":2:20: 'UE4' is not a word of the letters A to Z alone (names are read in words of "
              u"letters; digits after a word are a word of their own and never name a map)\n"_s)
                 .toUtf8());
    // With --json, standard output still gets one summary record, with exit status 2 and zero
    // counts.
    QVERIFY2(broken.out.startsWith("{\"tessoran_json\":1,\"kind\":\"summary\",\"command\":\"explain\","
                                   "\"exit_status\":2,\"counts\":{\"folders\":0,"),
             broken.out.constData());
    const Result missing = run_cli(QStringList{u"apply"_s, dir.path(), u"--category"_s, u"W"_s, u"--yes"_s,
                                               u"--rules"_s, dir.filePath(u"none.json"_s)} +
                                   extended);
    // A rules file that cannot be read stops apply with status 2 even with --yes; without --json
    // nothing reaches standard output.
    QCOMPARE(missing.exit_code, 2);
    QVERIFY2(missing.err.startsWith(
                 (u"Map rules: "_s + dir.filePath(u"none.json"_s) + u": cannot be read"_s).toUtf8()),
             missing.err.constData());
    QCOMPARE(missing.out, QByteArray());
    // The image kept its old name, so the apply stopped before any rename.
    QVERIFY(QFileInfo::exists(dir.filePath(u"Oak/Oak_Kleur.jpg"_s)));
}

void CliTest::group_mode_options()
{
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"Tiles_Marble_White_Vol2_003/"_s, u"Wood_Oak_05/"_s});
    // The tokens 'Tiles' and 'Vol2' are removed, then the first two remaining tokens form the
    // base: 'Tiles_Marble_White_Vol2_003' gives 'Marble_White', 'Wood_Oak_05' gives 'Wood_Oak';
    // the start ' 7 ' is trimmed to 7 and width 0 adds no zeros.
    const Result r =
        run_cli({u"preview"_s, dir.path(), u"--mode"_s, u"group"_s, u"--remove-tokens"_s, u"Tiles, Vol2"_s,
                 u"--base-tokens"_s, u"2"_s, u"--start"_s, u" 7 "_s, u"--width"_s, u"0"_s});
    QCOMPARE(r.exit_code, 0);
    QVERIFY(
        r.out.contains("Naming mode: Group & number by existing folder names\n"
                       "Base name pattern: <derived-from-existing>_XX (e.g. Metal_Corroded_01, Wood_Oak_02)\n"
                       "Remove tokens: Tiles, Vol2\n"
                       "Base tokens from left: 2\n"));
    // Each base is numbered on its own, so both folders start at 7.
    QVERIFY(r.out.contains("[DRY RUN] Folder: 'Tiles_Marble_White_Vol2_003' -> 'Marble_White_7'\n"
                           "[DRY RUN] Folder: 'Wood_Oak_05' -> 'Wood_Oak_7'\n"));
}

void CliTest::vendor_library_applied()
{
    // Downloads as they come: resolution suffixes, two normal conventions,
    // previews, material files and nested folders.
    QTemporaryDir dir;
    // Three folders, one with a nested 'Thumbs' folder; the .mtlx file is not an image and gets no
    // line in the log.
    tests::make_tree(
        dir.path(),
        {u"Bricks076C_1K-JPG/Bricks076C_1K_Color.jpg"_s, u"Bricks076C_1K-JPG/Bricks076C_1K_NormalDX.jpg"_s,
         u"Bricks076C_1K-JPG/Bricks076C_1K_NormalGL.jpg"_s,
         u"Bricks076C_1K-JPG/Bricks076C_1K_AmbientOcclusion.jpg"_s,
         u"Bricks076C_1K-JPG/Bricks076C_1K_Displacement.jpg"_s, u"Bricks076C_1K-JPG/Bricks076C.png"_s,
         u"Bricks076C_1K-JPG/Bricks076C_1K-JPG.mtlx"_s, u"Wood_Planks_uetmfj0_4K/uetmfj0_4K_Albedo.jpg"_s,
         u"Wood_Planks_uetmfj0_4K/uetmfj0_4K_Roughness.jpg"_s,
         u"Wood_Planks_uetmfj0_4K/uetmfj0_4K_Normal.EXR"_s, u"Wood_Planks_uetmfj0_4K/Thumbs/"_s,
         u"Wood Planks Dark 2/planks_dark_rgh.tif"_s, u"Wood Planks Dark 2/planks_dark_BaseColor.png"_s});
    // '--base-tokens 0' keeps each whole folder name as the base, apart from the changes the
    // expected log shows for 'Wood Planks Dark 2'.
    const Result r = run_cli(
        {u"apply"_s, dir.path(), u"--mode"_s, u"group_existing"_s, u"--base-tokens"_s, u"0"_s, u"--yes"_s});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exit_code, 0);
    // The comparison starts at the first processing line and leaves out the header.
    const QByteArray body = r.out.mid(r.out.indexOf("[INFO] Found"));
    // Folder order by byte value: 'Bricks' first, then 'Wood Planks...' before 'Wood_Planks...'
    // because a space (0x20) sorts before '_' (0x5F); 'Wood Planks Dark 2' loses its spaces and
    // trailing number, becoming 'Wood_Planks_Dark_01'.
    QCOMPARE(
        body,
        QByteArray("[INFO] Found 3 subfolder(s) in '" +
                   QFile::encodeName(QDir::toNativeSeparators(QDir::cleanPath(dir.path()))) +
                   "'.\n"
                   "[RENAME] Folder: 'Bricks076C_1K-JPG' -> 'Bricks076C_1K-JPG_01'\n"
                   "[SKIP] Could not detect map type for 'Bricks076C.png'\n"
                   "RENAME file: 'Bricks076C_1K_AmbientOcclusion.jpg' -> 'Bricks076C_1K-JPG_01_ao.jpg'\n"
                   "[SKIP] Could not detect map type for 'Bricks076C_1K_Color.jpg'\n"
                   "RENAME file: 'Bricks076C_1K_Displacement.jpg' -> 'Bricks076C_1K-JPG_01_height.jpg'\n"
                   "RENAME file: 'Bricks076C_1K_NormalDX.jpg' -> 'Bricks076C_1K-JPG_01_normal.jpg'\n"
                   "[SKIP] Target file already exists, skipping rename 'Bricks076C_1K_NormalGL.jpg' -> "
                   "'Bricks076C_1K-JPG_01_normal.jpg'\n"
                   "[RENAME] Folder: 'Wood Planks Dark 2' -> 'Wood_Planks_Dark_01'\n"
                   "RENAME file: 'planks_dark_BaseColor.png' -> 'Wood_Planks_Dark_01_basecolor.png'\n"
                   "RENAME file: 'planks_dark_rgh.tif' -> 'Wood_Planks_Dark_01_roughness.tif'\n"
                   "[RENAME] Folder: 'Wood_Planks_uetmfj0_4K' -> 'Wood_Planks_uetmfj0_4K_01'\n"
                   "RENAME file: 'uetmfj0_4K_Albedo.jpg' -> 'Wood_Planks_uetmfj0_4K_01_basecolor.jpg'\n"
                   "RENAME file: 'uetmfj0_4K_Normal.EXR' -> 'Wood_Planks_uetmfj0_4K_01_normal.EXR'\n"
                   "RENAME file: 'uetmfj0_4K_Roughness.jpg' -> 'Wood_Planks_uetmfj0_4K_01_roughness.jpg'\n"
                   "[INFO] Processing complete.\n\nDone.\n\n"));
    // Each file made by make_tree holds its own relative path, so this content proves that
    // NormalDX, the first of the two normal maps, took the shared name and NormalGL was the one
    // skipped.
    QCOMPARE(tests::read_file(dir.path() + u"/Bricks076C_1K-JPG_01/Bricks076C_1K-JPG_01_normal.jpg"_s),
             u"Bricks076C_1K-JPG/Bricks076C_1K_NormalDX.jpg"_s);
    // The nested folder moved with its renamed parent and kept its name.
    QVERIFY(QFileInfo::exists(dir.path() + u"/Wood_Planks_uetmfj0_4K_01/Thumbs"_s));
}

void CliTest::cleanup_moves_to_a_restorable_trash()
{
#if defined(Q_OS_WIN)
    QSKIP("where the freedesktop.org trash keeps an item; test_native_names moves one to the Recycle Bin and "
          "back");
#endif
    // The library lives below the test's private home, on the same device as
    // its trash.
    QTemporaryDir dir(QDir::homePath() + u"/lib-XXXXXX"_s);
    // notes.txt and the nested 'extras' folder are the two items binned; the image oak_nrm.png
    // stays.
    tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s, u"Oak/notes.txt"_s, u"Oak/extras/x.png"_s});
    const Result r = run_cli({u"cleanup"_s, dir.path(), u"--yes"_s});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exit_code, 0);
    const QString oak = QDir::cleanPath(dir.path()) + u"/Oak"_s;
    // Each binned item is logged with its full path below the cleaned root.
    QVERIFY(r.out.contains("[BINNED][CLEANUP] " + QFile::encodeName(oak) + "/notes.txt\n"));
    QVERIFY(r.out.endsWith("[INFO][CLEANUP] Completed. Sent 2 item(s) to the system bin, 0 error(s).\n"));
    QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Oak/"_s, u"Oak/oak_nrm.png"_s}));

    // The freedesktop.org trash of the data directory keeps moved items in 'files' and their
    // records in 'info'.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s;
    // The trashed file still holds its original relative path, so it was moved whole rather than
    // made again.
    QCOMPARE(tests::read_file(trash + u"/files/notes.txt"_s), u"Oak/notes.txt"_s);
    QVERIFY(QFileInfo::exists(trash + u"/info/notes.txt.trashinfo"_s));
    // The folder went to the trash as one item, with x.png inside it.
    QVERIFY(QFileInfo::exists(trash + u"/files/extras/x.png"_s));
}

void CliTest::cleanup_without_a_data_directory()
{
#if defined(Q_OS_WIN)
    QSKIP("the freedesktop.org trash of a data directory moved with HOME and XDG_DATA_HOME");
#endif
    // A user whose data directory does not exist yet still gets a working
    // trash there, and nothing lands below the working directory.
    QTemporaryDir home(QDir::homePath() + u"/fresh-XXXXXX"_s);
    // A separate working folder, checked at the end to be still empty.
    QTemporaryDir cwd(QDir::homePath() + u"/cwd-XXXXXX"_s);
    // The fresh home holds only the library, with no .local/share below it yet.
    tests::make_tree(home.path(), {u"lib/Oak/junk.txt"_s});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home.path());
    // XDG_DATA_HOME is set to a folder that does not exist yet; the real process is used so the
    // environment change reaches it.
    env.insert(u"XDG_DATA_HOME"_s, home.path() + u"/.local/share"_s);
    const Result r = run_process({u"cleanup"_s, home.path() + u"/lib"_s, u"--yes"_s}, cwd.path(), env);
    QCOMPARE(r.exit_code, 0);
    QVERIFY(r.out.endsWith("Sent 1 item(s) to the system bin, 0 error(s).\n"));
    // Nothing was written below the working directory.
    QCOMPARE(tests::list_tree(cwd.path()), QStringList());
    // The trash was made inside the new data directory, and the file was moved there.
    QCOMPARE(tests::read_file(home.path() + u"/.local/share/Trash/files/junk.txt"_s), u"lib/Oak/junk.txt"_s);
    QVERIFY(QFileInfo::exists(home.path() + u"/.local/share/Trash/info/junk.txt.trashinfo"_s));
}

void CliTest::cleanup_answer_no()
{
    QTemporaryDir dir(QDir::homePath() + u"/lib-XXXXXX"_s);
    tests::make_tree(dir.path(), {u"Oak/notes.txt"_s, u"Oak/more.txt"_s, u"Oak/nested/"_s});
    // No --yes, so the in-process run asks the question and the answer is a refusal.
    const Result r = run_cli({u"cleanup"_s, dir.path()});
    // A refused cleanup exits with 0 and logs the cancellation, unlike the refused apply, which
    // exits with 2.
    QCOMPARE(r.exit_code, 0);
    QVERIFY(r.out.endsWith("[INFO][CLEANUP] Operation cancelled by user.\n"));
    // The question, on standard error, counts the two text files and the one nested folder it
    // would remove.
    QVERIFY(r.err.startsWith("Cleanup non-image files: Found 2 non-image file(s) and 1 nested folder(s)"));
    // The tree is unchanged, listed in sorted order.
    QCOMPARE(tests::list_tree(dir.path()),
             (QStringList{u"Oak/"_s, u"Oak/more.txt"_s, u"Oak/nested/"_s, u"Oak/notes.txt"_s}));
}

// Runs the tests under QCoreApplication, with no window system.
QTEST_GUILESS_MAIN(CliTest)
#include "test_cli.moc"
