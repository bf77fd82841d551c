#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace engine {

// The base of category mode: "{category}_{subcategory}", or whichever of the
// two is not blank, or `fallback` untouched when both are blank.
QString compute_base_name(const QString& category, const QString& subcategory, const QString& fallback);

// The base of group mode: the folder name's tokens (split at runs of
// underscores and white space) without a trailing id, without the listed
// tokens (letter case ignored), cut to the first `base_tokens_from_left`
// (none, zero or less: all), joined with underscores. Empty when the name has
// no tokens; the name itself when every token was removed.
QString derive_group_base_name(const QString& folder_name,
                               const std::optional<QStringList>& remove_tokens = std::nullopt,
                               std::optional<int> base_tokens_from_left = std::nullopt);

} // namespace engine
