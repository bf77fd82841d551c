#pragma once

#include <functional>

namespace faults {
// renameat2() fails with EINVAL, as on a file system without RENAME_NOREPLACE.
extern bool shim_no_renameat2;
// link() fails with EPERM, as on a file system without hard links.
extern bool shim_no_link;
// Called with the target's folder and name (as the caller gave them: an open
// folder and a name in it, or AT_FDCWD and a path) just before every renameat2(), so that a test can
// act as another program would at the last moment before a rename. It returns
// 0 to go on, or an error number that the rename then fails with.
extern std::function<int(int new_dir, const char* new_path)> shim_before_rename;
} // namespace faults
