// tessoran-cli: the window's Preview, Apply and Cleanup for scripts and asset
// pipelines. Standard output receives exactly what the Log / Preview box would,
// or with --json the same events as JSON Lines.

#include "commands/commands.h"
#include "commands/explain.h"
#include "commands/json_lines.h"
#include "commands/map_rules_file.h"
#include "commands/organize.h"
#include "commands/undo.h"
#include "engine/fs/console.h"
#include "engine/path.h"
#include "state/state_files.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSysInfo>

#include <cstdio>
#include <optional>

namespace {

constexpr int EXIT_PROBLEMS = 1;
constexpr int EXIT_REFUSED = 2;

const char USAGE[] =
    "Usage:\n"
    "  tessoran-cli preview ROOT [NAMING OPTIONS] [--select NAME]... [--json]\n"
    "  tessoran-cli apply   ROOT [NAMING OPTIONS] [--select NAME]... [--yes] [--json]\n"
    "  tessoran-cli cleanup ROOT [--select NAME]... [--keep-library-files] [--yes] [--json]\n"
    "  tessoran-cli organize ROOT [--detection standard|extended] [--rules FILE] [--select NAME]... [--yes]\n"
    "                        [--json]\n"
    "  tessoran-cli explain ROOT [--detection standard|extended] [--rules FILE] [--select NAME]... [--json]\n"
    "  tessoran-cli undo    ROOT [--yes] [--json]\n"
    "  tessoran-cli history [ROOT] [--json]\n"
    "\n"
    "preview  lists what Apply would rename; nothing on disk changes.\n"
    "apply    renames the variant folders of ROOT and the texture images inside them.\n"
    "cleanup  moves non-image files and nested folders inside the variant folders to the trash.\n"
    "organize puts every material in a folder of its own directly under ROOT, its maps directly inside.\n"
    "explain  tells how the map type of every image is read, and warns of what Apply would skip.\n"
    "undo     reverses the most recent Apply or Cleanup on ROOT that has not been undone.\n"
    "history  lists the journaled runs (on ROOT only, when given), newest first.\n"
    "\n"
    "Naming options (read exactly as the main window reads its fields):\n"
    "  --mode category|group     naming mode (also category_subcategory, group_existing); default category\n"
    "  --category TEXT           Category (category mode)\n"
    "  --subcategory TEXT        Subcategory (category mode)\n"
    "  --start TEXT              start index; default 1\n"
    "  --width TEXT              index width (digits); default 2\n"
    "  --remove-tokens TEXT      comma-separated tokens to drop from folder names (group mode)\n"
    "  --base-tokens TEXT        base tokens from left, 0 for all (group mode); default 2\n"
    "  --no-folders              do not rename the variant folders\n"
    "  --no-files                do not rename the image files\n"
    "  --detection standard|extended\n"
    "                            how map types are read (preview, apply, organize, explain); default standard\n"
    "  --rules FILE              a studio's own map words for extended detection (preview, apply,\n"
    "                            organize, explain); default ~/.pellucar_tessoran/map_rules.json when it exists\n"
    "\n"
    "Other options:\n"
    "  --select NAME             process only the subfolder ROOT/NAME (repeatable)\n"
    "  --keep-library-files      cleanup keeps licences, material and scene files and metadata\n"
    "                            (the list is library_files in ~/.pellucar_tessoran/settings.json)\n"
    "  --yes                     answer Yes to the confirmation question\n"
    "  --json                    write JSON Lines to standard output instead of the log text:\n"
    "                            one object per event, then one with the counts and exit status\n"
    "  -h, --help                show this help\n"
    "\n"
    "Exit status: 0 done without errors; 1 an [ERROR] or [FATAL] line was written (explain:\n"
    "a warning); 2 usage error, a check of the form failed, the question was answered No,\n"
    "or nothing to undo.\n";

enum class Command
{
    Preview,
    Apply,
    Cleanup,
    Organize,
    Explain,
    Undo,
    History,
};

struct Options
{
    Command command = Command::Preview;
    commands::FormValues form;
    QStringList selected;
    bool select_given = false;
    bool yes = false;
    bool json = false;
    bool keep_library_files = false;
    std::optional<QString> rules_file;
};

struct UsageError
{
    QString message;
};

void write_err(const QString& text)
{
    const QByteArray bytes = engine::encode_bytes(text);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// The options every command understands, and those that name folders.
struct OptionTable
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{QStringLiteral("version")};
    QCommandLineOption select{QStringLiteral("select"), QString(), QStringLiteral("NAME")};
    QCommandLineOption yes{QStringLiteral("yes")};
    QCommandLineOption json{QStringLiteral("json")};
    QCommandLineOption mode{QStringLiteral("mode"), QString(), QStringLiteral("MODE")};
    QCommandLineOption category{QStringLiteral("category"), QString(), QStringLiteral("TEXT")};
    QCommandLineOption subcategory{QStringLiteral("subcategory"), QString(), QStringLiteral("TEXT")};
    QCommandLineOption start{QStringLiteral("start"), QString(), QStringLiteral("TEXT")};
    QCommandLineOption width{QStringLiteral("width"), QString(), QStringLiteral("TEXT")};
    QCommandLineOption remove_tokens{QStringLiteral("remove-tokens"), QString(), QStringLiteral("TEXT")};
    QCommandLineOption base_tokens{QStringLiteral("base-tokens"), QString(), QStringLiteral("TEXT")};
    QCommandLineOption no_folders{QStringLiteral("no-folders")};
    QCommandLineOption no_files{QStringLiteral("no-files")};
    QCommandLineOption detection{QStringLiteral("detection"), QString(), QStringLiteral("MODE")};
    QCommandLineOption keep_library_files{QStringLiteral("keep-library-files")};
    QCommandLineOption rules{QStringLiteral("rules"), QString(), QStringLiteral("FILE")};

    QList<const QCommandLineOption*> naming() const
    {
        return {&mode,          &category,    &subcategory, &start,   &width,
                &remove_tokens, &base_tokens, &no_folders,  &no_files};
    }

    // True when `--name` takes a value.
    bool takes_value(QStringView name) const
    {
        QList<const QCommandLineOption*> options = naming();
        options << &select << &detection << &rules;
        for (const QCommandLineOption* option : options) {
            if (!option->valueName().isEmpty() && option->names().contains(name))
                return true;
        }
        return false;
    }

    void add_to(QCommandLineParser& parser) const
    {
        for (const QCommandLineOption* option :
             {&help, &version, &select, &yes, &json, &detection, &keep_library_files, &rules})
            parser.addOption(*option);
        for (const QCommandLineOption* option : naming())
            parser.addOption(*option);
    }
};

// The arguments in the order the parser reads them: the program, every option
// with its value, then "--" and the other arguments in their order. Only "-h"
// and what begins with "--" are options, so a ROOT or NAME that begins with a
// single dash is taken as itself, as it always was. Throws UsageError when the
// last option lacks its value.
QStringList options_first(const QStringList& args, const OptionTable& table)
{
    QStringList options{args.value(0)};
    QStringList others;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == u"--") {
            others << args.mid(i + 1);
            break;
        }
        if (arg == u"-h" || (arg.startsWith(u"--") && arg.size() > 2)) {
            options << arg;
            if (!arg.contains(u'=') && table.takes_value(QStringView(arg).mid(2))) {
                if (i + 1 == args.size())
                    throw UsageError{QStringLiteral("Missing value after '%1'.").arg(arg)};
                options << args.at(++i);
            }
        } else {
            others << arg;
        }
    }
    return options << QStringLiteral("--") << others;
}

