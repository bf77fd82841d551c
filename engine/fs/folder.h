#pragma once

// Listing folders and renaming in them, the file-system calls the pass makes.
// One interface; each system has its own source file in this folder.

#include "engine/path.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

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

// One entry of an open folder: its name as text and as the system's bytes.
struct NamedEntry
{
    QString name;
    std::filesystem::path::string_type native_name;
    EntryKind kind = EntryKind::Other;
    // A symbolic link (its kind is its target's), or an entry the system
    // could not say is none.
    bool link = false;
    // The inode number the listing gives, 0 where the system has none.
    std::uint64_t inode = 0;
};

// A folder held open while a pass works inside it: listed once, then tested
// and renamed in by entry name, so the system does not walk the folder's full
// path again for every file. Answers exactly as the Path functions would for
// folder/name.
class OpenFolder
{
public:
    explicit OpenFolder(const Path& folder);
    // The entry `name` of an open folder, opened relative to it: the system
    // does not walk the parent's path again.
    OpenFolder(const OpenFolder& parent, const QString& name);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // Every entry but "." and "..", in Path order; empty, with the system's
    // error text in error(), when the folder cannot be listed.
    const std::vector<NamedEntry>& entries() const { return m_entries; }
    const std::optional<QString>& error() const { return m_error; }

    // Path::exists() of folder/name: links followed, an error counts as "no".
    bool exists(const QString& name) const noexcept;

    // Path::is_dir() of folder/name.
    bool is_dir(const QString& name) const noexcept;

    // rename_no_replace(folder/from, folder/to).
    std::optional<QString> rename_no_replace(const NamedEntry& from, const QString& to) const;
    std::optional<QString> rename_no_replace(const QString& from, const QString& to) const;

    // For each entry of entries(): true when it is a folder that no other
    // entry and not this folder itself leads to, so that work inside it
    // cannot meet work inside another entry or in this folder. False for
    // links, for folders something is mounted on, for entries that share an
    // inode number with another or with this folder, and for every entry
    // where the system cannot tell.
    std::vector<bool> distinct_folders() const;

    // True when the folder lies on a file system whose every call is a round
    // trip to another machine or process (a network share, FUSE): there work
    // pays to overlap. False on local disks and where the system cannot tell.
    bool remote() const;

    const Path& path() const { return m_folder; }

private:
    // Sorts m_entries into Path order.
    void sort();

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

// Makes the folder `path`, whose parent must exist. Never takes a name that
// something holds: then `taken` is set. Returns the system's error text on
// failure.
std::optional<QString> make_folder(const Path& path, bool* taken = nullptr);

// Removes the folder `path` only when it is empty: when it holds anything,
// `not_empty` is set and it stays. Never removes a file. Returns the system's
// error text on failure.
std::optional<QString> remove_empty_folder(const Path& path, bool* not_empty = nullptr);

// OpenFolder::remote() for the folder at `folder`.
bool on_remote_file_system(const Path& folder);

// The system's description of an error number.
QString error_text(int error_number);

} // namespace engine
