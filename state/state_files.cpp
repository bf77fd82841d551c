/*
 * Locates the per-user state directory under the home folder and reads and writes the small state
 * files there: the disclaimer flag, the window geometry and the settings. Reading goes through
 * json::read_object, and a file that does not read as a JSON object gives the defaults. is_set and
 * whole_number take values leniently, so a value of an unexpected kind may still give something.
 * Writing builds the JSON text by hand and replaces the file through write_state_file, which
 * ignores every failure.
 */
#include "state/state_files.h"

#include "state/json_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <limits>

namespace state {

using namespace Qt::StringLiterals;

namespace {

using json::Members;
using json::ReadResult;
using json::Value;

const QString CONFIG_DIR_NAME = QStringLiteral(".pellucar_tessoran");
const QString DISCLAIMER_FILE_NAME = QStringLiteral("disclaimer_state.json");
const QString WINDOW_FILE_NAME = QStringLiteral("window_state.json");
const QString SETTINGS_FILE_NAME = QStringLiteral("settings.json");
const QString MAP_RULES_FILE_NAME = QStringLiteral("map_rules.json");
const QString EXTENDED_DETECTION_KEY = QStringLiteral("extended_map_detection");
const QString KEEP_LIBRARY_FILES_KEY = QStringLiteral("keep_library_files");
const QString LIBRARY_FILES_KEY = QStringLiteral("library_files");
const QString MAP_NAMES_KEY = QStringLiteral("map_names");

constexpr qint64 INT_MAX64 = std::numeric_limits<qint64>::max();
constexpr qint64 INT_MIN64 = std::numeric_limits<qint64>::min();

// Truth of a value: null, false, 0, 0.0, an empty text and an empty list or object are unset;
// everything else is set.
bool is_set(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Null:
        return false;
    case Value::Kind::Bool:
        return value.boolean;
    case Value::Kind::Integer:
        return value.integer != 0;
    case Value::Kind::Double:
        return value.real != 0.0; // NaN counts as set
    case Value::Kind::String:
        return !value.text.isEmpty();
    case Value::Kind::Array:
    case Value::Kind::Object:
        return value.size > 0;
    }
    return false;
}

// Whole number of a string: optional white space, an optional sign, ASCII
// digits, optional white space.
std::optional<qint64> whole_number_of_text(const QString& text)
{
    // Trace: " -12 " trims to "-12", the sign comes off and the digits give -12; "+", "1.5" and
    // "12a" give nothing. Digits beyond the qint64 range saturate.
    QStringView rest = QStringView(text).trimmed();
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    if (rest.isEmpty())
        return std::nullopt;
    for (const QChar ch : rest) {
        if (ch.unicode() < u'0' || ch.unicode() > u'9')
            return std::nullopt;
    }
    return json::saturated_integer(rest, negative);
}

std::optional<qint64> whole_number(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Integer:
        return value.integer;
    case Value::Kind::Bool:
        return value.boolean ? 1 : 0;
    // A finite double is cut toward zero, e.g. 3.9 gives 3 and -3.9 gives -3; 1e19 gives the
    // largest qint64. Infinity and NaN give nothing.
    case Value::Kind::Double: {
        if (!std::isfinite(value.real))
            return std::nullopt;
        const double truncated = std::trunc(value.real);
        // 2^63 is exact as a double; anything at or beyond it saturates.
        if (truncated >= 9223372036854775808.0)
            return INT_MAX64;
        // -2^63 is itself the smallest qint64, so this branch gives its exact value.
        if (truncated <= -9223372036854775808.0)
            return INT_MIN64;
        return static_cast<qint64>(truncated);
    }
    case Value::Kind::String:
        return whole_number_of_text(value.text);
    case Value::Kind::Null:
    case Value::Kind::Array:
    case Value::Kind::Object:
        return std::nullopt;
    }
    return std::nullopt;
}

// Replaces the file with `bytes`; every failure ends the write silently.
void write_state_file(const QString& path, const QByteArray& bytes)
{
    // The old contents are truncated at open, and nothing reports a failed write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(bytes);
    file.close();
}

} // namespace

// Makes the directory on each call, so every path getter below also creates it.
QString _get_config_dir()
{
    const QString dir = QDir(QDir::homePath()).filePath(CONFIG_DIR_NAME);
    QDir().mkpath(dir); // a failure only means the readers find nothing
    return dir;
}

QString config_dir()
{
    return _get_config_dir();
}

QString _get_disclaimer_flag_path()
{
    return QDir(_get_config_dir()).filePath(DISCLAIMER_FILE_NAME);
}

QString _get_window_state_path()
{
    return QDir(_get_config_dir()).filePath(WINDOW_FILE_NAME);
}

