#include "commands/journal.h"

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

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#ifndef TESSORAN_VERSION
#define TESSORAN_VERSION "unknown"
#endif

namespace commands {

namespace {

using namespace Qt::StringLiterals;

// Each line goes to the system in one call on a file opened for appending:
// a line either is in the file or is not, whatever happens to the process
// after the call. (QFile is not used for the writes: its buffering would hold
// lines back, and we want exactly one system call per line.)
int open_new(const QString& path)
{
#ifdef Q_OS_WIN
    return _wopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                  _O_WRONLY | _O_CREAT | _O_EXCL | _O_APPEND | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
#else
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC,
                  0600);
#endif
}

std::optional<QString> write_all(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
#ifdef Q_OS_WIN
        const int written = _write(fd, data, unsigned(std::min<qsizetype>(size, 1 << 30)));
#else
        const ssize_t written = ::write(fd, data, std::size_t(size));
#endif
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return engine::error_text(errno);
        }
        if (written == 0)
            return engine::error_text(ENOSPC);
        data += written;
        size -= written;
    }
    return std::nullopt;
}

// Syncs the file: when its run ends, and on the side while a large journal
// grows (FileSyncer). The lines need no sync of their own: each went to the
// system with one write before its change was made, which is all a process
// killed at any moment needs. The sync at the end makes the whole record
// durable with the changes it describes; a sync when the file is made would
// buy nothing more (after a power cut a header without the lines that
// followed it undoes nothing), yet on ext4 it costs as much as the rest of
// the journal's writes on a 10,000-folder Apply.
void sync_file(int fd)
{
#ifdef Q_OS_WIN
    _commit(fd);
#else
    ::fsync(fd);
#endif
}

void close_file(int fd)
{
#ifdef Q_OS_WIN
    _close(fd);
#else
    ::close(fd);
#endif
}

// Syncs the file, then closes it.
void close_at_end(int fd)
{
    sync_file(fd);
    close_file(fd);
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
    explicit FileSyncer(int fd);
    ~FileSyncer();
    FileSyncer(const FileSyncer&) = delete;
    FileSyncer& operator=(const FileSyncer&) = delete;
    // Asks for a sync of everything written so far; returns at once.
    void request();

private:
    void run();

    int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is made
};

FileSyncer::FileSyncer(int fd)
    : m_fd(fd)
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
        sync_file(m_fd);
        lock.lock();
    }
}

JournalWriter::JournalWriter(QString path, int fd, Path root, Path given_root)
    : m_path(std::move(path))
    , m_fd(fd)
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
    int fd = -1;
    QString path;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        path = QDir(directory).filePath(base + QString::number(attempt).rightJustified(2, u'0') + u'-' +
                                        command + u".jsonl"_s);
        fd = open_new(path);
        if (fd < 0 && errno != EEXIST) {
            *error = u"cannot create '%1': %2"_s.arg(path, engine::error_text(errno));
            return nullptr;
        }
    }
    if (fd < 0) {
        *error = u"cannot create a journal file in '%1'"_s.arg(directory);
        return nullptr;
    }
    const Path absolute_root = journal_root(root);
    std::unique_ptr<JournalWriter> writer(new JournalWriter(path, fd, absolute_root, root));
    writer->m_undo = !undoes.isEmpty();

    QByteArray header;
    header.reserve(256 + options.size());
    append_ascii(header, "{\"journal\":");
    header += QByteArray::number(JOURNAL_FORMAT);
    append_ascii(header, ",\"command\":");
    append_json_string(header, command);
    header += ',';
    append_json_name(header, "root", absolute_root.text());
    append_ascii(header, ",\"options\":");
    header += options.isEmpty() ? QByteArray("{}") : options;
    append_ascii(header, ",\"started\":");
    append_json_string(header, now_text());
    append_ascii(header, ",\"version\":\"" TESSORAN_VERSION "\"");
    if (!undoes.isEmpty()) {
        append_ascii(header, ",\"undoes\":");
        append_json_string(header, undoes);
    }
    header += '}';
    if (const auto failed = writer->write_line(header)) {
        *error = u"cannot write '%1': %2"_s.arg(path, *failed);
        writer->m_finished = true;
        close_at_end(writer->m_fd);
        QFile::remove(path);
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
        failed = write_all(m_fd, data, size);
    } else {
        m_pending.append(data, std::size_t(size));
        size = qsizetype(m_pending.size());
        failed = write_all(m_fd, m_pending.data(), size);
        m_pending.clear(); // keeps its capacity for the next outcomes
    }
    if (failed)
        return failed;
    m_unsynced += size;
    if (m_unsynced >= SYNC_STEP) {
        if (!m_syncer)
            m_syncer = std::make_unique<FileSyncer>(m_fd);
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
            append_json_name(m_place, "in", name);
        }
        m_place_folder = folder.text();
    }
    line += m_place;
}

