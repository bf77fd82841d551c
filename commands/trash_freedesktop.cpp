// The freedesktop.org trash, written here rather than taken from Qt: Qt's
// QFile::moveToTrash addresses files by UTF-8 text (a name that is not UTF-8
// reaches it as another name), looks for a free name in the trash by trying
// "name.1", "name.2", ... one after another (so binning n items of one name
// costs n² look-ups), and may fall back to a trash the desktop does not know.
// This one works on the raw bytes of every name, claims a name in constant time
// per item, only ever renames within one file system, and takes moves from
// several threads at once (on a network share each call is a round trip, and
// Cleanup keeps many in flight) while giving every item the name that one move
// after another would have given it. Records are written and read here, by
// the same rules (record_text, parse_record).

#include "commands/trash.h"
#include "engine/fs/folder.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <set>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <variant>

namespace commands {

namespace {

using Bytes = std::string;

// The longest name the usual Linux file systems take; a trash entry's record
// adds ".trashinfo" to its name, so entry names stay 10 bytes below it.
constexpr std::size_t NAME_LIMIT = 255;
const Bytes INFO_SUFFIX = ".trashinfo";
// A tail after the last dot longer than this is not kept whole when a name
// must be shortened or numbered.
constexpr std::size_t LONGEST_SUFFIX = 32;
// Name claims one item may try before giving up (numbers grow by doubling
// steps, so this covers any trash that fits on a disk).
constexpr int MAX_CLAIMS = 128;

QString text_of(const Bytes& bytes)
{
    return engine::decode_bytes(QByteArray::fromStdString(bytes));
}

Bytes bytes_of(const Path& path)
{
    return path.native().native();
}

QString failure(const char* what, const Bytes& path, int error)
{
    return QString::fromUtf8(what) + QStringLiteral(" '") + text_of(path) + QStringLiteral("': ") +
           engine::error_text(error);
}

Bytes parent_of(const Bytes& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == Bytes::npos)
        return ".";
    return slash == 0 ? Bytes("/") : path.substr(0, slash);
}

Bytes joined(const Bytes& folder, const Bytes& name)
{
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// Makes `path` a folder private to the user unless it already is a folder
// (links followed, so a trash the user moved elsewhere by a link still works).
// Returns the error number on failure.
int ensure_folder(const Bytes& path)
{
    if (::mkdir(path.c_str(), 0700) == 0)
        return 0;
    const int error = errno;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    return error;
}

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share. Empty when neither can be found.
Bytes data_home()
{
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    if (xdg.startsWith('/'))
        return xdg.toStdString();
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    if (!home.startsWith('/'))
        return {};
    while (home.size() > 1 && home.endsWith('/'))
        home.chop(1);
    return joined(home.toStdString(), ".local/share");
}

// The device `path` is on, or would be on once made: that of its nearest
// existing ancestor.
std::optional<dev_t> device_of(Bytes path)
{
    for (;;) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0)
            return st.st_dev;
        if (path == "/" || path == ".")
            return std::nullopt;
        path = parent_of(path);
    }
}

// Path= of a record: every byte but letters, digits, "-._~" and "/" as %XX,
// so any name, UTF-8 or not, is written exactly.
Bytes percent_encoded(const Bytes& path)
{
    static const char hex[] = "0123456789ABCDEF";
    Bytes out;
    out.reserve(path.size() + path.size() / 4);
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// DeletionDate=: local time, YYYY-MM-DDThh:mm:ss.
Bytes deletion_date()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return Bytes(text, n);
}

const Bytes RECORD_HEADER = "[Trash Info]";
const Bytes PATH_KEY = "Path=";
const Bytes DATE_KEY = "DeletionDate=";

// The record of an item binned from the absolute path `original` now.
Bytes record_text(const Bytes& original)
{
    return RECORD_HEADER + '\n' + PATH_KEY + percent_encoded(original) + '\n' + DATE_KEY + deletion_date() +
           '\n';
}

