#pragma once

// What the commands share among themselves and nobody else needs: reporting
// lines, the journal folder, the one test of whether a name is taken.

#include "commands/command_events.h"
#include "commands/commands.h"
#include "engine/events.h"
#include "engine/path.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace commands {

class JournalWriter;

// The folder journals are written to: `journal` when given (empty for none).
QString journal_folder(const JournalDirectory& journal);

// Where journals are read from: journal/ also when runs write none.
QString journal_source(const JournalDirectory& journal);

// Ends a run's journal, when it has one: its closing line (none once the
// journal has refused a change) and its sync (JournalWriter::finish), then
// only the newest JOURNALS_KEPT journals of its folder are kept.
void end_journal(std::unique_ptr<JournalWriter>& writer);

// A failure's own description.
QString describe(const std::exception& e);

// One event of `kind` with its text only.
void report(const EventSink& sink, engine::EventKind kind, const QString& text);
void report(const EventSink& sink, CommandKind kind, const QString& text);

// One event about the item `path`.
void report_item(const EventSink& sink,
                 CommandKind kind,
                 const Path& path,
                 bool is_folder = false,
                 const QString& text = QString());

// True when something, even a link that leads nowhere, has this name.
bool name_taken(const Path& path);

// The journal's options member "selected":[names] of the ticked subfolders,
// after `separator`; nothing when every subfolder is processed.
void append_selected(QByteArray& out, const std::optional<QList<Path>>& selected, const char* separator);

} // namespace commands