// What the parsed command line asks for, or a UsageError saying what is wrong
// with it.
Options parse_arguments(const OptionTable& table, QCommandLineParser& parser)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        throw UsageError{QStringLiteral("Missing command.")};
    Options options;
    const QString& command = positional.first();
    if (command == u"preview")
        options.command = Command::Preview;
    else if (command == u"apply")
        options.command = Command::Apply;
    else if (command == u"cleanup")
        options.command = Command::Cleanup;
    else if (command == u"organize")
        options.command = Command::Organize;
    else if (command == u"explain")
        options.command = Command::Explain;
    else if (command == u"undo")
        options.command = Command::Undo;
    else if (command == u"history")
        options.command = Command::History;
    else
        throw UsageError{QStringLiteral("Unknown command '%1'.").arg(command)};
    if (positional.size() < 2 && options.command != Command::History)
        throw UsageError{QStringLiteral("Missing ROOT.")};
    if (positional.size() > 2)
        throw UsageError{QStringLiteral("Unexpected argument '%1'.").arg(positional.at(2))};
    if (positional.size() > 1)
        options.form.root_dir = positional.at(1);

    QList<const QCommandLineOption*> not_taken;
    const bool renames = options.command == Command::Preview || options.command == Command::Apply;
    if (!renames)
        not_taken = table.naming();
    if (options.command != Command::Preview && options.command != Command::Apply &&
        options.command != Command::Explain && options.command != Command::Organize)
        not_taken << &table.detection << &table.rules;
    if (options.command != Command::Cleanup)
        not_taken << &table.keep_library_files;
    if (options.command == Command::Explain)
        not_taken << &table.yes;
    if (options.command == Command::Undo || options.command == Command::History)
        not_taken << &table.select;
    for (const QCommandLineOption* option : not_taken) {
        if (parser.isSet(*option))
            throw UsageError{QStringLiteral("The %1 command takes no option '--%2'.")
                                 .arg(command, option->names().first())};
    }
    if (parser.isSet(table.detection)) {
        const QString text = parser.value(table.detection);
        const std::optional<engine::Detection> detection = engine::detection_from_text(text);
        if (!detection)
            throw UsageError{QStringLiteral("Unknown detection '%1'.").arg(text)};
        options.form.extended_detection = *detection == engine::Detection::Extended;
    }
    if (parser.isSet(table.mode)) {
        const QString mode = parser.value(table.mode);
        if (mode == u"category" || mode == engine::MODE_CATEGORY_SUBCATEGORY)
            options.form.naming_mode = engine::MODE_CATEGORY_SUBCATEGORY;
        else if (mode == u"group" || mode == engine::MODE_GROUP_EXISTING)
            options.form.naming_mode = engine::MODE_GROUP_EXISTING;
        else
            throw UsageError{QStringLiteral("Unknown mode '%1'.").arg(mode)};
    }
    auto text = [&parser](const QCommandLineOption& option, QString& field) {
        if (parser.isSet(option))
            field = parser.value(option);
    };
    text(table.category, options.form.category);
    text(table.subcategory, options.form.subcategory);
    text(table.start, options.form.start_index);
    text(table.width, options.form.index_width);
    text(table.remove_tokens, options.form.remove_tokens);
    text(table.base_tokens, options.form.base_tokens_left);
    options.form.rename_folders = !parser.isSet(table.no_folders);
    options.form.rename_files = !parser.isSet(table.no_files);
    options.selected = parser.values(table.select);
    options.select_given = parser.isSet(table.select);
    options.json = parser.isSet(table.json);
    options.keep_library_files = parser.isSet(table.keep_library_files);
    if (parser.isSet(table.rules)) {
        if (!options.form.extended_detection)
            throw UsageError{
                QStringLiteral("'--rules' gives words to extended detection: add '--detection extended'.")};
        options.rules_file = parser.value(table.rules);
    }
    if (parser.isSet(table.yes)) {
        if (options.command == Command::Preview || options.command == Command::History)
            throw UsageError{
                QStringLiteral("The %1 command asks nothing, so '--yes' does not apply.").arg(command)};
        options.yes = true;
    }
    return options;
}