// What a record says: the original path's bytes and the deletion date as
// written; nothing without a path.
struct RecordText
{
    Bytes original;
    Bytes deleted;
};

std::optional<RecordText> parse_record(std::istream& in)
{
    RecordText record;
    bool has_path = false;
    for (Bytes line; std::getline(in, line);) {
        if (line.rfind(PATH_KEY, 0) == 0) {
            record.original =
                QByteArray::fromPercentEncoding(QByteArray::fromStdString(line.substr(PATH_KEY.size())))
                    .toStdString();
            has_path = true;
        } else if (line.rfind(DATE_KEY, 0) == 0) {
            record.deleted = line.substr(DATE_KEY.size());
        }
    }
    if (!has_path)
        return std::nullopt;
    return record;
}

// The trash name for `name` with number `index` (0: the name itself), as
// "stem.N.suffix", cut where needed so that the record's name still fits.
// Cuts fall between UTF-8 sequences.
Bytes numbered_name(const Bytes& name, std::uint64_t index)
{
    constexpr std::size_t room = NAME_LIMIT - 10; // ".trashinfo"
    if (index == 0 && name.size() <= room)
        return name;
    const std::size_t dot = name.rfind('.');
    const bool split = dot != Bytes::npos && dot != 0 && name.size() - dot <= LONGEST_SUFFIX;
    Bytes stem = split ? name.substr(0, dot) : name;
    const Bytes suffix = split ? name.substr(dot) : Bytes();
    const Bytes tag = index == 0 ? Bytes() : '.' + std::to_string(index);
    const std::size_t keep = room - tag.size() - suffix.size();
    if (stem.size() > keep) {
        std::size_t cut = keep;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem.resize(cut);
    }
    return stem + tag + suffix;
}

// One trash that is ready to take items, and the names this run has claimed
// in it: for each original name, the number to try next.
struct TrashFolder
{
    Bytes files;
    Bytes info;

    // The number to try first for `name`.
    std::uint64_t first_number(const Bytes& name)
    {
        const std::lock_guard lock(m_mutex);
        const auto known = m_next_number.find(name);
        return known == m_next_number.end() ? 0 : known->second;
    }
    // `number` is taken for `name`: later items of that name start past it.
    // A number is used up when its record is made, even if the move then
    // fails, so that items binned side by side need not wait for the moves
    // before them to end.
    void taken(const Bytes& name, std::uint64_t number)
    {
        const std::lock_guard lock(m_mutex);
        std::uint64_t& next = m_next_number[name];
        next = std::max(next, number == 0 ? std::uint64_t(2) : number + 1);
    }
    void take_numbers_of(TrashFolder& other)
    {
        const std::scoped_lock lock(m_mutex, other.m_mutex);
        m_next_number = other.m_next_number;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<Bytes, std::uint64_t> m_next_number;
};

// Names whose entries in a trash can coincide get the same key. An entry is
// the name itself, or its stem (cut to no less than 189 bytes when too long)
// with ".N" and the name's last suffix after it, so it begins with the name's
// bytes up to its first dot, or with its first 128 bytes.
Bytes meeting_key(const Bytes& name)
{
    return name.substr(0, std::min(name.find('.'), std::size_t(128)));
}

// The order of a run's moves among items whose names can meet in the trash.
// Each ordered item has a ticket in the line of its name's key; an item waits
// for its turn before it picks a number, and passes the turn on as soon as it
// holds one (its record is made), so the numbers go out as in a serial run
// while the rest of every move runs side by side. Items of different keys
// never wait for each other.
class Turns
{
public:
    struct Ticket
    {
        Bytes key;
        std::uint64_t place = 0;
        bool held = false; // false: the item was not ordered
    };

    void order(const std::vector<Path>& items)
    {
        const std::lock_guard lock(m_mutex);
        m_lines.clear();
        m_tickets.clear();
        for (const Path& item : items) {
            const Bytes path = bytes_of(item);
            Ticket ticket{meeting_key(path.substr(path.rfind('/') + 1)), 0, true};
            ticket.place = m_lines[ticket.key].issued++;
            m_tickets[path].push_back(std::move(ticket));
        }
    }

