#include "engine/path.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <system_error>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

#if defined(Q_OS_WIN)
constexpr QChar SEPARATOR = u'\\';
#else
constexpr QChar SEPARATOR = u'/';
#endif

bool is_separator(QChar c)
{
#if defined(Q_OS_WIN)
    return c == u'\\' || c == u'/';
#else
    return c == u'/';
#endif
}

// Python-style quoting of a name in a message: single quotes unless the name
// holds a single quote and no double quote.
QString quoted(const QString& name)
{
    const QChar quote = name.contains(u'\'') && !name.contains(u'"') ? u'"' : u'\'';
    return quote + name + quote;
}

// The length of the anchor (drive and root) at the start of a normalised text.
qsizetype anchor_length(const QString& text)
{
#if defined(Q_OS_WIN)
    if (text.startsWith(QStringLiteral("\\\\"))) {
        // \\server\share\ is the anchor of a UNC path.
        qsizetype pos = text.indexOf(u'\\', 2);
        if (pos < 0)
            return text.size();
        pos = text.indexOf(u'\\', pos + 1);
        return pos < 0 ? text.size() : pos + 1;
    }
    qsizetype n = 0;
    if (text.size() >= 2 && text.at(1) == u':')
        n = 2;
    if (n < text.size() && text.at(n) == u'\\')
        ++n;
    return n;
#else
    if (text.startsWith(QStringLiteral("//")) && !text.startsWith(QStringLiteral("///")))
        return 2;
    return text.startsWith(u'/') ? 1 : 0;
#endif
}

QString normalise(const QString& input)
{
    QString text = input;
#if defined(Q_OS_WIN)
    text.replace(u'/', u'\\');
#endif
    QString anchor;
#if defined(Q_OS_WIN)
    qsizetype pos = 0;
    if (text.startsWith(QStringLiteral("\\\\"))) {
        // Keep \\server\share as typed; the rest is normalised below.
        const qsizetype server_end = text.indexOf(u'\\', 2);
        const qsizetype share_end = server_end < 0 ? -1 : text.indexOf(u'\\', server_end + 1);
        if (server_end > 2 && share_end != server_end + 1) {
            pos = share_end < 0 ? text.size() : share_end;
            anchor = text.left(pos) + u'\\';
        }
    }
    if (anchor.isEmpty()) {
        if (text.size() >= 2 && text.at(1) == u':') {
            anchor = text.left(2);
            pos = 2;
        }
        if (pos < text.size() && text.at(pos) == u'\\') {
            anchor += u'\\';
            while (pos < text.size() && text.at(pos) == u'\\')
                ++pos;
        }
    }
    const QString rest = text.mid(pos);
#else
    qsizetype pos = 0;
    if (text.startsWith(QStringLiteral("//")) && !text.startsWith(QStringLiteral("///"))) {
        anchor = QStringLiteral("//");
        pos = 2;
    } else if (text.startsWith(u'/')) {
        anchor = QStringLiteral("/");
        while (pos < text.size() && text.at(pos) == u'/')
            ++pos;
    }
    const QString rest = text.mid(pos);
#endif
    QString result = anchor;
    bool first = true;
    for (const auto& part : QStringView(rest).split(SEPARATOR)) {
        if (part.isEmpty() || part == u".")
            continue;
        if (!first)
            result += SEPARATOR;
        result += part;
        first = false;
    }
    if (result.isEmpty())
        return QStringLiteral(".");
    return result;
}

QStringList components(const QString& text)
{
    QStringList parts;
    const qsizetype anchor = anchor_length(text);
    if (anchor > 0)
        parts << text.left(anchor);
    for (const auto& part : QStringView(text).mid(anchor).split(SEPARATOR, Qt::SkipEmptyParts))
        parts << part.toString();
    return parts;
}

QString comparison_form(const QString& text)
{
#if defined(Q_OS_WIN)
    return text.toLower();
#else
    return text;
#endif
}

// --- byte strings with escaped invalid bytes -------------------------------

