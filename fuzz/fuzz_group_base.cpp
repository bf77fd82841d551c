// derive_group_base_name and compute_base_name. The first byte picks the
// number of tokens to keep; the rest is the folder name, then remove tokens,
// separated by NUL bytes.

#include "engine/base_names.h"

#include <algorithm>

#include "fuzz/fuzz_check.h"

namespace {

// Underscore or white space in the Unicode sense (every such character is
// in the Basic Multilingual Plane).
bool is_separator(QChar c)
{
    return c == u'_' || c.isSpace();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int raw_keep = int(std::int8_t(data[0]));
    const std::optional<int> keep = raw_keep == -128 ? std::nullopt : std::optional<int>(raw_keep % 8);
    QStringList parts = fuzz_text(data + 1, size - 1).split(QChar(0));
    const QString name = parts.takeFirst();
    const std::optional<QStringList> remove =
        parts.isEmpty() ? std::nullopt : std::optional<QStringList>(parts);

    const QString base = engine::derive_group_base_name(name, remove, keep);
    const bool has_token = std::any_of(name.begin(), name.end(), [](QChar c) { return !is_separator(c); });
    qsizetype token_count = 0;
    for (qsizetype i = 0; i < name.size(); ++i)
        token_count += !is_separator(name.at(i)) && (i == 0 || is_separator(name.at(i - 1)));
    if (!has_token) {
        FUZZ_CHECK(base.isEmpty());
    } else if (base != name) {
        // Joined tokens of the name: no empty token, no separator inside.
        FUZZ_CHECK(!base.isEmpty());
        const QStringList kept = base.split(u'_');
        for (const QString& token : kept) {
            FUZZ_CHECK(!token.isEmpty());
            FUZZ_CHECK(std::none_of(token.begin(), token.end(), is_separator));
            FUZZ_CHECK(name.contains(token));
        }
        if (keep && *keep > 0)
            FUZZ_CHECK(kept.size() <= *keep);
        FUZZ_CHECK(kept.size() <= token_count);
    }
    // Same input, same output.
    FUZZ_CHECK(engine::derive_group_base_name(name, remove, keep) == base);

    const QString category = parts.value(0);
    const QString subcategory = parts.value(1);
    const QString computed = engine::compute_base_name(category, subcategory, name);
    if (category.trimmed().isEmpty() && subcategory.trimmed().isEmpty())
        FUZZ_CHECK(computed == name);
    else
        FUZZ_CHECK(computed.contains(category.trimmed()) && computed.contains(subcategory.trimmed()));
    return 0;
}
