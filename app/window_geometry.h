#pragma once

// The window geometry text "{width}x{height}+{x}+{y}": the window's inner size
// and the screen position of its frame's top-left corner.

#include "state/state_files.h"

#include <QString>

#include <optional>

namespace window_geometry {

struct Geometry
{
    qint64 width = 0;
    qint64 height = 0;
    qint64 x = 0;
    qint64 y = 0;

    QString text() const;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

// The geometry to open with on a screen of the given size: the stored one
// clamped to the screen, or, without one, half the screen's width and three
// quarters of its height, centred. Never below `min_width` x `min_height`.
Geometry initial_geometry(qint64 screen_width,
                          qint64 screen_height,
                          const std::optional<state::WindowState>& stored,
                          qint64 min_width,
                          qint64 min_height);

// Reads a geometry text from its start; text after a match is ignored.
// Nothing when it does not match (an offset counted from the right or bottom
// edge, for example).
std::optional<Geometry> parse(const QString& text);

} // namespace window_geometry