// Answers the window's boxes on the terminal.
class TerminalPrompter : public commands::Prompter
{
public:
    explicit TerminalPrompter(bool yes)
        : m_yes(yes)
    {}

    void show_error(const QString& title, const QString& text) override { box(title, text); }
    void show_warning(const QString& title, const QString& text) override { box(title, text); }

    bool ask_yes_no(const QString& title, const QString& text) override
    {
        if (m_yes)
            return true;
        std::fflush(stdout);
        if (!engine::stdin_is_terminal()) {
            write_err(title + QStringLiteral(": ") + text +
                      QStringLiteral("\n(no terminal to answer on: taken as No; pass --yes to confirm)\n"));
            return false;
        }
        write_err(title + QStringLiteral(": ") + text + QStringLiteral(" [y/N] "));
        char answer[64] = {};
        if (!std::fgets(answer, sizeof answer, stdin))
            return false;
        return answer[0] == 'y' || answer[0] == 'Y';
    }

    bool box_shown() const { return m_box_shown; }

private:
    void box(const QString& title, const QString& text)
    {
        m_box_shown = true;
        write_err(title + QStringLiteral(": ") + text + u'\n');
    }

    bool m_yes;
    bool m_box_shown = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    engine::use_utf8_standard_streams();

    // Arguments keep their exact bytes, so a root or a --select name that is
    // not valid UTF-8 still names the right folder. (QCoreApplication's own
    // list decodes them with the locale and loses such bytes.)
    QStringList args;
    if (QSysInfo::productType() == u"windows") {
        args = QCoreApplication::arguments();
    } else {
        for (int i = 0; i < argc; ++i)
            args << engine::decode_bytes(QByteArray(argv[i]));
    }

