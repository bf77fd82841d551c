// Windows: names are UTF-16 and pass through unchanged; the no-replace rename
// is MoveFileExW without MOVEFILE_REPLACE_EXISTING.

#include "engine/fs/console.h"
#include "engine/fs/folder.h"
#include "engine/fs/native_rules.h"

#include <system_error>
#include <windows.h>

namespace engine {

// The native string of std::filesystem on Windows is a wide UTF-16 string, so this and
// encode_native convert to and from QString without any code page.
QString decode_native(const std::filesystem::path::string_type& native)
{
    return QString::fromStdWString(native);
}

std::filesystem::path::string_type encode_native(const QString& text)
{
    return text.toStdWString();
}

namespace fs {

QChar separator()
{
    return u'\\';
}

// Either slash splits components, while separator() and with_native_separators() write only the
// backslash, so a path typed with '/' reads the same and comes out in native form.
bool is_separator(QChar c)
{
    return c == u'\\' || c == u'/';
}

QString with_native_separators(const QString& text)
{
    QString native = text;
    native.replace(u'/', u'\\');
    return native;
}

Anchor split_anchor(const QString& text)
{
    Anchor anchor;
    qsizetype pos = 0;
    if (text.startsWith(QStringLiteral("\\\\"))) {
        // Keep \\server\share as typed; the rest is normalised by the caller.
        const qsizetype server_end = text.indexOf(u'\\', 2);
        const qsizetype share_end = server_end < 0 ? -1 : text.indexOf(u'\\', server_end + 1);
        // server_end > 2 rules out an empty server (three leading backslashes) and share_end !=
        // server_end + 1 rules out an empty share; either leaves anchor.text empty, so the drive
        // and root rules below run instead.
        if (server_end > 2 && share_end != server_end + 1) {
            pos = share_end < 0 ? text.size() : share_end;
            anchor.text = text.left(pos) + u'\\';
        }
    }
    if (anchor.text.isEmpty()) {
        if (text.size() >= 2 && text.at(1) == u':') {
            anchor.text = text.left(2);
            pos = 2;
        }
        if (pos < text.size() && text.at(pos) == u'\\') {
            anchor.text += u'\\';
            while (pos < text.size() && text.at(pos) == u'\\')
                ++pos;
        }
    }
    anchor.rest = pos;
    return anchor;
}

// The trailing separator counts as part of the anchor: \\server\share\dir gives 15, C:\x gives 3,
// C: gives 2, \x gives 1 and a relative x gives 0.
qsizetype anchor_length(const QString& normalised)
{
    if (normalised.startsWith(QStringLiteral("\\\\"))) {
        // \\server\share\ is the anchor of a UNC path.
        qsizetype pos = normalised.indexOf(u'\\', 2);
        if (pos < 0)
            return normalised.size();
        pos = normalised.indexOf(u'\\', pos + 1);
        return pos < 0 ? normalised.size() : pos + 1;
    }
    qsizetype n = 0;
    if (normalised.size() >= 2 && normalised.at(1) == u':')
        n = 2;
    if (n < normalised.size() && normalised.at(n) == u'\\')
        ++n;
    return n;
}

QString comparison_form(const QString& text)
{
    return text.toLower();
}

// The first failing check is reported, in this order: forbidden characters, then a trailing dot or
// space, then device names, so 'nul.' is refused for its dot and 'a:b' for its colon.
std::optional<QString> name_refused(const QString& name)
{
    for (const QChar c : name) {
        if (c.unicode() < 32)
            return QStringLiteral("Windows does not allow control characters in a name");
        if (QStringView(u"<>:\"|?*").contains(c))
            return QStringLiteral("Windows does not allow '") + c + QStringLiteral("' in a name");
    }
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return QStringLiteral("Windows drops a dot or a space at the end of a name");
    // The device names, alone or before a suffix, spaces around them ignored.
    const QString device = name.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList DEVICES = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                        QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                        QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    // COM or LPT followed by one digit 1 to 9 or a superscript one, two or three is a device, so
    // 'com1.txt' is refused while 'COM0' and 'COM10' pass; '.gitignore' gives an empty device part
    // and passes.
    const bool numbered =
        device.size() == 4 &&
        (device.startsWith(QStringLiteral("COM")) || device.startsWith(QStringLiteral("LPT"))) &&
        QStringView(u"123456789\u00B9\u00B2\u00B3").contains(device.back());
    if (numbered || DEVICES.contains(device))
        return QStringLiteral("Windows keeps the name '") + device + QStringLiteral("' for a device");
    return std::nullopt;
}

} // namespace fs

// Reads the whole folder or nothing: the loop stops at the first iteration error, and the entries
// gathered so far are then dropped so the caller sees only the error text.
Listing list_folder(const Path& folder)
{
    Listing listing;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.native(), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        Entry entry{folder.child(it->path().filename().native()), EntryKind::Other};
        std::error_code kind_ec;
        // status() follows links, so a link counts by its target; when the target cannot be read
        // the error is ignored and the entry stays Other.
        const auto status = std::filesystem::status(it->path(), kind_ec);
        if (std::filesystem::is_regular_file(status))
            entry.kind = EntryKind::File;
        else if (std::filesystem::is_directory(status))
            entry.kind = EntryKind::Folder;
        listing.entries.push_back(std::move(entry));
    }
    if (ec) {
        listing.entries.clear();
        listing.error = QString::fromStdString(ec.message());
    }
    return listing;
}

