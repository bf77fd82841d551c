/*
 * Gathers small helpers the commands share: choosing the journal folder, closing a run's journal
 * and pruning old ones, building and sending events, testing whether a name is taken, and writing
 * the selected subfolders into journal options.
 */
#include "commands/support.h"

#include "commands/journal.h"
#include "commands/json_text.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace commands {

QString journal_folder(const JournalDirectory& journal)
{
    // A given directory is used as it is, even when empty; otherwise journal_directory() supplies
    // the default.
    return journal ? *journal : journal_directory();
}

QString journal_source(const JournalDirectory& journal)
{
    const QString directory = journal_folder(journal);
    // Reading falls back to journal_directory() when writing is switched off with an empty folder.
    return directory.isEmpty() ? journal_directory() : directory;
}

void end_journal(std::unique_ptr<JournalWriter>& writer)
{
    if (!writer)
        return;
    // The folder is read before reset() destroys the writer, and pruning happens only after
    // finish().
    const QString directory = QFileInfo(writer->file_path()).path();
    writer->finish();
    writer.reset();
    keep_newest_journals(directory);
}

QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

void report(const EventSink& sink, engine::EventKind kind, const QString& text)
{
    engine::Event event;
    event.kind = kind;
    event.text = text;
    sink(event);
}

void report(const EventSink& sink, CommandKind kind, const QString& text)
{
    report(sink, event_kind(kind), text);
}

void report_item(
    const EventSink& sink, CommandKind kind, const Path& path, bool is_folder, const QString& text)
{
    engine::Event event;
    event.kind = event_kind(kind);
    event.path = path;
    event.is_folder = is_folder;
    event.text = text;
    sink(event);
}

bool name_taken(const Path& path)
{
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path.native(), ec);
    // symlink_status does not follow links, so a dangling link counts as taken. A status of
    // unknown type also counts as taken, while the error code is otherwise ignored.
    return std::filesystem::exists(status) || status.type() == std::filesystem::file_type::unknown;
}

void append_selected(QByteArray& out, const std::optional<QList<Path>>& selected, const char* separator)
{
    if (!selected)
        return;
    out += separator;
    out += "\"selected\":[";
    // For the paths x/a and y/b with separator ",", this appends ,"selected":["a","b"]. An empty
    // list still writes "selected":[], unlike nullopt, which writes nothing.
    for (qsizetype i = 0; i < selected->size(); ++i) {
        if (i > 0)
            out += ',';
        append_json_string(out, selected->at(i).name());
    }
    out += ']';
}

} // namespace commands
