#pragma once

// The first-run notice over the main window: shown unless it was accepted
// before; "I Agree" remembers the acceptance and gives the window back its
// input, "Cancel" or closing the notice ends the program without storing
// anything.

#include "app/disclaimer_dialog.h"

#include <QPointer>

class QWidget;
class WindowIcon;

class DisclaimerGate
{
public:
    // `window` is the main window the notice stands over; `icon` the icon it
    // carries too.
    DisclaimerGate(QWidget& window, const WindowIcon& icon);

    // Shows the notice unless it was accepted before.
    void show_if_needed();
    // Builds and shows the notice over the window, or raises the one open.
    void open_dialog();

    // The notice while it is open, else null.
    DisclaimerDialog* dialog() const;

private:
    void on_accept();
    void on_cancel();

    QWidget& m_window;
    const WindowIcon& m_icon;
    QPointer<DisclaimerDialog> m_dialog;
};
