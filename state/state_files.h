#pragma once

// The small JSON files kept in the per-user directory ~/.pellucar_tessoran:
// whether the first-run notice was accepted, the main window's geometry, and
// the window's settings (settings.json). Every failure falls back to the plain
// negative result without a word.

#include <QString>

#include <optional>

namespace state {

struct WindowState
{
    qint64 width = 0;
    qint64 height = 0;
    qint64 x = 0;
    qint64 y = 0;
};

// The per-user directory, after an attempt to create it.
QString _get_config_dir();
QString _get_disclaimer_flag_path();
QString _get_window_state_path();
QString _get_settings_path();
// The studio's own map words (map_rules.json), which the user writes by hand.
QString map_rules_path();

bool has_acknowledged_disclaimer();
void store_disclaimer_acknowledged();

std::optional<WindowState> load_window_state();
void save_window_state(qint64 width, qint64 height, qint64 x, qint64 y);

// Whether "Extended map detection" was ticked when the window last closed or
// the box last changed.
bool load_extended_detection();
void save_extended_detection(bool extended);

} // namespace state
