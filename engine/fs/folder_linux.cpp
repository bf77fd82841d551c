// Linux: folders are read with getdents64 and renamed with renameat2.

#include "engine/fs/posix.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

int fs::posix::rename_exclusive(int from_dir, const char* from, int to_dir, const char* to)
{
    return renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE);
}

namespace {

// Reads the whole folder open as `fd` straight from the system: no stream,
// and none of the extra calls a stream makes to set itself up.
std::optional<QString> read_folder(int fd, std::vector<NamedEntry>& entries)
{
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n < 0) {
            entries.clear();
            return error_text(errno);
        }
        if (n == 0)
            return std::nullopt;
        for (ssize_t pos = 0; pos < n;) {
            const auto* d = reinterpret_cast<const dirent64*>(buffer + pos);
            pos += d->d_reclen;
            if (!fs::posix::is_dot_entry(d->d_name))
                entries.push_back(fs::posix::named_entry(fd, d->d_name, d->d_type, d->d_ino));
        }
    }
}

// "\040" and the like in /proc/self/mountinfo stand for the byte they encode.
std::string unescape_mount_path(const char* text, std::size_t length)
{
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\\' && i + 3 < length && text[i + 1] >= '0' && text[i + 1] <= '3') {
            out += char(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) | (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

OpenFolder::OpenFolder(const Path& folder)
    : m_folder(folder)
{
    m_fd = open(folder.native().c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = error_text(errno);
        return;
    }
    m_error = read_folder(m_fd, m_entries);
    sort();
}

OpenFolder::OpenFolder(const OpenFolder& parent, const QString& name)
    : m_folder(parent.m_folder.child(name))
{
    if (parent.m_fd < 0) {
        m_fd = open(m_folder.native().c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    } else {
        const std::string native = encode_escaped(name);
        m_fd = fs::posix::open_folder(parent.m_fd, native.c_str());
    }
    if (m_fd < 0) {
        m_error = error_text(errno);
        return;
    }
    m_error = read_folder(m_fd, m_entries);
    sort();
}

namespace {

// Where the folder open as `fd` is, as the kernel names it (no lookup on any
// share), with a '/' at the end; empty when /proc cannot tell.
std::string folder_location(int fd)
{
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
    char here[PATH_MAX + 1];
    const ssize_t length = readlink(proc_path, here, PATH_MAX);
    if (length <= 0 || here[0] != '/')
        return {};
    std::string location(here, std::size_t(length));
    if (location.back() != '/')
        location += '/';
    return location;
}

// Every line of /proc/self/mountinfo as (mount point, file system type).
std::optional<std::vector<std::pair<std::string, std::string>>> mounts()
{
    FILE* mountinfo = std::fopen("/proc/self/mountinfo", "re");
    if (!mountinfo)
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> all;
    char* line = nullptr;
    std::size_t capacity = 0;
    while (getline(&line, &capacity, mountinfo) > 0) {
        // ID PARENT MAJOR:MINOR ROOT MOUNT_POINT OPTIONS [TAGS...] - TYPE SOURCE ...
        const char* field = line;
        for (int i = 0; i < 4 && field; ++i) {
            field = std::strchr(field, ' ');
            if (field)
                ++field;
        }
        if (!field)
            continue;
        const char* end = std::strchr(field, ' ');
        std::string mount_point =
            unescape_mount_path(field, end ? std::size_t(end - field) : std::strlen(field));
        std::string type;
        if (const char* dash = std::strstr(field, " - ")) {
            const char* type_end = std::strchr(dash + 3, ' ');
            type.assign(dash + 3, type_end ? std::size_t(type_end - dash - 3) : std::strlen(dash + 3));
        }
        all.emplace_back(std::move(mount_point), std::move(type));
    }
    std::free(line);
    std::fclose(mountinfo);
    return all;
}

bool remote_folder(int fd)
{
    const std::string here = folder_location(fd);
    const auto all = mounts();
    if (here.empty() || !all)
        return false;
    // The file system the folder is on: the deepest mount point above it.
    std::size_t best = 0;
    std::string type;
    for (const auto& [mount_point, mount_type] : *all) {
        const std::string prefix = mount_point.back() == '/' ? mount_point : mount_point + '/';
        if (prefix.size() >= best && here.compare(0, prefix.size(), prefix) == 0) {
            best = prefix.size();
            type = mount_type;
        }
    }
    static const char* const REMOTE[] = {"nfs",    "nfs4", "cifs",      "smb3",     "smbfs",
                                         "9p",     "ceph", "glusterfs", "afs",      "ncpfs",
                                         "lustre", "gpfs", "beegfs",    "orangefs", "coda"};
    for (const char* remote : REMOTE) {
        if (type == remote)
            return true;
    }
    return type == "fuse" || type == "fuseblk" || type.rfind("fuse.", 0) == 0;
}

} // namespace

bool OpenFolder::remote() const
{
    return m_fd >= 0 && remote_folder(m_fd);
}

bool on_remote_file_system(const Path& folder)
{
    const int fd = open(folder.native().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool remote = remote_folder(fd);
    close(fd);
    return remote;
}

std::vector<bool> OpenFolder::distinct_folders() const
{
    std::vector<bool> distinct(m_entries.size(), false);
    if (m_fd < 0)
        return distinct;

    // The names of entries that something is mounted on: a bind mount can
    // make one folder appear under two names with no link.
    const std::string prefix = folder_location(m_fd);
    const auto all = mounts();
    if (prefix.empty() || !all)
        return distinct;
    std::set<std::string> mounted;
    for (const auto& [mount_point, type] : *all) {
        if (mount_point.size() > prefix.size() && mount_point.compare(0, prefix.size(), prefix) == 0 &&
            mount_point.find('/', prefix.size()) == std::string::npos)
            mounted.insert(mount_point.substr(prefix.size()));
    }

    struct statx self;
    if (statx(m_fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &self) != 0)
        return distinct;
    // The same inode number twice (or this folder's own) is one folder seen
    // twice, whatever the system says the entries are.
    std::multiset<std::uint64_t> inodes;
    for (const NamedEntry& e : m_entries) {
        if (e.kind == EntryKind::Folder && !e.link)
            inodes.insert(e.inode);
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const NamedEntry& e = m_entries[i];
        distinct[i] = e.kind == EntryKind::Folder && !e.link && e.inode != 0 &&
                      e.inode != std::uint64_t(self.stx_ino) && inodes.count(e.inode) == 1 &&
                      !mounted.contains(e.native_name);
    }
    return distinct;
}

} // namespace engine
