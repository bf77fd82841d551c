/*
 * Builds, once per process, the option table and the command table that the parser and the help,
 * man page and completion writers read, and looks entries up in them. Each table is made by a
 * local factory on the first call to option_table or command_table and is then held in a
 * function-level static. As a result, every pointer that find_option, find_command, options_of and
 * options_in hand out stays valid for the rest of the program. Commands name their options as
 * plain strings, and the order help shows them in comes from HELP_ORDER, not from a command's list
 * or the table.
 */
#include "cli/command_table.h"

#include "cli/run.h"

namespace cli {

namespace {

// Fills one OptionSpec. short_name, repeatable and synopsis_value keep their defaults here; the
// caller sets them through back() on the entry just appended. Names are read as Latin-1 and
// descriptions as UTF-8.
OptionSpec option(const char* name,
                  const char* value_name,
                  const char* description,
                  OptionGroup group,
                  Completion completion = Completion::None,
                  QStringList values = {})
{
    OptionSpec o;
    o.name = QString::fromLatin1(name);
    o.value_name = QString::fromLatin1(value_name);
    o.description = QString::fromUtf8(description);
    o.group = group;
    o.completion = completion;
    o.values = std::move(values);
    return o;
}

// Order matters: option_table keeps this order, and the parser checks options in it, so the first
// option a command does not take is the one its refusal names.
QList<OptionSpec> make_options()
{
    using G = OptionGroup;
    QList<OptionSpec> o;
    o << option(
        "mode", "MODE",
        "naming mode: category or group (also category_subcategory, group_existing); default category",
        G::Naming, Completion::Values,
        {QStringLiteral("category"), QStringLiteral("group"), QStringLiteral("category_subcategory"),
         QStringLiteral("group_existing")});
    // back() is the mode entry just appended; the synopsis shows "category|group" instead of MODE,
    // naming two of the four accepted values.
    o.back().synopsis_value = QStringLiteral("category|group");
    o << option("category", "TEXT", "Category (category mode)", G::Naming);
    o << option("subcategory", "TEXT", "Subcategory (category mode)", G::Naming);
    o << option("start", "TEXT", "start index; default 1", G::Naming);
    o << option("width", "TEXT", "index width (digits); default 2", G::Naming);
    o << option("remove-tokens", "TEXT", "comma-separated tokens to drop from folder names (group mode)",
                G::Naming);
    o << option("base-tokens", "TEXT", "base tokens from left, 0 for all (group mode); default 2", G::Naming);
    o << option("no-folders", "", "do not rename the variant folders", G::Naming);
    o << option("no-files", "", "do not rename the image files", G::Naming);
    o << option("detection", "MODE",
                "how map types are read (preview, apply, organize, explain); default standard", G::Naming,
                Completion::Values, {QStringLiteral("standard"), QStringLiteral("extended")});
    o.back().synopsis_value = QStringLiteral("standard|extended");
    o << option("rules", "FILE",
                "a studio's own map words and map names for extended detection (preview, apply, organize, "
                "explain); default ~/.pellucar_tessoran/map_rules.json when it exists",
                G::Naming, Completion::File);
    o << option("scheme", "NAME",
                "the map names the images are given (preview, apply, explain): tessoran (the default, "
                "{folder}_{type}), unreal, unity, godot, gltf, or a scheme of the rules file",
                G::Naming, Completion::Schemes);
    o << option("keep-library-files", "",
                "cleanup keeps licences, material and scene files and metadata (the list is library_files "
                "in ~/.pellucar_tessoran/settings.json)",
                G::Other);
    o << option("yes", "", "answer Yes to the confirmation question", G::Other);
    o << option("select", "NAME", "process only the subfolder ROOT/NAME (repeatable)", G::Other);
    // Lets --select be given more than once; the synopsis shows "[--select NAME]..." and zsh
    // completion offers it again.
    o.back().repeatable = true;
    o << option("preset", "NAME",
                "start from the values of a preset saved in the window (~/.pellucar_tessoran/presets.json); "
                "options given override the preset's",
                G::Other, Completion::Presets);
    o << option("json", "",
                "write JSON Lines to standard output instead of the log text: one object per event, then one "
                "with the counts and exit status",
                G::Other);
    o << option("list-schemes", "", "print the names --scheme takes, one a line", G::Global);
    o << option("list-presets", "", "print the names --preset takes, one a line", G::Global);
    o << option("version", "", "print the version", G::Global);
    o << option("help", "", "show this help, or with a command the command's own", G::Global);
    // Gives --help the short form -h, which find_option also matches.
    o.back().short_name = QStringLiteral("h");
    return o;
}

// Fills one CommandSpec; asks_nothing stays false unless the caller sets it on back(). The option
// names are not checked against the option table here.
CommandSpec command(const char* name,
                    const char* summary,
                    RootUse root,
                    QStringList options,
                    int (*run)(const Invocation&, Console&))
{
    CommandSpec c;
    c.name = QString::fromLatin1(name);
    c.summary = QString::fromUtf8(summary);
    c.root = root;
    c.options = std::move(options);
    c.run = run;
    return c;
}

// Builds the command list in the order help lists it. Each command's names decide which options it
// accepts and shows, but their order here does not affect display, since options_of re-sorts them
// by HELP_ORDER.
QList<CommandSpec> make_commands()
{
    // The naming fields shared by preview and apply; because the list holds "mode", synopsis_words
    // folds these into "[NAMING OPTIONS]".
    const QStringList naming = {
        QStringLiteral("mode"),        QStringLiteral("category"),   QStringLiteral("subcategory"),
        QStringLiteral("start"),       QStringLiteral("width"),      QStringLiteral("remove-tokens"),
        QStringLiteral("base-tokens"), QStringLiteral("no-folders"), QStringLiteral("no-files"),
        QStringLiteral("detection"),   QStringLiteral("rules"),      QStringLiteral("scheme")};
    const QString select = QStringLiteral("select");
    const QString json = QStringLiteral("json");
    const QString yes = QStringLiteral("yes");
    const QString preset = QStringLiteral("preset");
    QList<CommandSpec> c;
    c << command("preview", "lists what Apply would rename; nothing on disk changes.", RootUse::Required,
                 naming + QStringList{select, preset, json}, &run_preview);
    // Preview takes no --yes; with asks_nothing set it refuses --yes with its own message, as
    // history does below.
    c.back().asks_nothing = true;
    c << command("apply", "renames the variant folders of ROOT and the texture images inside them.",
                 RootUse::Required, naming + QStringList{select, preset, yes, json}, &run_apply);
    c << command(
        "cleanup", "moves non-image files and nested folders inside the variant folders to the trash.",
        RootUse::Required, {select, QStringLiteral("keep-library-files"), preset, yes, json}, &run_cleanup);
    c << command("organize",
                 "puts every material in a folder of its own directly under ROOT, its maps directly inside.",
                 RootUse::Required,
                 {QStringLiteral("detection"), QStringLiteral("rules"), select, preset, yes, json},
                 &run_organize);
    c << command("explain",
                 "tells how the map type of every image is read, and warns of what Apply would skip.",
                 RootUse::Required,
                 {QStringLiteral("detection"), QStringLiteral("rules"), QStringLiteral("scheme"), select,
                  preset, json},
                 &run_explain);
    c << command("undo",
                 "reverses the most recent Apply, Cleanup or Organize on ROOT that has not been undone.",
                 RootUse::Required, {yes, json}, &run_undo);
    // The only command whose ROOT is optional: its synopsis shows "[ROOT]" and zsh completes the
    // folder as an optional argument.
    c << command("history", "lists the journaled runs (on ROOT only, when given), newest first.",
                 RootUse::Optional, {json}, &run_history);
    c.back().asks_nothing = true;
    return c;
}

// The order help shows the options of each group in.
const QStringList HELP_ORDER = {
    QStringLiteral("mode"),         QStringLiteral("category"),
    QStringLiteral("subcategory"),  QStringLiteral("start"),
    QStringLiteral("width"),        QStringLiteral("remove-tokens"),
    QStringLiteral("base-tokens"),  QStringLiteral("no-folders"),
    QStringLiteral("no-files"),     QStringLiteral("detection"),
    QStringLiteral("rules"),        QStringLiteral("scheme"),
    QStringLiteral("select"),       QStringLiteral("keep-library-files"),
    QStringLiteral("preset"),       QStringLiteral("yes"),
    QStringLiteral("json"),         QStringLiteral("list-schemes"),
    QStringLiteral("list-presets"), QStringLiteral("version"),
    QStringLiteral("help"),
};

} // namespace

const QList<OptionSpec>& option_table()
{
    // Built on the first call under C++'s thread-safe local-static initialisation and never
    // changed afterwards, so references into it stay valid.
    static const QList<OptionSpec> table = make_options();
    return table;
}

const QList<CommandSpec>& command_table()
{
    static const QList<CommandSpec> table = make_commands();
    return table;
}

// Linear search on the long name without dashes, then on the short name: find_option("h") returns
// the help entry, and an unknown name gives nullptr. The isEmpty check stops an empty query from
// matching the first option that has no short form.
const OptionSpec* find_option(QStringView name)
{
    for (const OptionSpec& o : option_table()) {
        if (o.name == name || (!o.short_name.isEmpty() && o.short_name == name))
            return &o;
    }
    return nullptr;
}

// Linear search by exact name; nullptr when no command has it, e.g. a misspelt command.
const CommandSpec* find_command(QStringView name)
{
    for (const CommandSpec& c : command_table()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// Walks HELP_ORDER rather than command.options, so the result follows help order. For apply it
// starts mode, category, subcategory and ends select, preset, yes, json. An option a command lists
// but HELP_ORDER lacks is left out. Every HELP_ORDER name must exist in the option table, since
// find_option's result is stored unchecked.
QList<const OptionSpec*> options_of(const CommandSpec& command)
{
    QList<const OptionSpec*> list;
    for (const QString& name : HELP_ORDER) {
        if (command.options.contains(name))
            list << find_option(name);
    }
    return list;
}

// Same walk over HELP_ORDER, keeping options of the given group; find_option is dereferenced
// directly, which relies on every HELP_ORDER name being in the option table.
QList<const OptionSpec*> options_in(OptionGroup group)
{
    QList<const OptionSpec*> list;
    for (const QString& name : HELP_ORDER) {
        const OptionSpec* o = find_option(name);
        if (o->group == group)
            list << o;
    }
    return list;
}

} // namespace cli
