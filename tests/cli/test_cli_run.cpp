// tessoran-cli in-process: the command table's run functions on captured
// streams (--scheme, --preset, the lists), and everything made from the
// table: --help, COMMAND --help, the man pages, and the bash, zsh and fish
// completions run in their shells.

#include "cli/docs.h"
#include "cli/run.h"
#include "state/presets.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A path as --json writes it: the system's separators, in a JSON string.
QByteArray json_path(const QString& path)
{
    // Doubles each backslash as a JSON escape, so 'C:\lib' becomes 'C:\\lib'; paths with '/'
    // separators are returned unchanged.
    return QFile::encodeName(QDir::toNativeSeparators(path)).replace("\\", "\\\\");
}

struct Result
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Captures the streams in-process; the returned status is the exit status the program would have.
Result run(const QStringList& args)
{
    cli::CapturedConsole console;
    const int status = cli::run(QStringList{u"tessoran-cli"_s} + args, console, QString());
    return {status, console.output, console.errors};
}

void write_file(const QString& path, const QByteArray& bytes)
{
    // Makes the parent folders first, so a path in a new folder can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure QVERIFY and QCOMPARE return from this helper only; the test records the failure
    // while the caller goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

struct Shell
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Shell run_shell(const QString& program, const QStringList& args, const QString& cwd = QString())
{
    // Runs an outside program such as bash, zsh, fish or groff.
    QProcess process;
    if (!cwd.isEmpty())
        process.setWorkingDirectory(cwd);
    process.start(program, args);
    // After 60000 ms without finishing the default Shell is returned, with status -1 and no
    // output.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The bash completion's answers for the command line `words`, the cursor on
// the last word, in folder `cwd`.
QStringList complete_in_bash(const QString& script, const QStringList& words, const QString& cwd)
{
    QString line;
    // Each word is put in single quotes and each quote inside becomes '\'', so "it's" turns into
    // 'it'\''s'; an empty word still yields '' as the last element.
    for (const QString& word : words)
        line += u" '"_s + QString(word).replace(u"'"_s, u"'\\''"_s) + u'\'';
    // Sets COMP_CWORD to the last index so the cursor is on the last word, calls the completion
    // function directly and prints each reply on its own line.
    const QString program = u"source '"_s + script + u"' && COMP_WORDS=("_s + line +
                            u") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && { _tessoran_cli; "
                            u"printf '%s\\n' \"${COMPREPLY[@]}\"; }"_s;
    // Runs in cwd, so folder and file completions list that folder's entries.
    const Shell shell = run_shell(u"bash"_s, {u"-c"_s, program}, cwd);
    // Any error text or failed status turns into a single marker answer that cannot equal an
    // expected list, with the shell's error text shown in the failing comparison.
    if (shell.status != 0 || !shell.err.isEmpty())
        return {u"(bash failed: "_s + QString::fromUtf8(shell.err) + u')'};
    QStringList answers = QString::fromUtf8(shell.out).split(u'\n', Qt::SkipEmptyParts);
    // Empty lines are dropped and the rest sorted, so the reply order does not matter and an empty
    // reply compares equal to an empty list.
    answers.sort();
    return answers;
}

} // namespace

class CliRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void help_lists_every_command_and_option();
    void command_help_data();
    void command_help();
    void scheme_on_preview_and_explain();
    void scheme_and_rules();
    void presets_data();
    void presets();
    void damaged_presets_stop_only_the_run_that_needs_them();
    void lists();
    void man_pages();
    void bash_completion_data();
    void bash_completion();
    void zsh_and_fish_completions();

private:
    // One temporary library for the whole test object, made when the object is built; init calls
    // make_tree on it before every test function.
    QTemporaryDir m_library;
};

void CliRunTest::init()
{
    // Guards that the home folder is this test's own before the presets file is removed and
    // presets are saved.
    QVERIFY(QDir::homePath().contains(u"home-test_cli_run"_s));
    // Each test function starts with no saved presets; lists() expects an empty list first.
    QFile::remove(state::presets_path());
    tests::make_tree(m_library.path(),
                     {u"Oak/oak_albedo.jpg"_s, u"Oak/oak_nrm_dx.png"_s, u"Oak/oak_orm.png"_s});
}

