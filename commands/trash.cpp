#include "engine/fs/folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "commands/commands.h"

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <sys/stat.h>
#include <unistd.h>
#define TESSORAN_FREEDESKTOP_TRASH 1
#endif

namespace commands {

namespace {

#ifdef TESSORAN_FREEDESKTOP_TRASH

// The freedesktop.org home trash lives in the user's data directory. When that
// directory does not exist yet, Qt cannot find a trash and may even move the
// item somewhere below the working directory; so make sure it exists first,
// private to the user as the XDG rules ask.
void ensure_data_home()
{
    const QString data_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data_home.isEmpty() || QFileInfo(data_home).isDir())
        return;
    const QStringList parts = QDir::cleanPath(data_home).split(u'/');
    QString path;
    for (const QString& part : parts) {
        path += part.isEmpty() && path.isEmpty() ? QStringLiteral("/") : part + u'/';
        if (part.isEmpty())
            continue;
        ::mkdir(QFile::encodeName(path).constData(), 0700);
    }
}

// The trash folders the desktop restores from for what lies at `path`: the
// home trash, and on another mount that mount's own trashes.
QStringList trash_folders(const QString& path)
{
    QStringList folders;
    const QString data_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data_home.isEmpty() && QDir::isAbsolutePath(data_home))
        folders << QDir::cleanPath(data_home + QStringLiteral("/Trash"));
    const QStorageInfo storage(path);
    if (storage.isValid() && storage != QStorageInfo(QDir::home())) {
        const QString uid = QString::number(::getuid());
        folders << QDir::cleanPath(storage.rootPath() + QStringLiteral("/.Trash/") + uid)
                << QDir::cleanPath(storage.rootPath() + QStringLiteral("/.Trash-") + uid);
    }
    return folders;
}

// A trash whose files/ or info/ is there but cannot take a new entry would
// make the facility retry for ever, so such a trash is refused first.
std::optional<QString> unusable_trash(const QStringList& trash_folders)
{
    for (const QString& trash : trash_folders) {
        for (const QString& part : {QStringLiteral("/files"), QStringLiteral("/info")}) {
            const QByteArray native = QFile::encodeName(trash + part);
            struct stat st;
            if (::lstat(native.constData(), &st) != 0)
                continue; // made when needed
            if (!S_ISDIR(st.st_mode) || ::access(native.constData(), W_OK | X_OK) != 0)
                return QStringLiteral("the trash folder %1 cannot take new items").arg(trash + part);
        }
    }
    return std::nullopt;
}

// True when `in_trash` is an entry of the files/ folder of one of
// `trash_folders` and has its info record, so that the desktop can put it
// back. (When no trash can be made, the facility uses files/ and info/ below
// the working directory instead: that is no trash at all.)
bool is_restorable(const QString& in_trash, const QStringList& trash_folders)
{
    if (in_trash.isEmpty())
        return false;
    const QFileInfo entry(in_trash);
    const QDir files = entry.dir();
    if (files.dirName() != u"files")
        return false;
    const QString trash = QDir::cleanPath(QFileInfo(files.absolutePath()).absolutePath());
    const QString canonical = QFileInfo(trash).canonicalFilePath();
    bool known = false;
    for (const QString& folder : trash_folders)
        known = known || folder == trash ||
                (!canonical.isEmpty() && QFileInfo(folder).canonicalFilePath() == canonical);
    if (!known)
        return false;
    const QString info = trash + QStringLiteral("/info/") + entry.fileName() + QStringLiteral(".trashinfo");
    return QFileInfo::exists(info) && (entry.exists() || entry.isSymLink());
}

#endif

} // namespace

SystemTrash::SystemTrash()
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(TESSORAN_FREEDESKTOP_TRASH)
    : m_available(true)
#else
    : m_available(false)
#endif
{}

QString SystemTrash::name() const
{
    return QStringLiteral("libqt6core6");
}

QString SystemTrash::install_command() const
{
    return QStringLiteral("sudo apt-get install libqt6core6");
}

std::optional<QString> SystemTrash::move_to_trash(const Path& item, TrashedItem* where)
{
    const QString text = item.text();
#ifdef TESSORAN_FREEDESKTOP_TRASH
    // Qt addresses files by UTF-8 names; a name that is not valid UTF-8 would
    // reach Qt as another name, so it is left where it is.
    if (QFile::encodeName(text) != QByteArray::fromStdString(item.native().native()))
        return QStringLiteral("the name is not valid UTF-8, so it was left in place");
    ensure_data_home();
    // Qt picks the trash by where a link leads, so both mounts count.
    QStringList trashes = trash_folders(QFileInfo(text).absolutePath()) + trash_folders(text);
    trashes.removeDuplicates();
    if (const auto refused = unusable_trash(trashes))
        return refused;
    const bool had_files = QFileInfo::exists(QStringLiteral("files"));
    const bool had_info = QFileInfo::exists(QStringLiteral("info"));
#endif
    QFile file(text);
    if (!file.exists() && !QFileInfo(text).isSymLink())
        return QStringLiteral("No such file or directory");
    if (!file.moveToTrash()) {
        const QString reason = file.errorString();
        return reason.isEmpty() ? QStringLiteral("the system refused to move it") : reason;
    }
#ifdef TESSORAN_FREEDESKTOP_TRASH
    const QString in_trash = file.fileName();
    if (!is_restorable(in_trash, trashes)) {
        // Not a trash the desktop knows: put the item back where it was and
        // take away the record and folders made for it.
        const Path moved(in_trash);
        if (moved != item && engine::rename_no_replace(moved, item))
            return QStringLiteral("it did not reach a restorable trash and was left at ") + in_trash;
        const QFileInfo entry(in_trash);
        const QString trash = QFileInfo(entry.dir().absolutePath()).absolutePath();
        QFile::remove(trash + QStringLiteral("/info/") + entry.fileName() + QStringLiteral(".trashinfo"));
        if (trash == QDir::currentPath()) {
            if (!had_files)
                QDir(trash).rmdir(QStringLiteral("files"));
            if (!had_info)
                QDir(trash).rmdir(QStringLiteral("info"));
        }
        return QStringLiteral("no trash folder that the desktop can restore from is available");
    }
    if (where) {
        const QFileInfo entry(in_trash);
        where->file = Path(in_trash);
        where->info = Path(QFileInfo(entry.dir().absolutePath()).absolutePath() + QStringLiteral("/info/") +
                           entry.fileName() + QStringLiteral(".trashinfo"));
    }
#else
    if (where)
        where->file = Path(file.fileName());
#endif
    return std::nullopt;
}

std::optional<QString> restore_from_trash(const TrashedItem& trashed, const Path& original)
{
    auto name_taken = [](const Path& path) {
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(path.native(), ec);
        return std::filesystem::exists(status) || status.type() == std::filesystem::file_type::unknown;
    };
    if (trashed.file.text().isEmpty() || !name_taken(trashed.file))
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

} // namespace commands
