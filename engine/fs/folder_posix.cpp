// The POSIX file-system layer, shared by Linux and the other POSIX systems.

#include "engine/fs/console.h"
#include "engine/fs/native_rules.h"
#include "engine/fs/posix.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

// --- names and path text ------------------------------------------------------

QString decode_native(const std::filesystem::path::string_type& native)
{
    // The bytes go to decode_escaped with their explicit length, so no terminator is read.
    return decode_escaped(native.data(), qsizetype(native.size()));
}

std::filesystem::path::string_type encode_native(const QString& text)
{
    return encode_escaped(text);
}

namespace fs {

QChar separator()
{
    // On POSIX, '/' is the only separator, so path text needs no conversion in either direction.
    return u'/';
}

bool is_separator(QChar c)
{
    return c == u'/';
}

QString with_native_separators(const QString& text)
{
    return text;
}

Anchor split_anchor(const QString& text)
{
    // Text without a leading '/' is relative and gets an empty Anchor.
    if (!text.startsWith(u'/'))
        return {};
    // A run of leading slashes of any length is one root. For example, "//a/b" gives {"/", 2},
    // where 2 is the index of "a".
    qsizetype rest = 0;
    while (rest < text.size() && text.at(rest) == u'/')
        ++rest;
    return {QStringLiteral("/"), rest};
}

qsizetype anchor_length(const QString& normalised)
{
    return normalised.startsWith(u'/') ? 1 : 0;
}

QString comparison_form(const QString& text)
{
    // Names compare exactly as written, with letter case kept, so sorting uses raw code points.
    return text;
}

std::optional<QString> name_refused(const QString&)
{
    // No name is refused on these systems.
    return std::nullopt;
}

// --- listing ----------------------------------------------------------------------

namespace posix {

bool is_dot_entry(const char* name)
{
    // Only exactly "." and ".." match; "...", ".x" and "" (whose first byte is 0) are kept.
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

namespace {

EntryKind kind_of_mode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return EntryKind::Other;
}

} // namespace

EntryKind kind_of(int dir_fd, const char* name, unsigned char type, bool* link)
{
    struct stat st;
    // The type the listing gives answers regular files and folders without a system call; only
    // links and unknown types need fstatat.
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        if (link)
            *link = true;
        // Links are followed; the listing alone cannot tell their kind.
        return fstatat(dir_fd, name, &st, 0) == 0 ? kind_of_mode(st.st_mode) : EntryKind::Other;
    case DT_UNKNOWN:
        // When the caller does not ask about links, one stat that follows links is enough.
        if (!link)
            return fstatat(dir_fd, name, &st, 0) == 0 ? kind_of_mode(st.st_mode) : EntryKind::Other;
        // Whoever asks whether it is a link learns it from the entry itself;
        // only a link needs the second look.
        if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            *link = true;
            return EntryKind::Other;
        }
        if (!S_ISLNK(st.st_mode))
            return kind_of_mode(st.st_mode);
        *link = true;
        return fstatat(dir_fd, name, &st, 0) == 0 ? kind_of_mode(st.st_mode) : EntryKind::Other;
    default:
        return EntryKind::Other;
    }
}

NamedEntry named_entry(int dir_fd, const char* name, unsigned char type, std::uint64_t inode)
{
    const std::size_t length = std::strlen(name);
    // native_name keeps the exact bytes so later calls on the entry use them rather than
    // re-encoded text.
    NamedEntry entry{decode_escaped(name, qsizetype(length)), std::string(name, length)};
    entry.kind = kind_of(dir_fd, name, type, &entry.link);
    entry.inode = inode;
    return entry;
}

int open_folder(int dir_fd, const char* name)
{
    // Opening relative to dir_fd means the parent's path is not walked again; O_CLOEXEC keeps the
    // descriptor out of child processes.
    return openat(dir_fd, name, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
}

} // namespace posix

} // namespace fs

Listing list_folder(const Path& folder)
{
    Listing listing;
    DIR* dir = opendir(folder.native().c_str());
    if (!dir) {
        listing.error = error_text(errno);
        return listing;
    }
    // The stream's descriptor lets kind_of stat links and unknown entries relative to this folder.
    const int fd = dirfd(dir);
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells the two
        // apart, so it is cleared before each call.
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d) {
            if (errno != 0) {
                // A partial listing is dropped, so entries are empty whenever error is set.
                listing.entries.clear();
                listing.error = error_text(errno);
            }
            break;
        }
        if (fs::posix::is_dot_entry(d->d_name))
            continue;
        listing.entries.push_back(
            {folder.child(std::string(d->d_name)), fs::posix::kind_of(fd, d->d_name, d->d_type)});
    }
    closedir(dir);
    return listing;
}

// --- renaming -----------------------------------------------------------------------

