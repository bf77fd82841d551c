#pragma once

// What the POSIX systems share below engine/fs/folder.h; each system's own
// file supplies the calls that differ (reading a folder, the exclusive rename).

#include "engine/fs/folder.h"

namespace engine::fs::posix {

// True for the "." and ".." entries.
bool is_dot_entry(const char* name);

// What an entry of the folder open as `dir_fd` is, from the type the listing
// gives (DT_REG, DT_DIR, ...); links and unknown types are looked up.
// `link`, when given, is set when the entry is a link or its kind unknown.
EntryKind kind_of(int dir_fd, const char* name, unsigned char type, bool* link = nullptr);

// An entry of the folder open as `dir_fd`, from what the listing says of it.
NamedEntry named_entry(int dir_fd, const char* name, unsigned char type, std::uint64_t inode);

// Opens `name` in `dir_fd` as a folder to read; -1 with errno on failure.
int open_folder(int dir_fd, const char* name);

// Renames `from` in `from_dir` to `to` in `to_dir` (file descriptors, or
// AT_FDCWD for paths) unless `to` exists. 0 on success, else -1 with errno
// set; ENOSYS where the system has no such rename.
int rename_exclusive(int from_dir, const char* from, int to_dir, const char* to);

} // namespace engine::fs::posix
