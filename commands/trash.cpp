// What the trash does the same way on every system: putting an item back.
// Moving in, records and finding live in the per-OS files.

#include "commands/trash.h"

#include "commands/support.h"
#include "engine/fs/folder.h"

#include <filesystem>
#include <system_error>

namespace commands {

std::optional<QString> restore_from_trash(const TrashedItem& trashed, const Path& original)
{
    if (!name_taken(trashed.file))
        return QStringLiteral("it is no longer in the trash at '") + trashed.file.text() + u'\'';
    if (name_taken(original))
        return QStringLiteral("'") + original.text() + QStringLiteral("' already exists");
    // The no-replace rename is the real check: a name taken at the last moment stays.
    if (const std::optional<QString> error = engine::rename_no_replace(trashed.file, original))
        return error;
    if (!trashed.info.text().isEmpty()) {
        std::error_code ec;
        std::filesystem::remove(trashed.info.native(), ec);
        if (ec)
            return QStringLiteral("the item is back, but its trash record '") + trashed.info.text() +
                   QStringLiteral("' could not be removed: ") + engine::error_text(ec.value());
    }
    return std::nullopt;
}

bool SystemTrash::available() const
{
    // Built in: an item that no trash can take gets its own error line.
    return true;
}

} // namespace commands
