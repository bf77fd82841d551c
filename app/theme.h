#pragma once

// The program's look: the dark palette, the shared fonts and the style sheet
// of the main window's controls.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;

namespace theme {

// The colours every styled control takes its colours from.
namespace colors {
inline const QColor bg_main{0x09, 0x0C, 0x10};
inline const QColor bg_panel{0x16, 0x1B, 0x22};
inline const QColor fg_text{0xC9, 0xD1, 0xD9};
inline const QColor accent{0x00, 0xE5, 0xFF};
inline const QColor accent_hover{0x66, 0xF0, 0xFF};
inline const QColor accent_text{0x05, 0x0A, 0x0F};
inline const QColor secondary{0x30, 0x36, 0x3D};
} // namespace colors

// The window's two font families, each followed by the installed faces that
// stand in for it where it is missing, in order of preference: "Segoe UI" for
// text, "Consolas" for the log.
QStringList sans_families();
QStringList mono_families();

// Font sizes are pixels. Each font asks for the first installed family of its
// list; where none is installed, for the first name, and the platform's font
// substitution picks a similar face.
QFont base_font();   // Segoe UI 14
QFont small_font();  // Segoe UI 11
QFont header_font(); // Segoe UI 14 bold
QFont title_font();  // Segoe UI 15 bold
QFont log_font();    // Consolas 13, a fixed-pitch face where Consolas is missing

// Fusion with the dark palette and the program's check box and radio button
// indicators. Safe to call before any window exists; failures leave Qt's defaults.
void apply_dark_theme(QApplication& app);

// The style sheet of the main window's controls (panels, entries, outlined
// buttons, scroll areas). Controls pick their rule through the dynamic
// property "kind".
QString window_style_sheet();

} // namespace theme
