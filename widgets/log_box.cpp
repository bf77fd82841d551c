#include "widgets/log_box.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextCursor>

namespace {

// One frame of a 60 Hz screen.
constexpr qint64 FRAME_MS = 16;

} // namespace

LogBox::LogBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // A run's lines are no edits to take back, and the history would hold
    // more memory than the lines themselves.
    setUndoRedoEnabled(false);
}

void LogBox::append_line(const QString& message)
{
    m_pending += message;
    m_pending += QLatin1Char('\n');
    if (m_batches == 0 || !m_shown.isValid() || m_shown.elapsed() >= FRAME_MS) {
        show_pending();
    }
}

void LogBox::show_pending()
{
    if (m_pending.isEmpty()) {
        return;
    }
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(m_pending);
    // Emptied, not freed: the next frame's lines reuse its memory rather
    // than asking the system for fresh pages each time.
    m_pending.resize(0);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    // Redraw now so the lines show while the caller goes on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_shown.start();
}

void LogBox::clear_all()
{
    m_pending.clear();
    clear();
}

LogBox::Batch::Batch(LogBox& box)
    : m_box(box)
{
    ++m_box.m_batches;
}

LogBox::Batch::~Batch()
{
    --m_box.m_batches;
    m_box.show_pending();
}