// Length of the valid UTF-8 sequence at data[i], or 0 when it is not valid.
int utf8_sequence(const unsigned char* data, qsizetype size, qsizetype i, char32_t& code)
{
    const unsigned char b0 = data[i];
    int length;
    char32_t min;
    if (b0 < 0x80) {
        code = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        code = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        code = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        code = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char b = data[i + k];
        if ((b & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (b & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

QString decode_escaped(const char* bytes, qsizetype size)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = data[i] < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes, size);

    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size;) {
        char32_t code = 0;
        const int length = utf8_sequence(data, size, i, code);
        if (length == 0) {
            text += QChar(char16_t(0xDC00 + data[i]));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        i += length;
    }
    return text;
}

void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// True when every unit is ASCII, the usual case: then a name is one byte per
// unit and needs no encoding.
bool is_ascii(const QString& text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    return std::all_of(units, units + text.size(), [](char16_t u) { return u < 0x80; });
}

// Copies ASCII units into `out` as bytes.
void copy_ascii(const QString& text, char* out)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(units[i]);
}

std::string encode_escaped(const QString& text)
{
    const qsizetype n = text.size();
    if (is_ascii(text)) {
        std::string out(std::size_t(n), '\0');
        copy_ascii(text, out.data());
        return out;
    }
    std::string out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            append_utf8(out, QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += char(u - 0xDC00); // an escaped byte goes back as itself
        } else if (QChar::isSurrogate(u)) {
            append_utf8(out, 0xFFFD);
        } else {
            append_utf8(out, u);
        }
    }
    return out;
}

} // namespace

InvalidName::InvalidName(const QString& name)
    : std::runtime_error(QStringLiteral("Invalid name %1").arg(quoted(name)).toStdString())
{}

QString decode_native(const fs::path::string_type& native)
{
#if defined(Q_OS_WIN)
    return QString::fromStdWString(native);
#else
    return decode_escaped(native.data(), qsizetype(native.size()));
#endif
}

fs::path::string_type encode_native(const QString& text)
{
#if defined(Q_OS_WIN)
    return text.toStdWString();
#else
    return encode_escaped(text);
#endif
}

QString decode_bytes(const QByteArray& bytes)
{
    return decode_escaped(bytes.constData(), bytes.size());
}

QByteArray encode_bytes(const QString& text)
{
    // ASCII goes straight into the array, with room for the line end that
    // callers writing lines add.
    if (is_ascii(text)) {
        QByteArray out;
        out.reserve(text.size() + 1);
        out.resize(text.size());
        copy_ascii(text, out.data());
        return out;
    }
    const std::string bytes = encode_escaped(text);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// --- Path --------------------------------------------------------------------

Path::Path(const QString& text)
    : m_text(normalise(text))
{
    m_native = fs::path(encode_native(m_text));
}

Path Path::from_native(fs::path native)
{
    Path path;
    path.m_text = decode_native(native.native());
    path.m_native = std::move(native);
    return path;
}

QString Path::name() const
{
    const qsizetype anchor = anchor_length(m_text);
    if (m_text == u"." || anchor == m_text.size())
        return QString();
    const qsizetype last = m_text.lastIndexOf(SEPARATOR);
    return last < anchor ? m_text.mid(anchor) : m_text.mid(last + 1);
}

QString Path::suffix() const
{
    return suffix_of(name());
}

QString Path::stem() const
{
    return stem_of(name());
}

QString suffix_of(const QString& name)
{
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == u'.')
        ++start;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= start && start < name.size() ? name.mid(dot) : QString();
}

QString stem_of(const QString& name)
{
    return name.left(name.size() - suffix_of(name).size());
}

Path Path::parent() const
{
    const qsizetype anchor = anchor_length(m_text);
    if (m_text == u"." || anchor == m_text.size())
        return *this;
    const qsizetype last = m_text.lastIndexOf(SEPARATOR);
    if (last < anchor)
        return anchor > 0 ? Path(m_text.left(anchor)) : Path(QStringLiteral("."));
    return Path(m_text.left(last));
}

Path Path::child(const fs::path::string_type& native_name) const
{
    Path path;
    const QString name = decode_native(native_name);
    if (m_text.isEmpty() || m_text == u".") {
        path.m_text = name;
        path.m_native = fs::path(native_name);
    } else if (anchor_length(m_text) == m_text.size()) {
        path.m_text = m_text + name;
        path.m_native = fs::path(m_native.native() + native_name);
    } else {
        path.m_text = m_text + SEPARATOR + name;
        fs::path::string_type native = m_native.native();
        native += fs::path::preferred_separator;
        native += native_name;
        path.m_native = fs::path(std::move(native));
    }
    return path;
}

