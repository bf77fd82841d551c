#pragma once

// The path text rules that differ between systems. Each system's source file
// in engine/fs/ defines them; everything else in the engine is written once
// on top of them.

#include <QString>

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

} // namespace engine::fs
