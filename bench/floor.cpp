// tessoran_floor: the least system calls a rename pass needs, and nothing else.
//
//   tessoran_floor preview ROOT   list the root, know each entry's kind, test
//                                 each folder's target name, list each folder,
//                                 know each file's kind, test each image's
//                                 target name
//   tessoran_floor apply ROOT     the same, plus every rename
//
// No naming logic and no output: targets are fixed derived names, and the only
// text work is the image-suffix test that decides which files get a target.
// Kinds come from the listing's d_type; only links and unknown types cost a
// stat. Every call is relative to an open folder (openat, fstatat, renameat2),
// so the kernel never walks a full path, and folders are read with getdents64
// straight into one buffer (no DIR stream, no fcntl or fstat of its own).
// This is the physical limit of a pass on this machine; the benchmark divides
// every other time by it.

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const char* const IMAGE_SUFFIXES[] = {".bmp", ".exr", ".hdr", ".hdri", ".jp2",  ".jpeg",
                                      ".jpg", ".png", ".tga", ".tif",  ".tiff", ".webp"};

bool is_image(const char* name)
{
    const char* start = name;
    while (*start == '.')
        ++start;
    const char* dot = std::strrchr(start, '.');
    if (!dot)
        return false;
    for (const char* suffix : IMAGE_SUFFIXES) {
        if (strcasecmp(dot, suffix) == 0)
            return true;
    }
    return false;
}

enum Kind
{
    FILE_KIND,
    FOLDER_KIND,
    OTHER_KIND,
};

struct RawEntry
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[256]; // as long as the record says; only read through a pointer
};

// Calls `visit` for every entry of the open folder but "." and "..".
template <typename Visit> void list(int dir_fd, Visit visit)
{
    alignas(8) static char buffer[1 << 16];
    for (;;) {
        const long n = syscall(SYS_getdents64, dir_fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (long pos = 0; pos < n;) {
            const auto* d = reinterpret_cast<const RawEntry*>(buffer + pos);
            pos += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            visit(name, d->d_type);
        }
    }
}

Kind kind_of(int dir_fd, const char* name, unsigned char type)
{
    if (type == DT_REG)
        return FILE_KIND;
    if (type == DT_DIR)
        return FOLDER_KIND;
    if (type != DT_LNK && type != DT_UNKNOWN)
        return OTHER_KIND;
    struct stat st;
    if (fstatat(dir_fd, name, &st, 0) != 0)
        return OTHER_KIND;
    return S_ISREG(st.st_mode) ? FILE_KIND : S_ISDIR(st.st_mode) ? FOLDER_KIND : OTHER_KIND;
}

bool target_exists(int dir_fd, const char* name)
{
    struct stat st;
    return fstatat(dir_fd, name, &st, 0) == 0;
}

// Names collected from a listing before anything in the folder is renamed
// (renaming while reading could show a renamed entry again), in one buffer.
template <std::size_t Bytes, std::size_t Count> struct NameList
{
    char names[Bytes];
    unsigned offsets[Count];
    std::size_t used = 0;
    unsigned count = 0;

    void add(const char* name)
    {
        const std::size_t length = std::strlen(name) + 1;
        if (used + length > Bytes || count == Count)
            return;
        std::memcpy(names + used, name, length);
        offsets[count++] = unsigned(used);
        used += length;
    }
    const char* at(unsigned i) const { return names + offsets[i]; }
};

void file_pass(int folder_fd, bool apply)
{
    static NameList<(1 << 20), (1 << 14)> files;
    files.used = 0;
    files.count = 0;
    list(folder_fd, [&](const char* name, unsigned char type) {
        if (kind_of(folder_fd, name, type) == FILE_KIND && is_image(name))
            files.add(name);
    });
    char target[512];
    for (unsigned i = 0; i < files.count; ++i) {
        const char* name = files.at(i);
        std::snprintf(target, sizeof target, "t_%s", name);
        if (target_exists(folder_fd, target))
            continue;
        if (apply)
            renameat2(folder_fd, name, folder_fd, target, RENAME_NOREPLACE);
    }
    close(folder_fd);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "preview") != 0 && std::strcmp(argv[1], "apply") != 0)) {
        std::fputs("usage: tessoran_floor preview|apply ROOT\n", stderr);
        return 2;
    }
    const bool apply = argv[1][0] == 'a';
    const int root_fd = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0)
        return 1;

    // The root's folders, collected before anything is renamed.
    static NameList<(1 << 24), (1 << 20)> folders;
    list(root_fd, [&](const char* name, unsigned char type) {
        if (kind_of(root_fd, name, type) == FOLDER_KIND)
            folders.add(name);
    });

    char target[64];
    for (unsigned i = 0; i < folders.count; ++i) {
        const char* name = folders.at(i);
        std::snprintf(target, sizeof target, "T_%07u", i);
        const char* folder = name;
        if (!target_exists(root_fd, target) && apply &&
            renameat2(root_fd, name, root_fd, target, RENAME_NOREPLACE) == 0)
            folder = target;
        const int folder_fd = openat(root_fd, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder_fd >= 0)
            file_pass(folder_fd, apply);
    }
    close(root_fd);
    return 0;
}
