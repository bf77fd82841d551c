#pragma once

// Work on several folders side by side, reported in order: each piece of
// work writes its events into its own buffer on a worker thread, and the
// buffers reach the sink one after another in the order the pieces were
// added, always on the thread that owns this object. On a network share
// every file-system call is a round trip; this keeps many in flight while the
// log reads exactly as if one folder had been done after the other.

#include "engine/events.h"

#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class OrderedWork
{
public:
    // `workers` below 2 runs every piece on the caller's thread as it is added.
    OrderedWork(const EventSink& sink, int workers);
    // Waits for every piece still running; delivers nothing more.
    ~OrderedWork();
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    bool overlapped() const { return m_pool != nullptr; }

    // A new piece of work, last in the order. Its events, until it is
    // started, go to events(); start() hands it to a worker, or finish()
    // marks it done without more work.
    std::size_t add();
    std::vector<Event>& events(std::size_t piece) { return m_pieces[piece].events; }
    void start(std::size_t piece, std::function<void(const EventSink& out)> work);
    void finish(std::size_t piece);

    // Delivers the pieces that are done and have no piece before them left
    // waiting; returns at once.
    void deliver_ready();
    // Waits for every piece added so far and delivers all of them.
    void deliver_all();

private:
    struct Piece
    {
        std::vector<Event> events;
        std::exception_ptr failure; // thrown by the work, rethrown in order
        bool done = false;
    };
    void deliver(Piece& piece);
    // Delivers pieces in order while they are done; with `wait`, waits for
    // each up to `until` (exclusive).
    void deliver_up_to(std::size_t until, bool wait);

    EventSink m_sink;
    int m_workers;
    std::unique_ptr<QThreadPool> m_pool;
    std::deque<Piece> m_pieces; // grows at the back only: references stay valid
    std::size_t m_next = 0;     // the first piece not yet delivered
    bool m_sink_failed = false; // the sink threw: it is called no more
    std::mutex m_mutex;
    std::condition_variable m_done;
};

} // namespace engine
