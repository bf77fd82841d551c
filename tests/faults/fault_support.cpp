/*
 * Helpers for the fault suite: they build and tear down byte-named trees, record a tree as a map
 * from relative path to a kind-and-content string, and run the CLI in a child process with
 * captured output, an optional change of user and a timeout. A Scratch folder owns a temporary
 * tree and removes it when it is destroyed; when the process is root, that folder and the copied
 * CLI are handed to the unprivileged id so that a dropped-privilege run can reach them. Every walk
 * uses lstat, so links are recorded or removed as links and never followed. Setup failures throw
 * std::runtime_error with errno text, while read_file and snapshot record unreadable items as
 * markers instead of throwing.
 */
#include "tests/faults/fault_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The inherited environment that run_cli copies and filters.
extern char** environ;

namespace faults {

namespace {

// Must be called straight after the failing call, before anything else can change errno.
[[noreturn]] void fail(const Bytes& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Creates every prefix that ends before a '/', then the full path, and treats already existing
// ones as success: "/tmp/a/b" makes "/tmp", "/tmp/a" and "/tmp/a/b". Starting at 1 skips the empty
// prefix before a leading '/'.
void make_dirs(const Bytes& path)
{
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            const Bytes part = path.substr(0, pos);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                fail("mkdir " + part);
        }
    }
}

// The entry names of a folder but "." and "..", or nothing when it cannot be opened.
std::optional<std::vector<Bytes>> names_in(const Bytes& path)
{
    // On failure errno is left as opendir set it, which snapshot_into inspects.
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<Bytes> names;
    while (const dirent* d = ::readdir(dir)) {
        const Bytes name = d->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

void snapshot_into(const Bytes& root, const Bytes& relative, Snapshot& out)
{
    // An empty relative path stands for the root itself.
    const Bytes dir_path = relative.empty() ? root : root + '/' + relative;
    const auto names = names_in(dir_path);
    if (!names) {
        // A missing root gives an empty snapshot; a root that exists but cannot be read gives
        // "/<unreadable>", and a folder "a" that cannot be read gives "a/<unreadable>".
        if (!relative.empty() || errno != ENOENT)
            out[relative + "/<unreadable>"] = "?";
        return;
    }
    for (const Bytes& name : *names) {
        const Bytes rel = relative.empty() ? name : relative + '/' + name;
        const Bytes full = root + '/' + rel;
        struct stat st;
        if (::lstat(full.c_str(), &st) != 0) {
            out[rel] = "?";
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            // readlink does not add a terminating NUL, so the target is built from its returned
            // length, and a failure gives an empty target.
            const ssize_t n = ::readlink(full.c_str(), target, sizeof target);
            out[rel] = "L:" + Bytes(target, n < 0 ? 0 : std::size_t(n));
        } else if (S_ISDIR(st.st_mode)) {
            out[rel] = "D";
            // The folder's own entry is written first, then the walk recurses into it with `rel`
            // as the new prefix.
            snapshot_into(root, rel, out);
        } else if (S_ISREG(st.st_mode)) {
            out[rel] = "F:" + read_file(full);
        } else if (S_ISFIFO(st.st_mode)) {
            out[rel] = "P";
        } else if (S_ISSOCK(st.st_mode)) {
            out[rel] = "S";
        } else {
            out[rel] = "?";
        }
    }
}

void chown_tree(const Bytes& path)
{
    // lchown changes a link itself and not its target; the lstat check below means only real
    // folders are descended into.
    if (::lchown(path.c_str(), UNPRIVILEGED_ID, UNPRIVILEGED_ID) != 0)
        fail("chown " + path);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    if (const auto names = names_in(path)) {
        for (const Bytes& name : *names)
            chown_tree(path + '/' + name);
    }
}

} // namespace

Scratch::Scratch(const Bytes& parent)
{
    Bytes base = parent;
    // Without a parent the temp folder comes from TMPDIR, and an unset or empty TMPDIR falls back
    // to /tmp.
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    Bytes pattern = base + "/tessoran-faults-XXXXXX";
    // mkdtemp fills in the six X characters in place, which is why the writable data() buffer is
    // passed.
    if (!::mkdtemp(pattern.data()))
        fail("mkdtemp " + pattern);
    m_path = pattern;
    give_to_unprivileged(m_path);
}

Scratch::~Scratch()
{
    // Removes the tree even if a run left folders locked, because remove_tree unlocks them first.
    remove_tree(m_path);
}

QString Scratch::qpath() const
{
    // decodeName turns the raw bytes into a QString with Qt's file name decoding.
    return QFile::decodeName(QByteArray::fromStdString(m_path));
}

void make(const Bytes& root, const std::vector<Bytes>& entries)
{
    for (const Bytes& entry : entries) {
        const Bytes path = root + '/' + entry;
        // "d/" only creates folders; "d1/x" creates root/d1 and writes root/d1/x with the content
        // "d1/x".
        if (!entry.empty() && entry.back() == '/') {
            make_dirs(path.substr(0, path.size() - 1));
            continue;
        }
        // `path` always contains the '/' added after `root`, so rfind finds a separator.
        make_dirs(path.substr(0, path.rfind('/')));
        write_file(path, entry);
    }
}

void write_file(const Bytes& path, const Bytes& content)
{
    // An existing file is truncated; anything other than one complete write counts as a failure.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        fail("open " + path);
    if (::write(fd, content.data(), content.size()) != ssize_t(content.size()))
        fail("write " + path);
    ::close(fd);
}

Bytes read_file(const Bytes& path)
{
    // O_NONBLOCK keeps opening a fifo from waiting for a writer; an open failure returns a marker
    // string instead of throwing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return "<unreadable>";
    Bytes content;
    char buffer[65536];
    ssize_t n;
    // Reading stops at end of file or at the first read error, keeping whatever was read before
    // it.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, std::size_t(n));
    ::close(fd);
    return content;
}

Snapshot snapshot(const Bytes& root)
{
    Snapshot out;
    snapshot_into(root, {}, out);
    return out;
}

QString describe(const Snapshot& s)
{
    QString text;
    for (const auto& [path, what] : s)
        text += QString::fromLocal8Bit(QByteArray::fromStdString(path + " = " + what.substr(0, 80))) + u'\n';
    return text;
}

Bytes restore_target(const Bytes& trash, const Bytes& name)
{
    struct stat st;
    // lstat means a link in files/ counts even if its target is missing.
    if (::lstat((trash + "/files/" + name).c_str(), &st) != 0)
        return {};
    const Bytes info = read_file(trash + "/info/" + name + ".trashinfo");
    // The info file must begin with the header line.
    if (info.rfind("[Trash Info]\n", 0) != 0)
        return {};
    auto value = [&](const Bytes& key) -> std::optional<Bytes> {
        // Searching for "\n" plus key and "=" only matches a key at the start of a line after the
        // header. With "[Trash Info]\nPath=/a\n" and the key "Path", `at` is 12 and the value
        // starts at 12 + 4 + 2 = 18.
        const std::size_t at = info.find('\n' + key + '=');
        if (at == Bytes::npos)
            return std::nullopt;
        const std::size_t from = at + key.size() + 2;
        const std::size_t end = info.find('\n', from);
        return info.substr(from, end == Bytes::npos ? Bytes::npos : end - from);
    };
    const std::optional<Bytes> encoded = value("Path");
    const std::optional<Bytes> date = value("DeletionDate");
    // The date must be exactly 19 characters, as in the form YYYY-MM-DDThh:mm:ss.
    if (!encoded || encoded->empty() || !date || date->size() != 19)
        return {};
    for (std::size_t i = 0; i < date->size(); ++i) {
        const char c = (*date)[i];
        const bool ok = i == 4 || i == 7     ? c == '-'
                        : i == 10            ? c == 'T'
                        : i == 13 || i == 16 ? c == ':'
                                             : c >= '0' && c <= '9';
        if (!ok)
            return {};
    }
    // Only the characters a URL leaves as they are may stand unescaped.
    for (const char c : *encoded) {
        // Any control byte, space, DEL or non-ASCII byte in the encoded value rejects the entry.
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f)
            return {};
    }
    Bytes path = QByteArray::fromPercentEncoding(QByteArray::fromStdString(*encoded)).toStdString();
    // A relative Path such as "a%20b" decodes to "a b" and is joined to the folder that holds the
    // trash.
    if (path.front() != '/') {
        // Relative to the folder that holds the trash: $top for $top/.Trash-$uid
        // and for $top/.Trash/$uid.
        Bytes top = trash.substr(0, trash.rfind('/'));
        // For the $top/.Trash/$uid form the parent ends in "/.Trash", which is stripped to reach
        // $top.
        if (top.size() >= 7 && top.compare(top.size() - 7, 7, "/.Trash") == 0)
            top = top.substr(0, top.size() - 7);
        path = top + '/' + path;
    }
    return path;
}

bool running_as_root()
{
    return ::geteuid() == 0;
}

void give_to_unprivileged(const Bytes& path)
{
    // Without root there is nobody to hand the tree to, so nothing is changed.
    if (running_as_root())
        chown_tree(path);
}

void make_readable(const Bytes& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        ::chmod(path.c_str(), 0755);
        if (const auto names = names_in(path)) {
            for (const Bytes& name : *names)
                make_readable(path + '/' + name);
        }
    } else if (S_ISREG(st.st_mode)) {
        ::chmod(path.c_str(), 0644);
    }
}