    // The ticket of `item`, if it was ordered and has not been taken yet.
    Ticket take(const Bytes& item)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_tickets.find(item);
        if (found == m_tickets.end())
            return Ticket();
        Ticket ticket = std::move(found->second.front());
        found->second.pop_front();
        if (found->second.empty())
            m_tickets.erase(found);
        return ticket;
    }

    void wait(const Ticket& ticket)
    {
        std::unique_lock lock(m_mutex);
        const Line& line = m_lines[ticket.key];
        m_turn.wait(lock, [&] { return line.next >= ticket.place; });
    }

    void finish(const Ticket& ticket)
    {
        {
            const std::lock_guard lock(m_mutex);
            Line& line = m_lines[ticket.key];
            line.ahead.insert(ticket.place);
            while (!line.ahead.empty() && *line.ahead.begin() == line.next) {
                line.ahead.erase(line.ahead.begin());
                ++line.next;
            }
        }
        m_turn.notify_all();
    }

private:
    struct Line
    {
        std::uint64_t issued = 0;      // tickets handed out
        std::uint64_t next = 0;        // whose turn it is
        std::set<std::uint64_t> ahead; // finished out of turn
    };
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::unordered_map<Bytes, Line> m_lines; // nodes: references stay valid
    std::unordered_map<Bytes, std::deque<Ticket>> m_tickets;
};

// An item's place in the line, given up on every way out of its move.
class Turn
{
public:
    Turn(Turns& turns, Turns::Ticket ticket)
        : m_turns(turns)
        , m_ticket(std::move(ticket))
    {}
    ~Turn() { pass(); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

    bool ordered() const { return m_ticket.held; }
    void wait() const
    {
        if (m_ticket.held)
            m_turns.wait(m_ticket);
    }
    void pass()
    {
        if (m_ticket.held) {
            m_turns.finish(m_ticket);
            m_ticket.held = false;
        }
    }

private:
    Turns& m_turns;
    Turns::Ticket m_ticket;
};

// The form of the absolute path `item` for its record: as it is, or, when it
// climbs with "..", its folder's real path and its name.
std::optional<Bytes> plain(const Bytes& item)
{
    if (item.find("/../") == Bytes::npos)
        return item;
    char* real = ::realpath(parent_of(item).c_str(), nullptr);
    if (!real)
        return std::nullopt;
    const Bytes folder = real;
    ::free(real);
    return joined(folder, item.substr(item.rfind('/') + 1));
}

// The top folder of the mount that holds `item` (on `device`): the last
// folder on the way up from it that is still on that device.
std::optional<Bytes> find_mount_top(const Bytes& item, dev_t device)
{
    char* real = ::realpath(parent_of(item).c_str(), nullptr);
    if (!real)
        return std::nullopt;
    Bytes top = real;
    ::free(real);
    while (top != "/") {
        const Bytes up = parent_of(top);
        struct stat st;
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    return top;
}

// True when `path` is a folder of its own (not a link) owned by `uid` on `device`.
bool own_folder(const Bytes& path, uid_t uid, dev_t device)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && st.st_dev == device;
}

// The owner a mount's trash must have, and the device it must be on.
struct Owner
{
    uid_t uid;
    dev_t device;
};

// Makes the trash at `top` with its files/ and info/ folders. A mount's trash
// (`owner` given) must be the user's own folder, not a link. Returns the error
// text, naming the folder that could not be made.
std::optional<QString> make_trash(const Bytes& top, TrashFolder& trash, std::optional<Owner> owner = {})
{
    if (const int error = ensure_folder(top))
        return failure("cannot make the trash folder", top, error);
    if (owner && !own_folder(top, owner->uid, owner->device))
        return QStringLiteral("the trash folder '") + text_of(top) +
               QStringLiteral("' is a link or not the user's own folder");
    for (const Bytes& folder : {joined(top, "files"), joined(top, "info")}) {
        if (const int error = ensure_folder(folder))
            return failure("cannot make the trash folder", folder, error);
    }
    trash.files = joined(top, "files");
    trash.info = joined(top, "info");
    return std::nullopt;
}

} // namespace

