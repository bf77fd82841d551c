// tessoran_bench_undo_query: what the window's "Undo last run" button costs
// when it asks whether a root has a run to undo. Fills a journal folder with
// the 100 journals it keeps at most, one of them a large Apply on the root,
// and times the question for that root and for a root without a run, against
// reading every journal whole (what an undo reads to find its run).
//
//   tessoran_bench_undo_query [--work DIR] [--folders 10000] [--files 3] [--runs 15]

#include "commands/commands.h"
#include "commands/journal.h"
#include "commands/undo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;
using engine::Path;

namespace {

// Sorts its copy and takes the element at size/2, so with an even count it returns the upper of
// the two middle values; for example, 4 timings give the third smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One Apply journal on `root`: `folders` folder renames, each followed by
// `files` file renames inside it.
void write_apply(const QString& journal, const Path& root, int folders, int files)
{
    QString error;
    // On failure the writer is empty and the error text is printed; the bench exits rather than
    // time queries against an incomplete journal folder.
    auto writer = commands::JournalWriter::create(journal, u"apply"_s, root, "{}", QString(), &error);
    if (!writer) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    // Each step is recorded before and after as succeeded, folder first and then its files, so one
    // Apply holds folders * (1 + files) changes, e.g. 10000 * 4 = 40000 by default.
    for (int f = 0; f < folders; ++f) {
        engine::Step folder;
        folder.action = engine::Action::Rename;
        folder.event.kind = engine::EventKind::FolderPlanned;
        folder.event.folder = root;
        folder.event.name = u"Bark Mossy %1 2K-PNG"_s.arg(f);
        // Numbers from 1, zero-padded to five digits in base 10: f = 0 gives Wood_Bark_00001.
        folder.event.new_name = u"Wood_Bark_%1"_s.arg(f + 1, 5, 10, QChar(u'0'));
        writer->before_step(folder);
        writer->after_step(folder, folder.event, true);
        for (int i = 0; i < files; ++i) {
            engine::Step file;
            file.action = engine::Action::Rename;
            file.event.kind = engine::EventKind::FilePlanned;
            // The file steps live in the folder under its new name, since the folder's rename was
            // recorded just before them.
            file.event.folder = root.child(folder.event.new_name);
            file.event.name = u"BarkMossy%1_2K-PNG_Map%2.png"_s.arg(f).arg(i);
            file.event.new_name = u"%1_map%2.png"_s.arg(folder.event.new_name).arg(i);
            writer->before_step(file);
            writer->after_step(file, file.event, true);
        }
    }
    writer->finish();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString work = QDir::temp().filePath(u"tessoran-bench-undo-query"_s);
    int folders = 10000;
    int files = 3;
    int runs = 15;
    const QStringList args = app.arguments();
    // Options are read in pairs; an unknown option and its value are skipped, a trailing option
    // without a value is ignored, and a value toInt cannot parse becomes 0.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--work")
            work = args[i + 1];
        else if (args[i] == u"--folders")
            folders = args[i + 1].toInt();
        else if (args[i] == u"--files")
            files = args[i + 1].toInt();
        else if (args[i] == u"--runs")
            runs = args[i + 1].toInt();
    }
    // Starts from an empty work folder so the journal folder holds only the journals written
    // below.
    QDir(work).removeRecursively();
    const QString journal = work + u"/journal"_s;
    const QString root = work + u"/Wood"_s;
    const QString quiet = work + u"/Stone"_s;
    for (const QString& dir : {journal, root, quiet})
        QDir().mkpath(dir);
    // 99 small Applies on other roots plus the large one on the root make the 100 journals that
    // the read below must find.
    for (int i = 0; i < 99; ++i) {
        const QString other = work + u"/other%1"_s.arg(i);
        QDir().mkpath(other);
        write_apply(journal, Path(other), 100, files);
    }
    write_apply(journal, Path(root), folders, files);

    std::vector<double> on_root;
    std::vector<double> on_quiet;
    std::vector<double> whole;
    qint64 changes = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Each timing is taken in nanoseconds and stored in milliseconds.
        const auto found = commands::undoable_run(root, journal);
        on_root.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Keeps the last run's change count for the report, or -1 when no run was found on the
        // root.
        changes = found ? found->changes : -1;

        timer.restart();
        // Stone never gets a journal, so any run found for it makes the timings meaningless and
        // the bench stops.
        if (commands::undoable_run(quiet, journal)) {
            std::fprintf(stderr, "unexpected run on %s\n", qPrintable(quiet));
            return 1;
        }
        on_quiet.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        const std::vector<commands::JournalRun> all = commands::read_journals(journal);
        whole.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (all.size() != 100) {
            std::fprintf(stderr, "%zu journals\n", all.size());
            return 1;
        }
    }
    // The whole read is the reference: the "of whole" column divides each query's median by it.
    const double all_ms = median(whole);
    std::printf(
        "100 journals: 99 Applies of %d changes, one of %lld changes on the root; medians of %d runs\n",
        100 * (1 + files), static_cast<long long>(changes), runs);
    std::printf("%-44s %10s %10s\n", "", "ms", "of whole");
    std::printf("%-44s %10.2f %10.3f\n", "undoable_run, root with a run", median(on_root),
                median(on_root) / all_ms);
    std::printf("%-44s %10.2f %10.3f\n", "undoable_run, root without a run", median(on_quiet),
                median(on_quiet) / all_ms);
    std::printf("%-44s %10.2f %10.3f\n", "read_journals (every journal whole)", all_ms, 1.0);
    QDir(work).removeRecursively();
    return 0;
}
