#pragma once

#include "engine/native_name.h"

#include <QDebug>
#include <QSet>
#include <QString>

#include <filesystem>
#include <stdexcept>

namespace engine {

// Raised when a new name cannot stand as the last component of a path
// (empty, ".", or holding a separator). what() reads "Invalid name '<name>'".
class InvalidName : public std::runtime_error
{
public:
    explicit InvalidName(const QString& name);
};

// A file-system path. Built from text it is normalised by the platform's rules
// (on Windows '/' becomes '\'; repeated and trailing separators and "."
// components go; ".." and letter case stay). Its text is that normalised
// native form. Equality compares the texts (ignoring case on Windows);
// ordering compares component by component by code point.
class Path
{
public:
    Path() = default;
    explicit Path(const QString& text);

    // A path exactly as the system gave it; no normalisation.
    static Path from_native(std::filesystem::path native);

    const std::filesystem::path& native() const { return m_native; }
    const QString& text() const { return m_text; }

    QString name() const;
    QString suffix() const;
    QString stem() const;
    Path parent() const;

    // This folder joined with an entry name as listed by the system.
    Path child(const std::filesystem::path::string_type& native_name) const;
    Path child(const QString& name) const;

    // The path with its last component replaced. Throws InvalidName when
    // the name is empty, "." or holds a separator.
    Path with_name(const QString& name) const;

    // These follow symbolic links and never fail: an error counts as "no".
    bool exists() const noexcept;
    bool is_dir() const noexcept;
    bool is_file() const noexcept;

    // The text equality compares, lower-cased on Windows.
    QString equality_key() const;

    friend bool operator==(const Path& a, const Path& b);
    friend bool operator!=(const Path& a, const Path& b) { return !(a == b); }
    friend bool operator<(const Path& a, const Path& b);

private:
    std::filesystem::path m_native;
    QString m_text;
};

// The suffix and the stem of a name, as Path::suffix() and Path::stem() give
// them for a path with that name.
QString suffix_of(const QString& name);
QString stem_of(const QString& name);

// Code-point order of two texts (not UTF-16 unit order), the order of names.
int compare_code_points(const QString& a, const QString& b);

// A path prints as its text: qDebug() << path gives Path("/lib/Oak"), and so
// does a failed QCOMPARE of two paths (QTest::toString uses this operator),
// lists of paths included.
QDebug operator<<(QDebug debug, const Path& path);

// Paths hash by the text their equality compares, so QSet<Path> and
// QHash<Path, T> follow Path equality.
size_t qHash(const Path& path, size_t seed = 0) noexcept;

// A set of paths under Path equality.
using PathSet = QSet<Path>;

// Whether two names in one folder name the same entry under Path equality.
bool same_name(const QString& a, const QString& b);

// Throws InvalidName when `name` cannot stand as a last path component (empty,
// ".", or holding a separator or NUL), as Path::with_name does.
void check_name(const QString& name);

} // namespace engine
