#pragma once

// Finding the program's icon files beside the program. Pure file-system
// lookups over a given list of directories, so they work without a window.

#include <QString>
#include <QStringList>

#include <optional>

namespace icon_lookup {

// The directories searched for icon files, in order: the packaged program's
// resource directory (only when the program runs from a package that has
// one), the directory of the program's main file and the directory of the
// running executable, each with symbolic links resolved. Not de-duplicated.
QStringList candidate_dirs();

// The first `dir/filename` in `dirs` that is a regular file (links followed),
// or no value.
std::optional<QString> _find_icon_file(const QStringList& dirs, const QString& filename);

// Directory-major search: in each directory in turn, for each extension in
// turn (".ico"), the first entry in listing order whose name ends in the
// extension and that is a regular file. A directory that cannot be listed is
// passed over. No value when nothing matches.
std::optional<QString> _find_any_icon(const QStringList& dirs, const QStringList& extensions);

struct IconFiles
{
    std::optional<QString> bitmap; // "logo.ico", else any .ico / .icns
    std::optional<QString> photo;  // "logo.png", else any .png
};

// Both exact names over all directories first, then the fall-backs.
IconFiles find_icon_files(const QStringList& dirs);

} // namespace icon_lookup
