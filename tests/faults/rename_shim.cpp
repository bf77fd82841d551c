// Stand-ins for renameat2() and link() that this test program links in place
// of the C library's, so that a test can make the file system look like one
// that cannot rename without replacing (and, further, cannot hard-link).

#include "tests/faults/rename_shim.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace faults {
bool shim_no_renameat2 = false;
bool shim_no_link = false;
std::function<int(int new_dir, const char* new_path)> shim_before_rename;
} // namespace faults

extern "C" int
renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path, unsigned int flags) noexcept
{
    if (faults::shim_before_rename) {
        if (const int error = faults::shim_before_rename(new_dir, new_path)) {
            errno = error;
            return -1;
        }
    }
    if (faults::shim_no_renameat2) {
        errno = EINVAL;
        return -1;
    }
    return int(::syscall(SYS_renameat2, old_dir, old_path, new_dir, new_path, flags));
}

extern "C" int link(const char* from, const char* to) noexcept
{
    if (faults::shim_no_link) {
        errno = EPERM;
        return -1;
    }
    return int(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}
