/*
 * Turns tessoran-cli's arguments into one run of a command. run() reorders the arguments so
 * options come first, parses them with QCommandLineParser against the option table, and answers
 * --help, --version, --list-schemes and --list-presets itself. For anything else, parse_arguments
 * builds an Invocation, with a preset's values first and the options over them, and the command's
 * run function is called. Each run function wraps the Console in an Output, which writes events as
 * log lines or JSON Lines, answers the window's boxes through a ConsolePrompter and works out the
 * exit status. UsageError and Refusal are exceptions that are caught only in run() and end the
 * process with EXIT_REFUSED.
 */
#include "cli/run.h"

#include "cli/docs.h"
#include "commands/command_events.h"
#include "commands/explain.h"
#include "commands/json_lines.h"
#include "commands/map_rules_file.h"
#include "commands/organize.h"
#include "commands/undo.h"
#include "engine/native_name.h"
#include "engine/path.h"
#include "state/presets.h"
#include "state/state_files.h"

#include <QCommandLineParser>

#include <optional>

namespace cli {

namespace {

// Thrown by options_first and parse_arguments. run() prints it as "tessoran-cli: {message}"
// followed by a hint to try --help, and exits with EXIT_REFUSED.
struct UsageError
{
    QString message;
};

// A check that stops the command like a failed check of the form: one
// "{title}: {text}" line on standard error, exit status 2.
struct Refusal
{
    QString title;
    QString text;
};

// Error text goes through engine::encode_bytes, the same encoding Output::line uses on standard
// output.
void write_err(Console& console, const QString& text)
{
    console.err(engine::encode_bytes(text));
}

// The short name comes first when there is one. The option takes a value only when value_name is
// non-empty, and options_first relies on the same test to know which options consume the next
// argument.
QCommandLineOption parser_option(const OptionSpec& spec)
{
    QStringList names;
    if (!spec.short_name.isEmpty())
        names << spec.short_name;
    names << spec.name;
    return spec.value_name.isEmpty() ? QCommandLineOption(names)
                                     : QCommandLineOption(names, QString(), spec.value_name);
}

// The arguments in the order the parser reads them: the program, every option
// with its value, then "--" and the other arguments in their order. Only "-h"
// and what begins with "--" are options, so a ROOT or NAME that begins with a
// single dash is taken as itself. Throws UsageError when the last option lacks
// its value.
QStringList options_first(const QStringList& args)
{
    // args.value(0) gives an empty program name when args is empty, so the list always starts with
    // one entry.
    QStringList options{args.value(0)};
    QStringList others;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Everything after a bare "--" is positional, even words that begin with dashes.
        if (arg == u"--") {
            others << args.mid(i + 1);
            break;
        }
        // A bare "--" is caught above, and the size test also keeps it out here. Any other
        // single-dash word, such as a ROOT named "-raw", goes to the positionals.
        if (arg == u"-h" || (arg.startsWith(u"--") && arg.size() > 2)) {
            options << arg;
            // For "--mode=group", mid(2) is "mode=group", so the '=' test and the name comparison
            // keep the inline form from consuming the next argument. Only the bare "--mode group"
            // takes "group" as its value. For "-h", mid(2) is empty.
            const OptionSpec* spec = find_option(QStringView(arg).mid(2));
            if (!arg.contains(u'=') && spec && spec->name == QStringView(arg).mid(2) &&
                !spec->value_name.isEmpty()) {
                if (i + 1 == args.size())
                    throw UsageError{QStringLiteral("Missing value after '%1'.").arg(arg)};
                options << args.at(++i);
            }
        } else {
            others << arg;
        }
    }
    // Because the positionals follow the "--", the parser never reads them as options.
    return options << QStringLiteral("--") << others;
}

// A preset's values under the form's, before the options given.
void take_preset(const state::Preset& preset, Invocation& invocation)
{
    // Only the fields the preset sets overwrite the form's values. run() calls this before any
    // option is applied, so the options win.
    commands::FormValues& form = invocation.form;
    auto text = [](const std::optional<QString>& value, QString& field) {
        if (value)
            field = *value;
    };
    text(preset.naming_mode, form.naming_mode);
    text(preset.category, form.category);
    text(preset.subcategory, form.subcategory);
    text(preset.start_index, form.start_index);
    text(preset.index_width, form.index_width);
    text(preset.remove_tokens, form.remove_tokens);
    text(preset.base_tokens_left, form.base_tokens_left);
    text(preset.map_names, form.map_names);
    form.rename_folders = preset.rename_folders.value_or(form.rename_folders);
    form.rename_files = preset.rename_files.value_or(form.rename_files);
    form.extended_detection = preset.extended_detection.value_or(form.extended_detection);
    // A preset without the flag turns keeping off. An absent library_files list is later replaced
    // by settings.json's in run_cleanup.
    invocation.keep_library_files = preset.keep_library_files.value_or(false);
    invocation.library_files = preset.library_files;
}

// Either a failed read of the presets or an unknown name stops the command as a "Presets" Refusal.
// For saved presets a and b, asking for x gives "There is no preset 'x': the presets are 'a',
// 'b'."
state::Preset load_preset(const QString& name)
{
    const state::PresetsRead read = state::load_presets();
    if (read.error)
        throw Refusal{QStringLiteral("Presets"), *read.error};
    if (const state::Preset* preset = state::find_preset(read.presets, name))
        return *preset;
    QStringList names;
    for (const state::Preset& preset : read.presets)
        names << u'\'' + preset.name + u'\'';
    throw Refusal{QStringLiteral("Presets"),
                  names.isEmpty() ? QStringLiteral("There is no preset '%1': none is saved.").arg(name)
                                  : QStringLiteral("There is no preset '%1': the presets are %2.")
                                        .arg(name, names.join(QStringLiteral(", ")))};
}

// The parser's option of the table's option `name`.
const QCommandLineOption& parser_option_of(const QList<QCommandLineOption>& parser_options, QStringView name)
{
    // run() builds parser_options in option_table order, so a spec's index in the table is its
    // option's index in the list. `name` must be an option of the table.
    const OptionSpec* spec = find_option(name);
    return parser_options.at(qsizetype(spec - option_table().data()));
}

// What the parsed command line asks for. Throws UsageError saying what is
// wrong with it, or Refusal for a preset that cannot be had.
Invocation parse_arguments(QCommandLineParser& parser, const QList<QCommandLineOption>& parser_options)
{
    auto is_set = [&](const QString& name) { return parser.isSet(parser_option_of(parser_options, name)); };
    auto value = [&](const QString& name) { return parser.value(parser_option_of(parser_options, name)); };
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        throw UsageError{QStringLiteral("Missing command.")};
    Invocation invocation;
    const QString& name = positional.first();
    invocation.command = find_command(name);
    if (!invocation.command)
        throw UsageError{QStringLiteral("Unknown command '%1'.").arg(name)};
    const CommandSpec& command = *invocation.command;
    // At most two positionals are accepted: the command and ROOT. ROOT may be missing only when
    // the command's root use is not Required.
    if (positional.size() < 2 && command.root == RootUse::Required)
        throw UsageError{QStringLiteral("Missing ROOT.")};
    if (positional.size() > 2)
        throw UsageError{QStringLiteral("Unexpected argument '%1'.").arg(positional.at(2))};
    if (positional.size() > 1)
        invocation.form.root_dir = positional.at(1);

    // Every option that is not global and not listed for the command is refused.
    for (const OptionSpec& option : option_table()) {
        if (option.group == OptionGroup::Global || command.options.contains(option.name))
            continue;
        if (option.name == u"yes" && command.asks_nothing)
            continue; // refused below with its own message
        if (is_set(option.name))
            throw UsageError{
                QStringLiteral("The %1 command takes no option '--%2'.").arg(command.name, option.name)};
    }
    // The preset goes first, so the options below override it.
    if (is_set(QStringLiteral("preset")))
        take_preset(load_preset(value(QStringLiteral("preset"))), invocation);
    commands::FormValues& form = invocation.form;
    if (is_set(QStringLiteral("detection"))) {
        const QString text = value(QStringLiteral("detection"));
        const std::optional<engine::Detection> detection = engine::detection_from_text(text);
        if (!detection)
            throw UsageError{QStringLiteral("Unknown detection '%1'.").arg(text)};
        form.extended_detection = *detection == engine::Detection::Extended;
    }
    if (is_set(QStringLiteral("mode"))) {
        const QString mode = value(QStringLiteral("mode"));
        // Both the short words and the engine's own mode texts are accepted.
        if (mode == u"category" || mode == engine::MODE_CATEGORY_SUBCATEGORY)
            form.naming_mode = engine::MODE_CATEGORY_SUBCATEGORY;
        else if (mode == u"group" || mode == engine::MODE_GROUP_EXISTING)
            form.naming_mode = engine::MODE_GROUP_EXISTING;
        else
            throw UsageError{QStringLiteral("Unknown mode '%1'.").arg(mode)};
    }
    auto text = [&](const char* option, QString& field) {
        if (is_set(QLatin1String(option)))
            field = value(QLatin1String(option));
    };
    text("category", form.category);
    text("subcategory", form.subcategory);
    text("start", form.start_index);
    text("width", form.index_width);
    text("remove-tokens", form.remove_tokens);
    text("base-tokens", form.base_tokens_left);
    text("scheme", form.map_names);
    // Recorded apart from form.map_names, which may have come from a preset.
    invocation.scheme_given = is_set(QStringLiteral("scheme"));
    if (is_set(QStringLiteral("no-folders")))
        form.rename_folders = false;
    if (is_set(QStringLiteral("no-files")))
        form.rename_files = false;
    // Every --select is kept, in the order given. select_given, not an empty list, is what
    // Output::selection tests.
    invocation.selected = parser.values(parser_option_of(parser_options, u"select"));
    invocation.select_given = is_set(QStringLiteral("select"));
    invocation.json = is_set(QStringLiteral("json"));
    // This option can only turn keeping on, never off what a preset turned on.
    if (is_set(QStringLiteral("keep-library-files")))
        invocation.keep_library_files = true;
    if (is_set(QStringLiteral("rules"))) {
        // A scheme that is not built in comes from the rules file in any detection.
        if (!form.extended_detection && engine::built_in_scheme(form.map_names))
            throw UsageError{
                QStringLiteral("'--rules' gives words to extended detection: add '--detection extended'.")};
        invocation.rules_file = value(QStringLiteral("rules"));
        form.rules_file = invocation.rules_file;
    }
    // Commands that ask nothing reach this point only here, because the loop above skipped them on
    // purpose.
    if (is_set(QStringLiteral("yes"))) {
        if (command.asks_nothing)
            throw UsageError{
                QStringLiteral("The %1 command asks nothing, so '--yes' does not apply.").arg(command.name)};
        invocation.yes = true;
    }
    return invocation;
}

// Answers the window's boxes on the terminal.
class ConsolePrompter : public commands::Prompter
{
public:
    // `yes` comes from --yes.
    ConsolePrompter(Console& console, bool yes)
        : m_console(console)
        , m_yes(yes)
    {}

