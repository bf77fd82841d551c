#pragma once

// Trees compared by their exact bytes: names that are not valid UTF-8 and
// file contents alike, for the tests that must get a tree back as it was.

#include <filesystem>
#include <map>
#include <string>

namespace tests {

// Every entry below `root` by its relative native path: "D" for a folder,
// "F" and the content for a file.
using Tree = std::map<std::string, std::string>;

Tree snapshot(const std::string& root);

// Writes `content` to `path`, making the folders above it.
void write_file(const std::filesystem::path& path, const std::string& content);

} // namespace tests
