#pragma once

#include "engine/events.h"
#include "engine/map_detection.h"
#include "engine/path.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace engine {

inline const QString MODE_CATEGORY_SUBCATEGORY = QStringLiteral("category_subcategory");
inline const QString MODE_GROUP_EXISTING = QStringLiteral("group_existing");

// Told of every change a pass makes, before and right after it, on the
// thread that makes it (the undo journal). The calls come synchronously, in
// the order the changes are made within one folder; a pass that works on
// several folders at once calls from several threads, so an implementation
// must be thread-safe. The pass calls only these, at its rename points:
//
//   if (journal) if (auto refused = journal->before_renames(kind, folder, renames, then_folder))
//       -> report EventKind::JournalFailed with *refused, make no more
//       changes, stop;
//   make the renames, one after another, and after each of them
//   if (journal) journal->after_change(outcome);
//
// `renames` are renames of entries of `folder` about to be made in that
// order: variant folders in the root (`kind` FolderRenaming, `folder` the
// root) or images in a variant folder (FileRenaming). The file pass announces
// several of a folder's renames at once, so the journal writes them in one
// go; with the last of them it may announce `then_folder`, the rename of the
// next variant folder in the root, which the pass makes right after them.
// `outcome` is the FolderRenamed/FileRenamed/…TargetExists/…Failed event
// after each of them. Every announced change gets its outcome, in the order
// announced.

// One rename about to be made: the entry `name` is to become `new_name`.
// Views, since a pass announces a rename of every image it renames: they
// stay valid for the call.
struct RenameIntent
{
    QStringView name;
    QStringView new_name;
};

class ChangeJournal
{
public:
    virtual ~ChangeJournal() = default;
    // Records the changes about to be made. Returns why they could not be
    // recorded; then none of them may be made. Once it has refused, it
    // refuses every later change too.
    virtual std::optional<QString> before_renames(EventKind kind,
                                                  const Path& folder,
                                                  std::span<const RenameIntent> renames,
                                                  const RenameIntent* then_folder) = 0;
    std::optional<QString> before_rename(EventKind kind, const Path& folder, const RenameIntent& rename)
    {
        return before_renames(kind, folder, {&rename, 1}, nullptr);
    }
    // Records how the next announced change went.
    virtual void after_change(const Event& outcome) = 0;
};
// The workers a pass keeps busy on a share: enough to keep its round trips
// overlapped (measured in bench/README.md). On a local disk, where a call
// costs microseconds, handing work to threads costs more than it saves.
constexpr int DEFAULT_WORKERS = 16;

// Everything a rename pass is told.
struct RenameParameters
{
    Path root;
    QString category;
    QString subcategory;
    int start_index = 1; // >= 0
    int index_width = 2; // >= 1
    bool rename_subfolders = true;
    bool rename_files = true;
    bool apply_changes = false;
    // Any text other than MODE_GROUP_EXISTING names by category.
    QString naming_mode = MODE_CATEGORY_SUBCATEGORY;
    std::optional<QStringList> remove_tokens;
    std::optional<int> base_tokens_from_left;
    // Only these subfolders of the root, when given.
    std::optional<PathSet> selected_subfolders;
    // How map types are read from the image names.
    Detection detection = Detection::Standard;
    // Told of every change before and after it is made, when given.
    ChangeJournal* journal = nullptr;
    // The file passes of this many folders run side by side; 1 runs the whole
    // pass on the caller's thread; 0 chooses: DEFAULT_WORKERS where the root
    // lies on a share (OpenFolder::remote()), else 1. Either way the events,
    // the renames and their outcome are those of a pass that does one folder
    // after another.
    int workers = 0;
};

// Renames the subfolders of the root and the texture images in them, or only
// reports the plan when `apply_changes` is false. Every step and every failure
// is one event; a missing or unlistable root ends the pass after its event.
// The sink is called on the caller's thread only, in the order of a pass
// that does one folder after another, as each folder's work completes.
// Throws InvalidName when a new folder name cannot form a path (a separator
// typed into the category or subcategory).
void rename_assets(const RenameParameters& parameters, const EventSink& sink);

// The same, reporting each event as its log line.
void rename_assets(const RenameParameters& parameters, const Logger& logger);

// Renames the recognised images in `folder` to
// "{folder_display_name}_{map type}{suffix}", or reports the plan. Returns
// false when `journal` refused a change, and the pass must stop.
bool rename_files_in_folder(const Path& folder,
                            const QString& folder_display_name,
                            bool apply_changes,
                            const EventSink& sink,
                            Detection detection = Detection::Standard,
                            ChangeJournal* journal = nullptr);

} // namespace engine
