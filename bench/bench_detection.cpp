// Map detection alone, standard against extended mode, as the rename pass
// uses it: one detector per folder, then one detection per image.
//
//   tessoran_bench_detection [FOLDERS] [ROUNDS]
//   tessoran_bench_detection folder [IMAGES]...
//
// Generates FOLDERS folders (default 12,500) of 8 image stems in the spellings
// of real texture sources (about 100,000 stems), times ROUNDS passes of each
// mode (default 7) and prints the medians and their ratio.
//
// With "folder", reads one folder of each size of IMAGES (default 1,000,
// 10,000 and 100,000 images) in extended mode and prints the time per image,
// which stays flat when reading a folder as material sets grows with its size
// alone: once for material sets in the usual spellings, once for names
// written together (woodfloordiffuse12), each of which is read again with the
// part it shares with its set.

#include "engine/map_detection.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

struct Random
{
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    template <typename T, std::size_t N> const T& pick(const std::array<T, N>& items)
    {
        return items[next() % N];
    }
};

const std::array<const char*, 12> MATERIALS = {
    "Wood_Oak",    "Metal012",  "Bricks_Red_071", "T_Rock",     "rusty_metal_04", "Planks Walnut",
    "Asphalt025C", "Marble_01", "GSG_MC012_A345", "Ground079L", "plaster_brick",  "Tiles_Grey"};
const std::array<const char*, 24> MAPS = {"BaseColor",
                                          "Color",
                                          "diff",
                                          "Albedo",
                                          "NormalGL",
                                          "NormalDX",
                                          "nor_gl",
                                          "nrm",
                                          "Roughness",
                                          "rough",
                                          "Metalness",
                                          "metal",
                                          "Displacement",
                                          "disp",
                                          "AO",
                                          "AmbientOcclusion",
                                          "arm",
                                          "ORM",
                                          "Opacity",
                                          "Translucency",
                                          "A",
                                          "N",
                                          "R",
                                          "preview"};
const std::array<const char*, 6> RESOLUTIONS = {"", "_1K", "_2K-JPG", "_4k", " 2K", "_8-bit"};

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// One folder of `images` stems: material sets in the usual spellings, or
// names written together that only their set tells apart.
QList<QString> one_folder(int images, bool glued)
{
    static const std::array<const char*, 6> GLUED_MAPS = {"diffuse",  "normal", "roughness",
                                                          "metallic", "height", "ao"};
    Random random{7};
    QList<QString> folder;
    folder.reserve(images);
    for (int i = 0; folder.size() < images; ++i) {
        const QString material = QString::fromUtf8(random.pick(MATERIALS)) + QString::number(i);
        for (int m = 0; m < 6 && folder.size() < images; ++m) {
            if (glued)
                folder << QStringLiteral("woodfloor") + QString::fromUtf8(GLUED_MAPS[m]) + QString::number(i);
            else
                folder << material + u'_' + QString::fromUtf8(random.pick(MAPS)) +
                              QString::fromUtf8(random.pick(RESOLUTIONS));
        }
    }
    return folder;
}

int bench_one_folder(const std::vector<int>& sizes)
{
    for (const bool glued : {false, true}) {
        double first = 0;
        for (const int size : sizes) {
            const QList<QString> folder = one_folder(size, glued);
            std::vector<double> times;
            std::size_t typed = 0;
            for (int round = 0; round < 5; ++round) {
                typed = 0;
                const auto start = std::chrono::steady_clock::now();
                const engine::MapTypeDetector detector(engine::Detection::Extended, folder);
                for (const QString& stem : folder)
                    typed += detector.detect(stem) ? 1 : 0;
                times.push_back(seconds_since(start));
            }
            std::sort(times.begin(), times.end());
            const double per_image = times[times.size() / 2] * 1e9 / size;
            if (first == 0)
                first = per_image;
            std::printf(
                "%-7s one folder of %7d images: %9.2f ms  %6.0f ns/image  (%.2fx the first)  %zu typed\n",
                glued ? "glued" : "sets", size, times[times.size() / 2] * 1e3, per_image, per_image / first,
                typed);
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string_view(argv[1]) == "folder") {
        std::vector<int> sizes;
        for (int i = 2; i < argc; ++i)
            sizes.push_back(std::max(1, std::atoi(argv[i])));
        if (sizes.empty())
            sizes = {1000, 10000, 100000};
        return bench_one_folder(sizes);
    }
    const int folders = argc > 1 ? std::atoi(argv[1]) : 12500;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    Random random{42};
    std::vector<QList<QString>> library(std::size_t(std::max(folders, 1)));
    for (QList<QString>& folder : library) {
        const QString material =
            QString::fromUtf8(random.pick(MATERIALS)) + u'_' + QString::number(random.next() % 100);
        const QString resolution = QString::fromUtf8(random.pick(RESOLUTIONS));
        for (int i = 0; i < 8; ++i)
            folder << material + u'_' + QString::fromUtf8(random.pick(MAPS)) + resolution;
    }

    auto run = [&](engine::Detection mode) {
        std::size_t typed = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const QList<QString>& folder : library) {
            const engine::MapTypeDetector detector(mode, folder);
            for (const QString& stem : folder)
                typed += detector.detect(stem) ? 1 : 0;
        }
        return std::pair{seconds_since(start), typed};
    };
    auto median = [&](engine::Detection mode, std::size_t& typed) {
        std::vector<double> times;
        for (int r = 0; r < std::max(rounds, 1); ++r) {
            const auto [time, count] = run(mode);
            times.push_back(time);
            typed = count;
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    std::size_t standard_typed = 0;
    std::size_t extended_typed = 0;
    const double standard = median(engine::Detection::Standard, standard_typed);
    const double extended = median(engine::Detection::Extended, extended_typed);
    const double stems = double(library.size()) * 8;
    std::printf("%.0f stems in %zu folders, median of %d rounds\n", stems, library.size(), rounds);
    std::printf("standard  %8.2f ms  %6.0f ns/stem  %zu typed\n", standard * 1e3, standard * 1e9 / stems,
                standard_typed);
    std::printf("extended  %8.2f ms  %6.0f ns/stem  %zu typed\n", extended * 1e3, extended * 1e9 / stems,
                extended_typed);
    std::printf("extended / standard: %.2fx\n", extended / standard);
    return 0;
}
