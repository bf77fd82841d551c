#pragma once

// Organize: every material in a folder of its own, directly under the root,
// with its maps directly inside. The planner finds the material sets of the
// root, of the variant folders and of the folders nested in them, and plans
// the moves that give each set its own variant folder:
//  - a set that is already the only material of a variant folder, with its
//    maps directly inside, stays;
//  - a variant folder's one material whose maps (or some of them) lie in
//    folders nested in it moves up into it (Rock/Textures/Rock_N.tga ->
//    Rock/Rock_N.tga);
//  - the sets of a folder that holds several materials (a flat root, a
//    category folder, a folder of several materials) each move into a new
//    folder directly under the root, named after the set;
//  - an image moves with its sidecars; every map of a set moves, extra
//    resolutions and formats too, under a name that tells them apart when two
//    would meet; other files stay where they are;
//  - a folder that the moves leave empty is removed.

#include "engine/map_detection.h"
#include "engine/path.h"
#include "engine/plan.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace engine {

struct OrganizeParameters
{
    Path root;
    // Only these variant folders of the root (and the root's own files), when given.
    std::optional<PathSet> selected_subfolders;
    Detection detection = Detection::Standard;
    // As in RenameParameters: 0 chooses by whether the root lies on a share.
    int workers = 0;
};

// What an Organize plan would do, for its question.
struct OrganizeCounts
{
    qint64 sets = 0;        // material sets that move
    qint64 files = 0;       // files they move, sidecars included
    qint64 new_folders = 0; // folders made for them
    qint64 moved_up = 0;    // variant folders whose material moves up into them
    qint64 removed = 0;     // folders left empty and removed
};

// What Organize would fix, as explain tells it.
struct OrganizeFinding
{
    enum class Kind
    {
        MapsInRoot,    // material sets lie directly in the root: `sets`
        FlatFolder,    // a variant folder holds several materials: `sets`
        NestedMaps,    // `count` maps lie in folders nested in a variant folder
        DuplicateType, // `count` images of one set are `map_type`
    };
    Kind kind = Kind::FlatFolder;
    Path folder; // the root or the variant folder
    QStringList sets;
    qint64 count = 0;
    QString map_type;
};

// The kinds of the events an Organize plan reports. Organize is a command and
// tells its steps in its own words (commands/command_events.h); the planner
// only says what moves where.
struct OrganizeEventKinds
{
    EventKind unlistable;      // a folder that cannot be listed: `path`, `text`
    EventKind folder_planned;  // a folder it would make: `path`
    EventKind move_planned;    // the entry `name` of `folder` would move to `path`
    EventKind removal_planned; // a folder left empty would be removed: `path`
};

// The plan. Folders that cannot be listed are reported in it (their contents
// stay as they are); `counts`, when given, receives what it does, and
// `findings` what it would fix, folder by folder in the order of the plan.
Plan plan_organize(const OrganizeParameters& parameters,
                   const OrganizeEventKinds& kinds,
                   OrganizeCounts* counts = nullptr,
                   std::vector<OrganizeFinding>* findings = nullptr);

} // namespace engine
