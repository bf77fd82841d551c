#include "commands/journal.h"

#include "commands/journal_schema.h"
#include "commands/journal_sync.h"
#include "commands/json_text.h"
#include "engine/fs/folder.h"
#include "engine/fs/native_rules.h"
#include "state/state_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#ifndef TESSORAN_VERSION
#define TESSORAN_VERSION "unknown"
#endif

namespace commands {

namespace {

using namespace Qt::StringLiterals;

namespace key = journal_schema;

// Each line goes to the system in one write() on a file opened for appending
// (QFile unbuffered): a line either is in the file or is not, whatever
// happens to the process after the call. Returns the failure's text.
std::optional<QString> write_all(QFile& file, const char* data, qsizetype size)
{
    errno = 0;
    const qint64 written = file.write(data, size);
    if (written == size)
        return std::nullopt;
    // QFile keeps writing what a call left over and retries an interrupted
    // one; a short count is a full disk when the system gave no error.
    return engine::error_text(errno != 0 ? errno : ENOSPC);
}

// The file is synced when its run ends, and on the side while a large
// journal grows (FileSyncer). The lines need no sync of their own: each went
// to the system with one write before its change was made, which is all a
// process killed at any moment needs. The sync at the end makes the whole
// record durable with the changes it describes; a sync when the file is made
// would buy nothing more (after a power cut a header without the lines that
// followed it undoes nothing), yet on ext4 it costs as much as the rest of
// the journal's writes on a 10,000-folder Apply.

// Appends `"key":`.
void append_key(std::string& out, key::Key name)
{
    out += '"';
    out += name;
    out += "\":";
}

void append_key(QByteArray& out, key::Key name)
{
    out += '"';
    out.append(name.data(), qsizetype(name.size()));
    out += "\":";
}

QString now_text()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

void append_number(std::string& out, qint64 number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, std::size_t(end - digits));
}

} // namespace

QString journal_directory()
{
    return QDir(state::config_dir()).filePath(u"journal"_s);
}

Path journal_root(const Path& root)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(root.native(), error);
    if (error)
        return root;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return Path::from_native(error ? absolute.lexically_normal() : canonical);
}

// --- writing ----------------------------------------------------------------

// Syncs a journal on a thread of its own each time it is asked. A large
// Apply writes megabytes of journal, and a sync costs in proportion to what
// it has to write: synced on the side while the run goes on, the journal
// leaves the sync that ends it almost nothing to wait for. Joins the thread,
// after any sync under way, when destroyed.
class FileSyncer
{
public:
    explicit FileSyncer(int handle);
    ~FileSyncer();
    FileSyncer(const FileSyncer&) = delete;
    FileSyncer& operator=(const FileSyncer&) = delete;
    // Asks for a sync of everything written so far; returns at once.
    void request();

private:
    void run();

    int m_handle;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is made
};

FileSyncer::FileSyncer(int handle)
    : m_handle(handle)
    , m_thread([this] { run(); })
{}

FileSyncer::~FileSyncer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void FileSyncer::request()
{
    {
        std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_one();
}

void FileSyncer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_requested || m_stop; });
        if (m_stop)
            return;
        m_requested = false;
        lock.unlock();
        sync_to_disk(m_handle);
        lock.lock();
    }
}

JournalWriter::JournalWriter(QString path, Path root, Path given_root)
    : m_path(std::move(path))
    , m_file(m_path)
    , m_root(std::move(root))
    , m_given_root(std::move(given_root))
{}

