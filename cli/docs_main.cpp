// tessoran-cli-docs OUTDIR: writes the man pages and the shell completions
// made from the command table, for the build to install.

#include "cli/docs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

// Writes the man pages and shell completions, each under its install name, into one folder.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly one argument is required; anything else prints the usage and exits with 2.
    if (argc != 2) {
        std::fputs("usage: tessoran-cli-docs OUTDIR\n", stderr);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also makes missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "tessoran-cli-docs: cannot make %s\n", argv[1]);
        return 1;
    }
    // Every text is built in full before any file is written.
    const std::pair<const char*, QString> files[] = {
        {"tessoran-cli.1", cli::cli_man_page()},       {"tessoran.1", cli::window_man_page()},
        {"tessoran-cli.bash", cli::bash_completion()}, {"_tessoran-cli", cli::zsh_completion()},
        {"tessoran-cli.fish", cli::fish_completion()},
    };
    for (const auto& [name, text] : files) {
        QFile file(out.filePath(QString::fromLatin1(name)));
        // Truncate replaces any existing content. The first file that fails stops the run with
        // status 1, and files written before it are kept.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
            std::fprintf(stderr, "tessoran-cli-docs: cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
