#pragma once

// Presets: named sets of the window's form values, kept in presets.json in
// the per-user directory, which the window's "Preset" drop-down and
// `tessoran-cli --preset NAME` share.
//
//   {
//     "tessoran_presets": 1,
//     "presets": {
//       "Unreal props": {"naming_mode": "group_existing", "base_tokens_left": "2",
//                        "extended_detection": true, "map_names": "unreal", ...}
//     }
//   }
//
// The window writes every member; a member left out takes the form's
// default. A damaged file (not JSON, an unknown member, a value of the wrong
// kind) is reported with its line and column and read as no presets; it is
// never overwritten, so nothing a person wrote there is lost.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace state {

struct Preset
{
    QString name;
    std::optional<QString> naming_mode;
    std::optional<QString> category;
    std::optional<QString> subcategory;
    std::optional<QString> start_index;
    std::optional<QString> index_width;
    std::optional<QString> remove_tokens;
    std::optional<QString> base_tokens_left;
    std::optional<bool> rename_folders;
    std::optional<bool> rename_files;
    std::optional<bool> extended_detection;
    std::optional<QString> map_names;
    std::optional<bool> keep_library_files;
    std::optional<QStringList> library_files;

    friend bool operator==(const Preset&, const Preset&) = default;
};

struct PresetsRead
{
    QList<Preset> presets;        // in the order of the file
    std::optional<QString> error; // "FILE:LINE:COLUMN: message" for a damaged file
};

// presets.json in the per-user directory.
QString presets_path();

// The presets; a missing file holds none.
PresetsRead load_presets();
// The same from the file's bytes; `path` names it in messages.
PresetsRead parse_presets(const QByteArray& bytes, const QString& path);

// The preset named `name` (exact), or nothing.
const Preset* find_preset(const QList<Preset>& presets, const QString& name);

// Saves `preset`, replacing the one of its name or after the others. Returns
// what stopped it: a damaged file (left as it is), a file that cannot be
// written; nothing when it was saved.
std::optional<QString> save_preset(const Preset& preset);
// Removes the preset named `name`, the same way.
std::optional<QString> delete_preset(const QString& name);

// What is wrong with a preset's name, or an empty text: a name is not empty,
// has no white space around it and at most 64 characters.
QString check_preset_name(const QString& name);

} // namespace state
