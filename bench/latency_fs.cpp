// tessoran_latency_fs: a FUSE file system that shows a source folder as it is
// and answers every call after a fixed delay, the way a network share with
// strict coherence (SMB, NFS without attribute caching) answers each call
// after a round trip. The kernel's attribute, entry and negative caches are
// off, so every lookup, stat and listing the program makes reaches this file
// system and pays the delay. Calls run side by side on many threads, so a
// program that keeps several calls in flight gains as it would on a share.
//
//   tessoran_latency_fs [--delay-us=N] [--counts=FILE] SOURCE MOUNTPOINT [FUSE options]
//
// --delay-us   microseconds added to every call (default 0)
// --counts     where the number of calls received, by operation, is written on
//              SIGUSR1 and at unmount ("name count" lines, written to
//              FILE.tmp and renamed, so the file is whole when it appears)
//
// Every call is passed through relative to an open descriptor of SOURCE
// (fstatat, openat, renameat2 ...), so names reach the source byte for byte
// and rename flags (RENAME_NOREPLACE, RENAME_EXCHANGE) are the source's own.
// The high-level API resolves the kernel's lookups into `getattr`, so that
// count holds the lookups of names as well as the stats of known ones.
//
// Unmount with `fusermount3 -u MOUNTPOINT`.

#define FUSE_USE_VERSION 312

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <fuse3/fuse_lowlevel.h>
#include <linux/fuse.h>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

enum Op
{
    OP_GETATTR,
    OP_FGETATTR,
    OP_READLINK,
    OP_MKNOD,
    OP_MKDIR,
    OP_UNLINK,
    OP_RMDIR,
    OP_SYMLINK,
    OP_RENAME,
    OP_LINK,
    OP_CHMOD,
    OP_CHOWN,
    OP_TRUNCATE,
    OP_OPEN,
    OP_READ,
    OP_WRITE,
    OP_STATFS,
    OP_FLUSH,
    OP_RELEASE,
    OP_FSYNC,
    OP_OPENDIR,
    OP_READDIR,
    OP_RELEASEDIR,
    OP_FSYNCDIR,
    OP_ACCESS,
    OP_CREATE,
    OP_UTIMENS,
    OP_COUNT,
};

const std::array<const char*, OP_COUNT> OP_NAMES = {
    "getattr", "fgetattr", "readlink", "mknod",    "mkdir",      "unlink",   "rmdir",  "symlink", "rename",
    "link",    "chmod",    "chown",    "truncate", "open",       "read",     "write",  "statfs",  "flush",
    "release", "fsync",    "opendir",  "readdir",  "releasedir", "fsyncdir", "access", "create",  "utimens",
};

struct Settings
{
    unsigned long delay_us = 0;
    char* counts_path = nullptr;
    char* source = nullptr;
};

Settings g_settings;
int g_source_fd = -1;
std::array<std::atomic<unsigned long long>, OP_COUNT> g_counts{};
std::atomic<unsigned long long> g_delay_ns_total{0};

// Counts the call and waits out the delay: the round trip of a share.
void enter(Op op)
{
    g_counts[op].fetch_add(1, std::memory_order_relaxed);
    if (g_settings.delay_us == 0)
        return;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    timespec until = start;
    until.tv_nsec += long(g_settings.delay_us % 1000000) * 1000;
    until.tv_sec += time_t(g_settings.delay_us / 1000000 + until.tv_nsec / 1000000000);
    until.tv_nsec %= 1000000000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    g_delay_ns_total.fetch_add(static_cast<unsigned long long>((end.tv_sec - start.tv_sec) * 1000000000LL +
                                                               (end.tv_nsec - start.tv_nsec)),
                               std::memory_order_relaxed);
}

void write_counts()
{
    if (g_settings.counts_path == nullptr)
        return;
    const std::string path = g_settings.counts_path;
    const std::string tmp = path + ".tmp";
    FILE* out = std::fopen(tmp.c_str(), "w");
    if (out == nullptr)
        return;
    unsigned long long total = 0;
    for (std::size_t i = 0; i < OP_COUNT; ++i) {
        const unsigned long long n = g_counts[i].load();
        total += n;
        std::fprintf(out, "%s %llu\n", OP_NAMES[i], n);
    }
    std::fprintf(out, "total %llu\n", total);
    std::fprintf(out, "delay_us %lu\n", g_settings.delay_us);
    std::fprintf(out, "delay_ns_total %llu\n", g_delay_ns_total.load());
    const bool ok = std::fflush(out) == 0;
    std::fclose(out);
    if (ok)
        std::rename(tmp.c_str(), path.c_str());
}

