/*
 * Keeps each path in two forms side by side: normalised text, and the native filesystem path that
 * file-system calls use. Text given to the constructor is normalised before the native form is
 * encoded from it; `from_native` instead keeps the native value and decodes text from it. `child`
 * and `with_name` extend or cut both forms together without normalising again. Equality, hashing
 * and ordering all go through `fs::comparison_form`, so paths that compare equal also hash alike.
 * Ordering is component by component in code-point order.
 */
#include "engine/path.h"

#include "engine/fs/native_rules.h"

#include <QHash>

#include <algorithm>

namespace engine {

namespace {

// Python-style quoting of a name in a message: single quotes unless the name
// holds a single quote and no double quote.
QString quoted(const QString& name)
{
    // For example, it's becomes "it's", while a name holding both kinds of quote gets single
    // quotes.
    const QChar quote = name.contains(u'\'') && !name.contains(u'"') ? u'"' : u'\'';
    return quote + name + quote;
}

// The anchor is kept as split off, and empty and "." components are dropped, so "a//./b/" becomes
// "a" and "b" joined by the native separator. ".." stays, and text that reduces to nothing becomes
// ".".
QString normalise(const QString& input)
{
    const QString text = fs::with_native_separators(input);
    const fs::Anchor anchor = fs::split_anchor(text);
    QString result = anchor.text;
    bool first = true;
    for (const auto& part : QStringView(text).mid(anchor.rest).split(fs::separator())) {
        if (part.isEmpty() || part == u".")
            continue;
        if (!first)
            result += fs::separator();
        result += part;
        first = false;
    }
    if (result.isEmpty())
        return QStringLiteral(".");
    return result;
}

// Splits into the anchor, if any, followed by the non-empty components. This lets ordering treat
// the separator as a boundary rather than as a character, so "a/b" sorts before "a-b".
QStringList components(const QString& text)
{
    QStringList parts;
    const qsizetype anchor = fs::anchor_length(text);
    if (anchor > 0)
        parts << text.left(anchor);
    for (const auto& part : QStringView(text).mid(anchor).split(fs::separator(), Qt::SkipEmptyParts))
        parts << part.toString();
    return parts;
}

} // namespace

InvalidName::InvalidName(const QString& name)
    : std::runtime_error(QStringLiteral("Invalid name %1").arg(quoted(name)).toStdString())
{}

// --- Path --------------------------------------------------------------------

Path::Path(const QString& text)
    : m_text(normalise(text))
{
    m_native = std::filesystem::path(encode_native(m_text));
}

// The native value is kept exactly and is not normalised; only the text is decoded from it.
Path Path::from_native(std::filesystem::path native)
{
    Path path;
    path.m_text = decode_native(native.native());
    path.m_native = std::move(native);
    return path;
}

QString Path::name() const
{
    const qsizetype anchor = fs::anchor_length(m_text);
    // "." and a bare anchor have no name.
    if (m_text == u"." || anchor == m_text.size())
        return QString();
    const qsizetype last = m_text.lastIndexOf(fs::separator());
    // When no separator follows the anchor, the name is everything after the anchor.
    return last < anchor ? m_text.mid(anchor) : m_text.mid(last + 1);
}

QString Path::suffix() const
{
    return suffix_of(name());
}

QString Path::stem() const
{
    return stem_of(name());
}

QString suffix_of(const QString& name)
{
    // Leading dots are skipped, so ".hidden" and "..." have no suffix. "a.tar.gz" gives ".gz", and
    // "a." gives ".".
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == u'.')
        ++start;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= start && start < name.size() ? name.mid(dot) : QString();
}

QString stem_of(const QString& name)
{
    return name.left(name.size() - suffix_of(name).size());
}

Path Path::parent() const
{
    const qsizetype anchor = fs::anchor_length(m_text);
    // "." and a bare anchor are their own parent.
    if (m_text == u"." || anchor == m_text.size())
        return *this;
    const qsizetype last = m_text.lastIndexOf(fs::separator());
    // A single relative component such as "foo" has "." as its parent; a component right after an
    // anchor has the anchor as its parent.
    if (last < anchor)
        return anchor > 0 ? Path(m_text.left(anchor)) : Path(QStringLiteral("."));
    return Path(m_text.left(last));
}

Path Path::child(const std::filesystem::path::string_type& native_name) const
{
    Path path;
    const QString name = decode_native(native_name);
    // A child of "." is the bare name, matching what `normalise` would produce for "./name".
    if (m_text.isEmpty() || m_text == u".") {
        path.m_text = name;
        path.m_native = std::filesystem::path(native_name);
    } else if (fs::anchor_length(m_text) == m_text.size()) {
        path.m_text = m_text + name;
        path.m_native = std::filesystem::path(m_native.native() + native_name);
    } else {
        path.m_text = m_text + fs::separator() + name;
        std::filesystem::path::string_type native = m_native.native();
        native += std::filesystem::path::preferred_separator;
        native += native_name;
        path.m_native = std::filesystem::path(std::move(native));
    }
    return path;
}