    // Errors and warnings are both written as "{title}: {text}" on standard error and mark
    // box_shown, which Output::finish turns into EXIT_REFUSED.
    void show_error(const QString& title, const QString& text) override { box(title, text); }
    void show_warning(const QString& title, const QString& text) override { box(title, text); }

    // With --yes the answer is Yes and nothing is written. Standard output is flushed first so
    // earlier output comes before the question. Only an answer that starts with y or Y counts:
    // "yes" is Yes, while "n", an empty line and end of input are No.
    bool ask_yes_no(const QString& title, const QString& text) override
    {
        if (m_yes)
            return true;
        m_console.flush();
        if (!m_console.has_terminal()) {
            write_err(
                m_console,
                title + QStringLiteral(": ") + text +
                    QStringLiteral("\n(no terminal to answer on: taken as No; pass --yes to confirm)\n"));
            return false;
        }
        write_err(m_console, title + QStringLiteral(": ") + text + QStringLiteral(" [y/N] "));
        const std::optional<QByteArray> answer = m_console.read_line();
        return answer && !answer->isEmpty() && (answer->at(0) == 'y' || answer->at(0) == 'Y');
    }

    bool box_shown() const { return m_box_shown; }

private:
    void box(const QString& title, const QString& text)
    {
        m_box_shown = true;
        write_err(m_console, title + QStringLiteral(": ") + text + u'\n');
    }

