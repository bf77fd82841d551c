#pragma once

// The commands of tessoran-cli as one table: each command's name, summary,
// the options it takes and the function that runs it. The parser, --help,
// COMMAND --help, the man pages and the shell completions are all made from
// it (cli/docs.h).

#include <QList>
#include <QString>
#include <QStringList>

namespace cli {

struct Invocation;
class Console;

// What the shells complete after an option, or for ROOT.
enum class Completion
{
    None,    // a flag, or free text
    Folder,  // a folder
    File,    // a file
    Values,  // one of `values`
    Schemes, // a scheme's name, as `tessoran-cli --list-schemes` prints them
    Presets, // a preset's name, as `tessoran-cli --list-presets` prints them
};

enum class OptionGroup
{
    Naming, // the window's naming fields: "[NAMING OPTIONS]"
    Other,  // the rest, each shown on its own
    Global, // --help, --version and the lists: no command's own
};

struct OptionSpec
{
    QString name;       // without "--"
    QString short_name; // "h" for -h, or empty
    QString value_name; // "TEXT", "NAME"... or empty for a flag
    QString description;
    OptionGroup group = OptionGroup::Other;
    Completion completion = Completion::None;
    QStringList values; // Completion::Values
    bool repeatable = false;
    // How the synopsis shows its value when not as value_name ("standard|extended").
    QString synopsis_value;
};

enum class RootUse
{
    Required,
    Optional,
};

struct CommandSpec
{
    QString name;
    QString summary; // one line: what the command does
    RootUse root = RootUse::Required;
    // The options it takes, by name. A command that asks no question refuses
    // --yes with its own message when `asks_nothing` is set.
    QStringList options;
    bool asks_nothing = false;
    int (*run)(const Invocation& invocation, Console& console) = nullptr;
};

// Every option in the order the parser checks them: the first option a
// command does not take is the one its message names.
const QList<OptionSpec>& option_table();
// Every command, in the order help lists them.
const QList<CommandSpec>& command_table();

const OptionSpec* find_option(QStringView name);
const CommandSpec* find_command(QStringView name);

// The options of a command in the order help and the synopsis show them.
QList<const OptionSpec*> options_of(const CommandSpec& command);
// The options of a group (Naming, Other or Global) in the order help shows them.
QList<const OptionSpec*> options_in(OptionGroup group);

} // namespace cli
