// tessoran_bench_share: tessoran-cli preview, apply and cleanup on a library
// as it behaves on a network share, where every file-system call is a round
// trip. The library is shown through tessoran_latency_fs, which adds a fixed
// delay to every call and counts the calls; the same commands on the same
// library on the local disk give the ratios.
//
//   tessoran_bench_share [--work DIR] [--delays 0,250,1000] [--runs 3]
//                        [--folders 300] [--images 7] [--seed 2026]
//                        [--commands preview,apply,cleanup]
//   tessoran_bench_share generate DIR FOLDERS IMAGES SEED
//
// Every measured run gets a freshly generated library (untimed) and a fresh
// mount, so the counts of one run are that run's calls alone. The time of a
// run is the wall time of the tessoran-cli process, fork to wait4; the
// variants take turns within each run. Skips (status 0, with a message) where
// /dev/fuse, fusermount3 or the file system's binary is missing.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "library_generator.h"

namespace fs = std::filesystem;

namespace {

// Both paths come from build-time macros and go straight to execv as argv[0], which searches no
// PATH, so they must name the binaries directly.
const std::string CLI = TESSORAN_CLI_PATH;
const std::string LATENCY_FS = TESSORAN_LATENCY_FS_PATH;

// Monotonic, so run times are not disturbed by clock changes; for example tv_sec 5 and tv_nsec
// 250000000 give 5.25.
double now_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Every child appends its standard error here; main sets it to work/children-stderr.log before the
// first child starts.
std::string g_stderr_log;

// The mount that is up, if any, so that every way out takes it down.
char g_mount_point[4096] = "";
// Fixed buffers rather than std::string, so unmount_now can read them from a signal handler
// without allocating.
char g_fusermount[4096] = "";
// The file-system process serving the mount; 0 means none. It is volatile because main writes it
// and the signal handler reads it.
volatile pid_t g_fs_pid = 0;

// Async-signal-safe: fork, execv, waitpid only.
void unmount_now()
{
    // There is nothing to take down unless a mount point is recorded and its file-system process
    // is still running.
    if (g_mount_point[0] == '\0' || g_fs_pid == 0)
        return;
    // fusermount3 -u fails while a process is still inside the mount, so it is retried up to 50
    // times, 100 ms apart, about 5 s in all.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Busy failures are expected and retried, so fusermount's messages are discarded.
            const int null_fd = open("/dev/null", O_WRONLY);
            dup2(null_fd, 2);
            char* const argv[] = {g_fusermount, const_cast<char*>("-u"), g_mount_point, nullptr};
            execv(g_fusermount, argv);
            _exit(127);
        }
        int status = 0;
        // Only exit status 0 ends the retries; a failed fork, a failed exec (127) or a busy mount
        // falls through to the pause.
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            break;
        const timespec pause = {0, 100 * 1000 * 1000}; // busy: a process still inside
        nanosleep(&pause, nullptr);
    }
    // Reaps the file-system process, restarting the wait when a signal interrupts it, then clears
    // g_fs_pid so a second call returns at once.
    int status = 0;
    while (waitpid(g_fs_pid, &status, 0) < 0 && errno == EINTR) {
    }
    g_fs_pid = 0;
}

// After the mount is down, the default action is restored and the signal raised again, so the
// process still dies of that signal.
void on_signal(int sig)
{
    unmount_now();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Every fatal path goes through here so a mount left up is removed; status 1 sets these failures
// apart from usage errors, which return 2.
[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "tessoran_bench_share: %s\n", message.c_str());
    unmount_now();
    std::exit(1);
}

// The time runs from just before fork to after wait4; status is the raw wait status, to be read
// with WIFEXITED and WEXITSTATUS.
struct ChildResult
{
    double seconds = 0;
    int status = 0;
};

