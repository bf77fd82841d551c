/*
 * Builds a synthetic texture library on disk for the benchmarks: a root folder of material
 * folders, each holding empty files named the way texture vendors name their maps, plus junk files
 * and nested folders. Both generators draw every choice from one seeded Random, so the same seed
 * and sizes give the same tree each run. Both also count what they create into LibraryStats.
 * folder_names picks each folder's name and file prefix. generate_library then mixes maps, extra
 * resolutions and junk in each folder, while generate_share_library writes a fixed shape with one
 * file per map type. Every file and folder is created relative to an open descriptor of its
 * parent, and any failing call throws with the errno text.
 */
#include "library_generator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

// splitmix64: small, fast, and the same on every platform.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {}

    // Advances the state by a fixed step, then scrambles it with shifts and multiplies; unsigned
    // arithmetic wraps modulo 2^64, so the sequence depends only on the seed.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Reduces the value modulo n, so the result lies in 0..n-1; n must not be zero.
    std::size_t below(std::size_t n) { return std::size_t(next() % n); }

    template <typename T, std::size_t N> const T& pick(const std::array<T, N>& items)
    {
        return items[below(N)];
    }

    bool chance(unsigned percent) { return below(100) < percent; }

private:
    std::uint64_t m_state;
};

const std::array<const char*, 20> MATERIALS = {
    "Wood", "Metal",   "Stone",   "Bricks", "Concrete", "Fabric", "Leather", "Marble",  "Tiles",  "Ground",
    "Rock", "Plaster", "Asphalt", "Bark",   "Moss",     "Sand",   "Paint",   "Plastic", "Planks", "Gravel"};

const std::array<const char*, 20> VARIANTS = {"Oak",   "Walnut",  "Pine",     "Corroded", "Brushed",
                                              "Mossy", "Cracked", "Polished", "Rough",    "Worn",
                                              "Dark",  "Light",   "Painted",  "Old",      "Wet",
                                              "Dry",   "Red",     "Grey",     "White",    "Herringbone"};

// Each map type in the spellings vendors use, a few of them unknown to the
// program (Color, COL), as in real downloads.
const std::array<std::vector<const char*>, 9> MAP_WORDS = {{
    {"BaseColor", "Base_Color", "base-color", "basecolor", "Albedo", "albedo", "Diffuse", "diffuse", "Color",
     "COL"},
    {"Normal", "NormalGL", "NormalDX", "nrm", "NRM", "Norm", "normal"},
    {"Roughness", "rough", "RGH", "roughness"},
    {"Metallic", "Metalness", "metal"},
    {"Height", "Displacement", "DISP", "disp", "Bump", "height"},
    {"AO", "AmbientOcclusion", "Ambient Occlusion", "Occlusion", "occ"},
    {"Specular", "spec"},
    {"Glossiness", "Gloss"},
    {"Emissive", "Emission", "emit"},
}};

// The empty entry means no resolution tag; the others vary in separator and case, e.g. "_4K",
// "-4K", "_4k", " 2K".
const std::array<const char*, 8> RESOLUTIONS = {"", "_1K", "_2K", "_4K", "_8K", "-4K", "_4k", " 2K"};

// Repeats weight the draw: ".png" fills 4 of the 16 slots and ".jpg" 3, so a file is lowercase png
// one time in four.
const std::array<const char*, 16> IMAGE_EXTENSIONS = {".png", ".png",  ".png",  ".png", ".jpg",  ".jpg",
                                                      ".jpg", ".PNG",  ".JPG",  ".tif", ".tiff", ".exr",
                                                      ".tga", ".jpeg", ".webp", ".bmp"};

// The underscore is listed twice, so it is drawn two times in three.
const std::array<const char*, 3> SEPARATORS = {"_", "_", "-"};

const std::array<const char*, 4> NESTED_FOLDERS = {"Previews", "__MACOSX", "source", "Renders"};

// Lowercases everything from the last dot, so "Wood_Normal.PNG" counts; a name with no dot, or
// whose last dot is its first character such as ".DS_Store", does not.
bool is_image_name(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string suffix = name.substr(dot);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    static const std::set<std::string> images = {".bmp", ".exr", ".hdr", ".hdri", ".jp2",  ".jpeg",
                                                 ".jpg", ".png", ".tga", ".tif",  ".tiff", ".webp"};
    return images.count(suffix) != 0;
}

