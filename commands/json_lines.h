#pragma once

// `tessoran-cli --json`: the events of a run as JSON Lines, one object per
// event, rendered from the same typed events as the log text. Every object
// begins with "tessoran_json" (the format's version) and "kind"; members keep
// a fixed order; a text holding bytes that are not valid UTF-8 is followed by
// "<member>_b64", its exact bytes in base64. README.md lists every kind and
// member.

#include "commands/commands.h"
#include "commands/explain.h"
#include "commands/undo.h"
#include "engine/events.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace commands {

inline constexpr int JSON_LINES_FORMAT = 1;

// What an event says happened.
enum class EventOutcome
{
    Info,    // a header, a note, a count
    Planned, // a dry run's change, or an item Cleanup would move
    Started, // a rename about to be confirmed by its done or failed event
    Done,    // a change made: renamed, binned, reversed, restored
    Skipped, // left as it is on purpose: target taken, no map type, named already
    Failed,  // the "[ERROR…]" and "[FATAL]" events
};

EventOutcome outcome_of(engine::EventKind kind);

// The stable snake_case name of a kind ("folder_renamed").
const char* kind_name(engine::EventKind kind);

// Events counted by outcome, for the closing object.
struct OutcomeCounts
{
    qint64 planned = 0;
    qint64 done = 0;
    qint64 skipped = 0;
    qint64 failed = 0;

    void add(engine::EventKind kind);
    QList<std::pair<const char*, qint64>> members() const;
};

// One object per event, history entry or explain finding; no line break.
QByteArray event_json(const engine::Event& event);
QByteArray history_json(const HistoryEntry& entry, const engine::Event& event);
QByteArray explain_json(const ExplainEvent& event);

// The closing object: the command, its counts and its exit status.
QByteArray
summary_json(const QString& command, int exit_status, const QList<std::pair<const char*, qint64>>& counts);

} // namespace commands