// Runs `args` with standard output to `out_path` (or /dev/null) and standard
// error to the log, and waits for it.
ChildResult run_child(const std::vector<std::string>& args, const std::string& out_path = "/dev/null")
{
    // The pointers point into `args`, which lives until the child has been waited for.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ChildResult result;
    // Taken before fork, so the time includes process creation and exec.
    const double start = now_seconds();
    const pid_t pid = fork();
    if (pid < 0)
        die(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // dup2 gives the copies on 1 and 2 no close-on-exec flag, so only they survive execv.
        // O_TRUNC means each run overwrites the log of the same command and variant.
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(out, 1);
        const int err = open(g_stderr_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        dup2(err, 2);
        execv(argv[0], argv.data());
        // 127 marks a failed exec, which main then reports as a non-zero status.
        _exit(127);
    }
    rusage usage{};
    // wait4 is retried while a signal interrupts it, so the time stops only once the child has
    // ended.
    while (wait4(pid, &result.status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.seconds = now_seconds() - start;
    return result;
}

// Tries each colon-separated PATH entry in order, an empty entry meaning the current directory,
// and returns the first executable match or an empty string. With PATH unset it tries /usr/bin,
// then /bin.
std::string find_in_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream in(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(in, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

using Counts = std::map<std::string, double>;

// Reads whitespace-separated name and value pairs; for example "total 812" gives counts["total"] =
// 812. A repeated name keeps its last value, reading stops at the first pair that does not parse,
// and a missing file gives an empty map.
Counts read_counts(const std::string& path)
{
    Counts counts;
    std::ifstream in(path);
    std::string name;
    double value = 0;
    while (in >> name >> value)
        counts[name] = value;
    return counts;
}

// Polls every 2 ms; returns false if the file has not appeared within `seconds`.
bool wait_for_file(const std::string& path, double seconds)
{
    const double until = now_seconds() + seconds;
    while (now_seconds() < until) {
        if (access(path.c_str(), F_OK) == 0)
            return true;
        const timespec pause = {0, 2 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

// Mounts `source` at `mount_point` with the given delay and waits until it
// is up; returns the counts the mount itself caused (the driver's check).
Counts mount(const std::string& source,
             const std::string& mount_point,
             unsigned long delay_us,
             const std::string& counts_path)
{
    // The mount point's device before mounting; once stat reports another device, the mount is up.
    struct stat before;
    if (stat(mount_point.c_str(), &before) != 0)
        die("cannot stat " + mount_point);
    // Any stale counts file goes first, so the wait after SIGUSR1 sees only this mount's file.
    fs::remove(counts_path);
    // -f keeps the file system in the foreground, so `pid` is the serving process that unmount_now
    // later reaps.
    const std::vector<std::string> args = {
        LATENCY_FS, "--delay-us=" + std::to_string(delay_us), "--counts=" + counts_path, source, mount_point,
        "-f"};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(g_stderr_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        dup2(err, 2);
        // The file system gets /dev/null for input and output, so it cannot hold this program's
        // terminal or standard output.
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Recorded right after fork, so from here on die() and the signal handler take the mount down.
    g_fs_pid = pid;
    std::snprintf(g_mount_point, sizeof g_mount_point, "%s", mount_point.c_str());
    const double until = now_seconds() + 10;
    for (;;) {
        int status = 0;
        // If the process has already ended, g_fs_pid is cleared first, so die's unmount_now
        // neither runs fusermount nor waits for a pid already reaped.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            g_fs_pid = 0;
            die("tessoran_latency_fs ended before mounting; see " + g_stderr_log);
        }
        struct stat now;
        if (stat(mount_point.c_str(), &now) == 0 && now.st_dev != before.st_dev)
            break;
        if (now_seconds() > until)
            die("the mount did not come up in 10 s; see " + g_stderr_log);
        const timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    // SIGUSR1 asks the file system for its counts so far; main subtracts these from the final
    // counts, so the command's calls stand alone.
    kill(pid, SIGUSR1);
    if (!wait_for_file(counts_path, 10))
        die("no counts from the file system");
    Counts at_start = read_counts(counts_path);
    // Removed so that unmount() waits for the file written when the file system ends, not this
    // one.
    fs::remove(counts_path);
    return at_start;
}

// Takes the mount down and gives the calls it received in all.
Counts unmount(const std::string& counts_path)
{
    // unmount_now has waited for the file-system process, whose final totals are then read from
    // counts_path.
    unmount_now();
    // Cleared so a later die() or signal does not try to unmount again.
    g_mount_point[0] = '\0';
    if (!wait_for_file(counts_path, 10))
        die("no counts from the file system at unmount");
    return read_counts(counts_path);
}

// Takes a copy, so sorting leaves the caller's order. For example {3,1,2} gives 2, {4,1,3,2} gives
// (2+3)/2 = 2.5, and an empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Splits on commas: "a,,b" gives "a", "", "b"; a trailing comma adds no piece; "" gives no pieces.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ','))
        parts.push_back(piece);
    return parts;
}

// Reads the whole file as bytes; a missing file gives an empty string.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The search resumes after the inserted text, so text inserted through `to` is not searched again.
// For example, replacing "/w/lib" with "ROOT" in "/w/lib/a /w/lib/b" gives "ROOT/a ROOT/b".
std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A second tessoran-cli to run side by side with this tree's (--baseline);
// its rows are named "base:" and the command.
std::string g_baseline;
const std::string BASE = "base:";

// A "base:" prefix selects the baseline binary. Any name other than preview or apply becomes
// cleanup, since main accepts only these three.
std::vector<std::string> cli_command(std::string command, const std::string& root)
{
    std::string cli = CLI;
    if (command.rfind(BASE, 0) == 0) {
        cli = g_baseline;
        command = command.substr(BASE.size());
    }
    if (command == "preview")
        return {cli, "preview", root, "--mode", "group"};
    if (command == "apply")
        return {cli, "apply", root, "--mode", "group", "--yes"};
    return {cli, "cleanup", root, "--yes"};
}

// One command on one variant, across all runs: one wall time per run, and a total_min or total_max
// of -1 until a mounted run has been recorded.
struct Cell
{
    std::vector<double> seconds;
    Counts calls;          // of the last run
    double total_min = -1; // total calls, smallest and largest over the runs
    double total_max = -1;
};

} // namespace

int main(int argc, char** argv)
{
    // The generate form only builds a share library and prints its size; it mounts and times
    // nothing.
    if (argc >= 2 && std::strcmp(argv[1], "generate") == 0) {
        if (argc != 6) {
            std::fputs("usage: tessoran_bench_share generate DIR FOLDERS IMAGES SEED\n", stderr);
            return 2;
        }
        // std::stoull and std::stoul throw on text that is not a number, which ends the program.
        const auto stats = bench::generate_share_library(argv[2], std::stoull(argv[3]),
                                                         unsigned(std::stoul(argv[4])), std::stoull(argv[5]));
        std::printf("%llu folders, %llu image files, %llu other entries\n",
                    static_cast<unsigned long long>(stats.folders),
                    static_cast<unsigned long long>(stats.images),
                    static_cast<unsigned long long>(stats.entries - stats.images));
        return 0;
    }
    std::string work = "/tmp/tessoran-share-bench";
    std::vector<unsigned long> delays = {0, 250, 1000};
    unsigned runs = 3;
    std::uint64_t folders = 300;
    unsigned images = 7;
    std::uint64_t seed = 2026;
    std::vector<std::string> commands = {"preview", "apply", "cleanup"};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument as the flag's value, or exits with 2 when the flag comes
        // last.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tessoran_bench_share: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--work")
            work = value();
        else if (arg == "--delays") {
            // A --delays list replaces the defaults; the values are microseconds, so "0,500" means
            // no delay and 0.5 ms.
            delays.clear();
            for (const std::string& d : split(value()))
                delays.push_back(std::stoul(d));
        } else if (arg == "--runs")
            runs = unsigned(std::stoul(value()));
        else if (arg == "--folders")
            folders = std::stoull(value());
        else if (arg == "--images")
            images = unsigned(std::stoul(value()));
        else if (arg == "--seed")
            seed = std::stoull(value());
        else if (arg == "--commands")
            commands = split(value());
        else if (arg == "--baseline")
            g_baseline = value();
        else {
            std::fprintf(stderr, "tessoran_bench_share: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    // Checked after all arguments, so --commands may come anywhere. "base:" names are refused
    // here; only --baseline adds them.
    for (const std::string& c : commands) {
        if (c != "preview" && c != "apply" && c != "cleanup") {
            std::fprintf(stderr, "tessoran_bench_share: unknown command %s\n", c.c_str());
            return 2;
        }
    }

    if (!g_baseline.empty()) {
        if (access(g_baseline.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "tessoran_bench_share: %s cannot be run\n", g_baseline.c_str());
            return 2;
        }
        // Each command of the baseline right after this tree's, in turn.
        std::vector<std::string> both;
        // For example preview,apply becomes preview, base:preview, apply, base:apply.
        for (const std::string& c : commands) {
            both.push_back(c);
            both.push_back(BASE + c);
        }
        commands = both;
    }

    // FUSE where it can work, or a clear skip.
    const std::string fusermount = find_in_path("fusermount3");
    std::string missing;
    // The first thing missing is reported, and the exit status is 0, so a build without FUSE does
    // not count as a failure.
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        missing = "/dev/fuse is not there or not usable (" + std::string(std::strerror(errno)) + ")";
    else if (fusermount.empty())
        missing = "fusermount3 is not installed (Debian: apt-get install fuse3)";
    else if (access(LATENCY_FS.c_str(), X_OK) != 0)
        missing = LATENCY_FS + " is not built";
    if (!missing.empty()) {
        std::printf("share benchmark skipped: %s\n", missing.c_str());
        return 0;
    }
    // Copied before the handlers are installed, since unmount_now runs fusermount from this
    // buffer.
    std::snprintf(g_fusermount, sizeof g_fusermount, "%s", fusermount.c_str());
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        signal(sig, on_signal);

    // Everything lives below `work`: the library on the local disk, the
    // source behind the mount, the mount point, and a private home whose
    // trash is on the local disk. Cleanup through the mount uses the mount's
    // own trash, $mount/.Trash-$uid, a rename within the mount.
    const std::string mount_point = work + "/mnt";
    // A mount point on another device than `work` is still mounted, and remove_all below would
    // descend into it, so the run stops here.
    if (access(mount_point.c_str(), F_OK) == 0) {
        struct stat m;
        struct stat w;
        if (stat(mount_point.c_str(), &m) == 0 && stat(work.c_str(), &w) == 0 && m.st_dev != w.st_dev)
            die(mount_point + " is still mounted from an earlier run: fusermount3 -u " + mount_point);
    }
    // Every benchmark starts from an empty work directory.
    fs::remove_all(work);
    const std::string home = work + "/home";
    fs::create_directories(home + "/.config");
    fs::create_directories(home + "/.local/share");
    fs::create_directories(work + "/local");
    fs::create_directories(work + "/share");
    fs::create_directories(work + "/out");
    fs::create_directories(mount_point);
    g_stderr_log = work + "/children-stderr.log";
    // HOME and the XDG directories point at the private home, so the program's settings and local
    // trash stay below `work`. LC_ALL fixes the locale.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // The programs start outside the mount, so they look up nothing in it
    // but what they are asked.
    if (chdir(work.c_str()) != 0)
        die("cannot enter " + work);
    // The file system writes its counts here, both on SIGUSR1 and when it ends.
    const std::string counts_path = work + "/counts";

    std::printf(
        "Share benchmark: %llu folders x %u images (+ readme.txt and Previews/ each), seed %llu, %u runs "
        "(medians), delays",
        static_cast<unsigned long long>(folders), images, static_cast<unsigned long long>(seed), runs);
    for (const unsigned long d : delays)
        std::printf(" %.2f ms", double(d) / 1000);
    std::printf(" per call\nwork dir %s\n\n", work.c_str());
    std::fflush(stdout);

    // Variant 0 is the local disk, then one per delay.
    const std::size_t variants = delays.size() + 1;
    std::map<std::string, std::vector<Cell>> cells;
    for (const std::string& c : commands)
        cells[c].resize(variants);
    bench::LibraryStats stats;

    for (unsigned r = 0; r < runs; ++r) {
        for (const std::string& command : commands) {
            for (std::size_t k = 0; k < variants; ++k) {
                // Each run starts at a different variant, so none is always first or last; with 4
                // variants, run 1 goes 1, 2, 3, 0.
                const std::size_t v = (k + r) % variants;
                const bool local = v == 0;
                const std::string base = local ? work + "/local" : work + "/share";
                // A fresh library and an empty trash for every run.
                fs::remove_all(base);
                fs::create_directories(base);
                // The local trash is emptied, since local cleanup moves the clutter there.
                fs::remove_all(home + "/.local/share/Trash");
                // The same seed and sizes give the same library every time, so runs and variants
                // compare like for like.
                stats = bench::generate_share_library(base + "/lib", folders, images, seed);
                // sync flushes the generator's writes before the timed command, so they do not run
                // during it.
                sync();

                Counts at_start;
                // at_start holds the calls the mounting itself caused, before the command ran.
                if (!local)
                    at_start = mount(base, mount_point, delays[v - 1], counts_path);
                const std::string root = local ? base + "/lib" : mount_point + "/lib";
                // One log per command and variant, rewritten each run; variant 0's log is the
                // reference for the comparisons below.
                const std::string out = work + "/out/" + command + "-" + std::to_string(v) + ".log";
                const auto args = cli_command(command, root);
                const ChildResult result = run_child(args, out);
                Counts calls;
                if (!local) {
                    // delay_us is kept as read; every other name has the mount's own calls
                    // subtracted, so a total of 900 at the end and 12 at the start gives 888.
                    const Counts at_end = unmount(counts_path);
                    for (const auto& [name, n] : at_end)
                        calls[name] = n - (name == "delay_us" ? 0 : at_start[name]);
                }
                // The mount is already down, so dying here leaves nothing mounted.
                if (!WIFEXITED(result.status) || WEXITSTATUS(result.status) != 0)
                    die("'" + args[0] + " " + command + "' ended with status " +
                        std::to_string(result.status) + "; see " + g_stderr_log + " and " + out);
                // Through the mount the program must write what it writes on
                // the local disk.
                const std::string here = replace_all(read_file(out), root, "ROOT");
                // Both logs have their root path replaced by ROOT before comparing. Because of the
                // rotation, a mounted variant may run before any local log exists, and the check
                // is then skipped.
                const std::string there =
                    replace_all(read_file(work + "/out/" + command + "-0.log"), work + "/local/lib", "ROOT");
                if (!local && access((work + "/out/" + command + "-0.log").c_str(), F_OK) == 0 &&
                    here != there)
                    die("the " + command + " log through the mount differs from the local disk's: compare " +
                        out + " with " + work + "/out/" + command + "-0.log");
                // The baseline must write exactly what this tree's program writes.
                if (command.rfind(BASE, 0) == 0) {
                    // The unprefixed command comes just before its base: partner in `commands`, so
                    // its log for this variant is normally there; the bytes are compared as they
                    // are, since both programs used the same root.
                    const std::string ours =
                        work + "/out/" + command.substr(BASE.size()) + "-" + std::to_string(v) + ".log";
                    if (access(ours.c_str(), F_OK) == 0 && read_file(ours) != read_file(out))
                        die("the baseline's " + command + " log differs: compare " + out + " with " + ours);
                }

                // Every variant gets a wall time; only mounted ones have calls.
                Cell& cell = cells[command][v];
                cell.seconds.push_back(result.seconds);
                if (!local) {
                    cell.calls = calls;
                    const double total = calls["total"];
                    // The first mounted run sets total_min; later runs widen the range.
                    cell.total_min = cell.total_min < 0 ? total : std::min(cell.total_min, total);
                    cell.total_max = std::max(cell.total_max, total);
                }
            }
        }
        std::printf("run %u of %u done\n", r + 1, runs);
        std::fflush(stdout);
    }
    // The libraries are removed; the output logs and the stderr log stay for inspection.
    fs::remove_all(work + "/local");
    fs::remove_all(work + "/share");

    // All libraries are identical, so the stats of the last one stand for every run.
    const double files = double(stats.images);
    // With one readme.txt and one Previews folder directly in each folder, 300 folders give 600
    // items.
    const double clutter = double(stats.entries - stats.images); // what Cleanup moves
    std::printf("\nlibrary: %llu folders, %llu image files, %llu other entries, %llu in nested folders\n",
                static_cast<unsigned long long>(stats.folders), static_cast<unsigned long long>(stats.images),
                static_cast<unsigned long long>(stats.entries - stats.images),
                static_cast<unsigned long long>(stats.nested_entries));

    std::printf("\nwall time of tessoran-cli (median), and as a multiple of the local disk\n");
    std::printf("%-8s | %10s", "command", "local disk");
    for (const unsigned long d : delays)
        std::printf(" | %9.2f ms per call   ", double(d) / 1000);
    std::printf("\n");
    for (const std::string& command : commands) {
        const auto& row = cells[command];
        const double local = median(row[0].seconds);
        std::printf("%-8s | %8.3f s", command.c_str(), local);
        for (std::size_t v = 1; v < variants; ++v) {
            const double t = median(row[v].seconds);
            // The ratio is the time with delay over the local time; for example 1.2 s local and 30
            // s at 1 ms give 25.0 x.
            std::printf(" | %8.3f s %9.1f x", t, t / local);
        }
        std::printf("\n");
    }

    // Each cell is the baseline's median time divided by this tree's, so more than 1 means the
    // baseline is slower.
    if (!g_baseline.empty()) {
        std::printf("\nbaseline %s, side by side: its time / this tree's time\n", g_baseline.c_str());
        std::printf("%-8s | %10s", "command", "local disk");
        for (const unsigned long d : delays)
            std::printf(" | %6.2f ms", double(d) / 1000);
        std::printf("\n");
        for (const std::string& command : commands) {
            // Base rows are skipped here; each is shown as a ratio in its partner's row.
            if (command.rfind(BASE, 0) == 0)
                continue;
            std::printf("%-8s", command.c_str());
            for (std::size_t v = 0; v < variants; ++v)
                std::printf(" | %8.2f x",
                            median(cells[BASE + command][v].seconds) / median(cells[command][v].seconds));
            std::printf("\n");
        }
    }

    std::printf("\ncalls the file system received per image file (%.0f files), and what they cost serially\n",
                files);
    for (const std::string& command : commands) {
        const auto& row = cells[command];
        for (std::size_t v = 1; v < variants; ++v) {
            const Counts& calls = row[v].calls;
            // Calls come from the last run of that variant; a name that is missing reads as 0.
            const double total = calls.count("total") ? calls.at("total") : 0;
            // Delays are microseconds: 250 becomes 0.00025 s.
            const double delay_s = double(delays[v - 1]) * 1e-6;
            // delay_ns_total is nanoseconds slept in all, turned into seconds.
            const double slept = calls.count("delay_ns_total") ? calls.at("delay_ns_total") * 1e-9 : 0;
            std::printf("%-8s %5.2f ms: %6.0f calls, %5.2f per file", command.c_str(), delay_s * 1e3, total,
                        total / files);
            // find rather than equality, so base:cleanup also gets the count per item moved.
            if (command.find("cleanup") != std::string::npos)
                std::printf(", %.2f per item moved", total / clutter);
            // The range is printed only when the totals differed between runs.
            if (row[v].total_max != row[v].total_min)
                std::printf(" (%.0f to %.0f over the runs)", row[v].total_min, row[v].total_max);
            // Calls times delay is what the delays cost if served one after another; for example
            // 2000 calls at 0.25 ms give 0.5 s. It is set beside the time actually slept and the
            // median wall time.
            if (delay_s > 0)
                std::printf("; calls x delay %.3f s, slept %.3f s (%.3f ms per call), median time %.3f s",
                            total * delay_s, slept, total > 0 ? slept / total * 1e3 : 0.0,
                            median(row[v].seconds));
            std::printf("\n");
        }
        // The calls by operation, from the first mounted variant.
        const Counts& calls = row[1].calls;
        std::printf("%-8s by operation, per file:", command.c_str());
        for (const auto& [name, n] : calls) {
            // Names with a zero count, the total and the delay fields are left out.
            if (n > 0 && name != "total" && name.rfind("delay", 0) != 0)
                std::printf(" %s %.3f", name.c_str(), n / files);
        }
        std::printf("\n");
    }
    return 0;
}
