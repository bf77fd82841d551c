#include "app/icon_lookup.h"

#include "engine/fs/native_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOperatingSystemVersion>

#include <filesystem>
#include <system_error>

namespace icon_lookup {

namespace {

// A regular file, symbolic links followed; any error counts as "no".
bool is_regular_file(const QString& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path.toStdU16String()), error);
}

QString resolved_dir_of(const QString& file)
{
    if (file.isEmpty())
        return QString();
    return QFileInfo(QFileInfo(file).canonicalFilePath()).absolutePath();
}

// Where a package unpacks the program's data: the bundle's Resources folder
// on macOS, share/tessoran beside bin/ in an installed Unix tree.
QString packaged_resource_dir()
{
    const QString exe_dir = resolved_dir_of(QCoreApplication::applicationFilePath());
    if (exe_dir.isEmpty())
        return QString();
    QString dir;
    switch (QOperatingSystemVersion::currentType()) {
    case QOperatingSystemVersion::MacOS:
        dir = QDir(exe_dir).absoluteFilePath(QStringLiteral("../Resources"));
        break;
    case QOperatingSystemVersion::Windows:
        break; // the icon files stand beside the program
    default:
        dir = QDir(exe_dir).absoluteFilePath(QStringLiteral("../share/tessoran"));
        break;
    }
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return QString();
    return QDir::cleanPath(dir);
}

bool name_has_suffix(const QString& name, const QString& extension)
{
    // Names compare as the file system compares them (ignoring case on Windows).
    return engine::fs::comparison_form(name).endsWith(engine::fs::comparison_form(extension));
}

} // namespace

QStringList candidate_dirs()
{
    QStringList dirs;
    const QString resources = packaged_resource_dir();
    if (!resources.isEmpty())
        dirs << resources;
    // The executable is the program's main file as well.
    const QString exe_dir = resolved_dir_of(QCoreApplication::applicationFilePath());
    if (!exe_dir.isEmpty())
        dirs << exe_dir << exe_dir;
    return dirs;
}

std::optional<QString> _find_icon_file(const QStringList& dirs, const QString& filename)
{
    for (const QString& dir : dirs) {
        const QString candidate = QDir(dir).filePath(filename);
        if (is_regular_file(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> _find_any_icon(const QStringList& dirs, const QStringList& extensions)
{
    namespace fs = std::filesystem;
    for (const QString& dir : dirs) {
        std::error_code error;
        const fs::path dir_path(dir.toStdU16String());
        if (!fs::is_directory(dir_path, error))
            continue;
        for (const QString& extension : extensions) {
            // Plain listing order, hidden names included.
            fs::directory_iterator it(dir_path, error);
            if (error)
                break; // abandon this directory with its remaining extensions
            for (const fs::directory_iterator end; it != end; it.increment(error)) {
                const QString name = QString::fromStdU16String(it->path().filename().u16string());
                if (name_has_suffix(name, extension) && is_regular_file(QDir(dir).filePath(name)))
                    return QDir(dir).filePath(name);
            }
            if (error)
                break;
        }
    }
    return std::nullopt;
}

IconFiles find_icon_files(const QStringList& dirs)
{
    IconFiles files;
    files.bitmap = _find_icon_file(dirs, QStringLiteral("logo.ico"));
    files.photo = _find_icon_file(dirs, QStringLiteral("logo.png"));
    if (!files.bitmap)
        files.bitmap = _find_any_icon(dirs, {QStringLiteral(".ico"), QStringLiteral(".icns")});
    if (!files.photo)
        files.photo = _find_any_icon(dirs, {QStringLiteral(".png")});
    return files;
}

} // namespace icon_lookup