namespace {

// These errors mean the exclusive rename itself is unavailable, as opposed to this particular
// rename failing; only these lead to the claiming fallback.
bool no_replace_unsupported(int error_number)
{
    return error_number == EINVAL || error_number == ENOSYS || error_number == ENOTSUP ||
           error_number == EOPNOTSUPP;
}

// Where the file system cannot rename without replacing, a folder's name is
// first claimed with mkdir (which fails if anything holds it) and a file is
// hard-linked (which fails likewise) before the old name is let go.
std::optional<QString> rename_by_claiming(const char* from, const char* to)
{
    struct stat st;
    if (lstat(from, &st) != 0)
        return error_text(errno);
    if (S_ISDIR(st.st_mode)) {
        if (mkdir(to, 0700) != 0)
            return error_text(errno);
        // POSIX rename may replace an empty folder, and the folder just made is that empty
        // placeholder; if the rename fails, the placeholder is removed.
        if (::rename(from, to) != 0) {
            const int e = errno;
            rmdir(to);
            return error_text(e);
        }
        return std::nullopt;
    }
    // link fails with EEXIST when the name is taken. Once it succeeds, removing the old name
    // leaves the file under the new name only.
    if (link(from, to) == 0) {
        if (unlink(from) != 0) {
            const int e = errno;
            // If the old name cannot be removed, the new link is undone so the file keeps only its
            // old name.
            unlink(to);
            return error_text(e);
        }
        return std::nullopt;
    }
    // The test-then-rename path is reached only when hard links are unsupported; EEXIST and every
    // other error end the call here.
    if (errno == EEXIST || !(errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EXDEV))
        return error_text(errno);
    // No hard links here either: the best left is to test just before renaming.
    if (lstat(to, &st) == 0)
        return error_text(EEXIST);
    if (::rename(from, to) != 0)
        return error_text(errno);
    return std::nullopt;
}

} // namespace

std::optional<QString> rename_no_replace(const Path& from, const Path& to)
{
    // These pointers stay valid only while `from` and `to` live; relative paths resolve against
    // the current working directory.
    const char* src = from.native().c_str();
    const char* dst = to.native().c_str();
    if (fs::posix::rename_exclusive(AT_FDCWD, src, AT_FDCWD, dst) == 0)
        return std::nullopt;
    const int e = errno;
    if (no_replace_unsupported(e))
        return rename_by_claiming(src, dst);
    return error_text(e);
}

std::optional<QString> make_folder(const Path& path, bool* taken)
{
    // The 0777 mode is further reduced by the process umask.
    if (::mkdir(path.native().c_str(), 0777) == 0)
        return std::nullopt;
    const int e = errno;
    if (taken)
        *taken = e == EEXIST;
    return error_text(e);
}

std::optional<QString> remove_empty_folder(const Path& path, bool* not_empty)
{
    // rmdir() removes nothing but an empty folder, whatever the name holds
    // by the time it is called.
    if (::rmdir(path.native().c_str()) == 0)
        return std::nullopt;
    const int e = errno;
    if (not_empty)
        *not_empty = e == ENOTEMPTY || e == EEXIST;
    return error_text(e);
}

// --- OpenFolder -------------------------------------------------------------------

OpenFolder::~OpenFolder()
{
    // When a stream owns the descriptor, closedir closes both; closing m_fd as well would close it
    // twice.
    if (m_dir)
        closedir(static_cast<DIR*>(m_dir));
    else if (m_fd >= 0)
        close(m_fd);
}

namespace {

// fstatat of `name` in `fd`, links followed; short ASCII names, the usual
// case, go through a buffer on the stack.
bool stat_at(int fd, const QString& name, struct stat& st) noexcept
{
    char buffer[256];
    // Names of up to 255 ASCII characters fit with their terminator; all others are encoded on the
    // heap.
    if (name.size() < qsizetype(sizeof buffer) && is_ascii(name)) {
        copy_ascii(name, buffer);
        buffer[name.size()] = 0;
        return fstatat(fd, buffer, &st, 0) == 0;
    }
    const std::string native = encode_escaped(name);
    return fstatat(fd, native.c_str(), &st, 0) == 0;
}

} // namespace

bool OpenFolder::exists(const QString& name) const noexcept
{
    // Without an open descriptor, the answer comes from the path-based Path calls.
    if (m_fd < 0)
        return m_folder.child(name).exists();
    struct stat st;
    return stat_at(m_fd, name, st);
}

bool OpenFolder::is_dir(const QString& name) const noexcept
{
    if (m_fd < 0)
        return m_folder.child(name).is_dir();
    struct stat st;
    return stat_at(m_fd, name, st) && S_ISDIR(st.st_mode);
}

std::optional<QString> OpenFolder::rename_no_replace(const NamedEntry& from, const QString& to) const
{
    if (m_fd >= 0) {
        const std::string target = encode_escaped(to);
        // The exclusive rename runs relative to the open folder with the entry's exact bytes. When
        // it is unsupported, or no folder is open, the path-based rename_no_replace claims the
        // name instead.
        if (fs::posix::rename_exclusive(m_fd, from.native_name.c_str(), m_fd, target.c_str()) == 0)
            return std::nullopt;
        const int e = errno;
        if (!no_replace_unsupported(e))
            return error_text(e);
    }
    return engine::rename_no_replace(m_folder.child(from.native_name), m_folder.child(to));
}

std::optional<QString> OpenFolder::rename_no_replace(const QString& from, const QString& to) const
{
    // Only native_name is filled in, because the rename reads nothing else from the entry.
    NamedEntry entry;
    entry.native_name = encode_escaped(from);
    return rename_no_replace(entry, to);
}

} // namespace engine

namespace engine {

bool stdin_is_terminal()
{
    return isatty(STDIN_FILENO) != 0;
}

// POSIX streams already pass bytes through unchanged.
void use_utf8_standard_streams() {}

} // namespace engine
