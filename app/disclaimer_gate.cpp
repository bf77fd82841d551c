#include "app/disclaimer_dialog.h"
#include "app/tessoran_app.h"

#include "state/state_files.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

// Shows the first-run notice unless it was accepted before.
void TessoranApp::_show_disclaimer_if_needed()
{
    bool accepted = false;
    try {
        accepted = state::has_acknowledged_disclaimer();
    } catch (...) {
        accepted = false;
    }
    if (!accepted)
        _open_disclaimer_dialog();
}

// Builds and shows the notice over the window, or raises the one already open.
void TessoranApp::_open_disclaimer_dialog()
{
    if (_disclaimer_window) {
        _disclaimer_window->raise();
        _disclaimer_window->activateWindow();
        return;
    }

    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The window's interior: its top-left corner on the screen and its size.
    const QRect interior(mapToGlobal(QPoint(0, 0)), size());

    auto* dialog = new DisclaimerDialog(
        this, [this] { _on_disclaimer_accept(); }, [this] { _on_disclaimer_cancel(); });
    _disclaimer_window = dialog;
    dialog->setWindowTitle(DISCLAIMER_TITLE);
    // Owned by this window, so it stays with and above it; modal, so the
    // window takes no input while the notice is open; not resizable.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const QRect place = disclaimer_geometry(interior);
    dialog->setFixedSize(place.size());
    dialog->setGeometry(place);
    if (!_icon_image.isNull()) {
        const QIcon icon(QPixmap::fromImage(_icon_image));
        dialog->setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus(Qt::ActiveWindowFocusReason);
}

// "I Agree": remembers the acceptance and gives the window back its input.
void TessoranApp::_on_disclaimer_accept()
{
    try {
        state::store_disclaimer_acknowledged();
    } catch (...) {
        // The notice comes back on the next start; nothing else changes.
    }
    if (DisclaimerDialog* dialog = _disclaimer_window.data()) {
        dialog->hide();
        dialog->deleteLater();
    }
    _disclaimer_window = nullptr;
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

// "Cancel" or closing the notice: ends the program without storing anything,
// the window geometry included.
void TessoranApp::_on_disclaimer_cancel()
{
    if (DisclaimerDialog* dialog = _disclaimer_window.data()) {
        dialog->hide();
        dialog->deleteLater();
    }
    _disclaimer_window = nullptr;
    // Destroying the window ends the event loop (see main); the close handler,
    // which stores the geometry, does not run on this path.
    hide();
    deleteLater();
}
