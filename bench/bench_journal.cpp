// tessoran_bench_journal: what the undo journal costs. Runs tessoran-cli apply
// on fresh copies of the same 10,000-folder library, alternately with the
// journal and with a build that writes none, and prints the medians and
// their ratio.
//
//   tessoran_bench_journal [--work DIR] [--folders 10000] [--per-folder 10] [--runs 7]
//   tessoran_bench_journal generate DIR FOLDERS PER_FOLDER SEED
//
// On a shared machine a slow spell can last a few seconds and slows both
// runs of a round alike, so besides the ratio of the medians it prints the
// median of each round's own ratio, and the same for the processor time
// (user and system) the two runs took.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "library_generator.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Times
{
    double wall = 0;
    double cpu = 0; // user and system
};

Times run_times(const std::vector<std::string>& args)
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
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    Times times;
    times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
        std::exit(1);
    }
    return times;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "generate") {
        bench::generate_library(argv[2], std::stoull(argv[3]), unsigned(std::stoul(argv[4])),
                                std::stoull(argv[5]));
        return 0;
    }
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
    std::vector<double> wall[2], cpu[2], wall_ratios, cpu_ratios;
    for (unsigned r = 0; r < runs + 1; ++r) {
        Times times[2];
        for (int k = 0; k < 2; ++k) {
            const int v = (k + int(r)) % 2; // alternate which goes first
            fs::remove_all(root);
            bench::generate_library(root, folders, per_folder, 2026);
            sync();
            times[v] = run_times(variants[v]);
        }
        if (r == 0) // the first round warms the caches
            continue;
        for (int v = 0; v < 2; ++v) {
            wall[v].push_back(times[v].wall);
            cpu[v].push_back(times[v].cpu);
        }
        std::fprintf(stderr, "round %u: without %.0f ms (cpu %.0f), with %.0f ms (cpu %.0f)\n", r,
                     times[0].wall * 1e3, times[0].cpu * 1e3, times[1].wall * 1e3, times[1].cpu * 1e3);
        wall_ratios.push_back(times[1].wall / times[0].wall);
        cpu_ratios.push_back(times[1].cpu / times[0].cpu);
    }
    fs::remove_all(work);
    std::printf("apply of %llu folders x %u entries, median of %u runs\n",
                static_cast<unsigned long long>(folders), per_folder, runs);
    std::printf("                   wall ms   cpu ms\n");
    std::printf("  without journal  %8.1f %8.1f\n", median(wall[0]) * 1e3, median(cpu[0]) * 1e3);
    std::printf("  with journal     %8.1f %8.1f\n", median(wall[1]) * 1e3, median(cpu[1]) * 1e3);
    std::printf("  ratio of medians %8.3f %8.3f\n", median(wall[1]) / median(wall[0]),
                median(cpu[1]) / median(cpu[0]));
    std::printf("  median ratio     %8.3f %8.3f\n", median(wall_ratios), median(cpu_ratios));
    return 0;
}
