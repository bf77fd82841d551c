// tessoran-cli: the window's Preview, Apply and Cleanup for scripts and asset
// pipelines. Standard output receives exactly what the Log / Preview box would.

#include "app/commands.h"
#include "engine/path.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

#if defined(Q_OS_WIN)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

constexpr int EXIT_PROBLEMS = 1;
constexpr int EXIT_REFUSED = 2;

const char USAGE[] =
    "Usage:\n"
    "  tessoran-cli preview ROOT [NAMING OPTIONS] [--select NAME]...\n"
    "  tessoran-cli apply   ROOT [NAMING OPTIONS] [--select NAME]... [--yes]\n"
    "  tessoran-cli cleanup ROOT [--select NAME]... [--yes]\n"
    "\n"
    "preview  lists what Apply would rename; nothing on disk changes.\n"
    "apply    renames the variant folders of ROOT and the texture images inside them.\n"
    "cleanup  moves non-image files and nested folders inside the variant folders to the trash.\n"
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
    "\n"
    "Other options:\n"
    "  --select NAME             process only the subfolder ROOT/NAME (repeatable)\n"
    "  --yes                     answer Yes to the confirmation question\n"
    "  -h, --help                show this help\n"
    "\n"
    "Exit status: 0 done without errors; 1 an [ERROR] or [FATAL] line was written;\n"
    "2 usage error, a check of the form failed, or the question was answered No.\n";

enum class Command
{
    Preview,
    Apply,
    Cleanup,
};

struct Options
{
    Command command = Command::Preview;
    commands::FormValues form;
    QStringList selected;
    bool select_given = false;
    bool yes = false;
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

Options parse_arguments(const QStringList& args)
{
    if (args.isEmpty())
        throw UsageError{QStringLiteral("missing command")};
    Options options;
    const QString& command = args.first();
    if (command == u"preview")
        options.command = Command::Preview;
    else if (command == u"apply")
        options.command = Command::Apply;
    else if (command == u"cleanup")
        options.command = Command::Cleanup;
    else
        throw UsageError{QStringLiteral("unknown command '%1'").arg(command)};

    std::optional<QString> root;
    bool options_done = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString arg = args.at(i);
        if (options_done || !arg.startsWith(u"--") || arg == u"--") {
            if (!options_done && arg == u"--") {
                options_done = true;
                continue;
            }
            if (root)
                throw UsageError{QStringLiteral("unexpected argument '%1'").arg(arg)};
            root = arg;
            continue;
        }
        std::optional<QString> inline_value;
        if (const qsizetype eq = arg.indexOf(u'='); eq > 0) {
            inline_value = arg.mid(eq + 1);
            arg = arg.left(eq);
        }
        auto value = [&]() -> QString {
            if (inline_value)
                return *inline_value;
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("option %1 needs a value").arg(arg)};
            return args.at(++i);
        };
        auto flag = [&]() {
            if (inline_value)
                throw UsageError{QStringLiteral("option %1 takes no value").arg(arg)};
        };
        const bool naming = arg != u"--select" && arg != u"--yes";
        if (naming && options.command == Command::Cleanup)
            throw UsageError{QStringLiteral("cleanup takes no option %1").arg(arg)};

        if (arg == u"--mode") {
            const QString mode = value();
            if (mode == u"category" || mode == engine::MODE_CATEGORY_SUBCATEGORY)
                options.form.naming_mode = engine::MODE_CATEGORY_SUBCATEGORY;
            else if (mode == u"group" || mode == engine::MODE_GROUP_EXISTING)
                options.form.naming_mode = engine::MODE_GROUP_EXISTING;
            else
                throw UsageError{QStringLiteral("unknown mode '%1'").arg(mode)};
        } else if (arg == u"--category") {
            options.form.category = value();
        } else if (arg == u"--subcategory") {
            options.form.subcategory = value();
        } else if (arg == u"--start") {
            options.form.start_index = value();
        } else if (arg == u"--width") {
            options.form.index_width = value();
        } else if (arg == u"--remove-tokens") {
            options.form.remove_tokens = value();
        } else if (arg == u"--base-tokens") {
            options.form.base_tokens_left = value();
        } else if (arg == u"--no-folders") {
            flag();
            options.form.rename_folders = false;
        } else if (arg == u"--no-files") {
            flag();
            options.form.rename_files = false;
        } else if (arg == u"--select") {
            options.selected << value();
            options.select_given = true;
        } else if (arg == u"--yes") {
            flag();
            if (options.command == Command::Preview)
                throw UsageError{QStringLiteral("preview asks nothing; --yes does not apply")};
            options.yes = true;
        } else {
            throw UsageError{QStringLiteral("unknown option %1").arg(arg)};
        }
    }
    if (!root)
        throw UsageError{QStringLiteral("missing ROOT")};
    options.form.root_dir = *root;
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
        if (!isatty(fileno(stdin))) {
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

    // Arguments keep their exact bytes, so a root or a --select name that is
    // not valid UTF-8 still names the right folder.
#if defined(Q_OS_WIN)
    const QStringList args = QCoreApplication::arguments().mid(1);
#else
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << engine::decode_bytes(QByteArray(argv[i]));
#endif
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(USAGE, stdout);
        return 0;
    }

    Options options;
    try {
        options = parse_arguments(args);
    } catch (const UsageError& e) {
        write_err(QStringLiteral("tessoran-cli: ") + e.message + QStringLiteral("\n\n") +
                  QString::fromUtf8(USAGE));
        return EXIT_REFUSED;
    }

    bool problems = false;
    const commands::Logger logger = [&problems](const QString& message) {
        if (message.startsWith(u"[ERROR") || message.startsWith(u"[FATAL]"))
            problems = true;
        QByteArray bytes = engine::encode_bytes(message);
        bytes += '\n';
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    };

    // --select ticks rows of the checklist: the query keeps the ticked rows
    // whose parent is the root, as the window's does.
    const commands::SelectionQuery selection = [&options](const engine::Path& root) {
        QList<commands::SelectionRow> rows;
        for (const QString& name : options.selected)
            rows << commands::SelectionRow(root.child(name).text(), true);
        return options.select_given ? commands::selected_subfolders(rows, root) : std::nullopt;
    };

    TerminalPrompter prompter(options.yes);
    bool ran = false;
    switch (options.command) {
    case Command::Preview:
        ran = commands::run_renamer(options.form, false, prompter, selection, logger);
        break;
    case Command::Apply:
        ran = commands::run_apply(options.form, prompter, selection, logger);
        break;
    case Command::Cleanup: {
        commands::SystemTrash trash;
        ran = commands::run_cleanup(options.form.root_dir, prompter, selection, trash, logger);
        break;
    }
    }
    std::fflush(stdout);
    if (!ran || prompter.box_shown())
        return EXIT_REFUSED;
    return problems ? EXIT_PROBLEMS : 0;
}