void JournalWriter::append_relative(std::string& line, const char* key, const Path& path)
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
    append_json_name(line, key, relative);
}

namespace {
// The number of the next change whose outcome a thread reports: a thread
// makes the changes it announced one after another, in their order.
thread_local qint64 t_current_change = 0;
} // namespace

void JournalWriter::append_intent(std::string& lines, const engine::Step& step)
{
    const engine::Event& e = step.event;
    if (step.reverses > 0) {
        lines += "{\"undo\":";
        append_number(lines, step.reverses);
        lines += "}\n";
        return;
    }
    lines += "{\"n\":";
    append_number(lines, m_next++);
    switch (step.action) {
    case engine::Action::Rename:
        if (e.kind == engine::EventKind::FolderPlanned) {
            lines += ",\"do\":\"folder\"";
        } else {
            lines += ",\"do\":\"file\"";
            append_place(lines, step.folder());
        }
        lines += ',';
        append_json_name(lines, "old", e.name);
        lines += ',';
        append_json_name(lines, "new", e.new_name);
        break;
    case engine::Action::Trash:
        lines += ",\"do\":\"trash\"";
        append_place(lines, e.path.parent());
        lines += ',';
        append_json_name(lines, "old", e.path.name());
        lines += e.is_folder ? ",\"folder\":true" : ",\"folder\":false";
        break;
    case engine::Action::Move:
        lines += ",\"do\":\"move\"";
        append_relative(lines, "old", step.folder().child(e.name));
        append_relative(lines, "new", e.path);
        break;
    case engine::Action::MakeFolder:
        lines += ",\"do\":\"mkdir\"";
        append_relative(lines, "new", e.path);
        break;
    case engine::Action::RemoveFolder:
        lines += ",\"do\":\"rmdir\"";
        append_relative(lines, "old", e.path);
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
        QByteArray line = "{\"undo\":" + QByteArray::number(step.reverses);
        if (made) {
            append_ascii(line, ",\"ok\":true}");
        } else {
            append_ascii(line, ",\"ok\":false,\"error\":");
            append_json_string(line, outcome.text);
            line += '}';
        }
        QMutexLocker lock(&m_mutex);
        if (!m_failure)
            write_line(line);
        return;
    }
    if (!made)
        m_failed.fetch_add(1, std::memory_order_relaxed);
    if (step.action == engine::Action::Trash) {
        QByteArray line;
        append_ascii(line, "{\"n\":");
        line += QByteArray::number(t_current_change++);
        if (made) {
            append_ascii(line, ",\"ok\":true");
            if (!outcome.trashed.text().isEmpty()) {
                line += ',';
                append_json_name(line, "trashed", outcome.trashed.text());
            }
            if (!outcome.trash_info.text().isEmpty()) {
                line += ',';
                append_json_name(line, "trash_info", outcome.trash_info.text());
            }
            line += '}';
        } else {
            append_ascii(line, ",\"ok\":false,\"error\":");
            append_json_string(line, outcome.text);
            line += '}';
        }
        QMutexLocker lock(&m_mutex);
        if (!m_failure)
            write_line(line);
        return;
    }
    // The outcome of any other change goes out in one write with the next
    // line, which halves the writes of a pass. A run killed before that loses
    // only the outcomes since: undo then looks at the disk to see whether each
    // change was made.
    QMutexLocker lock(&m_mutex);
    m_pending += "{\"n\":";
    append_number(m_pending, t_current_change++);
    if (made) {
        m_pending += ",\"ok\":true}\n";
    } else {
        QByteArray error;
        append_json_string(error, outcome.text);
        m_pending += ",\"ok\":false,\"error\":";
        m_pending.append(error.constData(), std::size_t(error.size()));
        m_pending += "}\n";
    }
}

