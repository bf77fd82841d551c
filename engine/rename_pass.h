#pragma once

#include "engine/path.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace engine {

using Logger = std::function<void(const QString& line)>;

inline const QString MODE_CATEGORY_SUBCATEGORY = QStringLiteral("category_subcategory");
inline const QString MODE_GROUP_EXISTING = QStringLiteral("group_existing");

// Renames the subfolders of `root` and the texture images in them, or only
// reports the plan when `apply_changes` is false. Every step and every failure
// is one line through `logger`; a missing or unlistable root ends the pass
// after its line. Throws InvalidName when a new folder name cannot form a path
// (a separator typed into the category or subcategory).
// The caller passes `start_index` >= 0 and `index_width` >= 1.
void rename_assets(const Path& root,
                   const QString& category,
                   const QString& subcategory,
                   int start_index,
                   int index_width,
                   bool rename_subfolders,
                   bool rename_files,
                   bool apply_changes,
                   const Logger& logger,
                   const QString& naming_mode = MODE_CATEGORY_SUBCATEGORY,
                   const std::optional<QStringList>& remove_tokens = std::nullopt,
                   std::optional<int> base_tokens_from_left = std::nullopt,
                   const std::optional<PathSet>& selected_subfolders = std::nullopt);

// Renames the recognised images in `folder` to
// "{folder_display_name}_{map type}{suffix}", or reports the plan.
void rename_files_in_folder(const Path& folder,
                            const QString& folder_display_name,
                            bool apply_changes,
                            const Logger& logger);

} // namespace engine