    const OptionTable table;
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    table.add_to(parser);
    std::optional<UsageError> usage_error;
    bool parsed = false;
    try {
        parsed = parser.parse(options_first(args, table));
    } catch (const UsageError& e) {
        usage_error = e;
    }
    const bool help = usage_error
                          ? args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))
                          : parser.isSet(table.help);
    if (help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (!usage_error && parser.isSet(table.version)) {
        std::fputs("tessoran-cli " TESSORAN_VERSION "\n", stdout);
        return 0;
    }

    Options options;
    try {
        if (usage_error)
            throw *usage_error;
        if (!parsed)
            throw UsageError{parser.errorText()};
        options = parse_arguments(table, parser);
    } catch (const UsageError& e) {
        write_err(QStringLiteral("tessoran-cli: ") + e.message +
                  QStringLiteral("\nTry 'tessoran-cli --help'.\n"));
        return EXIT_REFUSED;
    }

    bool problems = false;
    auto write_bytes = [](QByteArray bytes) {
        bytes += '\n';
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    };
    const commands::Logger write_line = [&write_bytes](const QString& line) {
        write_bytes(engine::encode_bytes(line));
    };
    commands::OutcomeCounts counts;
    const engine::EventSink sink = [&](const engine::Event& event) {
        if (commands::is_error(event.kind))
            problems = true;
        if (options.json) {
            counts.add(event.kind);
            write_bytes(commands::event_json(event));
        } else if (const std::optional<QString> line = commands::render_line(event)) {
            write_line(*line);
        }
    };

    // --select ticks rows of the checklist: the query keeps the ticked rows
    // whose parent is the root, as the window's does.
    const commands::SelectionQuery selection = [&options](const engine::Path& root) {
        QList<commands::SelectionRow> rows;
        for (const QString& name : options.selected)
            rows << commands::SelectionRow(root.child(name).text(), true);
        return options.select_given ? commands::selected_subfolders(rows, root) : std::nullopt;
    };

#ifdef TESSORAN_BENCH_NO_JOURNAL
    // Only the benchmark of the journal's cost builds this, for comparison.
    const commands::JournalDirectory journal = QString();
#else
    const commands::JournalDirectory journal;
#endif
    TerminalPrompter prompter(options.yes);
    bool ran = false;
    QList<std::pair<const char*, qint64>> summary_counts;
    // Extended detection reads with the studio's words, when it has any; a
    // broken rules file stops the command like a failed check.
    const bool reads_maps = options.command == Command::Preview || options.command == Command::Apply ||
                            options.command == Command::Explain || options.command == Command::Organize;
    if (reads_maps && options.form.extended_detection) {
        const auto vocabulary = commands::vocabulary_for_run(options.rules_file, prompter);
        if (!vocabulary) {
            if (options.json) {
                summary_counts = options.command == Command::Explain
                                     ? QList<std::pair<const char*, qint64>>{{"folders", 0},
                                                                             {"images", 0},
                                                                             {"typed", 0},
                                                                             {"untyped", 0},
                                                                             {"warnings", 0}}
                                     : counts.members();
                write_bytes(commands::summary_json(parser.positionalArguments().first(), EXIT_REFUSED,
                                                   summary_counts));
            }
            std::fflush(stdout);
            return EXIT_REFUSED;
        }
        engine::set_active_map_vocabulary(*vocabulary);
    }
    switch (options.command) {
    case Command::Preview:
        ran = commands::run_renamer(options.form, false, prompter, selection, sink);
        break;
    case Command::Apply:
        ran = commands::run_apply(options.form, prompter, selection, sink, journal);
        break;
    case Command::Cleanup: {
        commands::SystemTrash trash;
        commands::CleanupOptions keep;
        if (options.keep_library_files) {
            keep.keep_library_files = true;
            keep.library_files = state::load_settings().library_files;
        }
        ran =
            commands::run_cleanup(options.form.root_dir, prompter, selection, trash, sink, journal, 0, keep);
        break;
    }
    case Command::Organize:
        ran = commands::run_organize(options.form.root_dir,
                                     options.form.extended_detection ? engine::Detection::Extended
                                                                     : engine::Detection::Standard,
                                     prompter, selection, sink, journal);
        break;
    case Command::Explain: {
        const commands::ExplainSink explain_sink = [&](const commands::ExplainEvent& event) {
            if (options.json)
                write_bytes(commands::explain_json(event));
            else
                write_line(commands::render_explain_line(event));
        };
        const std::optional<commands::ExplainCounts> found = commands::run_explain(
            options.form.root_dir,
            options.form.extended_detection ? engine::Detection::Extended : engine::Detection::Standard,
            prompter, selection, explain_sink);
        ran = found.has_value();
        problems = found && found->warnings > 0;
        const commands::ExplainCounts c = found.value_or(commands::ExplainCounts());
        summary_counts = {{"folders", c.folders},
                          {"images", c.images},
                          {"typed", c.typed},
                          {"untyped", c.images - c.typed},
                          {"warnings", c.warnings}};
        break;
    }
    case Command::Undo:
        ran = commands::run_undo(options.form.root_dir, prompter, sink, journal) == commands::UndoResult::Ran;
        break;
    case Command::History: {
        qint64 runs = 0;
        commands::HistorySink entries;
        if (options.json) {
            entries = [&](const commands::HistoryEntry& entry, const engine::Event& event) {
                ++runs;
                write_bytes(commands::history_json(entry, event));
            };
        }
        commands::run_history(options.form.root_dir, sink, std::nullopt, entries);
        summary_counts = {{"runs", runs}};
        ran = true;
        break;
    }
    }
    const int status = !ran || prompter.box_shown() ? EXIT_REFUSED : problems ? EXIT_PROBLEMS : 0;
    if (options.json) {
        if (summary_counts.isEmpty())
            summary_counts = counts.members();
        write_bytes(commands::summary_json(parser.positionalArguments().first(), status, summary_counts));
    }
    std::fflush(stdout);
    return status;
}
