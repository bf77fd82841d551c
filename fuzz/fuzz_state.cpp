// Both state-file readers on any file content, in a private home.

#include "state/state_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fuzz/fuzz_check.h"

namespace {

QString g_window;
QString g_disclaimer;

void write(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir home(QDir(QStringLiteral("/dev/shm")).exists()
                                  ? QStringLiteral("/dev/shm/tessoran-fuzz-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/tessoran-fuzz-XXXXXX"));
    FUZZ_CHECK(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
    g_window = state::_get_window_state_path();
    g_disclaimer = state::_get_disclaimer_flag_path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    write(g_window, data, size);
    if (const auto w = state::load_window_state()) {
        FUZZ_CHECK(w->width >= 1 && w->height >= 1);
        // What the reader accepts, the writer writes back and the reader reads again alike.
        state::save_window_state(w->width, w->height, w->x, w->y);
        const auto again = state::load_window_state();
        FUZZ_CHECK(again && again->width == w->width && again->height == w->height && again->x == w->x &&
                   again->y == w->y);
    }
    write(g_disclaimer, data, size);
    const bool accepted = state::has_acknowledged_disclaimer();
    // A BOM or bytes that are not UTF-8 make the file unreadable.
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        FUZZ_CHECK(!accepted);
    return 0;
}
