// tessoran_bench_journal: what the undo journal costs. Runs tessoran-cli apply
// on fresh copies of the same 10,000-folder library, alternately with the
// journal and with a build that writes none, and prints the medians and
// their ratio.
//
//   tessoran_bench_journal [--work DIR] [--folders 10000] [--per-folder 10] [--runs 7]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "library_generator.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

double run_seconds(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
        std::exit(1);
    }
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    std::string work = "/tmp/tessoran-bench-journal";
    std::uint64_t folders = 10000;
    unsigned per_folder = 10;
    unsigned runs = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--work")
            work = argv[i + 1];
        else if (arg == "--folders")
            folders = std::stoull(argv[i + 1]);
        else if (arg == "--per-folder")
            per_folder = unsigned(std::stoul(argv[i + 1]));
        else if (arg == "--runs")
            runs = unsigned(std::stoul(argv[i + 1]));
    }
    fs::remove_all(work);
    fs::create_directories(work + "/home");
    // A private home, so the journals land beside the library and not in the
    // user's own per-user directory.
    setenv("HOME", (work + "/home").c_str(), 1);
    const std::string root = work + "/lib";
    const std::vector<std::string> variants[2] = {
        {TESSORAN_CLI_NO_JOURNAL_PATH, "apply", root, "--mode", "group", "--yes"},
        {TESSORAN_CLI_PATH, "apply", root, "--mode", "group", "--yes"},
    };
    std::vector<double> seconds[2];
    for (unsigned r = 0; r < runs + 1; ++r) {
        for (int k = 0; k < 2; ++k) {
            const int v = (k + int(r)) % 2; // alternate which goes first
            fs::remove_all(root);
            bench::generate_library(root, folders, per_folder, 2026);
            sync();
            const double s = run_seconds(variants[v]);
            if (r > 0) // the first round warms the caches
                seconds[v].push_back(s);
        }
    }
    fs::remove_all(work);
    const double without = median(seconds[0]);
    const double with = median(seconds[1]);
    std::printf("apply of %llu folders x %u entries, median of %u runs\n",
                static_cast<unsigned long long>(folders), per_folder, runs);
    std::printf("  without journal  %8.1f ms\n", without * 1e3);
    std::printf("  with journal     %8.1f ms   ratio %.3f\n", with * 1e3, with / without);
    return 0;
}