struct SystemTrash::State
{
    using Folder = std::shared_ptr<TrashFolder>; // held by a move while it runs

    uid_t uid = ::getuid();
    Bytes home_top;                   // the home trash: <data home>/Trash
    std::optional<dev_t> home_device; // the device the home trash is (or would be) on
    Turns turns;
    // Everything below is guarded by `mutex`.
    std::mutex mutex;
    bool home_ready = false; // its files/ and info/ are there
    Folder home = std::make_shared<TrashFolder>();
    std::unordered_map<dev_t, Bytes> mount_tops; // device -> its mount's top folder
    std::unordered_map<dev_t, Folder> mount_trashes;
    Bytes cwd; // for items given by relative path

    State()
    {
        const Bytes data = data_home();
        if (!data.empty()) {
            home_top = joined(data, "Trash");
            home_device = device_of(joined(home_top, "files"));
        }
    }

    // Forgets what is known about the trash for `device`, when one of its
    // folders (of `seen`) has gone since (a window runs Cleanup more than
    // once). A trash made again meanwhile by another move stays.
    void forget(dev_t device, const Folder& seen)
    {
        const std::lock_guard lock(mutex);
        if (home_device && *home_device == device) {
            if (seen == home)
                home_ready = false;
            return;
        }
        const auto known = mount_trashes.find(device);
        if (known != mount_trashes.end() && known->second != seen)
            return;
        mount_trashes.erase(device);
        mount_tops.erase(device);
    }

    // The top folder of the mount that holds `item` (on `device`).
    std::optional<Bytes> mount_top(const Bytes& item, dev_t device)
    {
        if (const auto known = mount_tops.find(device); known != mount_tops.end())
            return known->second;
        const std::optional<Bytes> top = find_mount_top(item, device);
        if (top)
            mount_tops.emplace(device, *top);
        return top;
    }

    // The trash for an item on `device`: the home trash on the data folder's
    // device, else the trash of the item's mount, $top/.Trash/$uid (only when
    // $top/.Trash is a real folder with the sticky bit) or $top/.Trash-$uid.
    // Never a trash on another device: items are only ever renamed.
    std::variant<Folder, QString> trash_for(const Bytes& item, dev_t device)
    {
        const std::lock_guard lock(mutex);
        if (home_device && *home_device == device) {
            if (!home_ready) {
                // The data folder and its parents too, private to the user.
                for (std::size_t at = home_top.find('/', 1); at != Bytes::npos;
                     at = home_top.find('/', at + 1)) {
                    const Bytes folder = home_top.substr(0, at);
                    if (const int error = ensure_folder(folder))
                        return failure("cannot make the trash folder", folder, error);
                }
                // Made again: the numbers this run has used stay taken.
                Folder fresh = std::make_shared<TrashFolder>();
                if (auto error = make_trash(home_top, *fresh))
                    return *error;
                fresh->take_numbers_of(*home);
                home = std::move(fresh);
                home_ready = true;
            }
            return home;
        }
        if (const auto ready = mount_trashes.find(device); ready != mount_trashes.end())
            return ready->second;
        const std::optional<Bytes> top = mount_top(item, device);
        if (!top)
            return failure("cannot find the top folder of the file system holding", item, errno);
        const Bytes uid_text = std::to_string(uid);
        const Owner owner{uid, device};
        Folder trash = std::make_shared<TrashFolder>();
        struct stat st;
        const Bytes shared = joined(*top, ".Trash");
        if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
            st.st_dev == device && !make_trash(joined(shared, uid_text), *trash, owner))
            return mount_trashes.emplace(device, std::move(trash)).first->second;
        if (auto error = make_trash(joined(*top, ".Trash-" + uid_text), *trash, owner))
            return QStringLiteral("no trash can be made on the file system at '") + text_of(*top) +
                   QStringLiteral("': ") + *error;
        return mount_trashes.emplace(device, std::move(trash)).first->second;
    }
};

