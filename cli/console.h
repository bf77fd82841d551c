#pragma once

// Where tessoran-cli writes and reads: the process's standard streams, or
// buffers in a test that runs the commands in-process.

#include <QByteArray>
#include <QList>

#include <optional>

namespace cli {

class Console
{
public:
    virtual ~Console() = default;
    // Bytes to standard output, and to standard error (written at once).
    virtual void out(const QByteArray& bytes) = 0;
    virtual void err(const QByteArray& bytes) = 0;
    // Whether a person can answer questions: standard input is a terminal.
    virtual bool has_terminal() const = 0;
    // One line of the answer, or nothing at the end of the input.
    virtual std::optional<QByteArray> read_line() = 0;
    // Hands what standard output holds on, before a question or at the end.
    virtual void flush() {}
};

// The process's standard output, error and input.
class ProcessConsole : public Console
{
public:
    void out(const QByteArray& bytes) override;
    void err(const QByteArray& bytes) override;
    bool has_terminal() const override;
    std::optional<QByteArray> read_line() override;
    void flush() override;
};

// Buffers: what a command wrote, and the answers it is given as if typed on
// a terminal (none: no terminal).
class CapturedConsole : public Console
{
public:
    QByteArray output;
    QByteArray errors;
    QList<QByteArray> answers;
    bool terminal = false;

    void out(const QByteArray& bytes) override { output += bytes; }
    void err(const QByteArray& bytes) override { errors += bytes; }
    bool has_terminal() const override { return terminal; }
    std::optional<QByteArray> read_line() override
    {
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
};

} // namespace cli
