// tessoran_bench_journal: what the undo journal costs. Runs tessoran-cli apply
// on fresh copies of the same 10,000-folder library, in turns with the journal
// and with a build that writes none, and prints the medians and their ratio.
// Other builds of tessoran-cli (`--cli LABEL=PATH`, e.g. the journal of
// another commit) take their turns in the same rounds and are compared with
// the same build without a journal, and with this build's journal.
//
//   tessoran_bench_journal [--work DIR] [--folders 10000] [--per-folder 10] [--runs 7]
//                          [--cli LABEL=PATH]...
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
    // The variants: without a journal, with it, then the builds given.
    std::vector<std::string> labels = {"without journal", "with journal"};
    std::vector<std::string> programs = {TESSORAN_CLI_NO_JOURNAL_PATH, TESSORAN_CLI_PATH};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--work") {
            work = argv[i + 1];
        } else if (arg == "--folders") {
            folders = std::stoull(argv[i + 1]);
        } else if (arg == "--per-folder") {
            per_folder = unsigned(std::stoul(argv[i + 1]));
        } else if (arg == "--runs") {
            runs = unsigned(std::stoul(argv[i + 1]));
        } else if (arg == "--cli") {
            const std::string value = argv[i + 1];
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "--cli takes LABEL=PATH\n");
                return 2;
            }
            labels.push_back(value.substr(0, eq));
            programs.push_back(value.substr(eq + 1));
        }
    }
    fs::remove_all(work);
    fs::create_directories(work + "/home");
    // A private home, so the journals land beside the library and not in the
    // user's own per-user directory.
    setenv("HOME", (work + "/home").c_str(), 1);
    const std::string root = work + "/lib";
    const std::size_t count = programs.size();
    std::vector<std::vector<double>> wall(count), cpu(count), wall_ratios(count), cpu_ratios(count);
    for (unsigned r = 0; r < runs + 1; ++r) {
        std::vector<Times> times(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t v = (k + r) % count; // each goes first in turn
            fs::remove_all(root);
            bench::generate_library(root, folders, per_folder, 2026);
            sync();
            times[v] = run_times({programs[v], "apply", root, "--mode", "group", "--yes"});
        }
        if (r == 0) // the first round warms the caches
            continue;
        std::fprintf(stderr, "round %u:", r);
        for (std::size_t v = 0; v < count; ++v) {
            wall[v].push_back(times[v].wall);
            cpu[v].push_back(times[v].cpu);
            // Each against the build without a journal, and the others
            // also against this build's journal.
            wall_ratios[v].push_back(times[v].wall / times[0].wall);
            cpu_ratios[v].push_back(times[v].cpu / times[0].cpu);
            std::fprintf(stderr, " %s %.0f ms (cpu %.0f)%s", labels[v].c_str(), times[v].wall * 1e3,
                         times[v].cpu * 1e3, v + 1 < count ? "," : "\n");
        }
    }
    fs::remove_all(work);
    std::printf("apply of %llu folders x %u entries, median of %u runs\n",
                static_cast<unsigned long long>(folders), per_folder, runs);
    std::printf("%-24s %8s %8s   against the build without a journal:\n", "", "wall ms", "cpu ms");
    std::printf("%-24s %8s %8s   %-17s %-17s\n", "", "", "", "ratio of medians", "median ratio");
    for (std::size_t v = 0; v < count; ++v) {
        std::printf("  %-22s %8.1f %8.1f", labels[v].c_str(), median(wall[v]) * 1e3, median(cpu[v]) * 1e3);
        if (v > 0)
            std::printf("   %7.3f %7.3f   %7.3f %7.3f", median(wall[v]) / median(wall[0]),
                        median(cpu[v]) / median(cpu[0]), median(wall_ratios[v]), median(cpu_ratios[v]));
        std::printf("\n");
    }
    // The builds given against this build's journal, round by round.
    for (std::size_t v = 2; v < count; ++v) {
        std::vector<double> wall_against, cpu_against;
        for (std::size_t r = 0; r < wall[v].size(); ++r) {
            wall_against.push_back(wall[v][r] / wall[1][r]);
            cpu_against.push_back(cpu[v][r] / cpu[1][r]);
        }
        std::printf("  %s / with journal: ratio of medians %.3f (cpu %.3f), median ratio %.3f (cpu %.3f)\n",
                    labels[v].c_str(), median(wall[v]) / median(wall[1]), median(cpu[v]) / median(cpu[1]),
                    median(wall_against), median(cpu_against));
    }
    return 0;
}
