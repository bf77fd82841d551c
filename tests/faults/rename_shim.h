#pragma once

namespace faults {
// renameat2() fails with EINVAL, as on a file system without RENAME_NOREPLACE.
extern bool shim_no_renameat2;
// link() fails with EPERM, as on a file system without hard links.
extern bool shim_no_link;
} // namespace faults
