#pragma once

#include <QString>
#include <QStringList>

namespace tests {

// Creates files and folders below `root`. An entry ending in '/' is a folder;
// any other entry is a file whose content is its own relative path, so a
// file's identity can be checked after it has been renamed.
void make_tree(const QString& root, const QStringList& entries);

// Every file and folder below `root` as sorted relative paths; folders end
// in '/'. Symbolic links are listed, not followed.
QStringList list_tree(const QString& root);

// The content of a file, or a null string when it cannot be read.
QString read_file(const QString& path);

} // namespace tests