Path Path::child(const QString& name) const
{
    return child(encode_native(name));
}

void check_name(const QString& name)
{
    // Rejects names that would not stay one component: empty, ".", a NUL, or any separator.
    if (name.isEmpty() || name == u"." || name.contains(QChar(0)))
        throw InvalidName(name);
    for (const QChar c : name) {
        if (fs::is_separator(c))
            throw InvalidName(name);
    }
}

bool same_name(const QString& a, const QString& b)
{
    return fs::comparison_form(a) == fs::comparison_form(b);
}

Path Path::with_name(const QString& new_name) const
{
    // A path without a name, such as "." or a bare anchor, cannot be renamed.
    if (name().isEmpty())
        throw InvalidName(new_name);
    check_name(new_name);
    // Same folder, new last component: keep everything up to the last separator.
    const qsizetype anchor = fs::anchor_length(m_text);
    // Keeps the text up to the last separator, or up to the end of the anchor when no separator
    // follows it.
    const qsizetype text_cut = std::max(m_text.lastIndexOf(fs::separator()) + 1, anchor);
    const auto& native = m_native.native();
    // The native form is cut by the encoded length of the current name, so both forms change the
    // same last component.
    const auto native_cut = native.size() - encode_native(name()).size();
    Path sibling;
    sibling.m_text = m_text.left(text_cut) + new_name;
    sibling.m_native = std::filesystem::path(native.substr(0, native_cut) + encode_native(new_name));
    return sibling;
}

bool Path::exists() const noexcept
{
    std::error_code ec;
    // Errors land in `ec` and the resulting status counts as not existing, so any failure reads as
    // false.
    return std::filesystem::exists(std::filesystem::status(m_native, ec));
}

bool Path::is_dir() const noexcept
{
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::status(m_native, ec));
}

bool Path::is_file() const noexcept
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::status(m_native, ec));
}

QString Path::equality_key() const
{
    return fs::comparison_form(m_text);
}

bool operator==(const Path& a, const Path& b)
{
    // Equality uses the same key that `qHash` uses, which keeps hashed sets consistent.
    return a.equality_key() == b.equality_key();
}

bool operator<(const Path& a, const Path& b)
{
    const QStringList pa = components(fs::comparison_form(a.m_text));
    const QStringList pb = components(fs::comparison_form(b.m_text));
    const qsizetype n = std::min(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int c = compare_code_points(pa.at(i), pb.at(i));
        if (c != 0)
            return c < 0;
    }
    // When one component list is a prefix of the other, the shorter path sorts first, so a folder
    // precedes its contents.
    return pa.size() < pb.size();
}

int compare_code_points(const QString& a, const QString& b)
{
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    const qsizetype na = a.size();
    const qsizetype nb = b.size();
    const qsizetype n = std::min(na, nb);
    qsizetype k = 0;
    while (k < n && pa[k] == pb[k])
        ++k;
    // When one string is a prefix of the other, the shorter one sorts first.
    if (k == n)
        return na == nb ? 0 : (na < nb ? -1 : 1);

    // UTF-16 unit order equals code-point order except around surrogates: a
    // unit of a pair stands for a code point above U+FFFF, while a lone
    // surrogate (an escaped byte of a name that is not UTF-8) stands for
    // itself. So compare the code points the first differing units belong to.
    auto code_point = [](const QChar* p, qsizetype size, qsizetype i) -> char32_t {
        if (p[i].isHighSurrogate() && i + 1 < size && p[i + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(p[i], p[i + 1]);
        if (p[i].isLowSurrogate() && i > 0 && p[i - 1].isHighSurrogate())
            return QChar::surrogateToUcs4(p[i - 1], p[i]);
        return p[i].unicode();
    };
    // A high surrogate shared just before k may open a pair on one side only.
    const qsizetype at =
        k > 0 && pa[k - 1].isHighSurrogate() && (pa[k].isLowSurrogate() || pb[k].isLowSurrogate()) ? k - 1
                                                                                                   : k;
    const char32_t ca = code_point(pa, na, at);
    const char32_t cb = code_point(pb, nb, at);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    // If the code points still tie, the first differing UTF-16 units decide.
    return pa[k].unicode() < pb[k].unicode() ? -1 : 1;
}

QDebug operator<<(QDebug debug, const Path& path)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Path(" << path.text() << ')';
    return debug;
}

size_t qHash(const Path& path, size_t seed) noexcept
{
    return qHash(path.equality_key(), seed);
}

} // namespace engine