QString _get_settings_path()
{
    return QDir(_get_config_dir()).filePath(SETTINGS_FILE_NAME);
}

QString map_rules_path()
{
    // Only read, never written: the directory is not made for it.
    return QDir(QDir(QDir::homePath()).filePath(CONFIG_DIR_NAME)).filePath(MAP_RULES_FILE_NAME);
}

bool has_acknowledged_disclaimer()
{
    Members members;
    if (json::read_object(_get_disclaimer_flag_path(), members) != ReadResult::Object)
        return false;
    const auto it = members.constFind(QStringLiteral("disclaimer_acknowledged"));
    // Any set value counts, e.g. true, 1 or "yes"; a missing member, false, 0 or "" does not.
    return it != members.constEnd() && is_set(*it);
}

void store_disclaimer_acknowledged()
{
    write_state_file(_get_disclaimer_flag_path(), QByteArrayLiteral("{\"disclaimer_acknowledged\": true}"));
}

std::optional<WindowState> load_window_state()
{
    Members members;
    if (json::read_object(_get_window_state_path(), members) != ReadResult::Object)
        return std::nullopt;
    // Every member present must convert to a whole number, or the whole state is refused, e.g.
    // "x": null. {"width": "800", "height": 600.7} gives 800 by 600 at 0, 0.
    qint64 numbers[4] = {};
    const QString keys[4] = {QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("x"),
                             QStringLiteral("y")};
    for (int i = 0; i < 4; ++i) {
        const auto it = members.constFind(keys[i]);
        if (it == members.constEnd())
            continue; // a missing member counts as 0
        const std::optional<qint64> number = whole_number(*it);
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    // Only the size must be positive; x and y may be zero or negative.
    if (numbers[0] <= 0 || numbers[1] <= 0)
        return std::nullopt;
    return WindowState{numbers[0], numbers[1], numbers[2], numbers[3]};
}

void save_window_state(qint64 width, qint64 height, qint64 x, qint64 y)
{
    const QString text = QStringLiteral("{\"width\": %1, \"height\": %2, \"x\": %3, \"y\": %4}")
                             .arg(width)
                             .arg(height)
                             .arg(x)
                             .arg(y);
    write_state_file(_get_window_state_path(), text.toUtf8());
}

Settings load_settings()
{
    Settings settings;
    Members members;
    if (json::read_object(_get_settings_path(), members) != ReadResult::Object)
        return settings;
    // Settings take only exact kinds: a flag written as 1 or "true" is ignored and the default
    // stays.
    auto flag = [&members](const QString& key, bool& field) {
        const auto it = members.constFind(key);
        if (it != members.constEnd() && it->kind == Value::Kind::Bool)
            field = it->boolean;
    };
    flag(EXTENDED_DETECTION_KEY, settings.extended_detection);
    flag(KEEP_LIBRARY_FILES_KEY, settings.keep_library_files);
    const auto list = members.constFind(LIBRARY_FILES_KEY);
    // A list with any element that is not a text is ignored as a whole.
    if (list != members.constEnd() && list->kind == Value::Kind::Array && list->only_strings)
        settings.library_files = list->strings;
    const auto map_names = members.constFind(MAP_NAMES_KEY);
    if (map_names != members.constEnd() && map_names->kind == Value::Kind::String &&
        !map_names->text.isEmpty())
        settings.map_names = map_names->text;
    return settings;
}

void save_settings(const Settings& settings)
{
    QString text =
        u"{\"%1\": %2"_s.arg(EXTENDED_DETECTION_KEY, settings.extended_detection ? u"true"_s : u"false"_s);
    text +=
        u", \"%1\": %2"_s.arg(KEEP_LIBRARY_FILES_KEY, settings.keep_library_files ? u"true"_s : u"false"_s);
    QStringList items;
    for (const QString& item : settings.library_files)
        items << json::quoted(item);
    text += u", \"%1\": [%2]"_s.arg(LIBRARY_FILES_KEY, items.join(u", "_s));
    // Written only when it differs from the default, so an unchanged default is not fixed in the
    // file.
    if (settings.map_names != Settings().map_names)
        text += u", \"%1\": %2"_s.arg(MAP_NAMES_KEY, json::quoted(settings.map_names));
    text += u'}';
    write_state_file(_get_settings_path(), text.toUtf8());
}

bool load_extended_detection()
{
    return load_settings().extended_detection;
}

void save_extended_detection(bool extended)
{
    // Read, change, write: the other settings stay as read, and a file that did not read as an
    // object is rewritten with the defaults plus this flag.
    Settings settings = load_settings();
    settings.extended_detection = extended;
    save_settings(settings);
}

} // namespace state