SystemTrash::SystemTrash()
    : m_state(std::make_unique<State>())
{}

SystemTrash::~SystemTrash() = default;

bool SystemTrash::concurrent() const
{
    return true;
}

void SystemTrash::order(const std::vector<Path>& items)
{
    m_state->turns.order(items);
}

void SystemTrash::release(const Path& item)
{
    Turn(m_state->turns, m_state->turns.take(bytes_of(item)));
}

std::optional<QString> SystemTrash::move_to_trash(const Path& item, TrashedItem* where)
{
    State& s = *m_state;
    Bytes path = bytes_of(item);
    Turn turn(s.turns, s.turns.take(path));
    if (path.empty())
        return engine::error_text(ENOENT);
    if (path.front() != '/') {
        const std::lock_guard lock(s.mutex);
        if (s.cwd.empty()) {
            char* cwd = ::getcwd(nullptr, 0);
            if (!cwd)
                return failure("cannot read the working folder for", path, errno);
            s.cwd = cwd;
            ::free(cwd);
        }
        path = joined(s.cwd, path);
    }

    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return engine::error_text(errno);
    if (S_ISLNK(st.st_mode)) {
        // Desktops disagree on which trash takes a link into another file
        // system (the link's or its target's); it stays where it is.
        struct stat target;
        if (::stat(path.c_str(), &target) == 0 && target.st_dev != st.st_dev)
            return QStringLiteral("it is a link into another file system, so it was left in place");
    }

    const std::optional<Bytes> original = plain(path);
    if (!original)
        return failure("cannot resolve the folder of", path, errno);
    const Bytes record = record_text(*original);
    const Bytes name = path.substr(path.rfind('/') + 1);

    // Items binned side by side pick their numbers in their order.
    turn.wait();
    for (int attempt = 0;; ++attempt) {
        const auto chosen = s.trash_for(path, st.st_dev);
        if (const QString* error = std::get_if<QString>(&chosen))
            return *error;
        const State::Folder& trash = std::get<State::Folder>(chosen);

        std::uint64_t number = trash->first_number(name);
        std::uint64_t step = 1;
        auto next = [&] {
            number = number == 0 ? 2 : number + step;
            step *= 2;
        };
        bool trash_gone = false;
        for (int claim = 0; claim < MAX_CLAIMS; ++claim) {
            const Bytes entry = numbered_name(name, number);
            const Bytes info = joined(trash->info, entry + INFO_SUFFIX);
            const Bytes file = joined(trash->files, entry);
            // The record comes first and claims the name: O_EXCL makes the
            // claim hold against other programs binning at the same time.
            const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                const int error = errno;
                if (error == EEXIST) {
                    next();
                    continue;
                }
                if ((error == ENOENT || error == ENOTDIR) && attempt == 0) {
                    trash_gone = true; // made earlier, removed since: make it again
                    break;
                }
                return failure("cannot write the trash record", info, error);
            }
            if (turn.ordered()) {
                // An entry without a record holds the name too. Alone, the
                // rename finds it below; side by side it must be found before
                // the next item of the line picks its number.
                struct stat taken;
                if (::lstat(file.c_str(), &taken) == 0) {
                    ::close(fd);
                    ::unlink(info.c_str());
                    next();
                    continue;
                }
            }
            trash->taken(name, number);
            turn.pass();
            const ssize_t written = ::write(fd, record.data(), record.size());
            const int write_error = written < 0 ? errno : ENOSPC;
            if (::close(fd) != 0 || written != ssize_t(record.size())) {
                ::unlink(info.c_str());
                return failure("cannot write the trash record", info, write_error);
            }
            const Path in_trash = Path::from_native(file);
            if (const std::optional<QString> error = engine::rename_no_replace(item, in_trash)) {
                ::unlink(info.c_str());
                struct stat taken;
                if (::lstat(file.c_str(), &taken) == 0) {
                    // An entry without a record holds the name: take the next.
                    next();
                    continue;
                }
                return error;
            }
            if (where)
                *where = TrashedItem{in_trash, Path::from_native(info)};
            return std::nullopt;
        }
        if (!trash_gone)
            return QStringLiteral("no free name for it in the trash folder '") + text_of(trash->files) +
                   u'\'';
        s.forget(st.st_dev, trash);
    }
}

