#pragma once

// The path text rules that differ between systems. Each system's source file
// in engine/fs/ defines them; everything else in the engine is written once
// on top of them.

#include <QString>

#include <optional>

namespace engine::fs {

// The separator a normalised path uses ('\' on Windows, '/' elsewhere).
QChar separator();

// True for every character that separates components ('/', and '\' on Windows).
bool is_separator(QChar c);

// The text as the system spells it: on Windows every '/' becomes '\'.
QString with_native_separators(const QString& text);

// The anchor (root, drive or network share) at the start of a text whose
// separators are native: its normalised form, and where the components after
// it start. Repeated separators collapse ("//home" has the anchor "/").
struct Anchor
{
    QString text;
    qsizetype rest = 0;
};
Anchor split_anchor(const QString& text);

// The length of the anchor at the start of a normalised text.
qsizetype anchor_length(const QString& normalised);

// The form in which two names or paths are compared: lower-cased on Windows,
// where names differ only in case name the same entry; unchanged elsewhere.
// The one place that says so.
QString comparison_form(const QString& text);

// Why the system would not keep an entry under exactly the name `name`, or
// nothing when it would. Windows refuses the device names (CON, NUL, COM1,
// ... also with a suffix: aux.png), the characters <>:"|?* and the control
// characters, and quietly drops a dot or space at the end of a name, which
// would rename to another name than the one asked for. The no-replace rename
// refuses such a target with this text, and nothing counts as existing under
// it. Elsewhere every name that forms a path is kept as it is.
std::optional<QString> name_refused(const QString& name);

} // namespace engine::fs
