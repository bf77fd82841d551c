// The POSIX systems other than Linux (macOS, the BSDs): folders are read with
// a directory stream; the exclusive rename is macOS's renameatx_np where there
// is one.

#include "engine/fs/posix.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>

namespace engine {

int fs::posix::rename_exclusive(int from_dir, const char* from, int to_dir, const char* to)
{
#if defined(Q_OS_MACOS)
    return renameatx_np(from_dir, from, to_dir, to, RENAME_EXCL);
#else
    (void)from_dir;
    (void)from;
    (void)to_dir;
    (void)to;
    errno = ENOSYS; // the caller claims the name first instead
    return -1;
#endif
}

OpenFolder::OpenFolder(const OpenFolder& parent, const QString& name)
    : OpenFolder(parent.path().child(name))
{}

// Mount points and bind mounts cannot be told apart here without a lookup of
// every entry: no entry counts as distinct, so work stays in order.
std::vector<bool> OpenFolder::distinct_folders() const
{
    return std::vector<bool>(m_entries.size(), false);
}

// Not told here: every pass runs as on a local disk.
bool OpenFolder::remote() const
{
    return false;
}

bool on_remote_file_system(const Path&)
{
    return false;
}

OpenFolder::OpenFolder(const Path& folder)
    : m_folder(folder)
{
    DIR* dir = opendir(folder.native().c_str());
    if (!dir) {
        m_error = error_text(errno);
        return;
    }
    m_dir = dir;
    m_fd = dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d) {
            if (errno != 0) {
                m_entries.clear();
                m_error = error_text(errno);
            }
            break;
        }
        if (!fs::posix::is_dot_entry(d->d_name))
            m_entries.push_back(fs::posix::named_entry(m_fd, d->d_name, d->d_type, std::uint64_t(d->d_ino)));
    }
    sort();
}

} // namespace engine
