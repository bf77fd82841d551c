#include "app/window_icon.h"

#include "app/icon_lookup.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QOperatingSystemVersion>
#include <QPixmap>
#include <QWidget>

namespace {

// Loads `path` as an image; a null image when the file cannot be read or its
// format is not one Qt's image readers know.
QImage load_image(const QString& path)
{
    QImageReader reader(path);
    // Left to find the format itself, the reader loads every image format
    // plugin to ask whether it knows the content (and the libraries those
    // plugins use), which costs the window's start more than decoding the
    // icon. A file that begins as every PNG file does goes straight to the
    // built-in PNG reader, the one that reads it in the end either way; any
    // other file is still recognised by its content.
    static constexpr char png_signature[] = "\x89PNG\r\n\x1a\n";
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.peek(8) == QByteArrayView(png_signature, 8)) {
        reader.setFormat("png");
        reader.setAutoDetectImageFormat(false);
    }
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

WindowIcon::WindowIcon(QWidget& window)
    : m_window(window)
{}

void WindowIcon::set_window_icon()
{
    apply(icon_lookup::candidate_dirs());
}

void WindowIcon::apply(const QStringList& dirs)
{
    const icon_lookup::IconFiles files = icon_lookup::find_icon_files(dirs);

    // Sets `image` on this window and as the default of later windows.
    const auto apply_photo = [this](const QString& path) {
        const QImage image = load_image(path);
        if (image.isNull()) {
            m_image = QImage();
            return false;
        }
        const QIcon icon(QPixmap::fromImage(image));
        m_window.setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
        m_image = image;
        return true;
    };

    if (QOperatingSystemVersion::currentType() != QOperatingSystemVersion::Windows) {
        if (files.photo && apply_photo(*files.photo))
            return;
        if (files.bitmap)
            apply_photo(*files.bitmap); // usable where an image reader knows the format (.ico does)
        return;
    }
    QIcon bitmap_icon;
    if (files.bitmap) {
        // The .ico file's own small sizes serve the title bar and the task bar.
        bitmap_icon = QIcon(*files.bitmap);
        if (!bitmap_icon.isNull()) {
            m_window.setWindowIcon(bitmap_icon);
            QApplication::setWindowIcon(bitmap_icon);
        }
    }
    if (files.photo && apply_photo(*files.photo) && !bitmap_icon.isNull()) {
        // Keep the bitmap's sizes beside the photo rather than scaling the photo down.
        QIcon both = bitmap_icon;
        both.addPixmap(QPixmap::fromImage(m_image));
        m_window.setWindowIcon(both);
        QApplication::setWindowIcon(both);
    }
}
