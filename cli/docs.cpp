/*
 * Turns the command and option tables into every text the program prints or installs about itself:
 * the usage text, each command's help, two man pages, and completion scripts for bash, zsh and
 * fish. Plain help is laid out to a fixed width by wrap, option_line and synopsis_line. Man pages
 * pass table text through roff and roff_option for groff escaping. The shell scripts are assembled
 * as strings, quoting table text with single_quoted and zsh_description. All of them walk
 * command_table, option_table, options_of and options_in, so a table entry shows up everywhere
 * without edits here.
 */
#include "cli/docs.h"

#include <QStringList>

namespace cli {

using namespace Qt::StringLiterals;

namespace {

// Descriptions start at column 28 of a 104-column line, so each of their lines holds 104 - 28 = 76
// characters.
constexpr qsizetype WIDTH = 104;
constexpr qsizetype OPTION_COLUMN = 28;

const QString PROGRAM = u"tessoran-cli"_s;

const QString EXIT_STATUS = u"0 done without errors; 1 an [ERROR] or [FATAL] line was written (explain: a "
                            u"warning); 2 usage error, a check of the form failed, the question was answered "
                            u"No, or nothing to undo."_s;

const QString ROOT_TEXT =
    u"ROOT is the library's root folder: one subfolder per material variant, each holding "
    u"its texture maps."_s;

// `text` in lines of at most `width` characters, every line after the first
// indented by `indent` spaces; words are never broken.
QString wrap(const QString& text, qsizetype indent, qsizetype first_width, qsizetype width)
{
    // The first line holds first_width characters and later ones width - indent, since the indent
    // is written as spaces. For wrap("start index; default 1", 4, 10, 30), "start" uses 5.
    // "index;" would reach 12 > 10, so a newline and four spaces follow, and the rest fits in 26:
    // "start\n    index; default 1".
    QString out;
    qsizetype room = first_width;
    qsizetype used = 0;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The used > 0 test means a line's first word is always placed, however long, so words are
        // never split.
        if (used > 0 && used + 1 + word.size() > room) {
            out += u'\n' + QString(indent, u' ');
            room = width - indent;
            used = 0;
        } else if (used > 0) {
            out += u' ';
            ++used;
        }
        out += word;
        used += word.size();
    }
    return out;
}

QString option_words(const OptionSpec& o)
{
    QString words = (o.short_name.isEmpty() ? QString() : u'-' + o.short_name + u", "_s) + u"--"_s + o.name;
    if (!o.value_name.isEmpty())
        words += u' ' + (o.synopsis_value.isEmpty() ? o.value_name : o.synopsis_value);
    return words;
}

// "  --mode category|group     naming mode …", the description wrapped in its column.
QString option_line(const OptionSpec& o)
{
    QString head = u"  "_s + option_words(o);
    const QString description = wrap(o.description, OPTION_COLUMN, WIDTH - OPTION_COLUMN, WIDTH);
    // Head plus a two-space gap must fit in 28 columns. "  --mode category|group" is 23 characters
    // and is padded to 28 with the description beside it. "  --detection standard|extended" is 31,
    // so its description starts on the next line, indented 28 spaces.
    if (head.size() + 2 > OPTION_COLUMN)
        return head + u'\n' + QString(OPTION_COLUMN, u' ') + description + u'\n';
    return head.leftJustified(OPTION_COLUMN, u' ') + description + u'\n';
}

QString sentence(const QString& summary)
{
    // Uppercases only the first character so a table summary reads as a sentence; an empty summary
    // is returned as is.
    return summary.isEmpty() ? summary : summary.at(0).toUpper() + summary.mid(1);
}

QStringList synopsis_words(const CommandSpec& command)
{
    QStringList words;
    words << (command.root == RootUse::Required ? u"ROOT"_s : u"[ROOT]"_s);
    // Taking "mode" marks a naming command, whose Naming-group options collapse into one word.
    // Organize takes detection and rules but not mode, so they appear singly as "[--detection
    // standard|extended]" and "[--rules FILE]".
    const bool naming = command.options.contains(u"mode"_s);
    if (naming)
        words << u"[NAMING OPTIONS]"_s;
    for (const OptionSpec* o : options_of(command)) {
        if (naming && o->group == OptionGroup::Naming)
            continue;
        QString word = u"[--"_s + o->name;
        if (!o->value_name.isEmpty())
            word += u' ' + (o->synopsis_value.isEmpty() ? o->value_name : o->synopsis_value);
        word += u']';
        if (o->repeatable)
            word += u"..."_s;
        words << word;
    }
    return words;
}

QString synopsis_line(const QString& lead, const CommandSpec& command)
{
    // Words follow the lead until one would pass WIDTH; that word starts a new line indented by
    // the lead's length, so continued words line up under the first.
    QString line = lead;
    qsizetype used = lead.size();
    for (const QString& word : synopsis_words(command)) {
        if (used + 1 + word.size() > WIDTH) {
            line += u'\n' + QString(lead.size(), u' ') + word;
            used = lead.size() + word.size();
        } else {
            line += (used == lead.size() && lead.endsWith(u' ') ? QString() : u" "_s) + word;
            used += 1 + word.size();
        }
    }
    return line + u'\n';
}

// With the current table this is "organize", 8 characters.
qsizetype longest_command()
{
    qsizetype longest = 0;
    for (const CommandSpec& c : command_table())
        longest = std::max(longest, c.name.size());
    return longest;
}

// --- groff ---------------------------------------------------------------------------

// Text as a man page shows it: backslashes and hyphens escaped, no line
// beginning with a control character.
QString roff(const QString& text)
{
    // Backslash becomes \e and hyphen \-, so groff prints a literal backslash and a minus sign
    // instead of reading an escape or a hyphen.
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += u"\\e"_s;
        else if (c == u'-')
            out += u"\\-"_s;
        else
            out += c;
    }
    // A leading dot or apostrophe would make groff read the line as a request; the zero-width \&
    // in front prevents that. Only the first character of the whole text is checked.
    if (out.startsWith(u'.') || out.startsWith(u'\''))
        out.prepend(u"\\&"_s);
    return out;
}