QString SystemTrash::name() const
{
    // The trash is this program's own code: were it ever missing, the
    // program's package is what to install again.
    return QStringLiteral("tessoran");
}

QString SystemTrash::install_command() const
{
    return QStringLiteral("sudo apt-get install --reinstall tessoran");
}

std::optional<TrashRecord> read_trash_record(const Path& info)
{
    const Bytes path = bytes_of(info);
    const std::size_t slash = path.rfind('/');
    const Bytes name = slash == Bytes::npos ? path : path.substr(slash + 1);
    if (name.size() <= INFO_SUFFIX.size() ||
        name.compare(name.size() - INFO_SUFFIX.size(), Bytes::npos, INFO_SUFFIX) != 0)
        return std::nullopt;
    // Read by their exact bytes: a record of an item whose name is not valid
    // UTF-8 has such a name too, which QFile would mangle.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::optional<RecordText> text = parse_record(file);
    if (!text)
        return std::nullopt;
    // The trash's files/ is beside its info/.
    const Bytes trash = parent_of(parent_of(path));
    TrashRecord record;
    record.original = Path::from_native(text->original);
    record.deleted = QString::fromLatin1(QByteArray::fromStdString(text->deleted));
    record.item.file =
        Path::from_native(joined(joined(trash, "files"), name.substr(0, name.size() - INFO_SUFFIX.size())));
    record.item.info = info;
    return record;
}

std::vector<TrashRecord> list_trash(const Path& trash)
{
    std::vector<TrashRecord> records;
    const Path info_dir = trash.child(QStringLiteral("info"));
    const engine::OpenFolder listing(info_dir);
    for (const engine::NamedEntry& entry : listing.entries()) {
        if (entry.kind != engine::EntryKind::File)
            continue;
        std::optional<TrashRecord> record = read_trash_record(info_dir.child(entry.native_name));
        struct stat st;
        if (record && ::lstat(bytes_of(record->item.file).c_str(), &st) == 0)
            records.push_back(std::move(*record));
    }
    return records;
}

std::optional<TrashedItem> find_in_trash(const Path& original)
{
    Bytes wanted = bytes_of(original);
    if (wanted.empty())
        return std::nullopt;
    // Records hold absolute paths, in the form move_to_trash gives them.
    if (wanted.front() != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd)
            return std::nullopt;
        wanted = joined(cwd, wanted);
        ::free(cwd);
    }
    if (const std::optional<Bytes> recorded = plain(wanted))
        wanted = *recorded;
    // The trashes it may have gone to: the home trash, and the trash of the
    // file system its folder is on when that is another.
    std::vector<Bytes> trashes;
    const Bytes data = data_home();
    const Bytes home_top = data.empty() ? Bytes() : joined(data, "Trash");
    if (!home_top.empty())
        trashes.push_back(home_top);
    const std::optional<dev_t> device = device_of(parent_of(wanted));
    if (device && (home_top.empty() || device_of(joined(home_top, "files")) != device)) {
        if (const std::optional<Bytes> top = find_mount_top(wanted, *device)) {
            const Bytes uid = std::to_string(::getuid());
            trashes.push_back(joined(joined(*top, ".Trash"), uid));
            trashes.push_back(joined(*top, ".Trash-" + uid));
        }
    }
    std::optional<TrashRecord> found;
    for (const Bytes& trash : trashes) {
        for (TrashRecord& record : list_trash(Path::from_native(trash))) {
            if (bytes_of(record.original) != wanted || (found && record.deleted < found->deleted))
                continue;
            found = std::move(record);
        }
    }
    if (!found)
        return std::nullopt;
    return found->item;
}

} // namespace commands
