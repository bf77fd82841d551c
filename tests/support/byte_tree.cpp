#include "tests/support/byte_tree.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace tests {

Tree snapshot(const std::string& root)
{
    Tree tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).native();
        if (entry.is_directory()) {
            tree[relative] = "D";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            tree[relative] = "F" + std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return tree;
}

void write_file(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace tests