Path Path::child(const QString& name) const
{
    return child(encode_native(name));
}

void check_name(const QString& name)
{
    if (name.isEmpty() || name == u"." || name.contains(QChar(0)))
        throw InvalidName(name);
    for (const QChar c : name) {
        if (is_separator(c))
            throw InvalidName(name);
    }
}

bool same_name(const QString& a, const QString& b)
{
#if defined(Q_OS_WIN)
    return comparison_form(a) == comparison_form(b);
#else
    return a == b;
#endif
}

Path Path::with_name(const QString& new_name) const
{
    if (name().isEmpty())
        throw InvalidName(new_name);
    check_name(new_name);
    // Same folder, new last component: keep everything up to the last separator.
    const qsizetype anchor = anchor_length(m_text);
    const qsizetype text_cut = std::max(m_text.lastIndexOf(SEPARATOR) + 1, anchor);
    const auto& native = m_native.native();
    const auto native_cut = native.size() - encode_native(name()).size();
    Path sibling;
    sibling.m_text = m_text.left(text_cut) + new_name;
    sibling.m_native = fs::path(native.substr(0, native_cut) + encode_native(new_name));
    return sibling;
}

bool Path::exists() const noexcept
{
    std::error_code ec;
    return fs::exists(fs::status(m_native, ec));
}

bool Path::is_dir() const noexcept
{
    std::error_code ec;
    return fs::is_directory(fs::status(m_native, ec));
}

bool Path::is_file() const noexcept
{
    std::error_code ec;
    return fs::is_regular_file(fs::status(m_native, ec));
}

QString Path::equality_key() const
{
    return comparison_form(m_text);
}

bool operator==(const Path& a, const Path& b)
{
#if defined(Q_OS_WIN)
    return a.equality_key() == b.equality_key();
#else
    return a.m_text == b.m_text;
#endif
}

bool operator<(const Path& a, const Path& b)
{
    const QStringList pa = components(comparison_form(a.m_text));
    const QStringList pb = components(comparison_form(b.m_text));
    const qsizetype n = std::min(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int c = compare_code_points(pa.at(i), pb.at(i));
        if (c != 0)
            return c < 0;
    }
    return pa.size() < pb.size();
}

int compare_code_points(const QString& a, const QString& b)
{
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    const qsizetype na = a.size();
    const qsizetype nb = b.size();
    const qsizetype n = std::min(na, nb);
    qsizetype k = 0;
    while (k < n && pa[k] == pb[k])
        ++k;
    if (k == n)
        return na == nb ? 0 : (na < nb ? -1 : 1);

    // UTF-16 unit order equals code-point order except around surrogates: a
    // unit of a pair stands for a code point above U+FFFF, while a lone
    // surrogate (an escaped byte of a name that is not UTF-8) stands for
    // itself. So compare the code points the first differing units belong to.
    auto code_point = [](const QChar* p, qsizetype size, qsizetype i) -> char32_t {
        if (p[i].isHighSurrogate() && i + 1 < size && p[i + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(p[i], p[i + 1]);
        if (p[i].isLowSurrogate() && i > 0 && p[i - 1].isHighSurrogate())
            return QChar::surrogateToUcs4(p[i - 1], p[i]);
        return p[i].unicode();
    };
    // A high surrogate shared just before k may open a pair on one side only.
    const qsizetype at =
        k > 0 && pa[k - 1].isHighSurrogate() && (pa[k].isLowSurrogate() || pb[k].isLowSurrogate()) ? k - 1
                                                                                                   : k;
    const char32_t ca = code_point(pa, na, at);
    const char32_t cb = code_point(pb, nb, at);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    return pa[k].unicode() < pb[k].unicode() ? -1 : 1;
}

// --- PathSet -------------------------------------------------------------------

std::size_t PathSet::KeyHash::operator()(const QString& s) const noexcept
{
    return qHash(s);
}

PathSet::PathSet(const std::vector<Path>& paths)
{
    for (const Path& path : paths)
        insert(path);
}

void PathSet::insert(const Path& path)
{
    m_keys.insert(path.equality_key());
}

bool PathSet::contains(const Path& path) const
{
    return m_keys.count(path.equality_key()) != 0;
}

// --- listing and renaming ------------------------------------------------------

QString error_text(int error_number)
{
    return QString::fromStdString(std::generic_category().message(error_number));
}

#if defined(Q_OS_WIN)

Listing list_folder(const Path& folder)
{
    Listing listing;
    std::error_code ec;
    fs::directory_iterator it(folder.native(), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        Entry entry{folder.child(it->path().filename().native()), EntryKind::Other};
        std::error_code kind_ec;
        const auto status = fs::status(it->path(), kind_ec);
        if (fs::is_regular_file(status))
            entry.kind = EntryKind::File;
        else if (fs::is_directory(status))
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
    if (MoveFileExW(from.native().c_str(), to.native().c_str(), 0))
        return std::nullopt;
    return QString::fromStdString(std::system_category().message(int(GetLastError())));
}

#else

namespace {

EntryKind kind_of(int dir_fd, const char* name, unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
    case DT_UNKNOWN: {
        // Links are followed; the listing alone cannot tell their kind.
        struct stat st;
        if (fstatat(dir_fd, name, &st, 0) != 0)
            return EntryKind::Other;
        if (S_ISREG(st.st_mode))
            return EntryKind::File;
        if (S_ISDIR(st.st_mode))
            return EntryKind::Folder;
        return EntryKind::Other;
    }
    default:
        return EntryKind::Other;
    }
}

} // namespace

Listing list_folder(const Path& folder)
{
    Listing listing;
    DIR* dir = opendir(folder.native().c_str());
    if (!dir) {
        listing.error = error_text(errno);
        return listing;
    }
    const int fd = dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d) {
            if (errno != 0) {
                listing.entries.clear();
                listing.error = error_text(errno);
            }
            break;
        }
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        listing.entries.push_back({folder.child(std::string(name)), kind_of(fd, name, d->d_type)});
    }
    closedir(dir);
    return listing;
}

