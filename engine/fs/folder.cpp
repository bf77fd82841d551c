// The parts of the file-system layer that are the same on every system.

#include "engine/fs/folder.h"

#include "engine/fs/native_rules.h"

#include <algorithm>
#include <numeric>
#include <system_error>

namespace engine {

QString error_text(int error_number)
{
    return QString::fromStdString(std::generic_category().message(error_number));
}

namespace {

// Sorts entries of one folder by their names in Path order; `name_of` gives
// an entry's name.
template <typename T, typename NameOf> void sort_by_name(std::vector<T>& entries, NameOf name_of)
{
    std::vector<QString> keys;
    keys.reserve(entries.size());
    for (const T& e : entries)
        keys.push_back(fs::comparison_form(name_of(e)));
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

void OpenFolder::sort()
{
    sort_by_name(m_entries, [](const NamedEntry& e) { return e.name; });
}

} // namespace engine
