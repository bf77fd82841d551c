/*
 * Builds, lists and reads small test trees with Qt's file classes: make_tree lays entries out
 * below a root, list_tree reads the tree back as sorted relative paths, and read_file returns one
 * file's text, so a test can set up a tree, act on it, then compare names and contents.
 */
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tests {

void make_tree(const QString& root, const QStringList& entries)
{
    for (const QString& entry : entries) {
        const QString path = root + QLatin1Char('/') + entry;
        if (entry.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        // The parent is made first so that a file entry deeper than any listed folder, such as
        // "a/b/c.txt" with no "a/b/", can still be opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(entry.toUtf8());
    }
}

QStringList list_tree(const QString& root)
{
    QStringList result;
    // Hidden and System bring dot-files and other special entries into the list, while
    // NoDotAndDotDot keeps "." and ".." out.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString relative = base.relativeFilePath(path);
        // A link to a folder gets no trailing '/', so it lists like a file.
        if (info.isDir() && !info.isSymLink())
            relative += QLatin1Char('/');
        result << relative;
    }
    // Sorting makes the result independent of the order in which the directory is walked.
    result.sort();
    return result;
}

QString read_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace tests