void remove_tree(const Bytes& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        ::chmod(path.c_str(), 0700);
        if (const auto names = names_in(path)) {
            for (const Bytes& name : *names)
                remove_tree(path + '/' + name);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

Bytes cli_path()
{
    // The copy is made only once per process, and later calls return the cached path.
    static Bytes copied;
    if (!copied.empty())
        return copied;
    const QByteArray built = qgetenv("TESSORAN_CLI");
    if (built.isEmpty())
        throw std::runtime_error("TESSORAN_CLI is not set");
    // The build tree may sit where the unprivileged user cannot reach it.
    static Scratch place;
    ::chmod(place.path().c_str(), 0755);
    copied = place / "tessoran-cli";
    const Bytes content = read_file(built.toStdString());
    write_file(copied, content);
    ::chmod(copied.c_str(), 0755);
    return copied;
}

Run run_cli(const std::vector<Bytes>& args, const RunOptions& options)
{
    const Bytes program = cli_path();
    std::vector<Bytes> env_strings;
    // An inherited variable is dropped when its name is set or unset by the options; an entry
    // without '=' uses the whole entry as its name.
    for (char** e = environ; *e; ++e) {
        const Bytes entry = *e;
        const Bytes key = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [k, v] : options.env)
            replaced = replaced || k == key;
        for (const Bytes& k : options.unset_env)
            replaced = replaced || k == key;
        if (!replaced)
            env_strings.push_back(entry);
    }
    for (const auto& [k, v] : options.env)
        env_strings.push_back(k + '=' + v);

    // argv[0] is the program path; execve does not modify the strings, so the const_casts are
    // harmless here.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const Bytes& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // `envp` points into `env_strings`, which must not change or go out of scope before execve.
    for (Bytes& e : env_strings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out_pipe[2], err_pipe[2];
    // O_CLOEXEC keeps these descriptors out of the executed program; dup2 gives the copies on 1
    // and 2 no close-on-exec flag, so those two stay open.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
        fail("pipe");
    // Decided before fork, so the child only applies the result.
    const bool drop = options.unprivileged && running_as_root();
    const pid_t pid = ::fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        const int null_fd = ::open("/dev/null", O_RDONLY);
        ::dup2(null_fd, 0); // no terminal to answer on
        // Exit codes 125, 126 and 127 mark a failed chdir, a failed privilege drop and a failed
        // exec respectively.
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0)
            ::_exit(125);
        // Supplementary groups and the gid must be dropped before setuid, because after setuid the
        // process may no longer change them.
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(UNPRIVILEGED_ID) != 0 ||
                     ::setuid(UNPRIVILEGED_ID) != 0))
            ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    Run run;
    // A single deadline covers the whole run, and each poll waits only for the time that is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    bool killed = false;
    while (open_fds > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // A signal interruption is retried; any other poll error ends the read loop.
        if (::poll(fds, 2, int(left.count())) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            // End of file or a read error closes that stream, and the loop ends once both streams
            // are closed.
            if (n <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            } else {
                (i == 0 ? run.out : run.err).append(buffer, std::size_t(n));
            }
        }
    }
    for (const pollfd& p : fds) {
        if (p.fd >= 0)
            ::close(p.fd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by signal, a timeout kill or an abnormal stop all give -1; otherwise the child's exit
    // status is returned, including 125 to 127.
    run.exit_code = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// "a\nb\n" gives {"a","b"}, "a\n\nb" gives {"a","","b"}, and empty output gives no lines.
std::vector<Bytes> lines(const Bytes& out)
{
    std::vector<Bytes> result;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        if (end == Bytes::npos) {
            result.push_back(out.substr(start));
            break;
        }
        result.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

bool has_line(const Bytes& out, const Bytes& line)
{
    for (const Bytes& l : lines(out)) {
        if (l == line)
            return true;
    }
    return false;
}

// Each entry becomes one key, and parent folders are not added for you: "x<=y" maps x to "F:y",
// "d/" maps d to "D", and a plain "f" maps to "F:f".
Snapshot tree(const std::vector<Bytes>& entries)
{
    Snapshot s;
    for (const Bytes& e : entries) {
        const std::size_t arrow = e.find("<=");
        if (arrow != Bytes::npos)
            s[e.substr(0, arrow)] = "F:" + e.substr(arrow + 2);
        else if (!e.empty() && e.back() == '/')
            s[e.substr(0, e.size() - 1)] = "D";
        else
            s[e] = "F:" + e;
    }
    return s;
}

} // namespace faults
