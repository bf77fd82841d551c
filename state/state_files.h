#pragma once

// The small JSON files kept in the per-user directory ~/.pellucar_tessoran:
// whether the first-run notice was accepted, the main window's geometry, and
// the window's settings (settings.json). Every failure falls back to the plain
// negative result without a word: none of these functions throws.

#include <QString>
#include <QStringList>

#include <optional>

namespace state {

struct WindowState
{
    qint64 width = 0;
    qint64 height = 0;
    qint64 x = 0;
    qint64 y = 0;
};

// The per-user directory, after an attempt to create it: where the state
// files are, and where the rest of the program keeps its own (the undo
// journals).
QString config_dir();

// The state files' own names for the directory and for their paths (the rest
// of the program asks config_dir()).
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

// The files of a library's own that Cleanup can keep: licences and
// attributions, material and scene definitions, metadata.
inline const QStringList DEFAULT_LIBRARY_FILES = {
    QStringLiteral("LICENSE*"),     QStringLiteral("LICENCE*"), QStringLiteral("COPYING*"),
    QStringLiteral("attribution*"), QStringLiteral("credits*"), QStringLiteral("*.mtlx"),
    QStringLiteral("*.mtl"),        QStringLiteral("*.usd"),    QStringLiteral("*.usda"),
    QStringLiteral("*.usdc"),       QStringLiteral("*.usdz"),   QStringLiteral("*.blend"),
    QStringLiteral("*.sbsar"),      QStringLiteral("*.sbs"),    QStringLiteral("*.mat"),
    QStringLiteral("*.material"),   QStringLiteral("*.tres"),   QStringLiteral("*.fbx"),
    QStringLiteral("*.obj"),        QStringLiteral("*.gltf"),   QStringLiteral("*.glb"),
    QStringLiteral("*.json"),       QStringLiteral("*.xmp"),
};

// The window's remembered choices and the lists a studio may edit, all in
// settings.json. Members the file lacks, or holds in another form, take their
// defaults; saving keeps every member it knows.
struct Settings
{
    bool extended_detection = false;
    // "Keep licences and material files" for Cleanup.
    bool keep_library_files = false;
    // The names of the files a library keeps (wildcards, letter case
    // ignored). Written out in full, so that a studio can edit the list.
    QStringList library_files = DEFAULT_LIBRARY_FILES;
    // The "Map names" drop-down: the scheme's name. Written only when it is
    // not the default, so the file of a user who never chose one stays as it was.
    QString map_names = QStringLiteral("tessoran");
};

Settings load_settings();
void save_settings(const Settings& settings);

} // namespace state