std::unique_ptr<JournalWriter> JournalWriter::create(const QString& directory,
                                                     const QString& command,
                                                     const Path& root,
                                                     const QByteArray& options,
                                                     const QString& undoes,
                                                     QString* error)
{
    if (!QDir().mkpath(directory)) {
        *error = u"cannot create the folder '%1'"_s.arg(directory);
        return nullptr;
    }
    // Names sort in time order: UTC time to the millisecond, the process and
    // a count for runs within one millisecond.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmsszzz'Z'"_s);
    const QString base = stamp + u'-' + QString::number(QCoreApplication::applicationPid()) + u'-';
    const Path absolute_root = journal_root(root);
    std::unique_ptr<JournalWriter> writer;
    for (int attempt = 0; attempt < 100 && !writer; ++attempt) {
        const QString path = QDir(directory).filePath(
            base + QString::number(attempt).rightJustified(2, u'0') + u'-' + command + u".jsonl"_s);
        std::unique_ptr<JournalWriter> made(new JournalWriter(path, absolute_root, root));
        // A new file (O_CREAT | O_EXCL), every write at its end (O_APPEND),
        // each write() straight to the system.
        errno = 0;
        if (made->m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered |
                                  QIODevice::NewOnly,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            writer = std::move(made);
            continue;
        }
        const int failure = errno;
        made->m_finished = true; // nothing to close
        if (failure != EEXIST) {
            *error = u"cannot create '%1': %2"_s.arg(path, failure != 0 ? engine::error_text(failure)
                                                                        : made->m_file.errorString());
            return nullptr;
        }
    }
    if (!writer) {
        *error = u"cannot create a journal file in '%1'"_s.arg(directory);
        return nullptr;
    }
    writer->m_undo = !undoes.isEmpty();

    QByteArray header;
    header.reserve(256 + options.size());
    header += '{';
    append_key(header, key::FORMAT);
    header += QByteArray::number(JOURNAL_FORMAT);
    header += ',';
    append_key(header, key::COMMAND);
    append_json_string(header, command);
    header += ',';
    append_json_name(header, key::ROOT.data(), absolute_root.text());
    header += ',';
    append_key(header, key::OPTIONS);
    header += options.isEmpty() ? QByteArray("{}") : options;
    header += ',';
    append_key(header, key::STARTED);
    append_json_string(header, now_text());
    header += ',';
    append_key(header, key::VERSION);
    append_ascii(header, "\"" TESSORAN_VERSION "\"");
    if (!undoes.isEmpty()) {
        header += ',';
        append_key(header, key::UNDOES);
        append_json_string(header, undoes);
    }
    header += '}';
    if (const auto failed = writer->write_line(header)) {
        *error = u"cannot write '%1': %2"_s.arg(writer->m_path, *failed);
        writer->m_finished = true;
        sync_to_disk(writer->m_file.handle());
        writer->m_file.close();
        QFile::remove(writer->m_path);
        return nullptr;
    }
    return writer;
}

JournalWriter::~JournalWriter()
{
    finish();
}

std::optional<QString> JournalWriter::write_line(QByteArray& line)
{
    line += '\n';
    return write_out(line.constData(), line.size());
}

std::optional<QString> JournalWriter::write_out(const char* data, qsizetype size)
{
    std::optional<QString> failed;
    if (m_pending.empty()) {
        failed = write_all(m_file, data, size);
    } else {
        m_pending.append(data, std::size_t(size));
        size = qsizetype(m_pending.size());
        failed = write_all(m_file, m_pending.data(), size);
        m_pending.clear(); // keeps its capacity for the next outcomes
    }
    if (failed)
        return failed;
    m_unsynced += size;
    if (m_unsynced >= SYNC_STEP) {
        if (!m_syncer)
            m_syncer = std::make_unique<FileSyncer>(m_file.handle());
        m_syncer->request();
        m_unsynced = 0;
    }
    return std::nullopt;
}

void JournalWriter::append_place(std::string& line, const Path& folder)
{
    // A pass names the same folder for all the changes in it: its "in" is
    // made once.
    if (folder.text() != m_place_folder) {
        m_place.clear();
        const QString name = folder.name();
        if (!name.isEmpty() && folder != m_given_root) {
            m_place += ',';
            append_json_name(m_place, key::IN_FOLDER, name);
        }
        m_place_folder = folder.text();
    }
    line += m_place;
}

