#include "app/commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <sys/stat.h>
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

// True when `in_trash` is an entry of a trash's files/ folder that has its
// info record, so that the desktop can put it back.
bool is_restorable(const QString& in_trash)
{
    if (in_trash.isEmpty())
        return false;
    const QFileInfo entry(in_trash);
    const QDir files = entry.dir();
    if (files.dirName() != u"files")
        return false;
    const QString info = QFileInfo(files.absolutePath()).dir().absoluteFilePath(
        QStringLiteral("info/") + entry.fileName() + QStringLiteral(".trashinfo"));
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
{
}

QString SystemTrash::name() const
{
    return QStringLiteral("libqt6core6");
}

QString SystemTrash::install_command() const
{
    return QStringLiteral("sudo apt-get install libqt6core6");
}

std::optional<QString> SystemTrash::move_to_trash(const Path& item)
{
    const QString text = item.text();
#ifdef TESSORAN_FREEDESKTOP_TRASH
    // Qt addresses files by UTF-8 names; a name that is not valid UTF-8 would
    // reach Qt as another name, so it is left where it is.
    if (QFile::encodeName(text) != QByteArray::fromStdString(item.native().native()))
        return QStringLiteral("the name is not valid UTF-8, so it was left in place");
    ensure_data_home();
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
    if (!is_restorable(in_trash)) {
        // Not a trash the desktop knows: put the item back where it was.
        const Path moved(in_trash);
        if (moved != item && engine::rename_no_replace(moved, item))
            return QStringLiteral("it did not reach a restorable trash and was left at ") + in_trash;
        return QStringLiteral("no trash folder that the desktop can restore from is available");
    }
#endif
    return std::nullopt;
}

} // namespace commands
