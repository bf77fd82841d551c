// The journal's sync on Linux, macOS and the BSDs.

#include "commands/journal_sync.h"

#include <unistd.h>

namespace commands {

void sync_to_disk(int handle)
{
    ::fsync(handle);
}

} // namespace commands