QString roff_option(const OptionSpec& o)
{
    // Each option becomes a .TP tagged paragraph: names in bold, the value in italic, the
    // description as the indented body.
    QString head = u".TP\n"_s;
    if (!o.short_name.isEmpty())
        head += u"\\fB\\-"_s + o.short_name + u"\\fR, "_s;
    head += u"\\fB\\-\\-"_s + roff(o.name) + u"\\fR"_s;
    if (!o.value_name.isEmpty())
        head += u" \\fI"_s + roff(o.synopsis_value.isEmpty() ? o.value_name : o.synopsis_value) + u"\\fR"_s;
    return head + u'\n' + roff(o.description) + u'\n';
}

const QString FILES_SECTION = uR"~(.SH FILES
.TP
.I ~/.pellucar_tessoran/map_rules.json
A studio's own map words and map\-name schemes (\fB\-\-rules\fR gives another file).
.TP
.I ~/.pellucar_tessoran/presets.json
The presets saved in the window, which \fB\-\-preset\fR reads.
.TP
.I ~/.pellucar_tessoran/settings.json
The window's remembered choices and Cleanup's list of a library's own files.
.TP
.I ~/.pellucar_tessoran/journal/
The undo journals of Apply, Cleanup and Organize, one per run; the 100 newest are kept.
)~"_s;

// --- shells --------------------------------------------------------------------------

QStringList option_names(const CommandSpec& command)
{
    // --help is appended by hand because it is a Global option that no command lists.
    QStringList names;
    for (const OptionSpec* o : options_of(command))
        names << u"--"_s + o->name;
    names << u"--help"_s;
    return names;
}

// Every value-taking option in the whole table; bash skips the word after any of them while
// looking for the command.
QStringList options_with_values()
{
    QStringList names;
    for (const OptionSpec& o : option_table()) {
        if (!o.value_name.isEmpty())
            names << u"--"_s + o.name;
    }
    return names;
}

QStringList command_names()
{
    QStringList names;
    for (const CommandSpec& c : command_table())
        names << c.name;
    return names;
}

QStringList global_names()
{
    QStringList names;
    for (const OptionSpec* o : options_in(OptionGroup::Global))
        names << u"--"_s + o->name;
    return names;
}

// A text in single quotes for a POSIX shell.
QString single_quoted(const QString& text)
{
    // Each quote inside becomes '\'' (close, escaped quote, reopen), so "command's" comes out as
    // 'command'\''s'.
    QString out = text;
    return u'\'' + out.replace(u'\'', u"'\\''"_s) + u'\'';
}