void JournalWriter::append_relative(std::string& line, std::string_view name, const Path& path)
{
    // The path's names after the root's, joined by "/", which no name holds.
    const QString& root = m_given_root.text();
    QString relative = path.text();
    if (relative.startsWith(root)) {
        relative.remove(0, root.size());
        while (!relative.isEmpty() && engine::fs::is_separator(relative.front()))
            relative.remove(0, 1);
    }
    if (engine::fs::separator() != u'/')
        relative.replace(engine::fs::separator(), u'/');
    line += ',';
    append_json_name(line, name, relative);
}

namespace {

// The number of the next change whose outcome a thread reports: a thread
// makes the changes it announced one after another, in their order.
thread_local qint64 t_current_change = 0;

// `{"n":N` or `{"undo":N`: the start of every line about a change.
void begin_change_line(std::string& out, key::Key name, qint64 n)
{
    out += '{';
    append_key(out, name);
    append_number(out, n);
}

// `,"do":"WORD"`.
void append_change_word(std::string& out, JournalChange::Kind kind)
{
    out += ',';
    append_key(out, key::DOES);
    out += '"';
    out += key::word_of(kind);
    out += '"';
}

// `,"ok":true` or `,"ok":false,"error":TEXT`.
void append_outcome(std::string& out, bool made, const QString& error)
{
    out += ',';
    append_key(out, key::OK);
    if (made) {
        out += "true";
        return;
    }
    out += "false,";
    append_key(out, key::ERROR_TEXT);
    QByteArray text;
    append_json_string(text, error);
    out.append(text.constData(), std::size_t(text.size()));
}

} // namespace

void JournalWriter::append_intent(std::string& lines, const engine::Step& step)
{
    using Kind = JournalChange::Kind;
    const engine::Event& e = step.event;
    if (step.reverses > 0) {
        begin_change_line(lines, key::UNDO, step.reverses);
        lines += "}\n";
        return;
    }
    begin_change_line(lines, key::NUMBER, m_next++);
    switch (step.action) {
    case engine::Action::Rename:
        if (e.kind == engine::EventKind::FolderPlanned) {
            append_change_word(lines, Kind::Folder);
        } else {
            append_change_word(lines, Kind::File);
            append_place(lines, step.folder());
        }
        lines += ',';
        append_json_name(lines, key::OLD, e.name);
        lines += ',';
        append_json_name(lines, key::NEW, e.new_name);
        break;
    case engine::Action::Trash:
        append_change_word(lines, Kind::Trash);
        append_place(lines, e.path.parent());
        lines += ',';
        append_json_name(lines, key::OLD, e.path.name());
        lines += ',';
        append_key(lines, key::IS_FOLDER);
        lines += e.is_folder ? "true" : "false";
        break;
    case engine::Action::Move:
        append_change_word(lines, Kind::Move);
        append_relative(lines, key::OLD, step.folder().child(e.name));
        append_relative(lines, key::NEW, e.path);
        break;
    case engine::Action::MakeFolder:
        append_change_word(lines, Kind::MakeFolder);
        append_relative(lines, key::NEW, e.path);
        break;
    case engine::Action::RemoveFolder:
        append_change_word(lines, Kind::RemoveFolder);
        append_relative(lines, key::OLD, e.path);
        break;
    default:
        break;
    }
    lines += "}\n";
}

std::optional<QString> JournalWriter::before_steps(std::span<const engine::Step* const> steps)
{
    QMutexLocker lock(&m_mutex);
    if (m_failure)
        return m_failure;
    std::string& lines = m_lines;
    lines.clear();
    const qint64 first = m_next;
    for (const engine::Step* step : steps)
        append_intent(lines, *step);
    if (auto failed = write_out(lines.data(), qsizetype(lines.size()))) {
        m_failure = failed;
        return m_failure;
    }
    m_changes += qint64(steps.size());
    t_current_change = first;
    return std::nullopt;
}

