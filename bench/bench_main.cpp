// tessoran_bench: runs the floor, tessoran-cli and the main window on the same
// freshly generated libraries and prints every time as a ratio to the floor.
//
//   tessoran_bench [--work DIR] [--sizes 1000,10000,100000] [--per-folder 10]
//                  [--runs 5] [--startup-runs 15] [--seed 2026] [--no-window]
//                  [--checklist-max 10000] [--ui-only]
//   tessoran_bench generate DIR FOLDERS PER_FOLDER SEED
//
// Every measured program runs as a child process; its wall time is taken from
// just before fork to the return of wait4, and its peak memory is the maxrss
// that wait4 reports. Times are medians of --runs runs, the variants taking
// turns so that drift on a shared machine hits them alike.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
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

// window_ui subtracts started_at from the child's first_frame_monotonic value, so both are
// compared as points on one clock; a monotonic clock also keeps durations free of wall-clock
// changes.
double now_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct ChildResult
{
    double seconds = 0;
    double started_at = 0; // monotonic time just before fork
    long maxrss_kb = 0;
    // The raw wait status from wait4, decoded with WIFEXITED and WEXITSTATUS in exited_ok.
    int status = 0;
    std::string output; // standard output when captured
};

// Set by main before any child runs. While it is still empty, the child's open fails, and its
// standard error is left as the parent's.
std::string g_stderr_log;

// Runs `args` and waits for it. Standard output goes to /dev/null unless
// `capture`; standard error is appended to the run's log file.
ChildResult run_child(const std::vector<std::string>& args, bool capture)
{
    // The pipe exists only when output is captured; otherwise both descriptors stay -1 and are
    // never touched.
    int pipe_fds[2] = {-1, -1};
    if (capture && pipe(pipe_fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    ChildResult result;
    // Taken before fork, so the cost of forking and exec counts toward the child's time.
    result.started_at = now_seconds();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        // When capturing, the pipe's write end becomes the child's standard output; otherwise
        // output is discarded.
        const int out = capture ? pipe_fds[1] : open("/dev/null", O_WRONLY);
        dup2(out, 1);
        const int err = open(g_stderr_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0)
            dup2(err, 2);
        if (capture)
            close(pipe_fds[0]);
        // execv returns only on failure. _exit then ends the child without running the parent's
        // atexit handlers or flushing its copied stdio buffers. Status 127 fails every later
        // check, since callers allow only 0.
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (capture) {
        // The parent must close its own write end; otherwise read never sees end of file and the
        // loop below blocks for good.
        close(pipe_fds[1]);
        char buffer[4096];
        ssize_t n;
        // All output is drained before waiting. A child that filled the pipe would otherwise block
        // on write while the parent blocks in wait4.
        while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, std::size_t(n));
        close(pipe_fds[0]);
    }
    rusage usage{};
    int status = 0;
    // Retried when a signal interrupts the wait, so status and usage always come from the child's
    // actual end.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.seconds = now_seconds() - result.started_at;
    // ru_maxrss is in kilobytes on Linux, and the summary divides it by 1024 to print MiB.
    result.maxrss_kb = usage.ru_maxrss;
    result.status = status;
    return result;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // With an even count the two middle values are averaged: {1, 3, 5, 9} gives 4. An empty list
    // gives 0, which print_line treats as having no floor.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "key=value" lines printed by the window benchmark.
std::map<std::string, double> parse_report(const std::string& text)
{
    // Lines without '=' are skipped, and a repeated key keeps its last value. A value that is not
    // a number reads as 0 through atof.
    std::map<std::string, double> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = std::atof(line.c_str() + eq + 1);
    }
    return values;
}

struct Series
{
    std::vector<double> seconds;      // whole process
    std::vector<double> pass_seconds; // the click alone (window only)
    long maxrss_kb = 0;
    // Only the report of the latest window run is kept; the log-box summary reads it.
    std::map<std::string, double> last_report;

    void add(const ChildResult& r)
    {
        seconds.push_back(r.seconds);
        // Peak memory is the largest over all runs added, not a median.
        maxrss_kb = std::max(maxrss_kb, r.maxrss_kb);
    }
};

// A child killed by a signal is never accepted, whatever codes are allowed.
bool exited_ok(const ChildResult& r, std::initializer_list<int> allowed)
{
    if (!WIFEXITED(r.status))
        return false;
    return std::find(allowed.begin(), allowed.end(), WEXITSTATUS(r.status)) != allowed.end();
}

void check(const ChildResult& r, const std::vector<std::string>& args, std::initializer_list<int> allowed)
{
    if (exited_ok(r, allowed))
        return;
    // Any failure ends the whole benchmark with status 1, naming only the program and its first
    // argument.
    std::fprintf(stderr, "tessoran_bench: '%s %s' failed (status %d); see %s\n", args[0].c_str(),
                 args.size() > 1 ? args[1].c_str() : "", r.status, g_stderr_log.c_str());
    std::exit(1);
}

struct Options
{
    std::string work = "/tmp/tessoran-bench";
    std::vector<std::uint64_t> sizes = {1000, 10000, 100000};
    unsigned per_folder = 10;
    unsigned runs = 5;
    unsigned startup_runs = 15;
    std::uint64_t seed = 2026;
    std::uint64_t checklist_max = 10000;
    bool window = true;
    bool ui_only = false;
};

// Splits on commas, so "1000,10000" gives two sizes. An empty piece, as in "1000,,10", makes
// stoull throw std::invalid_argument.
std::vector<std::uint64_t> parse_sizes(const std::string& text)
{
    std::vector<std::uint64_t> sizes;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ','))
        sizes.push_back(std::stoull(piece));
    return sizes;
}