namespace {

bool no_replace_unsupported(int error_number)
{
    return error_number == EINVAL || error_number == ENOSYS || error_number == ENOTSUP ||
           error_number == EOPNOTSUPP;
}

// Where the file system cannot rename without replacing, a folder's name is
// first claimed with mkdir (which fails if anything holds it) and a file is
// hard-linked (which fails likewise) before the old name is let go.
std::optional<QString> rename_by_claiming(const char* from, const char* to)
{
    struct stat st;
    if (lstat(from, &st) != 0)
        return error_text(errno);
    if (S_ISDIR(st.st_mode)) {
        if (mkdir(to, 0700) != 0)
            return error_text(errno);
        if (::rename(from, to) != 0) {
            const int e = errno;
            rmdir(to);
            return error_text(e);
        }
        return std::nullopt;
    }
    if (link(from, to) == 0) {
        if (unlink(from) != 0) {
            const int e = errno;
            unlink(to);
            return error_text(e);
        }
        return std::nullopt;
    }
    if (errno == EEXIST || !(errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EXDEV))
        return error_text(errno);
    // No hard links here either: the best left is to test just before renaming.
    if (lstat(to, &st) == 0)
        return error_text(EEXIST);
    if (::rename(from, to) != 0)
        return error_text(errno);
    return std::nullopt;
}

} // namespace

std::optional<QString> rename_no_replace(const Path& from, const Path& to)
{
    const char* src = from.native().c_str();
    const char* dst = to.native().c_str();
#if defined(Q_OS_MACOS)
    if (renamex_np(src, dst, RENAME_EXCL) == 0)
        return std::nullopt;
#else
    if (renameat2(AT_FDCWD, src, AT_FDCWD, dst, RENAME_NOREPLACE) == 0)
        return std::nullopt;
#endif
    const int e = errno;
    if (no_replace_unsupported(e))
        return rename_by_claiming(src, dst);
    return error_text(e);
}

#endif

namespace {

// Sorts entries of one folder by their names in Path order; `name_of` gives
// an entry's name.
template<typename T, typename NameOf>
void sort_by_name(std::vector<T>& entries, NameOf name_of)
{
    std::vector<QString> keys;
    keys.reserve(entries.size());
    for (const T& e : entries)
        keys.push_back(comparison_form(name_of(e)));
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return compare_code_points(keys[a], keys[b]) < 0; });
    std::vector<T> sorted;
    sorted.reserve(entries.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

} // namespace

void sort_entries(std::vector<Entry>& entries)
{
    // Entries of one listing share their parent: comparing names is enough.
    sort_by_name(entries, [](const Entry& e) { return e.path.name(); });
}

