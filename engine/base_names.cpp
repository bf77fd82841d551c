/*
 * Builds file base names from text. compute_base_name joins the trimmed category and subcategory
 * with an underscore, or returns whichever one is set, or else the fallback.
 * derive_group_base_name splits a folder name into tokens and drops a trailing number or ID-like
 * token and any listed tokens. It then keeps a leading slice of what remains and joins it with
 * underscores.
 */
#include "engine/base_names.h"

#include <QSet>

namespace engine {

namespace {

// Every code point of the token has the numeric type Decimal or Digit.
bool is_all_digits(const QString& token)
{
    if (token.isEmpty())
        return false;
    const QList<uint> code_points = token.toUcs4();
    return std::all_of(code_points.begin(), code_points.end(),
                       [](uint c) { return QChar::digitValue(char32_t(c)) >= 0; });
}

bool is_ascii_alphanumeric_id(const QString& token)
{
    // Needs at least five ASCII letters or digits, so "v2" is not treated as an ID but "A1B2C" is.
    if (token.size() < 5)
        return false;
    return std::all_of(token.begin(), token.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    });
}

// The pieces between runs of underscores and white space.
QStringList tokens_of(const QString& text)
{
    QStringList tokens;
    qsizetype start = -1;
    // Runs one step past the end, where i == size counts as a separator, so the last token is
    // emitted.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || text.at(i) == u'_' || text.at(i).isSpace();
        if (separator) {
            if (start >= 0)
                tokens << text.mid(start, i - start);
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return tokens;
}

} // namespace

QString compute_base_name(const QString& category, const QString& subcategory, const QString& fallback)
{
    const QString cat = category.trimmed();
    const QString sub = subcategory.trimmed();
    if (!cat.isEmpty() && !sub.isEmpty())
        return cat + u'_' + sub;
    if (!cat.isEmpty())
        return cat;
    if (!sub.isEmpty())
        return sub;
    return fallback;
}

QString derive_group_base_name(const QString& folder_name,
                               const std::optional<QStringList>& remove_tokens,
                               std::optional<int> base_tokens_from_left)
{
    const QString trimmed = folder_name.trimmed();
    if (trimmed.isEmpty())
        return QString();
    QStringList tokens = tokens_of(trimmed);
    if (tokens.isEmpty())
        return QString();

    // A lone token is never stripped. For example, "Trip_2019" becomes ["Trip"], while "2019"
    // stays as it is.
    if (tokens.size() >= 2) {
        const QString& last = tokens.last();
        if (is_all_digits(last) || is_ascii_alphanumeric_id(last))
            tokens.removeLast();
    }

    if (remove_tokens && !remove_tokens->isEmpty()) {
        // Lower-cased on both sides, so removal ignores case.
        QSet<QString> removed;
        for (const QString& entry : *remove_tokens)
            removed.insert(entry.toLower());
        tokens.removeIf([&](const QString& token) { return removed.contains(token.toLower()); });
    }

    // When every token was removed, the untrimmed original folder name comes back.
    if (tokens.isEmpty())
        return folder_name;

    const int keep = base_tokens_from_left.value_or(0);
    // A keep of zero or less, or one of at least the token count, keeps every token. For example,
    // keep 1 on ["Beach","Trip"] gives "Beach".
    if (keep > 0 && keep < tokens.size())
        tokens = tokens.mid(0, keep);
    return tokens.join(u'_');
}

} // namespace engine