void CliRunTest::help_lists_every_command_and_option()
{
    const Result r = run({u"--help"_s});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    QVERIFY(r.out.startsWith("Usage:\n  tessoran-cli preview ROOT [NAMING OPTIONS] [--select NAME]..."));
    // Every command of the table appears at the start of a line, followed by a space, and its
    // summary appears somewhere in the help.
    for (const cli::CommandSpec& command : cli::command_table()) {
        QVERIFY2(r.out.contains((u"\n"_s + command.name + u' ').toUtf8()), qPrintable(command.name));
        QVERIFY(r.out.contains(command.summary.toUtf8()));
    }
    // Every option appears as '--name' followed by a space.
    for (const cli::OptionSpec& option : cli::option_table())
        QVERIFY2(r.out.contains((u"--"_s + option.name + u' ').toUtf8()), qPrintable(option.name));
    QVERIFY(r.out.contains("Exit status: 0 done without errors;"));
    // Every line fits a terminal of 110 columns.
    for (const QByteArray& line : r.out.split('\n'))
        QVERIFY2(line.size() <= 110, line.constData());
    // A usage error with --help still helps.
    QCOMPARE(run({u"--colour"_s, u"-h"_s}).out, r.out);
}

void CliRunTest::command_help_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("takes");
    QTest::addColumn<QStringList>("takes_not");

    QTest::newRow("preview") << u"preview"_s << QStringList{u"--scheme"_s, u"--preset"_s, u"--mode"_s}
                             << QStringList{u"--yes"_s, u"--keep-library-files"_s};
    QTest::newRow("cleanup") << u"cleanup"_s << QStringList{u"--keep-library-files"_s, u"--yes"_s}
                             << QStringList{u"--scheme"_s, u"--detection"_s};
    QTest::newRow("organize") << u"organize"_s << QStringList{u"--detection"_s, u"--rules"_s}
                              << QStringList{u"--scheme"_s, u"--mode"_s};
    QTest::newRow("explain") << u"explain"_s << QStringList{u"--scheme"_s, u"--detection"_s}
                             << QStringList{u"--yes"_s, u"--category"_s};
    QTest::newRow("history") << u"history"_s << QStringList{u"--json"_s}
                             << QStringList{u"--yes"_s, u"--select"_s};
}

void CliRunTest::command_help()
{
    QFETCH(QString, command);
    QFETCH(QStringList, takes);
    QFETCH(QStringList, takes_not);
    const Result r = run({command, u"--help"_s});
    QCOMPARE(r.status, 0);
    // A command's help starts with a usage line naming that command.
    QVERIFY2(r.out.startsWith((u"Usage: tessoran-cli "_s + command + u' ').toUtf8()), r.out.constData());
    for (const QString& option : takes)
        QVERIFY2(r.out.contains((u"\n  "_s + option + u' ').toUtf8()), qPrintable(option));
    for (const QString& option : takes_not)
        QVERIFY2(!r.out.contains((u"  "_s + option).toUtf8()), qPrintable(option));
    // The help option itself is listed exactly once.
    QCOMPARE(r.out.count("-h, --help"), 1);
    // The same help after the root, and from the table's synopsis.
    QCOMPARE(run({command, m_library.path(), u"-h"_s}).out, r.out);
    // simplified() joins wrapped lines into single spaces so the one-line synopsis of the table
    // can still be found; every command of the data rows is in the table.
    QVERIFY(QString::fromUtf8(r.out).simplified().contains(cli::synopsis(*cli::find_command(command))));
}

