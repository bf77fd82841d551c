#pragma once

// Synthetic texture libraries for the benchmarks: a root of variant folders
// named and filled the way real vendors ship them (resolution suffixes, map
// words in several spellings, junk files, nested folders). The same seed
// always gives the same library, byte for byte.

#include <cstdint>
#include <string>

namespace bench {

struct LibraryStats
{
    std::uint64_t folders = 0;        // variant folders in the root
    std::uint64_t entries = 0;        // entries directly inside the variant folders
    std::uint64_t images = 0;         // of those, files with an image suffix
    std::uint64_t nested_entries = 0; // files and folders below nested folders
};

// Creates `root` (which must not exist) holding `folders` variant folders of
// `entries_per_folder` entries each. Files are empty. Throws std::runtime_error
// when the tree cannot be created.
LibraryStats generate_library(const std::string& root,
                              std::uint64_t folders,
                              unsigned entries_per_folder,
                              std::uint64_t seed);

// A library as a studio keeps it on a share, for the latency benchmark:
// `folders` variant folders of `images_per_folder` image files each (one per
// map type, in the vendors' spellings, a few that no map type matches), and in
// every folder the clutter Cleanup takes away: a readme.txt and a nested
// Previews folder holding one render. Same seed, same library.
LibraryStats generate_share_library(const std::string& root,
                                    std::uint64_t folders,
                                    unsigned images_per_folder,
                                    std::uint64_t seed);

} // namespace bench
