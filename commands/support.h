#pragma once

// What the commands share among themselves and nobody else needs: reporting
// lines, the journal folder, the one test of whether a name is taken.

#include "commands/commands.h"
#include "engine/events.h"
#include "engine/path.h"

#include <QString>

#include <exception>

namespace commands {

// The folder journals are written to: `journal` when given (empty for none).
QString journal_folder(const JournalDirectory& journal);

// Where journals are read from: journal/ also when runs write none.
QString journal_source(const JournalDirectory& journal);

// A failure's own description.
QString describe(const std::exception& e);

// One event of `kind` with its text only.
void report(const EventSink& sink, engine::EventKind kind, const QString& text);

// One event about the item `path`.
void report_item(const EventSink& sink,
                 engine::EventKind kind,
                 const Path& path,
                 bool is_folder = false,
                 const QString& text = QString());

// True when something, even a link that leads nowhere, has this name.
bool name_taken(const Path& path);

} // namespace commands