// SIGUSR1 is blocked in every thread; this one waits for it.
void* signal_thread(void*)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) == 0 && sig == SIGUSR1)
            write_counts();
    }
    return nullptr;
}

// The high-level API gives paths from the mount's root, "/a/b"; the source
// descriptor takes them relative, "a/b", and the root as ".".
const char* rel(const char* path)
{
    while (*path == '/')
        ++path;
    return *path ? path : ".";
}

int result(int value)
{
    return value < 0 ? -errno : 0;
}

void* fs_init(fuse_conn_info* conn, fuse_config* cfg)
{
    // Every name is looked up and every stat asked again, as on a share
    // that keeps its clients coherent.
    cfg->use_ino = 1;
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->kernel_cache = 0;
    cfg->auto_cache = 0;
    // Unlinking an open file unlinks it in the source, no hidden copies;
    // calls on open files then go by descriptor.
    cfg->hard_remove = 1;
    cfg->nullpath_ok = 1;
    // Listings are plain readdir with d_type: no attributes ride along.
    conn->want &= ~unsigned(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
    if (conn->capable & FUSE_CAP_PARALLEL_DIROPS)
        conn->want |= FUSE_CAP_PARALLEL_DIROPS;

    pthread_t thread;
    if (pthread_create(&thread, nullptr, signal_thread, nullptr) == 0)
        pthread_detach(thread);
    return nullptr;
}

void fs_destroy(void*)
{
    write_counts();
}

int fs_getattr(const char* path, struct stat* st, fuse_file_info* fi)
{
    if (fi != nullptr) {
        enter(OP_FGETATTR);
        return result(fstat(int(fi->fh), st));
    }
    enter(OP_GETATTR);
    return result(fstatat(g_source_fd, rel(path), st, AT_SYMLINK_NOFOLLOW));
}

int fs_readlink(const char* path, char* buffer, std::size_t size)
{
    enter(OP_READLINK);
    if (size == 0)
        return -EINVAL;
    const ssize_t n = readlinkat(g_source_fd, rel(path), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

int fs_mknod(const char* path, mode_t mode, dev_t device)
{
    enter(OP_MKNOD);
    return result(mknodat(g_source_fd, rel(path), mode, device));
}

int fs_mkdir(const char* path, mode_t mode)
{
    enter(OP_MKDIR);
    return result(mkdirat(g_source_fd, rel(path), mode));
}

int fs_unlink(const char* path)
{
    enter(OP_UNLINK);
    return result(unlinkat(g_source_fd, rel(path), 0));
}

int fs_rmdir(const char* path)
{
    enter(OP_RMDIR);
    return result(unlinkat(g_source_fd, rel(path), AT_REMOVEDIR));
}

int fs_symlink(const char* target, const char* path)
{
    enter(OP_SYMLINK);
    return result(symlinkat(target, g_source_fd, rel(path)));
}

int fs_rename(const char* from, const char* to, unsigned int flags)
{
    enter(OP_RENAME);
    return result(renameat2(g_source_fd, rel(from), g_source_fd, rel(to), flags));
}

int fs_link(const char* from, const char* to)
{
    enter(OP_LINK);
    return result(linkat(g_source_fd, rel(from), g_source_fd, rel(to), 0));
}

int fs_chmod(const char* path, mode_t mode, fuse_file_info* fi)
{
    enter(OP_CHMOD);
    if (fi != nullptr)
        return result(fchmod(int(fi->fh), mode));
    return result(fchmodat(g_source_fd, rel(path), mode, 0));
}

int fs_chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi)
{
    enter(OP_CHOWN);
    if (fi != nullptr)
        return result(fchown(int(fi->fh), uid, gid));
    return result(fchownat(g_source_fd, rel(path), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int fs_truncate(const char* path, off_t size, fuse_file_info* fi)
{
    enter(OP_TRUNCATE);
    if (fi != nullptr)
        return result(ftruncate(int(fi->fh), size));
    const int fd = openat(g_source_fd, rel(path), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    const int r = result(ftruncate(fd, size));
    close(fd);
    return r;
}

int fs_open(const char* path, fuse_file_info* fi)
{
    enter(OP_OPEN);
    const int fd = openat(g_source_fd, rel(path), fi->flags | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = std::uint64_t(fd);
    return 0;
}

int fs_create(const char* path, mode_t mode, fuse_file_info* fi)
{
    enter(OP_CREATE);
    const int fd = openat(g_source_fd, rel(path), fi->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        return -errno;
    fi->fh = std::uint64_t(fd);
    return 0;
}

int fs_read(const char*, char* buffer, std::size_t size, off_t offset, fuse_file_info* fi)
{
    enter(OP_READ);
    const ssize_t n = pread(int(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : int(n);
}

int fs_write(const char*, const char* buffer, std::size_t size, off_t offset, fuse_file_info* fi)
{
    enter(OP_WRITE);
    const ssize_t n = pwrite(int(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : int(n);
}

int fs_statfs(const char*, struct statvfs* st)
{
    enter(OP_STATFS);
    return result(fstatvfs(g_source_fd, st));
}

int fs_flush(const char*, fuse_file_info* fi)
{
    enter(OP_FLUSH);
    // A close of a duplicate reports what closing the file would.
    return result(close(dup(int(fi->fh))));
}

int fs_release(const char*, fuse_file_info* fi)
{
    enter(OP_RELEASE);
    close(int(fi->fh));
    return 0;
}

int fs_fsync(const char*, int data_only, fuse_file_info* fi)
{
    enter(OP_FSYNC);
    return result(data_only ? fdatasync(int(fi->fh)) : fsync(int(fi->fh)));
}

int fs_opendir(const char* path, fuse_file_info* fi)
{
    enter(OP_OPENDIR);
    const int fd = openat(g_source_fd, rel(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        close(fd);
        return -error;
    }
    fi->fh = reinterpret_cast<std::uint64_t>(dir);
    return 0;
}

int fs_readdir(
    const char*, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* fi, fuse_readdir_flags)
{
    enter(OP_READDIR);
    DIR* dir = reinterpret_cast<DIR*>(fi->fh);
    if (offset != telldir(dir))
        seekdir(dir, offset);
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr)
            return -errno;
        struct stat st
        {};
        st.st_ino = entry->d_ino;
        st.st_mode = mode_t(entry->d_type) << 12;
        // The offset of the next entry, so the kernel can resume here.
        if (fill(buffer, entry->d_name, &st, entry->d_off, fuse_fill_dir_flags(0)) != 0) {
            seekdir(dir, offset); // the entry did not fit: it comes first next time
            break;
        }
        offset = entry->d_off;
    }
    return 0;
}

int fs_releasedir(const char*, fuse_file_info* fi)
{
    enter(OP_RELEASEDIR);
    closedir(reinterpret_cast<DIR*>(fi->fh));
    return 0;
}

int fs_fsyncdir(const char*, int data_only, fuse_file_info* fi)
{
    enter(OP_FSYNCDIR);
    const int fd = dirfd(reinterpret_cast<DIR*>(fi->fh));
    return result(data_only ? fdatasync(fd) : fsync(fd));
}

int fs_access(const char* path, int mask)
{
    enter(OP_ACCESS);
    return result(faccessat(g_source_fd, rel(path), mask, 0));
}

int fs_utimens(const char* path, const timespec times[2], fuse_file_info* fi)
{
    enter(OP_UTIMENS);
    if (fi != nullptr)
        return result(futimens(int(fi->fh), times));
    return result(utimensat(g_source_fd, rel(path), times, AT_SYMLINK_NOFOLLOW));
}

fuse_operations make_operations()
{
    fuse_operations ops{};
    ops.init = fs_init;
    ops.destroy = fs_destroy;
    ops.getattr = fs_getattr;
    ops.readlink = fs_readlink;
    ops.mknod = fs_mknod;
    ops.mkdir = fs_mkdir;
    ops.unlink = fs_unlink;
    ops.rmdir = fs_rmdir;
    ops.symlink = fs_symlink;
    ops.rename = fs_rename;
    ops.link = fs_link;
    ops.chmod = fs_chmod;
    ops.chown = fs_chown;
    ops.truncate = fs_truncate;
    ops.open = fs_open;
    ops.create = fs_create;
    ops.read = fs_read;
    ops.write = fs_write;
    ops.statfs = fs_statfs;
    ops.flush = fs_flush;
    ops.release = fs_release;
    ops.fsync = fs_fsync;
    ops.opendir = fs_opendir;
    ops.readdir = fs_readdir;
    ops.releasedir = fs_releasedir;
    ops.fsyncdir = fs_fsyncdir;
    ops.access = fs_access;
    ops.utimens = fs_utimens;
    return ops;
}

// libfuse 3.14 never asks the kernel for parallel lookups and listings,
// whatever `want` says, so the kernel runs the calls in one folder one after
// another, as no share does. The file system asks for them itself: it reads
// the kernel's requests and, in its answer to INIT, adds the flag.
std::atomic<std::uint64_t> g_init_unique{0};

ssize_t io_read(int fd, void* buffer, std::size_t size, void*)
{
    const ssize_t n = read(fd, buffer, size);
    if (n >= ssize_t(sizeof(fuse_in_header))) {
        const auto* header = static_cast<const fuse_in_header*>(buffer);
        if (header->opcode == FUSE_INIT)
            g_init_unique = header->unique;
    }
    return n;
}

ssize_t io_writev(int fd, iovec* iov, int count, void*)
{
    if (count >= 2 && iov[0].iov_len >= sizeof(fuse_out_header) && iov[1].iov_len >= sizeof(fuse_init_out)) {
        const auto* header = static_cast<const fuse_out_header*>(iov[0].iov_base);
        if (header->error == 0 && header->unique == g_init_unique && g_init_unique != 0)
            static_cast<fuse_init_out*>(iov[1].iov_base)->flags |= FUSE_PARALLEL_DIROPS;
    }
    return writev(fd, iov, count);
}

const fuse_opt OPTIONS[] = {
    {"--delay-us=%lu", offsetof(Settings, delay_us), 0},
    {"--counts=%s", offsetof(Settings, counts_path), 0},
    FUSE_OPT_END,
};

// The first argument that is no option is the source; the mount point and
// everything else go on to libfuse.
int take_source(void* data, const char* arg, int key, fuse_args*)
{
    auto* settings = static_cast<Settings*>(data);
    if (key == FUSE_OPT_KEY_NONOPT && settings->source == nullptr) {
        settings->source = strdup(arg);
        return 0;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    fuse_args args = FUSE_ARGS_INIT(argc, argv);
    if (fuse_opt_parse(&args, &g_settings, OPTIONS, take_source) != 0)
        return 2;
    if (g_settings.source == nullptr) {
        std::fprintf(stderr, "usage: %s [--delay-us=N] [--counts=FILE] SOURCE MOUNTPOINT [FUSE options]\n",
                     argv[0]);
        return 2;
    }
    char* source = realpath(g_settings.source, nullptr);
    g_source_fd = source ? open(source, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (g_source_fd < 0) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", argv[0], g_settings.source, std::strerror(errno));
        return 1;
    }
    if (g_settings.counts_path != nullptr && g_settings.counts_path[0] != '/') {
        // The daemon changes to / when it detaches.
        char* cwd = getcwd(nullptr, 0);
        const std::string absolute = std::string(cwd ? cwd : ".") + "/" + g_settings.counts_path;
        std::free(cwd);
        g_settings.counts_path = strdup(absolute.c_str());
    }

    // Modes come from the caller with its umask applied already.
    umask(0);
    // Sleeps end when asked, not up to 50 µs later (inherited by every thread).
    prctl(PR_SET_TIMERSLACK, 1UL);
    // Only the signal thread takes SIGUSR1.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    // fuse_main, with the answer to INIT amended (see io_writev). Enough
    // workers for every call a client keeps in flight, kept alive between
    // bursts, and a name in the mount table that says what this is.
    fuse_opt_add_arg(&args,
                     "-omax_threads=64,max_idle_threads=64,fsname=tessoran_latency,subtype=tessoran_latency");
    fuse_cmdline_opts opts{};
    if (fuse_parse_cmdline(&args, &opts) != 0)
        return 2;
    if (opts.show_help || opts.show_version || opts.mountpoint == nullptr) {
        std::printf("usage: %s [--delay-us=N] [--counts=FILE] SOURCE MOUNTPOINT [FUSE options]\n", argv[0]);
        fuse_cmdline_help();
        fuse_lib_help(&args);
        return opts.mountpoint == nullptr && !opts.show_help ? 2 : 0;
    }
    const fuse_operations ops = make_operations();
    fuse* session = fuse_new(&args, &ops, sizeof ops, nullptr);
    int status = 1;
    if (session != nullptr) {
        if (fuse_mount(session, opts.mountpoint) == 0) {
            fuse_session* se = fuse_get_session(session);
            fuse_custom_io io{};
            io.read = io_read;
            io.writev = io_writev;
            if (fuse_session_custom_io(se, &io, fuse_session_fd(se)) == 0 &&
                fuse_daemonize(opts.foreground) == 0 && fuse_set_signal_handlers(se) == 0) {
                fuse_loop_config* config = fuse_loop_cfg_create();
                fuse_loop_cfg_set_clone_fd(config, opts.clone_fd);
                fuse_loop_cfg_set_idle_threads(config, opts.max_idle_threads);
                fuse_loop_cfg_set_max_threads(config, opts.max_threads);
                status = fuse_loop_mt(session, config) == 0 ? 0 : 1;
                fuse_loop_cfg_destroy(config);
                fuse_remove_signal_handlers(se);
            }
            fuse_unmount(session);
        }
        fuse_destroy(session);
    }
    std::free(opts.mountpoint);
    fuse_opt_free_args(&args);
    return status;
}
