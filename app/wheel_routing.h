#pragma once

// The main window's wheel routing: one application-wide filter hands every
// vertical wheel turn over the window to on_global_mousewheel, which moves the
// log box, the subfolder list or the page, by where the pointer is.

#include <QPointer>

class QAbstractScrollArea;
class QWidget;

namespace wheel {

class Router;

class Routing
{
public:
    // The three areas of `window` the wheel moves: the log box (moved by
    // lines), the subfolder list and the page (moved by their bars' steps).
    // Lives no longer than `window`.
    Routing(QWidget& window, QAbstractScrollArea* log, QAbstractScrollArea* list, QAbstractScrollArea* page);
    // Removes the filter.
    ~Routing();
    Routing(const Routing&) = delete;
    Routing& operator=(const Routing&) = delete;

    // Installs the application-wide filter, once; without an application the
    // window works without routing.
    void setup();
    bool binding_added() const { return m_binding_added; }
    // The filter, once installed.
    Router* router() const { return m_router; }

    // Moves one area by one wheel event's `delta` (120 to a notch), by where
    // the pointer is: over `source`. Returns false, leaving the event to
    // `source`, when `source` belongs to another window (the first-run
    // notice, a hint pop-up).
    bool on_global_mousewheel(QWidget* source, int delta);

private:
    QWidget& m_window;
    QPointer<QAbstractScrollArea> m_log;
    QPointer<QAbstractScrollArea> m_list;
    QPointer<QAbstractScrollArea> m_page;
    bool m_binding_added = false;
    Router* m_router = nullptr;
};

} // namespace wheel
