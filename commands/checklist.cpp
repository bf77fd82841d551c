/*
 * Builds the subfolder checklist by testing, in turn, for an empty text, a path that is not a
 * folder, a listing that fails and a root without subfolders, each of which ends with its message;
 * otherwise it gives one row per listed subfolder.
 */
#include "commands/checklist.h"

#include "engine/fs/folder.h"

namespace commands {

ChecklistContent checklist_content(const QString& root_text)
{
    ChecklistContent content;
    const QString text = root_text.trimmed();
    if (text.isEmpty()) {
        content.message = CHECKLIST_NO_ROOT;
        return content;
    }
    const engine::Path root(text);
    if (!root.is_dir()) {
        content.message = CHECKLIST_NOT_A_FOLDER;
        return content;
    }
    engine::Listing listing = engine::list_subfolders(root);
    if (listing.error) {
        content.message = CHECKLIST_LISTING_FAILED + *listing.error;
        return content;
    }
    if (listing.entries.empty()) {
        content.message = CHECKLIST_NO_SUBFOLDERS;
        return content;
    }
    content.rows.reserve(listing.entries.size());
    for (const engine::Entry& entry : listing.entries) {
        const QString& key = entry.path.text();
        // name_start is the key's length minus the name's length: for "/r/photos" with the name
        // "photos", 9 − 6 = 3.
        content.rows.push_back({key, key.size() - entry.path.name().size()});
    }
    return content;
}

} // namespace commands