// Appends the errno text of the call that just failed, so nothing that can change errno may run
// before it.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Creates an empty file; O_EXCL makes an existing name an error, which throws rather than reusing
// the file.
void make_file(int dir_fd, const std::string& name)
{
    const int fd = openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("cannot create " + name);
    close(fd);
}

// Returns an open descriptor the caller must close; a folder that already exists throws.
int make_folder(int dir_fd, const std::string& name)
{
    if (mkdirat(dir_fd, name.c_str(), 0755) != 0)
        fail("cannot create folder " + name);
    const int fd = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open folder " + name);
    return fd;
}

// Zero-pads to at least width digits: number(17, 3) gives "017", while number(12345, 3) keeps all
// five digits.
std::string number(std::uint64_t n, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*llu", width, static_cast<unsigned long long>(n));
    return buffer;
}

struct FolderNames
{
    std::string folder;
    std::string file_prefix;
};

// The folder's name and the prefix its files carry, in one of four vendor styles.
FolderNames folder_names(Random& random, std::uint64_t index)
{
    const std::string material = random.pick(MATERIALS);
    const std::string variant = random.pick(VARIANTS);
    std::string lower_material = material;
    std::string lower_variant = variant;
    for (auto* s : {&lower_material, &lower_variant})
        std::transform(s->begin(), s->end(), s->begin(), [](unsigned char c) { return std::tolower(c); });
    // Example: Wood, Oak, index 17, style 0 and below(4) = 2 give folder "WoodOak017_4K-PNG" and
    // prefix "WoodOak017"; style 2 gives "Wood Oak 17" with prefix "Wood_Oak", so those files
    // carry no index.
    switch (random.below(4)) {
    case 0: { // MaterialVariant017_4K-PNG
        const std::string id = material + variant + number(index, 3);
        return {id + "_" + std::to_string(1 << random.below(4)) + "K-PNG", id};
    }
    case 1: { // wood_oak_17, files wood_oak_17_nrm_4k.png
        const std::string id = lower_material + "_" + lower_variant + "_" + number(index, 2);
        return {id, id};
    }
    case 2: { // Wood Oak Planks 17, files Wood_Oak_17_...
        return {material + " " + variant + " " + number(index, 2), material + "_" + variant};
    }
    default: { // GSG_MC012_A345_Wood_Oak
        // index % 1000 keeps the A part at three digits: index 1345 gives "A345", and the full
        // index appears as "1345" in the folder name.
        const std::string id = "GSG_MC" + number(random.below(1000), 3) + "_A" + number(index % 1000, 3);
        return {id + "_" + material + "_" + variant + "_" + number(index, 4), id + "_" + material + variant};
    }
    }
}

} // namespace