Listing list_subfolders(const Path& folder)
{
    Listing listing = list_folder(folder);
    std::erase_if(listing.entries, [](const Entry& e) { return e.kind != EntryKind::Folder; });
    sort_entries(listing.entries);
    return listing;
}

// --- OpenFolder ------------------------------------------------------------------

namespace {

void sort_named(std::vector<NamedEntry>& entries)
{
#if defined(Q_OS_WIN)
    sort_by_name(entries, [](const NamedEntry& e) { return e.name; });
#else
    std::sort(entries.begin(), entries.end(), [](const NamedEntry& a, const NamedEntry& b) {
        return compare_code_points(a.name, b.name) < 0;
    });
#endif
}

} // namespace

#if defined(Q_OS_WIN)

OpenFolder::OpenFolder(const Path& folder)
    : m_folder(folder)
{
    Listing listing = list_folder(folder);
    m_error = std::move(listing.error);
    m_entries.reserve(listing.entries.size());
    for (const Entry& e : listing.entries)
        m_entries.push_back({e.path.name(), e.path.native().filename().native(), e.kind});
    sort_named(m_entries);
}

OpenFolder::~OpenFolder() = default;

bool OpenFolder::exists(const QString& name) const noexcept
{
    return m_folder.child(name).exists();
}

std::optional<QString> OpenFolder::rename_no_replace(const NamedEntry& from, const QString& to) const
{
    return engine::rename_no_replace(m_folder.child(from.native_name), m_folder.child(to));
}

#else

OpenFolder::OpenFolder(const Path& folder)
    : m_folder(folder)
{
    auto add = [this](const char* name, unsigned char type) {
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            return;
        const std::size_t length = std::strlen(name);
        m_entries.push_back({decode_escaped(name, qsizetype(length)), std::string(name, length),
                             kind_of(m_fd, name, type)});
    };
#if defined(Q_OS_LINUX)
    // Read straight from the folder: no stream, and none of the extra calls
    // a stream makes to set itself up.
    m_fd = open(folder.native().c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = error_text(errno);
        return;
    }
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t n = getdents64(m_fd, buffer, sizeof buffer);
        if (n < 0) {
            m_entries.clear();
            m_error = error_text(errno);
            break;
        }
        if (n == 0)
            break;
        for (ssize_t pos = 0; pos < n;) {
            const auto* d = reinterpret_cast<const dirent64*>(buffer + pos);
            pos += d->d_reclen;
            add(d->d_name, d->d_type);
        }
    }
#else
    DIR* dir = opendir(folder.native().c_str());
    if (!dir) {
        m_error = error_text(errno);
        return;
    }
    m_dir = dir;
    m_fd = dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d) {
            if (errno != 0) {
                m_entries.clear();
                m_error = error_text(errno);
            }
            break;
        }
        add(d->d_name, d->d_type);
    }
#endif
    sort_named(m_entries);
}

OpenFolder::~OpenFolder()
{
    if (m_dir)
        closedir(static_cast<DIR*>(m_dir));
    else if (m_fd >= 0)
        close(m_fd);
}

bool OpenFolder::exists(const QString& name) const noexcept
{
    if (m_fd < 0)
        return m_folder.child(name).exists();
    struct stat st;
    const int fd = m_fd;
    // Short ASCII names, the usual case, go through a buffer on the stack.
    char buffer[256];
    if (name.size() < qsizetype(sizeof buffer) && is_ascii(name)) {
        copy_ascii(name, buffer);
        buffer[name.size()] = 0;
        return fstatat(fd, buffer, &st, 0) == 0;
    }
    const std::string native = encode_escaped(name);
    return fstatat(fd, native.c_str(), &st, 0) == 0;
}

std::optional<QString> OpenFolder::rename_no_replace(const NamedEntry& from, const QString& to) const
{
#if !defined(Q_OS_MACOS)
    if (m_fd >= 0) {
        const int fd = m_fd;
        const std::string target = encode_escaped(to);
        if (renameat2(fd, from.native_name.c_str(), fd, target.c_str(), RENAME_NOREPLACE) == 0)
            return std::nullopt;
        const int e = errno;
        if (!no_replace_unsupported(e))
            return error_text(e);
    }
#endif
    return engine::rename_no_replace(m_folder.child(from.native_name), m_folder.child(to));
}

#endif

} // namespace engine
