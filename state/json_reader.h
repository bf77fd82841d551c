#pragma once

// The JSON reader of the state files.
//
// QJsonDocument is not used: it rejects a whole document for a number out of
// the range of a double (1e400) and reads a huge integer as an inexact double,
// while a state file with such a value must still give its other members (and
// a saturated whole number). So this reader never fails on a number: a huge
// integer saturates to the qint64 range, a huge real becomes infinite, and
// NaN, Infinity and -Infinity are taken as tokens.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace state::json {

// One member value of the top-level object, reduced to what the readers need.
// Integers of any magnitude are held saturated to the qint64 range; numbers
// with a fraction or an exponent are doubles and may be infinite or NaN.
struct Value
{
    enum class Kind
    {
        Null,
        Bool,
        Integer,
        Double,
        String,
        Array,
        Object
    };
    Kind kind = Kind::Null;
    bool boolean = false;
    qint64 integer = 0;
    double real = 0.0;
    QString text;
    qsizetype size = 0; // element or member count of an array or object
    // An array: its string elements, in order, and whether it holds nothing else.
    QStringList strings;
    bool only_strings = true;
};

using Members = QHash<QString, Value>;

enum class ReadResult
{
    Unreadable,
    NotAnObject,
    Object
};

// Reads the whole file as UTF-8 and parses it. A missing or unreadable file,
// bytes that are not UTF-8, a leading byte-order mark and invalid JSON are all
// unreadable.
ReadResult read_object(const QString& path, Members& members);

// The value of ASCII `digits`, negated when `negative`, saturated to the
// range of qint64.
qint64 saturated_integer(QStringView digits, bool negative);

// `text` as a JSON string, quotes included, for the state files this
// library writes (presets.json, settings.json).
QString quoted(const QString& text);

} // namespace state::json
