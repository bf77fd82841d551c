#include "engine/rename_pass.h"

#include "engine/base_names.h"
#include "engine/map_types.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// No file system accepts a name anywhere near this long, so wider padding
// could only fail at the rename; it would just cost memory first.
constexpr int MAX_INDEX_WIDTH = 4096;

QString quoted_pair(const QString& from, const QString& to)
{
    return u'\'' + from + QStringLiteral("' -> '") + to + u'\'';
}

// "{action}'{from}' -> '{to}'" in one allocation.
QString action_line(const QString& action, const QString& from, const QString& to)
{
    QString line;
    line.reserve(action.size() + from.size() + to.size() + 8);
    line += action;
    line += u'\'';
    line += from;
    line += QLatin1String("' -> '");
    line += to;
    line += u'\'';
    return line;
}

QString folder_number(qint64 number, int width)
{
    return QString::number(number).rightJustified(std::clamp(width, 1, MAX_INDEX_WIDTH), u'0');
}

} // namespace

void rename_files_in_folder(const Path& folder,
                            const QString& folder_display_name,
                            bool apply_changes,
                            const Logger& logger)
{
    // Held open for the whole file pass: every test and rename below is made
    // by name inside it. Opening it is also the test that it is a folder;
    // only when it cannot be opened does it matter whether it is no folder
    // (nothing to do, no line) or a folder that cannot be listed.
    const OpenFolder open_folder(folder);
    if (open_folder.error()) {
        if (!folder.is_dir())
            return;
        logger(QStringLiteral("[ERROR] Cannot list files in '") + folder.text() + QStringLiteral("': ") +
               *open_folder.error());
        return;
    }

    const QString action = apply_changes ? QStringLiteral("RENAME file: ") : QStringLiteral("DRY RUN file: ");
    for (const NamedEntry& entry : open_folder.entries()) {
        if (entry.kind != EntryKind::File)
            continue;
        const QString& file_name = entry.name;
        const QString suffix = suffix_of(file_name);
        if (!is_image_suffix(suffix))
            continue;
        const std::optional<QString> map_type =
            detect_map_type(QStringView(file_name).left(file_name.size() - suffix.size()));
        if (!map_type) {
            logger(QStringLiteral("[SKIP] Could not detect map type for '") + file_name + u'\'');
            continue;
        }
        QString new_name;
        new_name.reserve(folder_display_name.size() + 1 + map_type->size() + suffix.size());
        new_name += folder_display_name;
        new_name += u'_';
        new_name += *map_type;
        new_name += suffix;
        if (new_name == file_name) {
            logger(QStringLiteral("[OK] Already named correctly: '") + file_name + u'\'');
            continue;
        }
        check_name(new_name);
        if (!same_name(new_name, file_name) && open_folder.exists(new_name)) {
            logger(QStringLiteral("[SKIP] Target file already exists, skipping rename ") +
                   quoted_pair(file_name, new_name));
            continue;
        }
        logger(action_line(action, file_name, new_name));
        if (apply_changes) {
            if (const auto error = open_folder.rename_no_replace(entry, new_name))
                logger(QStringLiteral("[ERROR] Failed to rename file '") + file_name + QStringLiteral("': ") +
                       *error);
        }
    }
}

void rename_assets(const Path& root,
                   const QString& category,
                   const QString& subcategory,
                   int start_index,
                   int index_width,
                   bool rename_subfolders,
                   bool rename_files,
                   bool apply_changes,
                   const Logger& logger,
                   const QString& naming_mode,
                   const std::optional<QStringList>& remove_tokens,
                   std::optional<int> base_tokens_from_left,
                   const std::optional<PathSet>& selected_subfolders)
{
    if (!root.is_dir()) {
        logger(QStringLiteral("[ERROR] Root folder does not exist or is not a directory: ") + root.text());
        return;
    }
    Listing listing = list_subfolders(root);
    if (listing.error) {
        logger(QStringLiteral("[ERROR] Cannot list subfolders in '") + root.text() + QStringLiteral("': ") +
               *listing.error);
        return;
    }
    std::vector<Path> subfolders;
    subfolders.reserve(listing.entries.size());
    for (Entry& entry : listing.entries) {
        if (!selected_subfolders || selected_subfolders->contains(entry.path))
            subfolders.push_back(std::move(entry.path));
    }
    if (subfolders.empty()) {
        logger(selected_subfolders ? QStringLiteral("[INFO] No selected subfolders to process.")
                                   : QStringLiteral("[INFO] No subfolders found to process."));
        return;
    }
    logger(QStringLiteral("[INFO] Found ") + QString::number(subfolders.size()) +
           QStringLiteral(" subfolder(s) in '") + root.text() + QStringLiteral("'."));

    const bool group_mode = naming_mode == MODE_GROUP_EXISTING;

    // Group bases come from the names before anything is renamed.
    std::vector<QString> group_bases;
    if (group_mode && rename_subfolders) {
        group_bases.reserve(subfolders.size());
        for (const Path& folder : subfolders) {
            QString base = derive_group_base_name(folder.name(), remove_tokens, base_tokens_from_left);
            group_bases.push_back(base.isEmpty() ? folder.name() : std::move(base));
        }
    }

    QHash<QString, qint64> per_base_counters;
    qint64 index = start_index;
    const QString folder_action =
        apply_changes ? QStringLiteral("[RENAME] Folder: ") : QStringLiteral("[DRY RUN] Folder: ");

    for (std::size_t i = 0; i < subfolders.size(); ++i) {
        const Path& folder = subfolders[i];
        Path current_folder = folder;
        QString folder_display_name = folder.name();

        if (rename_subfolders) {
            const QString old_name = folder.name();
            QString base;
            qint64 number;
            if (group_mode) {
                base = group_bases[i];
                const auto counter = per_base_counters.constFind(base);
                number = counter == per_base_counters.cend() ? start_index : *counter;
                per_base_counters.insert(base, number + 1);
            } else {
                base = compute_base_name(category, subcategory, old_name);
                number = index;
            }
            const QString new_name = base + u'_' + folder_number(number, index_width);
            const Path target = folder.with_name(new_name);

            if (target != folder && target.exists()) {
                logger(QStringLiteral("[SKIP] Target folder already exists, skipping folder rename ") +
                       quoted_pair(old_name, new_name));
            } else {
                logger(folder_action + quoted_pair(old_name, new_name));
                if (apply_changes && target != folder) {
                    if (const auto error = rename_no_replace(folder, target)) {
                        logger(QStringLiteral("[ERROR] Failed to rename folder '") + old_name +
                               QStringLiteral("': ") + *error);
                    } else {
                        current_folder = target;
                        folder_display_name = new_name;
                    }
                } else {
                    folder_display_name = new_name;
                }
            }
            if (!group_mode)
                ++index;
        }

        if (rename_files)
            rename_files_in_folder(current_folder, folder_display_name, apply_changes, logger);
    }

    logger(QStringLiteral("[INFO] Processing complete."));
}

} // namespace engine