QString zsh_description(const QString& text)
{
    QString out = text;
    // Backslashes are escaped first so the ones added for brackets and colons are not doubled; an
    // unescaped bracket or colon would end the description or split the _arguments spec.
    out.replace(u'\\', u"\\\\"_s).replace(u'[', u"\\["_s).replace(u']', u"\\]"_s).replace(u':', u"\\:"_s);
    return out;
}

QString first_clause(const QString& description)
{
    // Cuts at the first "; ", so "start index; default 1" becomes "start index".
    const qsizetype cut = description.indexOf(u"; "_s);
    return cut < 0 ? description : description.left(cut);
}

} // namespace

QString synopsis(const CommandSpec& command)
{
    return synopsis_words(command).join(u' ');
}

QString usage_text()
{
    // The synopses line up on the common length of a command's name; a longer
    // name pushes its own line on.
    constexpr qsizetype SYNOPSIS_NAME_WIDTH = 7;
    // The summary list pads names to this width and wraps summaries with an indent of name_width +
    // 1, so continuation lines start under the summary.
    const qsizetype name_width = longest_command();
    QString text = u"Usage:\n"_s;
    // leftJustified pads but never truncates; in the current table only "organize", at 8, is
    // longer than 7.
    for (const CommandSpec& c : command_table())
        text += synopsis_line(
            u"  "_s + PROGRAM + u' ' + c.name.leftJustified(SYNOPSIS_NAME_WIDTH, u' ') + u' ', c);
    text += u"  "_s + PROGRAM + u" COMMAND --help | --version | --list-schemes | --list-presets\n\n"_s;
    for (const CommandSpec& c : command_table())
        text += c.name.leftJustified(name_width, u' ') + u' ' +
                wrap(c.summary, name_width + 1, WIDTH - name_width - 1, WIDTH) + u'\n';
    text += u"\nNaming options (read exactly as the main window reads its fields):\n"_s;
    for (const OptionSpec* o : options_in(OptionGroup::Naming))
        text += option_line(*o);
    text += u"\nOther options:\n"_s;
    for (const OptionSpec* o : options_in(OptionGroup::Other))
        text += option_line(*o);
    for (const OptionSpec* o : options_in(OptionGroup::Global))
        text += option_line(*o);
    text += u'\n' + wrap(u"Exit status: "_s + EXIT_STATUS, 0, WIDTH, WIDTH) + u'\n';
    return text;
}

QString command_help(const CommandSpec& command)
{
    QString text = synopsis_line(u"Usage: "_s + PROGRAM + u' ' + command.name + u' ', command);
    text += u'\n' + wrap(sentence(command.summary), 0, WIDTH, WIDTH) + u'\n';
    if (command.root == RootUse::Required || command.root == RootUse::Optional)
        text += wrap(ROOT_TEXT, 0, WIDTH, WIDTH) + u'\n';
    text += u"\nOptions:\n"_s;
    for (const OptionSpec* o : options_of(command))
        text += option_line(*o);
    // --help is in no command's list, so it is added last under every command's options.
    text += option_line(*find_option(u"help"));
    text += u'\n' + wrap(u"Exit status: "_s + EXIT_STATUS, 0, WIDTH, WIDTH) + u'\n';
    return text;
}

