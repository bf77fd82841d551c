// tessoran-cli: the window's Preview, Apply and Cleanup for scripts and asset
// pipelines. Standard output receives exactly what the Log / Preview box would,
// or with --json the same events as JSON Lines. The commands are the table in
// cli/command_table.h; this is only the process around them.

#include "cli/console.h"
#include "cli/run.h"
#include "engine/fs/console.h"
#include "engine/native_name.h"

#include <QCoreApplication>
#include <QSysInfo>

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

#ifdef TESSORAN_BENCH_NO_JOURNAL
    // Only the benchmark of the journal's cost builds this, for comparison.
    const commands::JournalDirectory journal = QString();
#else
    const commands::JournalDirectory journal;
#endif
    cli::ProcessConsole console;
    return cli::run(args, console, journal);
}