void CliRunTest::scheme_on_preview_and_explain()
{
    const Result preview = run({u"preview"_s, m_library.path(), u"--category"_s, u"Wood"_s, u"--scheme"_s,
                                u"godot"_s, u"--detection"_s, u"extended"_s, u"--json"_s});
    QCOMPARE(preview.status, 0);
    // Header lines become records whose 'line' holds the text of the plain log.
    QVERIFY(preview.out.contains("\"line\":\"Map names: godot\"}"));
    // The godot scheme has no word for normal_dx, so oak_nrm_dx.png is skipped; the record carries
    // the old path JSON-escaped and null for the new name.
    QVERIFY(
        preview.out.contains("\"kind\":\"file_no_scheme_word\",\"outcome\":\"skipped\",\"entry\":\"file\","
                             "\"old\":\"" +
                             json_path(m_library.path() + u"/Oak/oak_nrm_dx.png"_s) +
                             "\",\"new\":null,\"trash_info\":null,\"error\":null,"
                             "\"line\":\"[SKIP] The map names have no word for map type 'normal_dx', "
                             "skipping rename of 'oak_nrm_dx.png'\"}"));
    // The orm map keeps the 'orm' word under godot.
    QVERIFY(preview.out.contains("'oak_orm.png' -> 'Wood_01_orm.png'"));
    // All three files were planned; preview does none of them, and one was skipped.
    QVERIFY(preview.out.endsWith("\"counts\":{\"planned\":3,\"done\":0,\"skipped\":1,\"failed\":0}}\n"));

    const Result explain =
        run({u"explain"_s, m_library.path(), u"--detection"_s, u"extended"_s, u"--scheme"_s, u"unity"_s});
    QCOMPARE(explain.status, 1); // it warned
    QVERIFY(explain.out.contains("Detection: extended\nMap names: unity\n"));
    QVERIFY(
        explain.out.contains("[WARNING] 'Oak': 'oak_orm.png' is 'orm', for which the map names 'unity' have "
                             "no word: Apply leaves its name as it is\n"));

    const Result unknown = run({u"preview"_s, m_library.path(), u"--scheme"_s, u"unreal5"_s});
    // An unknown scheme exits with 2 as a form message, without the usage prefix and hint, and
    // lists the five built-in schemes.
    QCOMPARE(unknown.status, 2);
    QCOMPARE(unknown.out, QByteArray());
    QCOMPARE(unknown.err,
             "Map names: There are no map names 'unreal5': the schemes are tessoran, unreal, unity, "
             "godot, gltf.\n");
    const Result cleanup = run({u"cleanup"_s, m_library.path(), u"--scheme"_s, u"unity"_s});
    // A scheme given to cleanup is a usage error, with prefix and hint, unlike the unknown value
    // above.
    QCOMPARE(cleanup.err, "tessoran-cli: The cleanup command takes no option '--scheme'.\n"
                          "Try 'tessoran-cli --help'.\n");
}

void CliRunTest::scheme_and_rules()
{
    const QString rules = m_library.filePath(u"rules.json"_s);
    // The studio scheme names a file '{folder}-{type}' with 'D' for basecolor: oak_albedo.jpg in
    // 'Oak' becomes 'Oak-D.jpg', and --no-folders keeps the folder's name 'Oak'.
    write_file(rules, R"({"tessoran_rules": 1, "schemes": {"studio": {"pattern": "{folder}-{type}",
                         "words": {"basecolor": "D"}}}})");
    // A studio's scheme comes from the rules file in standard detection too.
    const Result r = run(
        {u"preview"_s, m_library.path(), u"--no-folders"_s, u"--rules"_s, rules, u"--scheme"_s, u"studio"_s});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("DRY RUN file: 'oak_albedo.jpg' -> 'Oak-D.jpg'\n"), r.out.constData());
    // Without a scheme of the file, --rules still asks for extended detection.
    const Result built_in =
        run({u"preview"_s, m_library.path(), u"--rules"_s, rules, u"--scheme"_s, u"unity"_s});
    QCOMPARE(built_in.status, 2);
    QVERIFY(built_in.err.startsWith("tessoran-cli: '--rules' gives words to extended detection"));
    // --rules adds the file's schemes after the five built-in ones, in that order.
    QCOMPARE(run({u"--list-schemes"_s, u"--rules"_s, rules}).out,
             "tessoran\nunreal\nunity\ngodot\ngltf\nstudio\n");
}

