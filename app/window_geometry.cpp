/*
 * Converts window geometry to and from the "WxH+X+Y" text, and picks the geometry the window opens
 * with on a given screen. A stored state is clamped to the screen; without one, a default size is
 * centred. floor_div serves only the default layout.
 */
#include "app/window_geometry.h"

#include <QRegularExpression>

#include <algorithm>

namespace window_geometry {

namespace {

// Division rounding toward minus infinity, so that a window wider than the
// screen is centred with a negative offset.
qint64 floor_div(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // C++ division truncates toward zero, so a nonzero remainder with operands of opposite signs
    // needs one step down: -7 / 2 gives -3 with remainder -1, and becomes -4.
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

} // namespace

QString Geometry::text() const
{
    return QStringLiteral("%1x%2+%3+%4").arg(width).arg(height).arg(x).arg(y);
}

Geometry initial_geometry(qint64 screen_width,
                          qint64 screen_height,
                          const std::optional<state::WindowState>& stored,
                          qint64 min_width,
                          qint64 min_height)
{
    Geometry g;
    if (stored) {
        // The minimum is applied last, so it wins over the screen: a stored width of 1500 on an
        // 800-wide screen with min_width 1000 ends at 1000.
        g.width = std::max(min_width, std::min(stored->width, screen_width));
        g.height = std::max(min_height, std::min(stored->height, screen_height));
        // The inner max keeps the upper bound at zero when the window is wider than the screen, so
        // a stored window is never placed at a negative offset.
        g.x = std::max<qint64>(0, std::min(stored->x, std::max<qint64>(0, screen_width - g.width)));
        g.y = std::max<qint64>(0, std::min(stored->y, std::max<qint64>(0, screen_height - g.height)));
    } else {
        g.width = std::max(min_width, std::min(floor_div(screen_width, 2), screen_width));
        g.height = std::max(min_height, std::min(floor_div(screen_height * 3, 4), screen_height));
        // A 1920-wide screen gives width 960 and x 480; with min_width 1200 on a 1000-wide screen,
        // x is floor_div(-200, 2) = -100.
        g.x = floor_div(screen_width - g.width, 2);
        g.y = floor_div(screen_height - g.height, 2);
    }
    return g;
}

std::optional<Geometry> parse(const QString& text)
{
    // Width and height take no sign; each offset may carry one leading minus.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)x([0-9]+)\\+(-?[0-9]+)\\+(-?[0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    Geometry g;
    bool ok[4] = {};
    g.width = match.captured(1).toLongLong(&ok[0]);
    g.height = match.captured(2).toLongLong(&ok[1]);
    g.x = match.captured(3).toLongLong(&ok[2]);
    g.y = match.captured(4).toLongLong(&ok[3]);
    // Digits the pattern accepts can still overflow qint64, and toLongLong then reports failure,
    // so an over-long number gives nothing rather than a wrong value.
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) {
        return std::nullopt;
    }
    return g;
}

} // namespace window_geometry