void JournalWriter::after_step(const engine::Step& step, const engine::Event& outcome, bool made)
{
    if (step.reverses > 0) {
        std::string line;
        begin_change_line(line, key::UNDO, step.reverses);
        append_outcome(line, made, outcome.text);
        line += "}\n";
        QMutexLocker lock(&m_mutex);
        if (!m_failure)
            write_out(line.data(), qsizetype(line.size()));
        return;
    }
    if (!made)
        m_failed.fetch_add(1, std::memory_order_relaxed);
    if (step.action == engine::Action::Trash) {
        // Where a binned item went is written at once: undo needs it to
        // find the item again.
        std::string line;
        begin_change_line(line, key::NUMBER, t_current_change++);
        append_outcome(line, made, outcome.text);
        if (made) {
            if (!outcome.trashed.text().isEmpty()) {
                line += ',';
                append_json_name(line, key::TRASHED, outcome.trashed.text());
            }
            if (!outcome.trash_info.text().isEmpty()) {
                line += ',';
                append_json_name(line, key::TRASH_INFO, outcome.trash_info.text());
            }
        }
        line += "}\n";
        QMutexLocker lock(&m_mutex);
        if (!m_failure)
            write_out(line.data(), qsizetype(line.size()));
        return;
    }
    // The outcome of any other change goes out in one write with the next
    // line, which halves the writes of a pass. A run killed before that loses
    // only the outcomes since: undo then looks at the disk to see whether each
    // change was made.
    QMutexLocker lock(&m_mutex);
    begin_change_line(m_pending, key::NUMBER, t_current_change++);
    append_outcome(m_pending, made, outcome.text);
    m_pending += "}\n";
}

void JournalWriter::finish()
{
    QMutexLocker lock(&m_mutex);
    if (m_finished)
        return;
    m_finished = true;
    if (!m_failure) {
        std::string line = "{";
        append_key(line, key::END);
        line += "true,";
        append_key(line, key::CHANGE_COUNT);
        append_number(line, m_changes);
        line += ',';
        append_key(line, key::FAILED_COUNT);
        append_number(line, m_failed.load());
        line += ',';
        append_key(line, key::FINISHED);
        QByteArray finished;
        append_json_string(finished, now_text());
        line.append(finished.constData(), std::size_t(finished.size()));
        line += "}\n";
        write_out(line.data(), qsizetype(line.size()));
    }
    // The last sync need not wait for one under way on the side: it waits
    // for whatever that one is still writing, and for the rest, at once.
    sync_to_disk(m_file.handle());
    m_syncer.reset();
    m_file.close();
    // Nothing to undo: every change it announced failed, or there was none.
    // An undo that reached its end stays, whatever it reversed: it is the
    // record that its run is undone, so that no later undo takes it again.
    if (!m_undo && m_changes == m_failed.load())
        QFile::remove(m_path);
}

void keep_newest_journals(const QString& directory, int kept)
{
    QDir folder(directory);
    // Names begin with the time they were made: the oldest sort first.
    const QStringList names = folder.entryList({u"*.jsonl"_s}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + kept < names.size(); ++i)
        folder.remove(names.at(i));
}

// --- reading ----------------------------------------------------------------

namespace {

QJsonValue value_of(const QJsonObject& object, key::Key name)
{
    return object.value(key::latin1(name));
}

bool has(const QJsonObject& object, key::Key name)
{
    return object.contains(key::latin1(name));
}

// A name, by its exact bytes when the line carries them.
QString name_of(const QJsonObject& object, key::Key name)
{
    const auto raw = object.constFind(key::latin1(name) + QLatin1StringView(RAW_BYTES_SUFFIX));
    if (raw != object.constEnd())
        return engine::decode_bytes(QByteArray::fromBase64(raw->toString().toLatin1()));
    return value_of(object, name).toString();
}

// Takes what a closing line says into `run`.
void read_closing_line(const QJsonObject& object, JournalRun& run)
{
    run.ended = true;
    const QJsonValue changes = value_of(object, key::CHANGE_COUNT);
    const QJsonValue failed = value_of(object, key::FAILED_COUNT);
    if (changes.isDouble() && failed.isDouble())
        run.made_at_end = changes.toInteger() - failed.toInteger();
}

// Reads the closing line of an open journal from the file's tail alone, when
// its last line is one.
void read_tail(QFile& file, JournalRun& run)
{
    // The closing line is short; a few kilobytes always hold all of it.
    constexpr qint64 TAIL = 4096;
    const qint64 size = file.size();
    if (!file.seek(std::max<qint64>(0, size - TAIL)))
        return;
    QByteArray tail = file.read(TAIL);
    while (tail.endsWith('\n'))
        tail.chop(1);
    const qsizetype start = tail.lastIndexOf('\n') + 1;
    if (start == 0 && size > TAIL)
        return; // one line longer than the tail: not a closing line
    const QJsonDocument document = QJsonDocument::fromJson(tail.mid(start));
    if (document.isObject() && has(document.object(), key::END))
        read_closing_line(document.object(), run);
}

} // namespace

