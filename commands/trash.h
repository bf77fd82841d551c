#pragma once

// The trash: where Cleanup's items go, and where Undo finds them again.
//
// Everything the program does with the desktop's trash happens here: moving
// an item in (Trash::move_to_trash), which first creates the item's record
// where the system keeps one; reading a record back (read_trash_record);
// listing a trash's records (list_trash); finding where an item went when the
// run that binned it ended before its journal could say (find_in_trash); and
// putting an item back (restore_from_trash). No other code reads or writes a
// trash's files.
//
// On Linux the trash is the freedesktop.org one, written here rather than
// taken from Qt (trash_freedesktop.cpp says why). A trash is a folder with two
// folders in it:
//   files/NAME             the item itself, renamed there: an item is only
//                          ever moved within its file system, never copied
//   info/NAME.trashinfo    its record, three lines:
//                            [Trash Info]
//                            Path=/the/item's/absolute/path, %XX for every
//                                 byte but letters, digits, "-._~/"
//                            DeletionDate=2026-01-02T03:04:05 (local time)
// The home trash is $XDG_DATA_HOME/Trash (~/.local/share/Trash). An item on
// another file system goes to that file system's trash, $top/.Trash/$uid when
// $top/.Trash is a sticky folder of its own, else $top/.Trash-$uid. NAME is
// the item's name, or "stem.N.suffix" when that is taken; the record is
// created first, with O_EXCL, and so claims the name against every other
// program binning at the same time.
//
// On Windows the trash is the Recycle Bin, on macOS the Finder's Trash, both
// through QFile::moveToTrash (trash_qt.cpp): Windows keeps an item's record
// beside it ($R… the item, $I… its record), macOS keeps none as a file, and
// neither is read here, so an item whose journal line is missing cannot be
// found there.
//
// trash.cpp holds what every system shares (restoring); the per-OS files are
// the only ones of the commands that tell systems apart.

#include "engine/path.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace commands {

using engine::Path;

// Where a binned item now is: the entry in the trash, and the record the
// desktop restores it by (the .trashinfo file on Linux; empty where the system
// keeps no such file next to the item, as on macOS).
struct TrashedItem
{
    Path file;
    Path info;
};

// The move-to-trash facility.
class Trash
{
public:
    virtual ~Trash() = default;
    virtual bool available() const = 0;
    // The facility's name and the command that installs it, for the box
    // shown when it is missing.
    virtual QString name() const = 0;
    virtual QString install_command() const = 0;
    // Moves one item to the desktop's trash. On success returns nothing and,
    // when `where` is given, fills it with the item's place in the trash; on
    // failure returns the failure's message and leaves the item where it was.
    virtual std::optional<QString> move_to_trash(const Path& item, TrashedItem* where = nullptr) = 0;

    // Moves made side by side. A trash that allows them (concurrent()) takes
    // move_to_trash() calls from several threads at once. It is first told,
    // on one thread and before any of them, every item of the run in the
    // order one move after another would bin them (order()); each item then
    // gets the name in the trash that order would have given it. An ordered
    // item that will not be moved after all must be release()d, so that the
    // items after it do not wait for it.
    virtual bool concurrent() const { return false; }
    virtual void order(const std::vector<Path>& items) { (void)items; }
    virtual void release(const Path& item) { (void)item; }
};

// The desktop's own trash: on Linux our own freedesktop.org trash (the home
// trash, or the trash of the item's mount), the Recycle Bin on Windows, the
// Finder's Trash on macOS. An item counts as moved only when it really is in a
// trash the desktop restores from. It is part of the program on every system,
// so it is always available; name() and install_command() say what would have
// to be installed again were it ever missing.
class SystemTrash : public Trash
{
public:
    SystemTrash();
    ~SystemTrash() override;
    SystemTrash(const SystemTrash&) = delete;
    SystemTrash& operator=(const SystemTrash&) = delete;

    bool available() const override;
    QString name() const override;
    QString install_command() const override;
    std::optional<QString> move_to_trash(const Path& item, TrashedItem* where = nullptr) override;
    bool concurrent() const override;
    void order(const std::vector<Path>& items) override;
    void release(const Path& item) override;

private:
    struct State; // what one run has learnt about trashes and the names taken in them
    std::unique_ptr<State> m_state;
};

// One item's record in a trash.
struct TrashRecord
{
    Path original;    // where the item was binned from
    QString deleted;  // when, as the record writes it: local time, "YYYY-MM-DDThh:mm:ss"
    TrashedItem item; // the item in the trash, and the record itself
};

// Reads the record `info` (a trash's info/NAME.trashinfo); nothing when it
// cannot be read or holds no path. The item it names may be gone.
std::optional<TrashRecord> read_trash_record(const Path& info);

// The records of the trash at `trash` (the folder holding files/ and info/)
// whose items are still there, in the order the folder lists them. Empty where
// the system keeps no records as files.
std::vector<TrashRecord> list_trash(const Path& trash);

// Where an item binned from `original` is now, for a run that ended before its
// journal could say: the newest record naming it, in the trash it would have
// gone to, whose item is still there. Nothing when there is none, or where
// the system keeps no records to read.
std::optional<TrashedItem> find_in_trash(const Path& original);

// Puts a binned item back at `original` with the no-replace rename, then
// removes its record. Never overwrites: returns the failure's message when
// `original` is taken, when the item has left the trash, or when the rename
// fails; the trash is then left as it was.
std::optional<QString> restore_from_trash(const TrashedItem& trashed, const Path& original);

} // namespace commands