QString cli_man_page()
{
    // TESSORAN_VERSION is joined to the literals around it by string-literal concatenation, so it
    // must expand to a string literal.
    QString page = u".TH TESSORAN\\-CLI 1 \"\" \"tessoran\\-cli " TESSORAN_VERSION "\" \"User Commands\"\n"_s;
    page += u".SH NAME\ntessoran\\-cli \\- bring a texture library to one naming scheme from a terminal\n"_s;
    page += u".SH SYNOPSIS\n"_s;
    for (const CommandSpec& c : command_table()) {
        page += u".B tessoran\\-cli "_s + c.name + u'\n';
        // .br breaks the line so each command's synopsis stands on its own.
        page += roff(synopsis(c)) + u"\n.br\n"_s;
    }
    page +=
        u".B tessoran\\-cli\n\\-\\-help | \\-\\-version | \\-\\-list\\-schemes | \\-\\-list\\-presets\n"_s;
    page += uR"~(.SH DESCRIPTION
.B tessoran\-cli
runs the commands of the Pellucar \- Tessoran window from a terminal or a script, with the same rules.
Standard output receives exactly the lines the window's Log / Preview box would show, or with
\fB\-\-json\fR the same events as JSON Lines.
Problems with the form go to standard error as \fItitle\fR: \fItext\fR.
)~"_s;
    page += roff(ROOT_TEXT) + u'\n';
    page += u".SH COMMANDS\n"_s;
    for (const CommandSpec& c : command_table()) {
        // One .TP entry per command: name and synopsis as the tag, the summary as a capitalised
        // sentence below.
        page += u".TP\n\\fB"_s + c.name + u"\\fR "_s + roff(synopsis(c)) + u'\n' + roff(sentence(c.summary)) +
                u'\n';
    }
    page += u".SH NAMING OPTIONS\nRead exactly as the main window reads its fields.\n"_s;
    for (const OptionSpec* o : options_in(OptionGroup::Naming))
        page += roff_option(*o);
    page += u".SH OTHER OPTIONS\n"_s;
    for (const OptionSpec* o : options_in(OptionGroup::Other))
        page += roff_option(*o);
    for (const OptionSpec* o : options_in(OptionGroup::Global))
        page += roff_option(*o);
    page += u".SH EXIT STATUS\n"_s + roff(EXIT_STATUS) + u'\n';
    page += FILES_SECTION;
    page += u".SH SEE ALSO\n.BR tessoran (1)\n"_s;
    return page;
}

QString window_man_page()
{
    // This page is fixed text apart from the version and the shared FILES_SECTION; it reads
    // neither table.
    QString page = u".TH TESSORAN 1 \"\" \"tessoran " TESSORAN_VERSION "\" \"User Commands\"\n"_s;
    page += uR"~(.SH NAME
tessoran \- bring a texture library to one naming scheme
.SH SYNOPSIS
.B tessoran
.SH DESCRIPTION
.B tessoran
opens the Pellucar \- Tessoran window. Choose a library's root folder, whose subfolders are the
material variants, tick the subfolders to process, and choose how they are named:
by a Category and Subcategory you type, numbered in order, or by a cleaned form of each folder's own
name, numbered per group. The texture maps inside are named after their folder and their map type,
detected from words such as \fIalbedo\fR, \fInrm\fR or \fIrough\fR, in the pattern and words of the
chosen \fBMap names\fR scheme (tessoran, unreal, unity, godot, gltf, or a studio's own).
.PP
\fBPreview changes\fR lists every rename without changing anything; \fBApply changes\fR asks, then
renames; \fBCleanup folders\fR moves other files and nested folders to the trash;
\fBOrganize folders\fR puts every material in a folder of its own; \fBUndo last run\fR reverses the
newest of them. Nothing is ever overwritten: a name that is taken is skipped and reported.
.PP
A \fBPreset\fR keeps every value of the form under a name: choose it to fill the form,
\fBSave...\fR to keep the form as it is, \fBDelete\fR to remove it. The same presets serve
\fBtessoran\-cli \-\-preset\fR.
)~"_s;
    page += FILES_SECTION;
    page += u".SH SEE ALSO\n.BR tessoran\\-cli (1)\n"_s;
    return page;
}