    Console& m_console;
    bool m_yes;
    bool m_box_shown = false;
};

using Counts = QList<std::pair<const char*, qint64>>;

// untyped is derived: 10 images with 7 typed gives 3 untyped.
Counts explain_counts(const commands::ExplainCounts& c)
{
    return {{"folders", c.folders},
            {"images", c.images},
            {"typed", c.typed},
            {"untyped", c.images - c.typed},
            {"warnings", c.warnings}};
}

// One command's output: log lines or JSON Lines, the outcome counts and
// whether an error line was written; and its end.
class Output
{
    const Invocation& m_invocation;
    Console& m_console;

public:
    Output(const Invocation& invocation, Console& console)
        : m_invocation(invocation)
        , m_console(console)
        , prompter(console, invocation.yes)
    {}

    // Taken by value so the newline can be appended; every event or record becomes exactly one
    // line.
    void bytes(QByteArray bytes)
    {
        bytes += '\n';
        m_console.out(bytes);
    }
    void line(const QString& text) { bytes(engine::encode_bytes(text)); }

    // problems is set for error events in both modes. The counts are tallied only in JSON mode,
    // because only the summary object uses them. In text mode, events that render no line are
    // dropped.
    engine::EventSink sink()
    {
        return [this](const engine::Event& event) {
            if (commands::is_error(event.kind))
                problems = true;
            if (m_invocation.json) {
                counts.add(event.kind);
                bytes(commands::event_json(event));
            } else if (const std::optional<QString> text = commands::render_line(event)) {
                line(*text);
            }
        };
    }

