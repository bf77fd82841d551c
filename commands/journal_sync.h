#pragma once

// What the undo journal does differently on each system: handing the bytes
// written to a file over to the disk. One source file per system
// (journal_sync_posix.cpp, journal_sync_windows.cpp), picked by CMake. The
// rest of the journal is written on QFile the same way everywhere.

namespace commands {

// Returns once the system has written everything written so far to the file
// open as `handle` (QFile::handle()) to the disk, or has failed to. Safe to
// call while another thread writes to the same file.
void sync_to_disk(int handle);

} // namespace commands
