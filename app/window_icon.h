#pragma once

// The program's icon on the main window: the first usable icon files found
// beside the program, set on the window and as the default of later windows.
// Never lets a failure out: without usable files the window keeps the
// toolkit's default icon.

#include <QImage>
#include <QStringList>

class QWidget;

class WindowIcon
{
public:
    explicit WindowIcon(QWidget& window);

    // Applies the icon files found where the program looks for them.
    void set_window_icon();
    // Applies the first usable icon files found in `dirs`, searched in order.
    void apply(const QStringList& dirs);

    // The photo image applied, or a null image when none could be loaded.
    const QImage& image() const { return m_image; }

private:
    QWidget& m_window;
    QImage m_image;
};
