#pragma once

// The rename pass as a plan: the variant folders of a root renamed to a
// numbered pattern, and the texture images in them to
// "{folder}_{map type}{suffix}", or by the pattern and words of another
// map-name scheme. The planner only reads the disk; the
// executor (commands/executor.h) previews or applies the plan.

#include "engine/map_detection.h"
#include "engine/name_schemes.h"
#include "engine/path.h"
#include "engine/plan.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace engine {

inline const QString MODE_CATEGORY_SUBCATEGORY = QStringLiteral("category_subcategory");
inline const QString MODE_GROUP_EXISTING = QStringLiteral("group_existing");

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
    // How the images are named: the default writes "{folder}_{map type}".
    NameScheme scheme = default_scheme();
    // The file passes of this many folders run side by side; 1 runs the whole
    // pass on the caller's thread; 0 chooses: DEFAULT_WORKERS where the root
    // lies on a share (OpenFolder::remote()), else 1. Either way the events,
    // the renames and their outcome are those of a pass that does one folder
    // after another.
    int workers = 0;
};

// The pass's plan. One unit per variant folder: its rename in the root (with
// the rename of its sidecar there) as the head, the renames of its images as
// the body; "[INFO]" lines before and after. A missing or unlistable root is
// one Report step and nothing else. A new folder name that cannot form a path
// (a separator typed into the category) is a Stop step at that folder's turn.
Plan plan_rename_pass(const RenameParameters& parameters);

// The file pass of one folder alone, as a plan of one unit: its recognised
// images renamed to "{folder_display_name}_{map type}{suffix}", or as
// `scheme` names them.
Plan plan_files_in_folder(const Path& folder,
                          const QString& folder_display_name,
                          Detection detection,
                          const NameScheme& scheme = default_scheme());

} // namespace engine
