#pragma once

// The move-to-trash facility behind Cleanup, and the way back out of it.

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
// trash the desktop restores from.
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

// Puts a binned item back at `original` with the no-replace rename, then
// removes its record. Never overwrites: returns the failure's message when
// `original` is taken, when the item has left the trash, or when the rename
// fails; the trash is then left as it was.
std::optional<QString> restore_from_trash(const TrashedItem& trashed, const Path& original);

} // namespace commands
