#include "commands/trash.h"

#include "engine/fs/folder.h"

#include <filesystem>
#include <system_error>

namespace commands {

namespace {

// True when something, even a link that leads nowhere, has this name.
bool name_taken(const Path& path)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path.native(), ec);
    return std::filesystem::exists(status) || status.type() == std::filesystem::file_type::unknown;
}

} // namespace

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

QString SystemTrash::name() const
{
    return QStringLiteral("libqt6core6");
}

QString SystemTrash::install_command() const
{
    return QStringLiteral("sudo apt-get install libqt6core6");
}

} // namespace commands