std::optional<QString> rename_no_replace(const Path& from, const Path& to)
{
    if (std::optional<QString> refused = fs::name_refused(to.name()))
        return refused;
    // Flags 0 leave out MOVEFILE_REPLACE_EXISTING, so an existing target makes the call fail and
    // nothing is overwritten; the failure comes back as the system's message text.
    if (MoveFileExW(from.native().c_str(), to.native().c_str(), 0))
        return std::nullopt;
    return QString::fromStdString(std::system_category().message(int(GetLastError())));
}

std::optional<QString> make_folder(const Path& path, bool* taken)
{
    if (CreateDirectoryW(path.native().c_str(), nullptr))
        return std::nullopt;
    const DWORD e = GetLastError();
    // Set only on failure: success leaves *taken as it was, so the caller must initialise it;
    // remove_empty_folder treats not_empty the same way.
    if (taken)
        *taken = e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS;
    return QString::fromStdString(std::system_category().message(int(e)));
}

std::optional<QString> remove_empty_folder(const Path& path, bool* not_empty)
{
    // RemoveDirectoryW removes nothing but an empty folder.
    if (RemoveDirectoryW(path.native().c_str()))
        return std::nullopt;
    const DWORD e = GetLastError();
    if (not_empty)
        *not_empty = e == ERROR_DIR_NOT_EMPTY;
    return QString::fromStdString(std::system_category().message(int(e)));
}

// Lists once, at construction: on a listing error m_entries stays empty and m_error holds the
// text; each entry keeps both its display name and the exact native file name.
OpenFolder::OpenFolder(const Path& folder)
    : m_folder(folder)
{
    Listing listing = list_folder(folder);
    m_error = std::move(listing.error);
    m_entries.reserve(listing.entries.size());
    for (const Entry& e : listing.entries)
        m_entries.push_back({e.path.name(), e.path.native().filename().native(), e.kind, false, 0});
    sort();
}

OpenFolder::OpenFolder(const OpenFolder& parent, const QString& name)
    : OpenFolder(parent.path().child(name))
{}

OpenFolder::~OpenFolder() = default;

// Junctions and mounted volumes are not told apart from folders here: no
// entry counts as distinct, so work stays in order.
std::vector<bool> OpenFolder::distinct_folders() const
{
    return std::vector<bool>(m_entries.size(), false);
}

// Not told here: every pass runs as on a local disk.
bool OpenFolder::remote() const
{
    return false;
}

bool on_remote_file_system(const Path&)
{
    return false;
}

// Asks the filesystem by path at each call instead of using the kind recorded in m_entries, so it
// sees changes made since the listing.
bool OpenFolder::is_dir(const QString& name) const noexcept
{
    return m_folder.child(name).is_dir();
}

std::optional<QString> OpenFolder::rename_no_replace(const QString& from, const QString& to) const
{
    return engine::rename_no_replace(m_folder.child(from), m_folder.child(to));
}

bool OpenFolder::exists(const QString& name) const noexcept
{
    // The system would look up another name than this one (or a device).
    if (fs::name_refused(name))
        return false;
    return m_folder.child(name).exists();
}

// The source is built from the native name recorded at listing time, not from the display name, so
// the system is given the name exactly as it was read.
std::optional<QString> OpenFolder::rename_no_replace(const NamedEntry& from, const QString& to) const
{
    return engine::rename_no_replace(m_folder.child(from.native_name), m_folder.child(to));
}

} // namespace engine

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

namespace engine {

bool stdin_is_terminal()
{
    return _isatty(_fileno(stdin)) != 0;
}

void use_utf8_standard_streams()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A console shows bytes in its output code page, which outlives the
    // program: UTF-8 while it runs, then the page it had.
    static const UINT previous = GetConsoleOutputCP();
    // previous is static so the capture-free lambda given to atexit can reach it; 0 means the
    // output code page could not be read, and the old page is restored at exit only when the
    // switch to UTF-8 succeeded.
    if (previous != 0 && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit([] { SetConsoleOutputCP(previous); });
}

} // namespace engine
