/*
 * Connects ProcessConsole to the C streams: stdout is left buffered until flush, stderr is flushed
 * on every write, and answers are read from stdin a line at a time.
 */
#include "cli/console.h"

#include "engine/fs/console.h"

#include <cstdio>

namespace cli {

void ProcessConsole::out(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

void ProcessConsole::err(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool ProcessConsole::has_terminal() const
{
    return engine::stdin_is_terminal();
}

std::optional<QByteArray> ProcessConsole::read_line()
{
    // fgets takes at most 63 bytes, so a longer answer arrives over several calls; the newline is
    // kept when it fits.
    char answer[64] = {};
    if (!std::fgets(answer, sizeof answer, stdin))
        return std::nullopt;
    return QByteArray(answer);
}

void ProcessConsole::flush()
{
    std::fflush(stdout);
}

} // namespace cli
