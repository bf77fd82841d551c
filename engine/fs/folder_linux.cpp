// Linux: folders are read with getdents64 and renamed with renameat2.

#include "engine/fs/posix.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace engine {

int fs::posix::rename_exclusive(int from_dir, const char* from, int to_dir, const char* to)
{
    return renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE);
}

OpenFolder::OpenFolder(const Path& folder)
    : m_folder(folder)
{
    // Read straight from the folder: no stream, and none of the extra calls
    // a stream makes to set itself up.
    m_fd = open(folder.native().c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = error_text(errno);
        return;
    }
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t n = getdents64(m_fd, buffer, sizeof buffer);
        if (n < 0) {
            m_entries.clear();
            m_error = error_text(errno);
            break;
        }
        if (n == 0)
            break;
        for (ssize_t pos = 0; pos < n;) {
            const auto* d = reinterpret_cast<const dirent64*>(buffer + pos);
            pos += d->d_reclen;
            if (!fs::posix::is_dot_entry(d->d_name))
                m_entries.push_back(fs::posix::named_entry(m_fd, d->d_name, d->d_type));
        }
    }
    sort();
}

} // namespace engine
