#pragma once

// Stand-ins for a kill in the middle of a journaled run.

#include "commands/journal.h"

#include <QFile>

#include <span>

namespace tests {

// Thrown where the process would have died.
struct Killed
{};

// A journal that hands everything on to `writer` and, once `left` outcomes
// have been told, copies the journal as it is on disk to `copy` and ends the
// run as a kill would.
class KillAfter : public commands::StepJournal
{
public:
    KillAfter(commands::JournalWriter& writer, int left, QString copy)
        : m_writer(writer)
        , m_left(left)
        , m_copy(std::move(copy))
    {}

    std::optional<QString> before_steps(std::span<const engine::Step* const> steps) override
    {
        return m_writer.before_steps(steps);
    }
    void after_step(const engine::Step& step, const engine::Event& outcome, bool made) override
    {
        m_writer.after_step(step, outcome, made);
        if (--m_left == 0) {
            QFile::copy(m_writer.file_path(), m_copy);
            throw Killed();
        }
    }

private:
    commands::JournalWriter& m_writer;
    int m_left;
    QString m_copy;
};

} // namespace tests
