#include "app/disclaimer_gate.h"

#include "app/disclaimer_dialog.h"
#include "app/window_icon.h"
#include "state/state_files.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

DisclaimerGate::DisclaimerGate(QWidget& window, const WindowIcon& icon)
    : m_window(window)
    , m_icon(icon)
{}

DisclaimerDialog* DisclaimerGate::dialog() const
{
    return m_dialog.data();
}

void DisclaimerGate::show_if_needed()
{
    if (!state::has_acknowledged_disclaimer())
        open_dialog();
}

void DisclaimerGate::open_dialog()
{
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }

    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The window's interior: its top-left corner on the screen and its size.
    const QRect interior(m_window.mapToGlobal(QPoint(0, 0)), m_window.size());

    auto* dialog = new DisclaimerDialog(
        &m_window, [this] { on_accept(); }, [this] { on_cancel(); });
    m_dialog = dialog;
    dialog->setWindowTitle(DISCLAIMER_TITLE);
    // Owned by the window, so it stays with and above it; modal, so the
    // window takes no input while the notice is open; not resizable.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const QRect place = disclaimer_geometry(interior);
    dialog->setFixedSize(place.size());
    dialog->setGeometry(place);
    if (!m_icon.image().isNull()) {
        const QIcon icon(QPixmap::fromImage(m_icon.image()));
        dialog->setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus(Qt::ActiveWindowFocusReason);
}

// "I Agree": remembers the acceptance (a flag that cannot be stored only
// brings the notice back on the next start) and gives the window back its input.
void DisclaimerGate::on_accept()
{
    state::store_disclaimer_acknowledged();
    if (DisclaimerDialog* dialog = m_dialog.data()) {
        dialog->hide();
        dialog->deleteLater();
    }
    m_dialog = nullptr;
    m_window.activateWindow();
    m_window.setFocus(Qt::ActiveWindowFocusReason);
}

// "Cancel" or closing the notice: ends the program without storing anything,
// the window geometry included.
void DisclaimerGate::on_cancel()
{
    if (DisclaimerDialog* dialog = m_dialog.data()) {
        dialog->hide();
        dialog->deleteLater();
    }
    m_dialog = nullptr;
    // Destroying the window ends the event loop (see main); the close handler,
    // which stores the geometry, does not run on this path.
    m_window.hide();
    m_window.deleteLater();
}