void CliRunTest::presets_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines"); // each must be in the output

    // Category Wood and subcategory Oak give 'Wood_Oak_XX'; start 7 with width 3 gives '007'; the
    // unreal scheme names the normal_dx file 'T_..._N'.
    QTest::newRow("the preset's values")
        << QStringList{u"preview"_s, u"<lib>"_s, u"--preset"_s, u"Unreal props"_s}
        << QStringList{u"Base name pattern: Wood_Oak_XX"_s, u"Detection: extended"_s, u"Map names: unreal"_s,
                       u"[DRY RUN] Folder: 'Oak' -> 'Wood_Oak_007'"_s,
                       u"DRY RUN file: 'oak_nrm_dx.png' -> 'T_Wood_Oak_007_N.png'"_s};
    // Category, scheme and detection come from the options; subcategory, start and width still
    // come from the preset.
    QTest::newRow("options override the preset")
        << QStringList{u"preview"_s, u"<lib>"_s,    u"--preset"_s, u"Unreal props"_s, u"--category"_s,
                       u"Stone"_s,   u"--scheme"_s, u"tessoran"_s, u"--detection"_s,  u"standard"_s}
        << QStringList{u"Base name pattern: Stone_Oak_XX"_s, u"[DRY RUN] Folder: 'Oak' -> 'Stone_Oak_007'"_s,
                       u"DRY RUN file: 'oak_albedo.jpg' -> 'Stone_Oak_007_basecolor.jpg'"_s};
    QTest::newRow("explain takes the preset's detection and scheme")
        << QStringList{u"explain"_s, u"<lib>"_s, u"--preset"_s, u"Unreal props"_s}
        << QStringList{u"Detection: extended"_s, u"Map names: unreal"_s};
}

void CliRunTest::presets()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);
    // The preset is saved again for each row, since init removes the presets file before every
    // test function.
    state::Preset preset;
    preset.name = u"Unreal props"_s;
    preset.category = u"Wood"_s;
    preset.subcategory = u"Oak"_s;
    preset.start_index = u"7"_s;
    preset.index_width = u"3"_s;
    preset.extended_detection = true;
    preset.map_names = u"unreal"_s;
    // save_preset returns no value on success; any error message would make this comparison fail.
    QCOMPARE(state::save_preset(preset), std::nullopt);
    // The placeholder is replaced by the library path, known only at run time.
    const Result r = run(args.replaceInStrings(u"<lib>"_s, m_library.path()));
    QCOMPARE(r.err, QByteArray());
    for (const QString& line : lines)
        QVERIFY2(r.out.contains((line + u'\n').toUtf8()),
                 qPrintable(line + u"\n in \n"_s + QString::fromUtf8(r.out)));
    // The standard output of one run without the preset differs: the preset did it.
    QVERIFY(run({u"preview"_s, m_library.path()}).out != r.out);
}

void CliRunTest::damaged_presets_stop_only_the_run_that_needs_them()
{
    // The error place 1:43 points at the opening quote of "width", the 43rd character of this
    // line.
    const QByteArray damaged = "{\"tessoran_presets\": 1, \"presets\": {\"P\": {\"width\": \"3\"}}}";
    write_file(state::presets_path(), damaged);
    const QByteArray place = QFile::encodeName(state::presets_path()) + ":1:43: unknown member \"width\"";
    // The damaged file is read only because a preset is named.
    const Result r = run({u"preview"_s, m_library.path(), u"--preset"_s, u"P"_s, u"--json"_s});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.startsWith("Presets: " + place), r.err.constData());
    // With --json the summary record is still written, with exit status 2 and zero counts.
    QCOMPARE(r.out, "{\"tessoran_json\":1,\"kind\":\"summary\",\"command\":\"preview\",\"exit_status\":2,"
                    "\"counts\":{\"planned\":0,\"done\":0,\"skipped\":0,\"failed\":0}}\n");
    const Result list = run({u"--list-presets"_s});
    // Listing presets reads the same file and fails the same way.
    QCOMPARE(list.status, 2);
    QVERIFY(list.err.startsWith("Presets: " + place));
    // A run that names no preset never reads the file.
    QCOMPARE(run({u"preview"_s, m_library.path()}).status, 0);
    // The failed runs left the damaged file byte for byte as it was.
    QCOMPARE(tests::read_file(state::presets_path()).toUtf8(), damaged);

    QFile::remove(state::presets_path());
    // With no presets file, naming a preset is an error of its own: status 2, and apply renames
    // nothing despite --yes.
    const Result missing = run({u"apply"_s, m_library.path(), u"--preset"_s, u"Gone"_s, u"--yes"_s});
    QCOMPARE(missing.status, 2);
    QCOMPARE(missing.err, "Presets: There is no preset 'Gone': none is saved.\n");
    QVERIFY(QFileInfo::exists(m_library.filePath(u"Oak/oak_albedo.jpg"_s)));
}

