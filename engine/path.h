#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace engine {

// Raised when a new name cannot stand as the last component of a path
// (empty, ".", or holding a separator). what() reads "Invalid name '<name>'".
class InvalidName : public std::runtime_error
{
public:
    explicit InvalidName(const QString& name);
};

// Native name text <-> QString without loss. On POSIX a name is a byte string:
// valid UTF-8 decodes as usual and every byte that is not part of valid UTF-8
// becomes a lone surrogate U+DC80..U+DCFF, which encoding turns back into that
// very byte. So text rules can work on QString while renames always act on
// the exact bytes the system gave us.
QString decode_native(const std::filesystem::path::string_type& native);
std::filesystem::path::string_type encode_native(const QString& text);

// The same escape applied to a whole byte string (command-line arguments, output).
QString decode_bytes(const QByteArray& bytes);
QByteArray encode_bytes(const QString& text);

// A file-system path. Built from text it is normalised by the platform's rules
// (on Windows '/' becomes '\'; repeated and trailing separators and "."
// components go; ".." and letter case stay). Its text is that normalised
// native form. Equality compares the texts (ignoring case on Windows);
// ordering compares component by component by code point.
class Path
{
public:
    Path() = default;
    explicit Path(const QString& text);

    // A path exactly as the system gave it; no normalisation.
    static Path from_native(std::filesystem::path native);

    const std::filesystem::path& native() const { return m_native; }
    const QString& text() const { return m_text; }

    QString name() const;
    QString suffix() const;
    QString stem() const;
    Path parent() const;

    // This folder joined with an entry name as listed by the system.
    Path child(const std::filesystem::path::string_type& native_name) const;
    Path child(const QString& name) const;

    // The path with its last component replaced. Throws InvalidName when
    // the name is empty, "." or holds a separator.
    Path with_name(const QString& name) const;

    // These follow symbolic links and never fail: an error counts as "no".
    bool exists() const noexcept;
    bool is_dir() const noexcept;
    bool is_file() const noexcept;

    // The text equality compares, lower-cased on Windows.
    QString equality_key() const;

    friend bool operator==(const Path& a, const Path& b);
    friend bool operator!=(const Path& a, const Path& b) { return !(a == b); }
    friend bool operator<(const Path& a, const Path& b);

private:
    std::filesystem::path m_native;
    QString m_text;
};

// The suffix and the stem of a name, as Path::suffix() and Path::stem() give
// them for a path with that name.
QString suffix_of(const QString& name);
QString stem_of(const QString& name);

// Code-point order of two texts (not UTF-16 unit order), the order of names.
int compare_code_points(const QString& a, const QString& b);

// A set of paths under Path equality.
class PathSet
{
public:
    PathSet() = default;
    PathSet(const std::vector<Path>& paths);

    void insert(const Path& path);
    bool contains(const Path& path) const;
    bool empty() const { return m_keys.empty(); }
    std::size_t size() const { return m_keys.size(); }

private:
    struct KeyHash
    {
        std::size_t operator()(const QString& s) const noexcept;
    };
    std::unordered_set<QString, KeyHash> m_keys;
};

// What a directory listing says an entry is. Links are followed; an entry
// whose kind cannot be read is Other.
enum class EntryKind
{
    File,
    Folder,
    Other,
};

struct Entry
{
    Path path;
    EntryKind kind = EntryKind::Other;
};

// Every entry of a folder but "." and "..", in the order the system gives them,
// or the system's error text when the folder cannot be listed.
struct Listing
{
    std::vector<Entry> entries;
    std::optional<QString> error;
};

Listing list_folder(const Path& folder);

// The folders (links followed) among a folder's entries, in Path order.
Listing list_subfolders(const Path& folder);

// Sorts entries into Path order.
void sort_entries(std::vector<Entry>& entries);

// Whether two names in one folder name the same entry under Path equality.
bool same_name(const QString& a, const QString& b);

// Throws InvalidName when `name` cannot stand as a last path component (empty,
// ".", or holding a separator or NUL), as Path::with_name does.
void check_name(const QString& name);

// One entry of an open folder: its name as text and as the system's bytes.
struct NamedEntry
{
    QString name;
    std::filesystem::path::string_type native_name;
    EntryKind kind = EntryKind::Other;
};

// A folder held open while a pass works inside it: listed once, then tested
// and renamed in by entry name, so the system does not walk the folder's full
// path again for every file. Answers exactly as the Path functions would for
// folder/name.
class OpenFolder
{
public:
    explicit OpenFolder(const Path& folder);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // Every entry but "." and "..", in Path order; empty, with the system's
    // error text in error(), when the folder cannot be listed.
    const std::vector<NamedEntry>& entries() const { return m_entries; }
    const std::optional<QString>& error() const { return m_error; }

    // Path::exists() of folder/name: links followed, an error counts as "no".
    bool exists(const QString& name) const noexcept;

    // rename_no_replace(folder/from, folder/to).
    std::optional<QString> rename_no_replace(const NamedEntry& from, const QString& to) const;

private:
    Path m_folder;
    int m_fd = -1;         // the open folder, where the system has one
    void* m_dir = nullptr; // its listing stream, where the system needs one
    std::vector<NamedEntry> m_entries;
    std::optional<QString> m_error;
};

// Renames `from` to `to` unless `to` exists; an existing target, even one that
// appears at the last moment, is never replaced. Returns the system's error
// text on failure.
std::optional<QString> rename_no_replace(const Path& from, const Path& to);

// The system's description of an error number.
QString error_text(int error_number);

} // namespace engine