    // The selection --select makes: it ticks rows of the checklist, and the
    // query keeps the ticked rows whose parent is the root, as the window's does.
    commands::SelectionQuery selection() const
    {
        // Each name becomes a ticked row of root.child(name). With root /a and --select x, the row
        // is "/a/x". Without --select the query returns nullopt, meaning no selection.
        return [this](const engine::Path& root) {
            QList<commands::SelectionRow> rows;
            for (const QString& name : m_invocation.selected)
                rows << commands::SelectionRow(root.child(name).text(), true);
            return m_invocation.select_given ? commands::selected_subfolders(rows, root) : std::nullopt;
        };
    }

    // The exit status, after the closing JSON object.
    int finish(bool ran, std::optional<Counts> summary = std::nullopt)
    {
        // A refusal or any box shown gives 2, ahead of error lines, which give 1. The JSON summary
        // is written even on refusal, and its counts default to those the sink tallied.
        const int status = !ran || prompter.box_shown() ? EXIT_REFUSED : problems ? EXIT_PROBLEMS : 0;
        if (m_invocation.json)
            bytes(commands::summary_json(m_invocation.command->name, status,
                                         summary.value_or(counts.members())));
        m_console.flush();
        return status;
    }

    // Public so run_explain can set problems from its warnings.
    bool problems = false;
    commands::OutcomeCounts counts;
    ConsolePrompter prompter;
};

// Extended detection reads with the studio's words, when it has any, for the
// run; the built-in words are in force again after it.
class VocabularyForRun
{
public:
    // Does nothing under standard detection. A missing vocabulary leaves the active one unchanged
    // and marks the run as failed.
    VocabularyForRun(const Invocation& invocation, commands::Prompter& prompter)
    {
        if (!invocation.form.extended_detection)
            return;
        const auto vocabulary = commands::vocabulary_for_run(invocation.rules_file, prompter);
        m_failed = !vocabulary;
        if (vocabulary)
            engine::set_active_map_vocabulary(*vocabulary);
    }
    // Always resets, even when nothing was set. The copy is deleted so the reset happens once.
    ~VocabularyForRun() { engine::set_active_map_vocabulary(nullptr); }
    VocabularyForRun(const VocabularyForRun&) = delete;
    VocabularyForRun& operator=(const VocabularyForRun&) = delete;

    // A broken rules file stops the command like a failed check.
    bool failed() const { return m_failed; }

private:
    bool m_failed = false;
};

engine::Detection detection_of(const Invocation& invocation)
{
    return invocation.form.extended_detection ? engine::Detection::Extended : engine::Detection::Standard;
}

// One name per line. Returns exit status 0.
int write_list(Console& console, const QStringList& names)
{
    for (const QString& name : names)
        console.out(engine::encode_bytes(name) + '\n');
    console.flush();
    return 0;
}

} // namespace