void CliRunTest::lists()
{
    // The built-in schemes, one per line, in a fixed order.
    QCOMPARE(run({u"--list-schemes"_s}).out, "tessoran\nunreal\nunity\ngodot\ngltf\n");
    // With no presets saved the list is empty and has no trailing newline.
    QCOMPARE(run({u"--list-presets"_s}).out, QByteArray());
    state::Preset a;
    a.name = u"My preset"_s;
    // The same Preset object is saved twice under two names, giving two presets.
    QCOMPARE(state::save_preset(a), std::nullopt);
    a.name = u"B"_s;
    QCOMPARE(state::save_preset(a), std::nullopt);
    const Result r = run({u"--list-presets"_s});
    QCOMPARE(r.status, 0);
    // Presets are listed in the order they were saved, not sorted: 'B' comes after 'My preset'.
    QCOMPARE(r.out, "My preset\nB\n");
}

void CliRunTest::man_pages()
{
    // The check needs groff; without it the test is skipped.
    if (QStandardPaths::findExecutable(u"groff"_s).isEmpty())
        QSKIP("groff is not installed");
    QTemporaryDir dir;
    // Both man pages, the program's and the window's, are checked the same way.
    const std::pair<QString, QString> pages[] = {{u"tessoran-cli.1"_s, cli::cli_man_page()},
                                                 {u"tessoran.1"_s, cli::window_man_page()}};
    for (const auto& [name, page] : pages) {
        write_file(dir.filePath(name), page.toUtf8());
        // groff warns of every macro or escape it cannot read.
        const Shell shell =
            run_shell(u"groff"_s, {u"-man"_s, u"-Tutf8"_s, u"-ww"_s, u"-z"_s, dir.filePath(name)});
        QCOMPARE(shell.status, 0);
        QCOMPARE(shell.err, QByteArray());
        // -P-cbou passes grotty options that drop bold and underline overstrikes, leaving plain
        // ASCII text to search.
        const Shell text = run_shell(u"groff"_s, {u"-man"_s, u"-Tascii"_s, u"-P-cbou"_s, dir.filePath(name)});
        QVERIFY(text.out.contains("NAME"));
        QVERIFY(text.out.contains("FILES"));
    }
    const Shell text =
        run_shell(u"groff"_s, {u"-man"_s, u"-Tascii"_s, u"-P-cbou"_s, dir.filePath(u"tessoran-cli.1"_s)});
    for (const cli::CommandSpec& command : cli::command_table())
        QVERIFY2(text.out.contains(command.summary.at(0).toUpper().toLatin1()), qPrintable(command.name));
    for (const cli::OptionSpec& option : cli::option_table())
        QVERIFY2(text.out.contains((u"--"_s + option.name).toUtf8()), qPrintable(option.name));
}

void CliRunTest::bash_completion_data()
{
    QTest::addColumn<QStringList>("words"); // after the program; the last is being completed
    QTest::addColumn<QStringList>("answers");

    QTest::newRow("commands") << QStringList{u"ex"_s} << QStringList{u"explain"_s};
    QTest::newRow("global options") << QStringList{u"--list"_s}
                                    << QStringList{u"--list-presets"_s, u"--list-schemes"_s};
    QTest::newRow("a command's options")
        << QStringList{u"cleanup"_s, u"--k"_s} << QStringList{u"--keep-library-files"_s};
    // explain does not take --yes, so nothing is offered for '--y'.
    QTest::newRow("no option another command takes") << QStringList{u"explain"_s, u"--y"_s} << QStringList{};
    QTest::newRow("detection values")
        << QStringList{u"preview"_s, u"lib"_s, u"--detection"_s, u"e"_s} << QStringList{u"extended"_s};
    QTest::newRow("scheme values") << QStringList{u"preview"_s, u"--scheme"_s, u"u"_s}
                                   << QStringList{u"unity"_s, u"unreal"_s};
    // The preset name's space is escaped with a backslash in the answer.
    QTest::newRow("preset values, quoted")
        << QStringList{u"apply"_s, u"--preset"_s, u"My"_s} << QStringList{u"My\\ preset"_s};
    // An empty last word after the options completes ROOT with the folders only: rules.json and
    // the script are left out.
    QTest::newRow("ROOT is a folder") << QStringList{u"apply"_s, u"--category"_s, u"Wood"_s, u""_s}
                                      << QStringList{u"Oak"_s, u"Pine planks"_s};
    // After --rules the files starting with 'r' are offered, here only rules.json.
    QTest::newRow("rules is a file") << QStringList{u"explain"_s, u"--rules"_s, u"r"_s}
                                     << QStringList{u"rules.json"_s};
}

