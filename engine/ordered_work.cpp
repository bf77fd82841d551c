/*
 * Pieces get their indices from add(), in order. Without a pool, start() runs the work inline once
 * every earlier piece has gone out. With a pool, the work writes into the piece's own buffer and
 * sets `done` under the mutex, and the condition variable wakes the owner. deliver_up_to() moves
 * `m_next` forward only across finished pieces, so events reach the sink in the order the pieces
 * were added. A failure is rethrown after the piece's own events.
 */
#include "engine/ordered_work.h"

namespace engine {

OrderedWork::OrderedWork(const EventSink& sink, int workers)
    : m_sink(sink)
    , m_workers(workers)
{
    // With fewer than 2 workers no pool is made, so overlapped() is false and every piece runs
    // inline.
    if (workers >= 2) {
        m_pool = std::make_unique<QThreadPool>();
        m_pool->setMaxThreadCount(workers);
    }
}

OrderedWork::~OrderedWork()
{
    if (m_pool)
        m_pool->waitForDone();
}

std::size_t OrderedWork::add()
{
    // Bound what waits in buffers: far ahead of the log, wait for the oldest.
    if (m_pool && m_pieces.size() - m_next >= std::size_t(m_workers) * 4)
        deliver_up_to(m_pieces.size() - std::size_t(m_workers) * 4 + 1, true);
    {
        const std::lock_guard lock(m_mutex);
        m_pieces.emplace_back();
    }
    return m_pieces.size() - 1;
}

void OrderedWork::start(std::size_t piece, std::function<void(const EventSink& out)> work)
{
    Piece& p = m_pieces[piece];
    if (!m_pool) {
        // In order on this thread: every event is delivered as it happens.
        deliver_up_to(piece, true);
        {
            const std::lock_guard lock(m_mutex);
            p.done = true;
        }
        deliver(p);
        work(m_sink);
        return;
    }
    m_pool->start([this, &p, work = std::move(work)] {
        try {
            // Only this worker touches the buffer until `done` is set under the mutex, and the
            // owner reads it only after that.
            work([&p](const Event& e) { p.events.push_back(e); });
        } catch (...) {
            p.failure = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            p.done = true;
        }
        m_done.notify_all();
    });
}

void OrderedWork::finish(std::size_t piece)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pieces[piece].done = true;
    }
    deliver_ready();
}

void OrderedWork::deliver(Piece& piece)
{
    std::vector<Event> events = std::move(piece.events);
    const std::exception_ptr failure = piece.failure;
    // Advancing before the sink is called means a throwing sink or a rethrown failure never
    // delivers this piece a second time.
    ++m_next;
    try {
        for (const Event& e : events)
            m_sink(e);
    } catch (...) {
        // This stops every later deliver_up_to() loop, so the sink is not called again.
        m_sink_failed = true;
        throw;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void OrderedWork::deliver_up_to(std::size_t until, bool wait)
{
    while (m_next < until && !m_sink_failed) {
        Piece& piece = m_pieces[m_next];
        {
            std::unique_lock lock(m_mutex);
            if (!piece.done) {
                if (!wait)
                    return;
                m_done.wait(lock, [&piece] { return piece.done; });
            }
        }
        deliver(piece);
    }
}

void OrderedWork::deliver_ready()
{
    deliver_up_to(m_pieces.size(), false);
}

void OrderedWork::deliver_all()
{
    deliver_up_to(m_pieces.size(), true);
}

} // namespace engine