// The vocabulary object lives until the return, so its words stay in force through the whole run
// and are cleared afterwards.
int run_preview(const Invocation& invocation, Console& console)
{
    Output output(invocation, console);
    const VocabularyForRun vocabulary(invocation, output.prompter);
    if (vocabulary.failed())
        return output.finish(false);
    const bool ran =
        commands::run_renamer(invocation.form, false, output.prompter, output.selection(), output.sink());
    return output.finish(ran);
}

int run_apply(const Invocation& invocation, Console& console)
{
    Output output(invocation, console);
    const VocabularyForRun vocabulary(invocation, output.prompter);
    if (vocabulary.failed())
        return output.finish(false);
    const bool ran = commands::run_apply(invocation.form, output.prompter, output.selection(), output.sink(),
                                         invocation.journal);
    return output.finish(ran);
}

// Cleanup builds no vocabulary. The keep list is filled only when keeping was asked for, from the
// preset's list or else from the settings.
int run_cleanup(const Invocation& invocation, Console& console)
{
    Output output(invocation, console);
    commands::SystemTrash trash;
    commands::CleanupOptions keep;
    if (invocation.keep_library_files) {
        keep.keep_library_files = true;
        keep.library_files = invocation.library_files.value_or(state::load_settings().library_files);
    }
    const bool ran = commands::run_cleanup(invocation.form.root_dir, output.prompter, output.selection(),
                                           trash, output.sink(), invocation.journal, 0, keep);
    return output.finish(ran);
}

int run_organize(const Invocation& invocation, Console& console)
{
    Output output(invocation, console);
    const VocabularyForRun vocabulary(invocation, output.prompter);
    if (vocabulary.failed())
        return output.finish(false);
    const bool ran =
        commands::run_organize(invocation.form.root_dir, detection_of(invocation), output.prompter,
                               output.selection(), output.sink(), invocation.journal);
    return output.finish(ran);
}

// Early refusals still pass zeroed explain counts, so the JSON summary carries explain's keys
// rather than the outcome counts.
int run_explain(const Invocation& invocation, Console& console)
{
    Output output(invocation, console);
    const VocabularyForRun vocabulary(invocation, output.prompter);
    if (vocabulary.failed())
        return output.finish(false, explain_counts({}));
    const std::optional<engine::NameScheme> scheme =
        commands::scheme_for_run(invocation.form.map_names, invocation.rules_file, output.prompter);
    if (!scheme)
        return output.finish(false, explain_counts({}));
    const commands::ExplainSink sink = [&](const commands::ExplainEvent& event) {
        if (invocation.json)
            output.bytes(commands::explain_json(event));
        else
            output.line(commands::render_explain_line(event));
    };
    const std::optional<commands::ExplainCounts> found =
        commands::run_explain(invocation.form.root_dir, detection_of(invocation), output.prompter,
                              output.selection(), sink, *scheme);
    // Explain writes through its own sink, so problems is set here and only from warnings: 2
    // warnings give exit status 1.
    output.problems = found && found->warnings > 0;
    return output.finish(found.has_value(), explain_counts(found.value_or(commands::ExplainCounts())));
}

// Any undo result other than Ran exits with 2.
int run_undo(const Invocation& invocation, Console& console)
{
    Output output(invocation, console);
    const commands::UndoResult result =
        commands::run_undo(invocation.form.root_dir, output.prompter, output.sink(), invocation.journal);
    return output.finish(result == commands::UndoResult::Ran);
}

// In JSON mode each history entry is written as its own line and counted in runs. In text mode the
// entry sink stays empty and only the events are written. The command always counts as ran.
int run_history(const Invocation& invocation, Console& console)
{
    Output output(invocation, console);
    qint64 runs = 0;
    commands::HistorySink entries;
    if (invocation.json) {
        entries = [&](const commands::HistoryEntry& entry, const engine::Event& event) {
            ++runs;
            output.bytes(commands::history_json(entry, event));
        };
    }
    commands::run_history(invocation.form.root_dir, output.sink(), invocation.journal, entries);
    return output.finish(true, Counts{{"runs", runs}});
}

