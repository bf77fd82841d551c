#pragma once

// Explain: how the map types of a library's images are read, and what a user
// should know before Apply. Changes nothing.

#include "commands/commands.h"
#include "engine/map_detection.h"
#include "engine/organize.h"

namespace commands {

// What explain found.
struct ExplainCounts
{
    qint64 folders = 0;
    qint64 images = 0;
    qint64 typed = 0;
    qint64 warnings = 0;
};

// One finding of explain; each is one line of its text.
struct ExplainEvent
{
    enum class Kind
    {
        Text,       // a header, blank or closing line: `text`
        Folder,     // a variant `folder` begins
        Image,      // the image `file` of `folder` and its `decision`
        Warning,    // a `warning` on `folder`
        Unlistable, // `folder` (the root or a variant folder) cannot be listed: `text`
        Sidecar,    // the sidecar `text` of the image `file` of `folder`: it is renamed with it
        Organize,   // what Organize would fix in `folder` (the root or a variant folder): `organize`
    };
    Kind kind = Kind::Text;
    Path folder;
    QString file;
    engine::MapTypeDecision decision;
    engine::FolderWarning warning{};
    engine::OrganizeFinding organize;
    QString text;
    bool is_root = false; // Unlistable: `folder` is the root
};

using ExplainSink = std::function<void(const ExplainEvent& event)>;

// The text line of a finding.
QString render_explain_line(const ExplainEvent& event);

// A plain line or a folder that cannot be listed as the run event whose line
// it is; nothing for the other findings.
std::optional<engine::Event> as_run_event(const ExplainEvent& event);

// For every image of the selected variant folders of the root: its map type
// and the word that decided it, or why it has none, and the sidecars that go
// with it; then, per folder, the warnings (two images taking one new name, a
// type decided by an earlier word, no base colour or normal map) and what
// Organize would fix (materials directly in the root or several in one
// folder, maps in nested folders, one map type several times). New names are
// those of `scheme`, whose missing words for a type are warned of too.
// Findings go to `sink`, lines to `logger`; a failed check of the root shows
// its box and gives nothing.
std::optional<ExplainCounts> run_explain(const QString& root_text,
                                         engine::Detection detection,
                                         Prompter& prompter,
                                         const SelectionQuery& selection,
                                         const ExplainSink& sink,
                                         const engine::NameScheme& scheme = engine::default_scheme());
std::optional<ExplainCounts> run_explain(const QString& root_text,
                                         engine::Detection detection,
                                         Prompter& prompter,
                                         const SelectionQuery& selection,
                                         const Logger& logger,
                                         const engine::NameScheme& scheme = engine::default_scheme());

// The explanation of one decision, as explain writes it after the name.
QString describe_decision(const engine::MapTypeDecision& decision);

// A warning on a folder as explain writes it after its tag.
QString warning_text(const engine::FolderWarning& warning);

// What Organize would fix, as explain writes it after its tag.
QString describe_finding(const engine::OrganizeFinding& finding);

// The stable snake_case name of a finding's kind ("nested_maps").
const char* finding_name(engine::OrganizeFinding::Kind kind);

} // namespace commands