void CliRunTest::bash_completion()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, answers);
    if (QStandardPaths::findExecutable(u"bash"_s).isEmpty())
        QSKIP("bash is not installed");
    state::Preset preset;
    preset.name = u"My preset"_s;
    // A saved preset gives --preset a value to complete.
    QCOMPARE(state::save_preset(preset), std::nullopt);
    QTemporaryDir dir;
    // The working folder of the completion: two folders and a file, with the script written beside
    // them.
    tests::make_tree(dir.path(), {u"Oak/"_s, u"Pine planks/"_s, u"rules.json"_s});
    const QString script = dir.filePath(u"tessoran-cli.bash"_s);
    write_file(script, cli::bash_completion().toUtf8());
    // The script registers itself for the command.
    const Shell registered =
        run_shell(u"bash"_s, {u"-c"_s, u"source '"_s + script + u"' && complete -p tessoran-cli"_s});
    // Sourcing the script registers _tessoran_cli as the function for the command name.
    QCOMPARE(registered.out, "complete -F _tessoran_cli tessoran-cli\n");
    // The values of --scheme and --preset come from the program itself.
    QCOMPARE(complete_in_bash(script, QStringList{qEnvironmentVariable("TESSORAN_CLI")} + words, dir.path()),
             answers);
}

void CliRunTest::zsh_and_fish_completions()
{
    QTemporaryDir dir;
    // Records whether either shell was found, so the test is skipped only when neither is.
    bool ran = false;
    if (!QStandardPaths::findExecutable(u"zsh"_s).isEmpty()) {
        write_file(dir.filePath(u"_tessoran-cli"_s), cli::zsh_completion().toUtf8());
        // -n parses the script without running it; any syntax error shows on standard error.
        const Shell syntax = run_shell(u"zsh"_s, {u"-n"_s, dir.filePath(u"_tessoran-cli"_s)});
        QCOMPARE(syntax.err, QByteArray());
        QCOMPARE(syntax.status, 0);
        // Loaded by compinit from a folder of the function path, it is the completion of the command.
        const Shell loaded = run_shell(u"zsh"_s, {u"-f"_s, u"-c"_s,
                                                  u"fpath=('"_s + dir.path() +
                                                      u"' $fpath); autoload -U compinit; compinit -u -D; "
                                                      u"print -r -- $_comps[tessoran-cli]"_s});
        QCOMPARE(loaded.out, "_tessoran-cli\n");
        ran = true;
    }
    if (!QStandardPaths::findExecutable(u"fish"_s).isEmpty()) {
        const QString file = dir.filePath(u"tessoran-cli.fish"_s);
        write_file(file, cli::fish_completion().toUtf8());
        // --no-execute only parses the file.
        const Shell syntax = run_shell(u"fish"_s, {u"--no-execute"_s, file});
        QCOMPARE(syntax.err, QByteArray());
        QCOMPARE(syntax.status, 0);
        // fish completes the commands, and an option of the command given.
        const Shell commands = run_shell(u"fish"_s, {u"--no-config"_s, u"-c"_s,
                                                     u"source '"_s + file +
                                                         u"'; complete -C 'tessoran-cli ex'; complete -C "
                                                         u"'tessoran-cli explain --sch'"_s});
        QCOMPARE(commands.status, 0);
        QVERIFY2(commands.out.contains("explain\t"), commands.out.constData());
        QVERIFY2(commands.out.contains("--scheme\t"), commands.out.constData());
        ran = true;
    }
    if (!ran)
        QSKIP("neither zsh nor fish is installed");
}

// Runs the tests under QCoreApplication, with no window system.
QTEST_GUILESS_MAIN(CliRunTest)
#include "test_cli_run.moc"
