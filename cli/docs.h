#pragma once

// Everything a user reads about tessoran-cli outside its runs, made from the
// command table: --help, COMMAND --help, the man pages of tessoran-cli and of
// the window, and the bash, zsh and fish completions.

#include "cli/command_table.h"

#include <QString>

namespace cli {

// tessoran-cli --help.
QString usage_text();
// tessoran-cli COMMAND --help.
QString command_help(const CommandSpec& command);
// The synopsis of one command: "ROOT [NAMING OPTIONS] [--select NAME]... [--json]".
QString synopsis(const CommandSpec& command);

// tessoran-cli(1) and tessoran(1), in the man macros of groff.
QString cli_man_page();
QString window_man_page();

// The completions; each completes commands, options, the values of
// --mode, --detection, --scheme and --preset (the last two by asking
// `tessoran-cli --list-schemes` and `--list-presets`), files for --rules and
// folders for ROOT.
QString bash_completion();
QString zsh_completion();
QString fish_completion();

} // namespace cli
