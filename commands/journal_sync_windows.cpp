// The journal's sync on Windows: QFile::handle() is a C runtime descriptor,
// which _commit() flushes to the disk (FlushFileBuffers on its handle).

#include "commands/journal_sync.h"

#include <io.h>

namespace commands {

void sync_to_disk(int handle)
{
    _commit(handle);
}

} // namespace commands