QString bash_completion()
{
    QString script = u"# bash completion for tessoran-cli, made from its table of commands.\n\n"_s;
    script += u"_tessoran_cli()\n{\n"_s;
    script += uR"~(    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local command= i
    # The command is the first word that is neither an option nor an option's value.
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
)~"_s;
    // One case pattern of all value-taking options, whose branch skips the next word, so "group"
    // after --mode is not taken for the command.
    script += u"            "_s + options_with_values().join(u'|') + u") ((i++)) ;;\n"_s;
    script += uR"~(            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done
    local IFS=$'\n'
    case $prev in
)~"_s;
    // Only options with a value get a branch for the word after them; each branch fills COMPREPLY
    // and returns, while a flag is followed by nothing to complete.
    for (const OptionSpec& o : option_table()) {
        if (o.value_name.isEmpty())
            continue;
        script += u"        --"_s + o.name + u")\n"_s;
        switch (o.completion) {
        case Completion::Values:
            // Values are joined by newlines; with IFS set to a newline above, compgen splits the
            // list by line.
            script += u"            COMPREPLY=($(compgen -W "_s + single_quoted(o.values.join(u'\n')) +
                      u" -- \"$cur\"))\n"_s;
            break;
        case Completion::File:
            script +=
                u"            compopt -o filenames 2>/dev/null\n            COMPREPLY=($(compgen -f -- \"$cur\"))\n"_s;
            break;
        case Completion::Folder:
            script +=
                u"            compopt -o filenames 2>/dev/null\n            COMPREPLY=($(compgen -d -- \"$cur\"))\n"_s;
            break;
        case Completion::Schemes:
        case Completion::Presets: {
            const QString list =
                o.completion == Completion::Schemes ? u"--list-schemes"_s : u"--list-presets"_s;
            // Runs the program being completed, named by COMP_WORDS[0], for its scheme or preset
            // names one per line, then quotes each reply with printf %q so names with spaces
            // survive.
            script += u"            COMPREPLY=($(compgen -W \"$(\"${COMP_WORDS[0]}\" "_s + list +
                      u" 2>/dev/null)\" -- \"$cur\"))\n"_s;
            script +=
                u"            for i in \"${!COMPREPLY[@]}\"; do COMPREPLY[i]=$(printf '%q' \"${COMPREPLY[i]}\"); done\n"_s;
            break;
        }
        case Completion::None:
            script += u"            COMPREPLY=()\n"_s;
            break;
        }
        script += u"            return ;;\n"_s;
    }
    // Before a command is seen, a dash word completes to the Global options and any other word to
    // a command name.
    script += u"    esac\n    if [[ -z $command ]]; then\n        if [[ $cur == -* ]]; then\n"_s;
    script += u"            COMPREPLY=($(compgen -W "_s + single_quoted(global_names().join(u'\n')) +
              u" -- \"$cur\"))\n"_s;
    script += u"        else\n            COMPREPLY=($(compgen -W "_s +
              single_quoted(command_names().join(u'\n')) +
              u" -- \"$cur\"))\n        fi\n        return\n    fi\n"_s;
    script += u"    if [[ $cur == -* ]]; then\n        local options\n        case $command in\n"_s;
    // Once the command is known, a dash word completes to that command's options plus --help;
    // otherwise ROOT completes as a folder.
    for (const CommandSpec& c : command_table()) {
        script += u"            "_s + c.name + u") options="_s + single_quoted(option_names(c).join(u'\n')) +
                  u" ;;\n"_s;
    }
    script += uR"~(            *) options= ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # ROOT: a folder.
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$cur"))
}
complete -F _tessoran_cli tessoran-cli
)~"_s;
    return script;
}

QString zsh_completion()
{
    QString script =
        u"#compdef tessoran-cli\n# zsh completion for tessoran-cli, made from its table of commands.\n\n"_s;
    // _tessoran_cli_list runs tessoran-cli with the list option given, splits its output into
    // lines and adds each as a candidate.
    script += uR"~(_tessoran_cli_list() {
  local -a names
  names=(${(f)"$(_call_program names tessoran-cli $1 2>/dev/null)"})
  compadd -a names
}

_tessoran-cli() {
  local curcontext=$curcontext state line
  local -a commands
  commands=(
)~"_s;
    for (const CommandSpec& c : command_table())
        script += u"    "_s + single_quoted(c.name + u':' + c.summary) + u'\n';
    script += u"  )\n  _arguments -C \\\n"_s;
    for (const OptionSpec* o : options_in(OptionGroup::Global)) {
        const QString names =
            o->short_name.isEmpty() ? u"--"_s + o->name : u"{-"_s + o->short_name + u",--"_s + o->name + u'}';
        // '(- *)' makes a Global option exclusive: once given, zsh offers no other option or
        // argument.
        script += u"    '(- *)'"_s + names +
                  single_quoted(u'[' + zsh_description(first_clause(o->description)) + u']') + u" \\\n"_s;
    }
    // Both specs switch to states; the '*::' form narrows the words so that $words[1] is the
    // command in the argument state.
    script += uR"~(    '1:command:->command' \
    '*::argument:->argument'
  case $state in
    command) _describe -t commands 'tessoran-cli command' commands ;;
    argument)
      case $words[1] in
)~"_s;
    for (const CommandSpec& c : command_table()) {
        script += u"        "_s + c.name + u")\n          _arguments \\\n"_s;
        for (const OptionSpec* o : options_of(c)) {
            // A leading * lets zsh offer a repeatable option again.
            QString spec = (o->repeatable ? u"*--"_s : u"--"_s) + o->name + u'[' +
                           zsh_description(first_clause(o->description)) + u']';
            if (!o->value_name.isEmpty()) {
                // The spec goes on as ":message:action", the message being the lower-cased
                // value_name such as "text"; a lone space as action shows the message and
                // completes nothing.
                spec += u':' + o->value_name.toLower() + u':';
                switch (o->completion) {
                case Completion::Values:
                    spec += u'(' + o->values.join(u' ') + u')';
                    break;
                case Completion::File:
                    spec += u"_files"_s;
                    break;
                case Completion::Folder:
                    spec += u"_files -/"_s;
                    break;
                case Completion::Schemes:
                    spec += u"_tessoran_cli_list --list-schemes"_s;
                    break;
                case Completion::Presets:
                    spec += u"_tessoran_cli_list --list-presets"_s;
                    break;
                case Completion::None:
                    spec += u' ';
                    break;
                }
            }
            script += u"            "_s + single_quoted(spec) + u" \\\n"_s;
        }
        script += u"            '(- *)'{-h,--help}'[show the command'\\''s help]' \\\n"_s;
        // '1:' makes ROOT a required first argument, '::' an optional one, as for history.
        script += c.root == RootUse::Required ? u"            '1:root folder:_files -/'\n"_s
                                              : u"            '::root folder:_files -/'\n"_s;
        script += u"          ;;\n"_s;
    }
    script += uR"~(      esac
      ;;
  esac
}