QStringList journal_names(const QString& directory)
{
    return QDir(directory).entryList({u"*.jsonl"_s}, QDir::Files, QDir::Name | QDir::Reversed);
}

std::optional<JournalRun> read_journal(const QString& path, bool with_changes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    JournalRun run;
    run.file_name = QFileInfo(path).fileName();
    bool have_header = false;
    QHash<qint64, std::size_t> index;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        const QJsonObject object = document.object();
        if (!have_header) {
            if (value_of(object, key::FORMAT).toInt() != JOURNAL_FORMAT)
                break;
            have_header = true;
            run.command = value_of(object, key::COMMAND).toString();
            run.root = Path(name_of(object, key::ROOT));
            run.started = QDateTime::fromString(value_of(object, key::STARTED).toString(), Qt::ISODateWithMs);
            run.version = value_of(object, key::VERSION).toString();
            run.undoes = value_of(object, key::UNDOES).toString();
            if (!with_changes) {
                read_tail(file, run);
                break;
            }
            continue;
        }
        if (has(object, key::END)) {
            read_closing_line(object, run);
            continue;
        }
        const auto outcome_of = [&object] {
            return value_of(object, key::OK).toBool() ? JournalChange::Outcome::Done
                                                      : JournalChange::Outcome::Failed;
        };
        if (has(object, key::UNDO)) {
            const qint64 n = value_of(object, key::UNDO).toInteger();
            run.reversals[n] = has(object, key::OK) ? outcome_of() : JournalChange::Outcome::Unknown;
            continue;
        }
        const qint64 n = value_of(object, key::NUMBER).toInteger();
        if (n <= 0)
            continue;
        if (has(object, key::DOES)) {
            JournalChange change;
            change.n = n;
            // A word this version does not know is read as a move to the
            // trash, which undo can only find by looking.
            change.kind =
                key::kind_of(value_of(object, key::DOES).toString()).value_or(JournalChange::Kind::Trash);
            change.in = name_of(object, key::IN_FOLDER);
            change.old_name = name_of(object, key::OLD);
            change.new_name = name_of(object, key::NEW);
            change.is_folder = change.kind == JournalChange::Kind::Folder ||
                               change.kind == JournalChange::Kind::MakeFolder ||
                               change.kind == JournalChange::Kind::RemoveFolder ||
                               value_of(object, key::IS_FOLDER).toBool();
            index.insert(n, run.changes.size());
            run.changes.push_back(std::move(change));
        } else if (has(object, key::OK)) {
            const auto at = index.constFind(n);
            if (at == index.constEnd())
                continue;
            JournalChange& change = run.changes[*at];
            change.outcome = outcome_of();
            if (has(object, key::TRASHED))
                change.trashed = Path(name_of(object, key::TRASHED));
            if (has(object, key::TRASH_INFO))
                change.trash_info = Path(name_of(object, key::TRASH_INFO));
        }
    }
    if (!have_header)
        return std::nullopt;
    return run;
}

std::vector<JournalRun> read_journals(const QString& directory)
{
    std::vector<JournalRun> runs;
    const QDir dir(directory);
    for (const QString& name : journal_names(directory)) {
        if (std::optional<JournalRun> run = read_journal(dir.filePath(name)))
            runs.push_back(std::move(*run));
    }
    return runs;
}

} // namespace commands
