#include "tests/support/byte_tree.h"

#include <fstream>
#include <iterator>
#include <type_traits>

namespace fs = std::filesystem;

namespace tests {

namespace {

// A relative path's exact bytes: the name itself on POSIX systems, UTF-8 of
// the UTF-16 name on Windows.
template <typename P> std::string bytes_of(const P& path)
{
    if constexpr (std::is_same_v<typename P::value_type, char>) {
        return path.native();
    } else {
        const std::u8string utf8 = path.u8string();
        return std::string(utf8.begin(), utf8.end());
    }
}

} // namespace

Tree snapshot(const std::string& root)
{
    Tree tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = bytes_of(fs::relative(entry.path(), root));
        // Built whole and then stored: assigning a literal to the map's
        // element trips a false -Wrestrict in GCC 12.
        std::string content(1, entry.is_directory() ? 'D' : 'F');
        if (!entry.is_directory()) {
            std::ifstream in(entry.path(), std::ios::binary);
            content.append(std::istreambuf_iterator<char>(in), {});
        }
        tree.insert_or_assign(relative, std::move(content));
    }
    return tree;
}

void write_file(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace tests
