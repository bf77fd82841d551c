#pragma once

// tessoran-cli as a function: the arguments in, the exit status out, every
// byte through a Console. main() runs it on the process's streams; tests run
// it in-process on buffers.

#include "cli/command_table.h"
#include "cli/console.h"
#include "commands/commands.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

inline constexpr int EXIT_PROBLEMS = 1;
inline constexpr int EXIT_REFUSED = 2;

// A command line read: the command and every value it was given, a preset's
// values first and the options over them.
struct Invocation
{
    const CommandSpec* command = nullptr;
    commands::FormValues form;
    QStringList selected;
    bool select_given = false;
    bool yes = false;
    bool json = false;
    bool keep_library_files = false;
    // Cleanup's keep list, when a preset gives one (else settings.json's).
    std::optional<QStringList> library_files;
    std::optional<QString> rules_file;
    bool scheme_given = false;
    commands::JournalDirectory journal;
};

// Runs tessoran-cli with `args` (the program's name first) and returns its
// exit status: 0 done, 1 an error line (explain: a warning), 2 a usage error,
// a failed check, a question answered No. `journal` as in
// commands::run_apply.
int run(const QStringList& args, Console& console, const commands::JournalDirectory& journal = std::nullopt);

// The commands' run functions, as the table names them.
int run_preview(const Invocation& invocation, Console& console);
int run_apply(const Invocation& invocation, Console& console);
int run_cleanup(const Invocation& invocation, Console& console);
int run_organize(const Invocation& invocation, Console& console);
int run_explain(const Invocation& invocation, Console& console);
int run_undo(const Invocation& invocation, Console& console);
int run_history(const Invocation& invocation, Console& console);

} // namespace cli