const std::string CLI = TESSORAN_CLI_PATH;
const std::string FLOOR = TESSORAN_FLOOR_PATH;
#ifdef TESSORAN_WINDOW_BENCH_PATH
const std::string WINDOW = TESSORAN_WINDOW_BENCH_PATH;
const std::string STARTUP = TESSORAN_STARTUP_BENCH_PATH;
const std::string BARE = TESSORAN_BARE_WINDOW_PATH;
#else
const std::string WINDOW;
const std::string STARTUP;
const std::string BARE;
#endif

// The order matters: when the window is off, loops run up to WINDOW_V and so cover only the floor
// and tessoran-cli, while arrays are always sized VARIANT_COUNT.
enum Variant
{
    FLOOR_V,
    CLI_V,
    WINDOW_V,
    VARIANT_COUNT,
};

// Indexed by Variant, so it keeps the enum's order.
const char* const VARIANT_NAMES[] = {"floor", "tessoran-cli", "window"};

std::vector<std::string> command(Variant v, bool apply, const std::string& root)
{
    switch (v) {
    case FLOOR_V:
        return {FLOOR, apply ? "apply" : "preview", root};
    case CLI_V:
        if (apply)
            return {CLI, "apply", root, "--mode", "group", "--yes"};
        return {CLI, "preview", root, "--mode", "group"};
    default:
        return {WINDOW, apply ? "apply" : "preview", root};
    }
}

// One measured run of a variant; the window's own report gives the click time.
ChildResult measure(Variant v, bool apply, const std::string& root, Series& series)
{
    const auto args = command(v, apply, root);
    // Only the window's output is captured, because its report carries the click time; the other
    // programs' output goes to /dev/null.
    ChildResult r = run_child(args, v == WINDOW_V);
    // tessoran-cli ends with 1 when a rename failed; the libraries hold
    // colliding names on purpose, which give [SKIP] lines, never errors.
    check(r, args, {0});
    series.add(r);
    if (v == WINDOW_V) {
        series.last_report = parse_report(r.output);
        // operator[] inserts 0 when the report lacks click_seconds, so a missing figure shows as a
        // zero-time click rather than an error.
        series.pass_seconds.push_back(series.last_report["click_seconds"]);
    }
    return r;
}

struct SizeResult
{
    std::uint64_t files = 0;
    bench::LibraryStats stats;
    Series preview[VARIANT_COUNT];
    Series apply[VARIANT_COUNT];
    // -1 marks a size whose checklist was not timed; the summary prints only values of zero or
    // more.
    double checklist_seconds = -1;
};

