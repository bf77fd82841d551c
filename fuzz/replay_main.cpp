// Runs a fuzz target over every file of its corpus once: the corpus is the
// target's regression suite. FUZZ_CORPUS_DIR names the folder.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Declared weak, so its address is null when a target defines no initializer, and the call below
// is skipped.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    // A folder given on the command line replaces the one built in.
    const std::filesystem::path corpus = argc > 1 ? argv[1] : FUZZ_CORPUS_DIR;
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    // Only the top level of the folder is read, and only regular files; the order of the directory
    // walk is not sorted.
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // An empty folder fails the run, so a missing corpus cannot pass silently as zero replays.
    if (files.empty()) {
        std::fprintf(stderr, "no corpus in %s\n", corpus.string().c_str());
        return 1;
    }
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The return value is ignored: a failed check aborts inside the target, ending the whole
        // replay.
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs of %s replayed\n", files.size(), corpus.string().c_str());
    return 0;
}