// The order of steps matters. Help wins over everything, including parse errors. --version and the
// two lists act only on a good parse. Only after these does parse_arguments build the Invocation.
int run(const QStringList& args, Console& console, const commands::JournalDirectory& journal)
{
    QList<QCommandLineOption> parser_options;
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // parser_options must stay in table order for parser_option_of to work.
    for (const OptionSpec& spec : option_table()) {
        parser_options << parser_option(spec);
        parser.addOption(parser_options.back());
    }
    auto option = [&](const char* name) {
        return parser_option_of(parser_options, QString::fromLatin1(name));
    };
    // A UsageError from options_first is held rather than reported, so --help still works on a
    // broken command line.
    std::optional<UsageError> usage_error;
    bool parsed = false;
    try {
        parsed = parser.parse(options_first(args));
    } catch (const UsageError& e) {
        usage_error = e;
    }
    // After a failed parse, --help and -h are looked for in the raw arguments. For example,
    // "--bogus --help" still shows the usage text.
    const bool help = usage_error || !parsed
                          ? args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))
                          : parser.isSet(option("help"));
    if (help) {
        // With a command, the command's own help.
        const CommandSpec* command = nullptr;
        // After a good parse, the first positional that names a command is used. After a failed
        // parse, only the first argument is tried: "apply --bogus --help" shows apply's help,
        // while "--bogus apply --help" shows the general usage.
        const QStringList words = parsed ? parser.positionalArguments() : args.mid(1);
        for (const QString& word : words) {
            if ((command = find_command(word)) || !parsed)
                break;
        }
        console.out(engine::encode_bytes(command ? command_help(*command) : usage_text()));
        console.flush();
        return 0;
    }
    if (!usage_error && parsed && parser.isSet(option("version"))) {
        console.out(QByteArrayLiteral("tessoran-cli " TESSORAN_VERSION "\n"));
        console.flush();
        return 0;
    }
    if (!usage_error && parsed && parser.isSet(option("list-schemes"))) {
        // An empty --rules value counts as no rules file.
        const QString rules = parser.isSet(option("rules")) ? parser.value(option("rules")) : QString();
        return write_list(console,
                          commands::scheme_names(rules.isEmpty() ? std::nullopt : std::optional(rules)));
    }
    if (!usage_error && parsed && parser.isSet(option("list-presets"))) {
        const state::PresetsRead read = state::load_presets();
        if (read.error) {
            write_err(console, QStringLiteral("Presets: ") + *read.error + u'\n');
            // An unreadable presets file exits with 2, like a refusal.
            return EXIT_REFUSED;
        }
        QStringList names;
        for (const state::Preset& preset : read.presets)
            names << preset.name;
        return write_list(console, names);
    }

    Invocation invocation;
    try {
        // Usage errors from the two earlier stages are rethrown here so that all of them share one
        // message format.
        if (usage_error)
            throw *usage_error;
        if (!parsed)
            throw UsageError{parser.errorText()};
        invocation = parse_arguments(parser, parser_options);
    } catch (const UsageError& e) {
        write_err(console, QStringLiteral("tessoran-cli: ") + e.message +
                               QStringLiteral("\nTry 'tessoran-cli --help'.\n"));
        return EXIT_REFUSED;
    } catch (const Refusal& r) {
        write_err(console, r.title + QStringLiteral(": ") + r.text + u'\n');
        // With --json, a summary line is still written. Its counts are keyed like the command's
        // own summary: explain's counts, history's runs, or else the outcome counts. The command
        // name is the first positional, which is empty when none was given.
        if (parser.isSet(option("json"))) {
            const CommandSpec* command = find_command(parser.positionalArguments().value(0));
            const Counts counts = command && command->name == u"explain" ? explain_counts({})
                                  : command && command->name == u"history"
                                      ? Counts{{"runs", 0}}
                                      : commands::OutcomeCounts().members();
            console.out(commands::summary_json(parser.positionalArguments().value(0), EXIT_REFUSED, counts) +
                        '\n');
        }
        console.flush();
        return EXIT_REFUSED;
    }
    // Set after parsing, because parse_arguments returns a fresh Invocation.
    invocation.journal = journal;
    return invocation.command->run(invocation, console);
}

} // namespace cli