_tessoran-cli "$@"
)~"_s;
    return script;
}

QString fish_completion()
{
    QString script = u"# fish completion for tessoran-cli, made from its table of commands.\n\n"_s;
    const QString commands = command_names().join(u' ');
    // complete -f turns off fish's default file completion, so only the listed candidates appear.
    script += u"complete -c tessoran-cli -f\n"_s;
    for (const CommandSpec& c : command_table()) {
        script += u"complete -c tessoran-cli -n __fish_use_subcommand -a "_s + c.name + u" -d "_s +
                  single_quoted(c.summary).replace(u"'\\''"_s, u"\\'"_s) + u'\n';
    }
    // Global options are offered only while no command has been given.
    for (const OptionSpec* o : options_in(OptionGroup::Global)) {
        script += u"complete -c tessoran-cli -n __fish_use_subcommand"_s +
                  (o->short_name.isEmpty() ? QString() : u" -s "_s + o->short_name) + u" -l "_s + o->name +
                  u" -d "_s + single_quoted(first_clause(o->description)).replace(u"'\\''"_s, u"\\'"_s) +
                  u'\n';
    }
    for (const OptionSpec& o : option_table()) {
        if (o.group == OptionGroup::Global)
            continue;
        // The commands taking this option form the condition, so --scheme is offered only after
        // preview, apply or explain.
        QStringList takers;
        for (const CommandSpec& c : command_table()) {
            if (c.options.contains(o.name))
                takers << c.name;
        }
        QString line = u"complete -c tessoran-cli -n '__fish_seen_subcommand_from "_s + takers.join(u' ') +
                       u"' -l "_s + o.name;
        if (!o.value_name.isEmpty()) {
            switch (o.completion) {
            case Completion::Values:
                // -x requires a value and suppresses files, offering the listed values; -r -F
                // requires a value and completes file names.
                line += u" -x -a "_s + single_quoted(o.values.join(u' '));
                break;
            case Completion::File:
                line += u" -r -F"_s;
                break;
            case Completion::Folder:
                line += u" -x -a '(__fish_complete_directories)'"_s;
                break;
            case Completion::Schemes:
                line += u" -x -a '(tessoran-cli --list-schemes 2>/dev/null)'"_s;
                break;
            case Completion::Presets:
                line += u" -x -a '(tessoran-cli --list-presets 2>/dev/null)'"_s;
                break;
            case Completion::None:
                line += u" -x"_s;
                break;
            }
        }
        script += line + u" -d "_s +
                  single_quoted(first_clause(o.description)).replace(u"'\\''"_s, u"\\'"_s) + u'\n';
    }
    // After any command, -h/--help and a folder for ROOT are offered.
    script += u"complete -c tessoran-cli -n '__fish_seen_subcommand_from "_s + commands +
              u"' -s h -l help -d 'show the command\\'s help'\n"_s;
    script += u"complete -c tessoran-cli -n '__fish_seen_subcommand_from "_s + commands +
              u"' -x -a '(__fish_complete_directories)'\n"_s;
    return script;
}

} // namespace cli