void print_line(const char* label, double value, double floor)
{
    // A floor of zero, such as the median of no runs, drops the ratio column rather than dividing
    // by it.
    if (floor > 0)
        std::printf("    %-34s %9.1f ms   %6.2f x floor\n", label, value * 1e3, value / floor);
    else
        std::printf("    %-34s %9.1f ms\n", label, value * 1e3);
}

// The window's own costs, beside a bare Qt window: Select None and Select All
// on a checklist of 3,000 rows, and start-up to the first shown frame, the
// two kinds taking turns.
void window_ui(const Options& o)
{
    const std::string root = o.work + "/checklist-3000";
    fs::create_directories(root);
    // 3,000 empty subfolders, so the checklist holds 3,000 rows with nothing to rename.
    for (int i = 1; i <= 3000; ++i)
        fs::create_directories(root + "/Folder_" + std::to_string(i));
    std::vector<double> none;
    std::vector<double> all;
    for (unsigned r = 0; r < o.runs; ++r) {
        const std::vector<std::string> args = {WINDOW, "select", root};
        const ChildResult res = run_child(args, true);
        check(res, args, {0});
        auto report = parse_report(res.output);
        none.push_back(report["select_none_btn_seconds"]);
        all.push_back(report["select_all_btn_seconds"]);
    }
    fs::remove_all(root);
    std::printf("\nsubfolder checklist of 3,000 rows: click until the list is repainted, median of %u\n",
                o.runs);
    std::printf("    Select None      %7.1f ms\n", median(none) * 1e3);
    std::printf("    Select All       %7.1f ms\n", median(all) * 1e3);

    // The three programs take turns, each run starting with the next one.
    struct Yardstick
    {
        const char* name;
        std::vector<std::string> args;
        std::vector<double> seconds;
    };
    std::vector<Yardstick> kinds = {{"bare Qt window", {BARE, "startup"}, {}},
                                    {"bare, one label", {BARE, "label"}, {}},
                                    {"main window", {STARTUP, "startup"}, {}}};
    // Round 0 is a warm-up whose times are dropped. The (k + r) rotation puts a different kind
    // first each round: with three kinds, round 1 starts with the label window, round 2 with the
    // main window.
    for (unsigned r = 0; r < o.startup_runs + 1; ++r) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            Yardstick& kind = kinds[(k + r) % kinds.size()];
            const ChildResult res = run_child(kind.args, true);
            check(res, kind.args, {0});
            // A report lacking the key gives 0, and thus a negative duration.
            const double frame_at = parse_report(res.output)["first_frame_monotonic"];
            if (r > 0)
                kind.seconds.push_back(frame_at - res.started_at);
        }
    }
    const double bare = median(kinds[0].seconds);
    const double label = median(kinds[1].seconds);
    const double app = median(kinds[2].seconds);
    std::printf("\nstart-up, process start to first shown frame (offscreen), median of %u\n", o.startup_runs);
    std::printf("    bare Qt window   %7.1f ms\n", bare * 1e3);
    std::printf("    bare, one label  %7.1f ms   %.2f x bare\n", label * 1e3, label / bare);
    std::printf("    main window      %7.1f ms   %.2f x bare   %.2f x bare with one label\n", app * 1e3,
                app / bare, app / label);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "generate") == 0) {
        if (argc != 6) {
            std::fputs("usage: tessoran_bench generate DIR FOLDERS PER_FOLDER SEED\n", stderr);
            return 2;
        }
        const auto stats = bench::generate_library(argv[2], std::stoull(argv[3]),
                                                   unsigned(std::stoul(argv[4])), std::stoull(argv[5]));
        std::printf("%llu folders, %llu entries (%llu images), %llu entries in nested folders\n",
                    static_cast<unsigned long long>(stats.folders),
                    static_cast<unsigned long long>(stats.entries),
                    static_cast<unsigned long long>(stats.images),
                    static_cast<unsigned long long>(stats.nested_entries));
        return 0;
    }

    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument by advancing i, so the outer loop skips it; a flag at the
        // very end exits with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tessoran_bench: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--work")
            o.work = value();
        else if (arg == "--sizes")
            o.sizes = parse_sizes(value());
        else if (arg == "--per-folder")
            o.per_folder = unsigned(std::stoul(value()));
        else if (arg == "--runs")
            o.runs = unsigned(std::stoul(value()));
        else if (arg == "--startup-runs")
            o.startup_runs = unsigned(std::stoul(value()));
        else if (arg == "--seed")
            o.seed = std::stoull(value());
        else if (arg == "--checklist-max")
            o.checklist_max = std::stoull(value());
        else if (arg == "--no-window")
            o.window = false;
        else if (arg == "--ui-only")
            o.ui_only = true;
        else {
            std::fprintf(stderr, "tessoran_bench: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (WINDOW.empty())
        o.window = false;
    // Fixes the loop bound for every measurement below.
    const int variants = o.window ? VARIANT_COUNT : WINDOW_V;

    // A private home: the window's state files never touch the real user's.
    fs::remove_all(o.work);
    fs::create_directories(o.work + "/home/.config");
    fs::create_directories(o.work + "/home/.local/share");
    g_stderr_log = o.work + "/children-stderr.log";
    setenv("HOME", (o.work + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (o.work + "/home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (o.work + "/home/.local/share").c_str(), 1);
    fs::create_directories(o.work + "/home/runtime");
    // Owner-only permissions, the mode the XDG base directory rules require of a runtime
    // directory.
    fs::permissions(o.work + "/home/runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (o.work + "/home/runtime").c_str(), 1);
    // Qt's offscreen platform lets the window variants run without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A fixed locale keeps the children's text handling the same from machine to machine.
    setenv("LC_ALL", "C.UTF-8", 1);

    std::printf("Tessoran benchmarks: %u runs per measurement (medians), %u entries per folder, seed %llu\n",
                o.runs, o.per_folder, static_cast<unsigned long long>(o.seed));
    std::printf("work dir %s\n\n", o.work.c_str());
    std::fflush(stdout);
    if (o.ui_only) {
        if (o.window)
            window_ui(o);
        return 0;
    }

    // The fixed cost of each program: a root without subfolders.
    const std::string empty_root = o.work + "/empty";
    fs::create_directories(empty_root);
    Series empty_series[VARIANT_COUNT];
    for (unsigned r = 0; r < o.runs + 1; ++r) {
        for (int v = 0; v < variants; ++v) {
            Series s;
            // Round 0 measures into a throwaway Series, so warm-up runs are checked but never
            // counted.
            measure(Variant(v), false, empty_root, r == 0 ? s : empty_series[v]);
        }
    }
    double fixed[VARIANT_COUNT] = {};
    for (int v = 0; v < variants; ++v)
        fixed[v] = v == WINDOW_V ? median(empty_series[v].pass_seconds) : median(empty_series[v].seconds);

    std::vector<SizeResult> results;
    for (const std::uint64_t files : o.sizes) {
        SizeResult result;
        result.files = files;
        // 1,000 files at 10 per folder gives 100 folders. A size below per_folder still gets one
        // folder.
        const std::uint64_t folders = std::max<std::uint64_t>(1, files / o.per_folder);
        const std::string root = o.work + "/lib-" + std::to_string(files);
        const double gen_start = now_seconds();
        result.stats = bench::generate_library(root, folders, o.per_folder, o.seed);
        std::printf(
            "%llu files: %llu folders, %llu entries (%llu images), %llu in nested folders; generated in "
            "%.1f s\n",
            static_cast<unsigned long long>(files), static_cast<unsigned long long>(result.stats.folders),
            static_cast<unsigned long long>(result.stats.entries),
            static_cast<unsigned long long>(result.stats.images),
            static_cast<unsigned long long>(result.stats.nested_entries), now_seconds() - gen_start);
        std::fflush(stdout);

        // Preview: the same library for every run; one warm-up round first.
        for (unsigned r = 0; r < o.runs + 1; ++r) {
            for (int k = 0; k < variants; ++k) {
                // Each round starts with a different variant, as in window_ui.
                const Variant v = Variant((k + int(r)) % variants);
                Series warm;
                measure(v, false, root, r == 0 ? warm : result.preview[v]);
            }
        }
        // Apply: a fresh copy of the library for every run.
        const std::string apply_root = o.work + "/apply-" + std::to_string(files);
        // Apply has no warm-up round, unlike preview, because every run consumes its own freshly
        // generated library.
        for (unsigned r = 0; r < o.runs; ++r) {
            for (int k = 0; k < variants; ++k) {
                const Variant v = Variant((k + int(r)) % variants);
                fs::remove_all(apply_root);
                // Regenerated with the same seed, so every apply run starts from the same library.
                // sync flushes the generated files, so their write-back does not land inside the
                // timed run.
                bench::generate_library(apply_root, folders, o.per_folder, o.seed);
                sync();
                measure(v, true, apply_root, result.apply[v]);
            }
        }
        fs::remove_all(apply_root);

        // Filling the subfolder checklist (Return in the root field), which a
        // user meets before every run; it grows worse than linearly, so it is
        // timed only up to --checklist-max files.
        if (o.window && files <= o.checklist_max) {
            const std::vector<std::string> args = {WINDOW, "checklist", root};
            const ChildResult r = run_child(args, true);
            check(r, args, {0});
            result.checklist_seconds = parse_report(r.output)["checklist_seconds"];
        }
        results.push_back(std::move(result));

        const SizeResult& s = results.back();
        const double floor_p = median(s.preview[FLOOR_V].seconds);
        const double floor_a = median(s.apply[FLOOR_V].seconds);
        std::printf("  preview\n");
        print_line("floor", floor_p, floor_p);
        print_line("tessoran-cli preview", median(s.preview[CLI_V].seconds), floor_p);
        if (o.window) {
            print_line("window Preview (click to return)", median(s.preview[WINDOW_V].pass_seconds), floor_p);
            print_line("window process (start to exit)", median(s.preview[WINDOW_V].seconds), floor_p);
        }
        std::printf("  apply\n");
        print_line("floor", floor_a, floor_a);
        print_line("tessoran-cli apply --yes", median(s.apply[CLI_V].seconds), floor_a);
        if (o.window) {
            print_line("window Apply (click to return)", median(s.apply[WINDOW_V].pass_seconds), floor_a);
            print_line("window process (start to exit)", median(s.apply[WINDOW_V].seconds), floor_a);
        }
        std::fflush(stdout);
        // Each size's library is removed before the next is generated.
        fs::remove_all(root);
    }

    // ---- summary ----------------------------------------------------------
    std::printf("\n== Summary ==\n");
    std::printf("fixed cost (root without subfolders): floor %.1f ms, tessoran-cli %.1f ms",
                fixed[FLOOR_V] * 1e3, fixed[CLI_V] * 1e3);
    if (o.window)
        std::printf(", window click %.2f ms", fixed[WINDOW_V] * 1e3);
    std::printf("\n\n");

    std::printf("%-9s | %-25s | %-25s | %-24s | %-24s\n", "files", "cli preview / floor", "cli apply / floor",
                "window preview / cli", "window apply / cli");
    for (const SizeResult& s : results) {
        const double fp = median(s.preview[FLOOR_V].seconds);
        const double fa = median(s.apply[FLOOR_V].seconds);
        const double cp = median(s.preview[CLI_V].seconds);
        const double ca = median(s.apply[CLI_V].seconds);
        char wp[64] = "-";
        char wa[64] = "-";
        // Without the window, both columns print "-".
        if (o.window) {
            std::snprintf(wp, sizeof wp, "%.2f (%.2f x floor)", median(s.preview[WINDOW_V].pass_seconds) / cp,
                          median(s.preview[WINDOW_V].pass_seconds) / fp);
            std::snprintf(wa, sizeof wa, "%.2f (%.2f x floor)", median(s.apply[WINDOW_V].pass_seconds) / ca,
                          median(s.apply[WINDOW_V].pass_seconds) / fa);
        }
        std::printf("%-9llu | %5.2f (%7.1f / %7.1f ms) | %5.2f (%7.1f / %7.1f ms) | %-24s | %-24s\n",
                    static_cast<unsigned long long>(s.files), cp / fp, cp * 1e3, fp * 1e3, ca / fa, ca * 1e3,
                    fa * 1e3, wp, wa);
    }

    if (results.size() >= 2) {
        // "small" is the first size given and "large" the last, in the order of --sizes, whatever
        // their values.
        const SizeResult& small = results.front();
        const SizeResult& large = results.back();
        std::printf(
            "\ncost per file, fixed cost removed: %llu files vs %llu files (growth = large / small)\n",
            static_cast<unsigned long long>(large.files), static_cast<unsigned long long>(small.files));
        auto per_file = [&](const Series& series, const SizeResult& s, Variant v) {
            const double t = v == WINDOW_V ? median(series.pass_seconds) : median(series.seconds);
            // The fixed cost is subtracted and the result clamped at zero. Example: 50 ms for
            // 1,000 files with a fixed 10 ms gives 40 us per file.
            return std::max(0.0, t - fixed[v]) / double(s.files);
        };
        for (int v = 0; v < variants; ++v) {
            for (const bool apply : {false, true}) {
                const double a = per_file(apply ? small.apply[v] : small.preview[v], small, Variant(v));
                const double b = per_file(apply ? large.apply[v] : large.preview[v], large, Variant(v));
                // A zero small-size cost prints growth 0 rather than dividing by it.
                std::printf("    %-13s %-8s %7.2f us/file -> %7.2f us/file   growth %.2f\n", VARIANT_NAMES[v],
                            apply ? "apply" : "preview", a * 1e6, b * 1e6, a > 0 ? b / a : 0.0);
            }
        }
    }

    std::printf("\npeak memory (maxrss of the process), MiB\n");
    std::printf("%-9s | %8s %8s | %8s %8s | %8s %8s\n", "files", "floor P", "floor A", "cli P", "cli A",
                "win P", "win A");
    for (const SizeResult& s : results) {
        // With the window off, its columns print 0, since those Series were never filled.
        std::printf("%-9llu | %8.1f %8.1f | %8.1f %8.1f | %8.1f %8.1f\n",
                    static_cast<unsigned long long>(s.files), double(s.preview[FLOOR_V].maxrss_kb) / 1024,
                    double(s.apply[FLOOR_V].maxrss_kb) / 1024, double(s.preview[CLI_V].maxrss_kb) / 1024,
                    double(s.apply[CLI_V].maxrss_kb) / 1024, double(s.preview[WINDOW_V].maxrss_kb) / 1024,
                    double(s.apply[WINDOW_V].maxrss_kb) / 1024);
    }

    if (o.window) {
        std::printf("\nlog box after a Preview (heap in use beyond the window with an empty log)\n");
        for (const SizeResult& s : results) {
            const auto& rep = s.preview[WINDOW_V].last_report;
            // rep is a const reference, so count and at are used instead of operator[], which
            // would insert; a missing key reads as 0.
            const double text_bytes = rep.count("log_utf16_bytes") ? rep.at("log_utf16_bytes") : 0;
            const double heap = rep.count("log_heap_bytes") ? rep.at("log_heap_bytes") : 0;
            std::printf(
                "    %-9llu files: %8.0f lines, text %7.2f MiB as UTF-16, heap %7.2f MiB: %.2f bytes per "
                "byte\n",
                static_cast<unsigned long long>(s.files), rep.count("log_lines") ? rep.at("log_lines") : 0,
                text_bytes / 1048576, heap / 1048576, text_bytes > 0 ? heap / text_bytes : 0.0);
        }

        std::printf("\nsubfolder checklist: Return in the root field until the rows are shown\n");
        for (const SizeResult& s : results) {
            if (s.checklist_seconds >= 0)
                std::printf("    %-9llu files (%llu folders): %9.1f ms\n",
                            static_cast<unsigned long long>(s.files),
                            static_cast<unsigned long long>(s.stats.folders), s.checklist_seconds * 1e3);
        }
    }
    // Run last, after all library sizes have been measured and their directories removed.
    if (o.window)
        window_ui(o);
    return 0;
}