void JournalWriter::finish()
{
    QMutexLocker lock(&m_mutex);
    if (m_finished)
        return;
    m_finished = true;
    QByteArray line = "{\"end\":true,\"changes\":" + QByteArray::number(m_changes) +
                      ",\"failed\":" + QByteArray::number(m_failed.load()) + ",\"finished\":";
    append_json_string(line, now_text());
    line += '}';
    if (!m_failure)
        write_line(line);
    // The last sync need not wait for one under way on the side: it waits
    // for whatever that one is still writing, and for the rest, at once.
    sync_file(m_fd);
    m_syncer.reset();
    close_file(m_fd);
    // Nothing to undo: every change it announced failed, or there was none.
    // An undo that reached its end stays, whatever it reversed: it is the
    // record that its run is undone, so that no later undo takes it again.
    if (!m_undo && m_changes == m_failed.load())
        QFile::remove(m_path);

    QDir directory = QFileInfo(m_path).dir();
    QStringList names = directory.entryList({u"*.jsonl"_s}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + JOURNALS_KEPT < names.size(); ++i)
        directory.remove(names.at(i));
}

// --- reading ----------------------------------------------------------------

namespace {

QString name_of(const QJsonObject& object, const QString& key)
{
    const auto raw = object.constFind(key + u"_b64"_s);
    if (raw != object.constEnd())
        return engine::decode_bytes(QByteArray::fromBase64(raw->toString().toLatin1()));
    return object.value(key).toString();
}

// Takes what a closing line says into `run`.
void read_closing_line(const QJsonObject& object, JournalRun& run)
{
    run.ended = true;
    const QJsonValue changes = object.value(u"changes"_s);
    const QJsonValue failed = object.value(u"failed"_s);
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
    if (document.isObject() && document.object().contains(u"end"_s))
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
            if (object.value(u"journal"_s).toInt() != JOURNAL_FORMAT)
                break;
            have_header = true;
            run.command = object.value(u"command"_s).toString();
            run.root = Path(name_of(object, u"root"_s));
            run.started = QDateTime::fromString(object.value(u"started"_s).toString(), Qt::ISODateWithMs);
            run.version = object.value(u"version"_s).toString();
            run.undoes = object.value(u"undoes"_s).toString();
            if (!with_changes) {
                read_tail(file, run);
                break;
            }
            continue;
        }
        if (object.contains(u"end"_s)) {
            read_closing_line(object, run);
            continue;
        }
        const auto outcome_of = [&object] {
            return object.value(u"ok"_s).toBool() ? JournalChange::Outcome::Done
                                                  : JournalChange::Outcome::Failed;
        };
        if (object.contains(u"undo"_s)) {
            const qint64 n = object.value(u"undo"_s).toInteger();
            run.reversals[n] = object.contains(u"ok"_s) ? outcome_of() : JournalChange::Outcome::Unknown;
            continue;
        }
        const qint64 n = object.value(u"n"_s).toInteger();
        if (n <= 0)
            continue;
        if (object.contains(u"do"_s)) {
            JournalChange change;
            change.n = n;
            const QString what = object.value(u"do"_s).toString();
            change.kind = what == u"folder"  ? JournalChange::Kind::Folder
                          : what == u"file"  ? JournalChange::Kind::File
                          : what == u"move"  ? JournalChange::Kind::Move
                          : what == u"mkdir" ? JournalChange::Kind::MakeFolder
                          : what == u"rmdir" ? JournalChange::Kind::RemoveFolder
                                             : JournalChange::Kind::Trash;
            change.in = name_of(object, u"in"_s);
            change.old_name = name_of(object, u"old"_s);
            change.new_name = name_of(object, u"new"_s);
            change.is_folder = change.kind == JournalChange::Kind::Folder ||
                               change.kind == JournalChange::Kind::MakeFolder ||
                               change.kind == JournalChange::Kind::RemoveFolder ||
                               object.value(u"folder"_s).toBool();
            index.insert(n, run.changes.size());
            run.changes.push_back(std::move(change));
        } else if (object.contains(u"ok"_s)) {
            const auto at = index.constFind(n);
            if (at == index.constEnd())
                continue;
            JournalChange& change = run.changes[*at];
            change.outcome = outcome_of();
            if (object.contains(u"trashed"_s))
                change.trashed = Path(name_of(object, u"trashed"_s));
            if (object.contains(u"trash_info"_s))
                change.trash_info = Path(name_of(object, u"trash_info"_s));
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