LibraryStats generate_library(const std::string& root,
                              std::uint64_t folders,
                              unsigned entries_per_folder,
                              std::uint64_t seed)
{
    // The root must not exist yet; if it does, mkdir fails and the call throws, so each run starts
    // from an empty tree.
    if (mkdir(root.c_str(), 0755) != 0)
        fail("cannot create " + root);
    const int root_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0)
        fail("cannot open " + root);

    Random random(seed);
    LibraryStats stats;
    for (std::uint64_t i = 0; i < folders; ++i) {
        const FolderNames names = folder_names(random, i);
        const int folder_fd = make_folder(root_fd, names.folder);
        ++stats.folders;

        // Names used in this folder, files and nested folders alike; add_file returns false on a
        // repeat, and the loops count that as a spent attempt.
        std::set<std::string> taken;
        auto add_file = [&](const std::string& name) {
            if (!taken.insert(name).second)
                return false;
            make_file(folder_fd, name);
            ++stats.entries;
            // Images are counted by suffix, so junk such as the "_preview.jpg" file counts as an
            // image too.
            stats.images += is_image_name(name) ? 1 : 0;
            return true;
        };

        // One to three junk entries, capped by the folder size: 12 entries with below(3) = 2 give
        // junk 3 and maps 9; 2 entries give junk 2 and no maps.
        const unsigned junk = std::min<unsigned>(entries_per_folder, 1 + unsigned(random.below(3)));
        const unsigned maps = entries_per_folder - junk;
        // Drawn once per folder, so all its maps share one separator and, for the first nine, one
        // resolution.
        const std::string separator = random.pick(SEPARATORS);
        const std::string resolution = random.pick(RESOLUTIONS);

        // Fisher-Yates shuffle of the nine map types, so each folder takes them in its own order.
        std::array<int, 9> order = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        for (std::size_t k = order.size(); k > 1; --k)
            std::swap(order[k - 1], order[random.below(k)]);
        // At most eight attempts per wanted map, so a folder can end with fewer maps than asked
        // when drawn names keep repeating.
        for (unsigned m = 0, attempt = 0; m < maps && attempt < maps * 8; ++attempt) {
            // Past nine maps a folder holds a second resolution of the same maps.
            const auto& words = MAP_WORDS[std::size_t(order[attempt % order.size()])];
            // Attempt 9 takes order[0] again and draws a fresh resolution, perhaps "_2K", which
            // gives a second size of the first map.
            const std::string res = attempt < order.size() ? resolution : random.pick(RESOLUTIONS);
            const std::string name = names.file_prefix + separator + words[random.below(words.size())] + res +
                                     random.pick(IMAGE_EXTENSIONS);
            if (add_file(name))
                ++m;
        }

        // The cap of 64 attempts bounds the loop, since fixed names such as readme.txt fit only
        // once per folder and later draws of them add nothing.
        for (unsigned j = 0, attempt = 0; j < junk && attempt < 64; ++attempt) {
            bool added = false;
            switch (random.below(8)) {
            case 0:
                added = add_file("readme.txt");
                break;
            case 1:
                added = add_file(names.file_prefix + "_preview.jpg");
                break;
            case 2:
                added = add_file("Thumbs.db");
                break;
            case 3:
                added = add_file(".DS_Store");
                break;
            case 4:
                added = add_file(names.file_prefix + ".mtlx");
                break;
            case 5:
                added = add_file("License.pdf");
                break;
            case 6:
                // The attempt number keeps each .blend name distinct within the folder.
                added = add_file(names.file_prefix + number(attempt, 2) + ".blend");
                break;
            default: {
                const std::string nested = random.pick(NESTED_FOLDERS);
                // A nested folder name already used ends this attempt without adding anything.
                if (!taken.insert(nested).second)
                    break;
                const int nested_fd = make_folder(folder_fd, nested);
                const unsigned inside = 1 + unsigned(random.below(3));
                for (unsigned k = 0; k < inside; ++k)
                    make_file(nested_fd, names.file_prefix + "_render" + number(k, 2) + ".png");
                close(nested_fd);
                // The nested folder counts as one entry of this folder; the renders inside count
                // only as nested entries.
                stats.nested_entries += inside;
                ++stats.entries;
                added = true;
                break;
            }
            }
            if (added)
                ++j;
        }
        close(folder_fd);
    }
    close(root_fd);
    return stats;
}

LibraryStats generate_share_library(const std::string& root,
                                    std::uint64_t folders,
                                    unsigned images_per_folder,
                                    std::uint64_t seed)
{
    // Each image takes a distinct map type from the shuffled order, so the nine types bound the
    // count.
    if (images_per_folder > MAP_WORDS.size())
        throw std::runtime_error("at most " + std::to_string(MAP_WORDS.size()) + " images per folder");
    if (mkdir(root.c_str(), 0755) != 0)
        fail("cannot create " + root);
    const int root_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0)
        fail("cannot open " + root);

    Random random(seed);
    LibraryStats stats;
    for (std::uint64_t i = 0; i < folders; ++i) {
        const FolderNames names = folder_names(random, i);
        const int folder_fd = make_folder(root_fd, names.folder);
        ++stats.folders;

        const std::string separator = random.pick(SEPARATORS);
        const std::string resolution = random.pick(RESOLUTIONS);
        // One file per map type, so no two files want the same target.
        std::array<int, 9> order = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        for (std::size_t k = order.size(); k > 1; --k)
            std::swap(order[k - 1], order[random.below(k)]);
        for (unsigned m = 0; m < images_per_folder; ++m) {
            const auto& words = MAP_WORDS[std::size_t(order[m])];
            make_file(folder_fd, names.file_prefix + separator + words[random.below(words.size())] +
                                     resolution + random.pick(IMAGE_EXTENSIONS));
            ++stats.entries;
            ++stats.images;
        }

        // Every folder gets the same two extra entries, readme.txt and a Previews folder holding
        // one render, counted as two entries and one nested entry.
        make_file(folder_fd, "readme.txt");
        const int nested_fd = make_folder(folder_fd, "Previews");
        make_file(nested_fd, names.file_prefix + "_render.png");
        close(nested_fd);
        stats.entries += 2;
        stats.nested_entries += 1;
        close(folder_fd);
    }
    close(root_fd);
    return stats;
}

} // namespace bench
