// Cleanup against the trash: `tessoran-cli cleanup ROOT --yes` on COUNT
// variant folders that each hold one file, timed for three libraries:
//   distinct   every file has a name of its own (readme_0001.txt, ...)
//   same       every file is readme.txt, the trash starts empty
//   same+full  every file is readme.txt, the trash already holds COUNT of them
//              (put there, untimed, by a first Cleanup with the same program)
// Several programs may be compared in one run (`--cli LABEL=PATH`, e.g. a
// build of an older commit); they take turns in every run. Every run gets a
// fresh library and a fresh private HOME / XDG_DATA_HOME below --work.
//
//   tessoran_bench_trash [--work DIR] [--count 3000] [--runs 3] [--cli LABEL=PATH]...

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const SCENARIOS[] = {"distinct", "same", "same+full"};

struct Program
{
    std::string label;
    std::string path;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void make_library(const fs::path& root, int count, bool same_name)
{
    for (int i = 0; i < count; ++i) {
        char folder[32], name[32];
        std::snprintf(folder, sizeof folder, "Variant_%04d", i);
        std::snprintf(name, sizeof name, same_name ? "readme.txt" : "readme_%04d.txt", i);
        fs::create_directories(root / folder);
        std::ofstream(root / folder / name) << "clutter " << i << '\n';
    }
}

std::size_t entries_in(const fs::path& folder)
{
    std::size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        ++n;
    return n;
}

// Runs `cli cleanup root --yes` with `home` as HOME and its data folder;
// returns the wall time in seconds, or a negative value when it failed.
double cleanup(const std::string& cli, const fs::path& root, const fs::path& home)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::execl(cli.c_str(), cli.c_str(), "cleanup", root.c_str(), "--yes", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path work = "/tmp/tessoran-bench-trash";
    int count = 3000;
    int runs = 3;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "missing value for %s\n", arg.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--work") {
            work = value;
        } else if (arg == "--count") {
            count = std::stoi(value);
        } else if (arg == "--runs") {
            runs = std::stoi(value);
        } else if (arg == "--cli") {
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "--cli takes LABEL=PATH\n");
                return 2;
            }
            programs.push_back({value.substr(0, eq), value.substr(eq + 1)});
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (programs.empty())
        programs.push_back({"current", TESSORAN_CLI_PATH});

    // seconds[program][scenario]
    std::map<std::string, std::map<std::string, std::vector<double>>> seconds;
    for (int run = 0; run < runs; ++run) {
        for (const Program& p : programs) {
            for (const char* scenario : SCENARIOS) {
                fs::remove_all(work);
                const fs::path home = work / "home";
                const fs::path lib = work / "lib";
                fs::create_directories(home);
                const bool same = std::strcmp(scenario, "distinct") != 0;
                std::size_t expected = std::size_t(count);
                if (std::strcmp(scenario, "same+full") == 0) {
                    make_library(work / "earlier", count, true);
                    if (cleanup(p.path, work / "earlier", home) < 0) {
                        std::fprintf(stderr, "%s: filling the trash failed\n", p.label.c_str());
                        return 1;
                    }
                    expected += std::size_t(count);
                }
                make_library(lib, count, same);
                ::sync();
                const double t = cleanup(p.path, lib, home);
                const std::size_t in_trash = entries_in(home / ".local/share/Trash/files");
                if (t < 0 || in_trash != expected) {
                    std::fprintf(stderr, "%s %s: cleanup failed or the trash holds %zu entries, not %zu\n",
                                 p.label.c_str(), scenario, in_trash, expected);
                    return 1;
                }
                seconds[p.label][scenario].push_back(t);
                std::printf("run %d  %-10s %-10s %8.3f s\n", run + 1, p.label.c_str(), scenario, t);
                std::fflush(stdout);
            }
        }
    }
    fs::remove_all(work);

    std::printf("\n%d items, median of %d runs\n", count, runs);
    std::printf("%-10s %12s %12s %12s %14s %14s\n", "program", "distinct", "same", "same+full",
                "same/distinct", "full/distinct");
    for (const Program& p : programs) {
        auto& s = seconds[p.label];
        const double d = median(s["distinct"]), m = median(s["same"]), f = median(s["same+full"]);
        std::printf("%-10s %10.3f s %10.3f s %10.3f s %14.2f %14.2f\n", p.label.c_str(), d, m, f, m / d,
                    f / d);
    }
    return 0;
}
