#pragma once

// Explain: how the map types of a library's images are read, and what a user
// should know before Apply. Changes nothing.

#include "engine/map_detection.h"

#include "commands/commands.h"

namespace commands {

// What explain found.
struct ExplainCounts
{
    qint64 folders = 0;
    qint64 images = 0;
    qint64 typed = 0;
    qint64 warnings = 0;
};

// For every image of the selected variant folders of the root: its map type
// and the word that decided it, or why it has none; then, per folder, the
// warnings (two images taking one new name, a type decided by an earlier
// word, no base colour or normal map). Lines go to `logger`; a failed check of
// the root shows its box and gives nothing.
std::optional<ExplainCounts> run_explain(const QString& root_text,
                                         engine::Detection detection,
                                         Prompter& prompter,
                                         const SelectionQuery& selection,
                                         const Logger& logger);

// The explanation of one decision, as explain writes it after the name.
QString describe_decision(const engine::MapTypeDecision& decision);

} // namespace commands
