#pragma once

// The Log / Preview box: a plain text box that only grows at its end, keeps
// no undo history, does not wrap its lines and follows its last line.
//
// While a batch is open (a command runs), new lines are shown at most once
// per frame: a rename pass writes lines far faster than a screen can show
// them, and laying out and painting each one would cost more than the pass
// itself. Outside a batch every line shows at once.

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QString>

class LogBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LogBox(QWidget* parent = nullptr);

    // Adds `message` and a line break at the very end, wherever the user's
    // cursor or selection stands. The message may hold line breaks itself.
    void append_line(const QString& message);

    // Puts every line held back so far into the box, scrolls to its end and
    // lets the window redraw (clicks and keys keep waiting).
    void show_pending();

    // Empties the box, lines held back included.
    void clear_all();

    // Holds lines back for the next frame until the last open batch ends;
    // its end shows the rest, also when it ends with a failure.
    class Batch
    {
    public:
        explicit Batch(LogBox& box);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        LogBox& m_box;
    };

private:
    QString m_pending;
    QElapsedTimer m_shown;
    int m_batches = 0;
};
