#pragma once

// Helpers for the fault suite: trees addressed by raw bytes (names need not
// be UTF-8), snapshots that never follow links, and tessoran-cli runs that
// can drop to an unprivileged user so that permission bits are enforced even
// when the suite runs as root.

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace faults {

using Bytes = std::string;

// A fresh private directory below `parent` (default: the system temp folder),
// removed with everything in it when this object goes. When the suite runs as
// root the directory is handed to the unprivileged user.
class Scratch
{
public:
    explicit Scratch(const Bytes& parent = {});
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const Bytes& path() const { return m_path; }
    QString qpath() const;
    Bytes operator/(const Bytes& name) const { return m_path + '/' + name; }

private:
    Bytes m_path;
};

// Files and folders below `root`: an entry ending in '/' is a folder; a file
// holds its own relative path as content unless `content` says otherwise.
void make(const Bytes& root, const std::vector<Bytes>& entries);
void write_file(const Bytes& path, const Bytes& content);
Bytes read_file(const Bytes& path);

// Every entry below `root` (links not followed) by relative path:
// "F:<content>" file, "D" folder, "L:<target>" link, "P" fifo, "S" socket.
using Snapshot = std::map<Bytes, Bytes>;
Snapshot snapshot(const Bytes& root);
// The snapshot's lines joined, for readable failure messages.
QString describe(const Snapshot& s);
// An expected snapshot written as "path" (folder when it ends in '/') or
// "path<=origin" (a file whose content is the path it was created at).
Snapshot tree(const std::vector<Bytes>& entries);

// What a desktop file manager makes of the entry `name` in the trash at
// `trash` (the folder holding files/ and info/): the path it restores the entry
// to, or an empty string when it cannot restore it. It can when files/ holds
// the entry (a link counts as itself) and info/<name>.trashinfo starts with
// "[Trash Info]" and holds a percent-encoded Path= (absolute, or relative to
// the folder that holds the trash) and a DeletionDate=YYYY-MM-DDThh:mm:ss.
Bytes restore_target(const Bytes& trash, const Bytes& name);

// Changes owner (when root) of everything below and including `path`.
void give_to_unprivileged(const Bytes& path);
void remove_tree(const Bytes& path);
// Makes every folder and file below and including `path` readable again
// (links are left alone), wherever a run may have moved a locked item.
void make_readable(const Bytes& path);

// True when the suite runs as root; permission cases then run the program
// as this user and group.
bool running_as_root();
constexpr int UNPRIVILEGED_ID = 65534;

struct Run
{
    int exit_code = -1; // -1: did not finish in time or was killed
    Bytes out;
    Bytes err;
};

struct RunOptions
{
    std::vector<std::pair<Bytes, Bytes>> env; // added to / replacing the inherited environment
    std::vector<Bytes> unset_env;
    Bytes cwd;
    bool unprivileged = false; // run as UNPRIVILEGED_ID when the suite is root
    int timeout_seconds = 60;
};

// Options that run the program as the unprivileged user.
inline RunOptions as_user()
{
    RunOptions options;
    options.unprivileged = true;
    return options;
}

// tessoran-cli, copied once to a place every user may run it from.
Bytes cli_path();
Run run_cli(const std::vector<Bytes>& args, const RunOptions& options = {});

// Lines of an output, without the newline at the end.
std::vector<Bytes> lines(const Bytes& out);
bool has_line(const Bytes& out, const Bytes& line);

} // namespace faults
