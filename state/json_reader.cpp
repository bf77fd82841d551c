/*
 * Reads a JSON file and hands back the members of its top-level object. read_object opens and
 * reads the file, rejects a UTF-8 BOM and any bytes that are not UTF-8, then runs Parser over the
 * decoded text. Parser is a recursive-descent reader that walks the text with a single position.
 * It keeps full members only for the top level; nested values are reduced to a kind, a size and,
 * for arrays, their string elements. quoted writes the opposite direction, a JSON string literal
 * that Parser reads back.
 */
#include "state/json_reader.h"

#include <QFile>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace state::json {

namespace {

// The saturation bounds used by saturated_integer.
constexpr qint64 INT_MAX64 = std::numeric_limits<qint64>::max();
constexpr qint64 INT_MIN64 = std::numeric_limits<qint64>::min();

// A strict JSON reader: white space only around tokens, nothing after the
// top-level value, the later of two equal keys wins. It also takes the
// tokens NaN, Infinity and -Infinity. Numbers never make the text invalid:
// a huge integer saturates, a huge real becomes infinite.
class Parser
{
public:
    // Only a reference to the text is kept, so the text must outlive the parser; read_object keeps
    // it as a local for the whole parse.
    explicit Parser(const QString& text)
        : m_text(text)
    {}

    // Gives false when the text is not valid JSON. On success `top` holds the
    // top-level value and, when it is an object, `members` its members.
    bool parse_document(Value& top, Members& members)
    {
        // White space is allowed before and after the value, but nothing else may follow it: "{}
        // x" fails.
        skip_ws();
        if (!parse_value(top, &members, 0))
            return false;
        skip_ws();
        return m_pos == m_text.size();
    }

private:
    // Limits the recursion: a value nested more than 512 levels below the top makes the text
    // invalid.
    static constexpr int MAX_DEPTH = 512;

    bool at_end() const { return m_pos >= m_text.size(); }
    // At the end it gives NUL, which matches none of the characters callers look for, so a
    // truncated text fails at the next expected token.
    char16_t peek() const { return at_end() ? u'\0' : m_text.at(m_pos).unicode(); }

    // Only the four JSON white-space characters are skipped; other Unicode spaces are left as a
    // syntax error.
    void skip_ws()
    {
        while (!at_end()) {
            const char16_t c = peek();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                break;
            ++m_pos;
        }
    }

    bool consume_word(QStringView word)
    {
        // mid clamps at the end of the text, so a short tail such as "tr" simply compares unequal.
        if (QStringView(m_text).mid(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    // `members` is filled only for the value that the caller asks about
    // (the top level); nested objects are only checked.
    bool parse_value(Value& out, Members* members, int depth)
    {
        if (depth > MAX_DEPTH || at_end())
            return false;
        const char16_t c = peek();
        if (c == u'{')
            return parse_object(out, members, depth);
        if (c == u'[')
            return parse_array(out, depth);
        if (c == u'"') {
            out.kind = Value::Kind::String;
            return parse_string(out.text);
        }
        // A word is matched without checking what follows it, so "trueX" consumes "true" and then
        // fails on the leftover "X".
        if (consume_word(u"true")) {
            out.kind = Value::Kind::Bool;
            out.boolean = true;
            return true;
        }
        if (consume_word(u"false")) {
            out.kind = Value::Kind::Bool;
            out.boolean = false;
            return true;
        }
        if (consume_word(u"null")) {
            out.kind = Value::Kind::Null;
            return true;
        }
        if (consume_word(u"NaN")) {
            out.kind = Value::Kind::Double;
            out.real = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        if (consume_word(u"Infinity")) {
            out.kind = Value::Kind::Double;
            out.real = std::numeric_limits<double>::infinity();
            return true;
        }
        // "-Infinity" must be tried before parse_number, which would otherwise take the '-' and
        // fail on the 'I'.
        if (consume_word(u"-Infinity")) {
            out.kind = Value::Kind::Double;
            out.real = -std::numeric_limits<double>::infinity();
            return true;
        }
        return parse_number(out);
    }

    bool parse_object(Value& out, Members* members, int depth)
    {
        out.kind = Value::Kind::Object;
        ++m_pos; // '{'
        // Members are gathered locally and handed out only after the closing brace, so a failed
        // object never writes partial members.
        Members seen;
        skip_ws();
        if (peek() == u'}') {
            ++m_pos;
            return true;
        }
        while (true) {
            skip_ws();
            // Every key must follow a comma, so a trailing comma as in {"a":1,} fails here.
            if (peek() != u'"')
                return false;
            QString key;
            if (!parse_string(key))
                return false;
            skip_ws();
            if (peek() != u':')
                return false;
            ++m_pos;
            skip_ws();
            Value value;
            if (!parse_value(value, nullptr, depth + 1))
                return false;
            seen.insert(key, value); // a repeated key replaces the earlier value
            skip_ws();
            if (peek() == u',') {
                ++m_pos;
                continue;
            }
            if (peek() != u'}')
                return false;
            ++m_pos;
            break;
        }
        // Size counts distinct keys: {"a":1,"a":2} has size 1, with a = 2.
        out.size = seen.size();
        if (members)
            *members = std::move(seen);
        return true;
    }

    bool parse_array(Value& out, int depth)
    {
        out.kind = Value::Kind::Array;
        ++m_pos; // '['
        skip_ws();
        if (peek() == u']') {
            ++m_pos;
            return true;
        }
        while (true) {
            skip_ws();
            Value element;
            // After a trailing comma, as in [1,], the ']' reaches parse_number and fails there.
            if (!parse_value(element, nullptr, depth + 1))
                return false;
            ++out.size;
            // String elements are collected in order, and any element of another kind clears
            // only_strings.
            if (element.kind == Value::Kind::String)
                out.strings << element.text;
            else
                out.only_strings = false;
            skip_ws();
            if (peek() == u',') {
                ++m_pos;
                continue;
            }
            if (peek() != u']')
                return false;
            ++m_pos;
            return true;
        }
    }

    // Exactly four hex digits of either case are read, giving one UTF-16 unit: "00e9" gives 0xE9.
    // Four digits always fit in 16 bits.
    bool parse_hex4(char16_t& unit)
    {
        if (m_pos + 4 > m_text.size())
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t c = m_text.at(m_pos + i).unicode();
            int digit = 0;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else
                return false;
            unit = static_cast<char16_t>(unit * 16 + digit);
        }
        m_pos += 4;
        return true;
    }

    // Expects m_pos on the opening quote. The string is appended to out, not assigned to it, and
    // parsing stops just after the closing quote.
    bool parse_string(QString& out)
    {
        ++m_pos; // opening quote
        while (true) {
            if (at_end())
                return false;
            const char16_t c = peek();
            ++m_pos;
            if (c == u'"')
                return true;
            // Raw characters below 0x20, such as a literal tab or newline, make the text invalid.
            if (c < 0x20)
                return false; // control characters must be escaped
            if (c != u'\\') {
                out.append(QChar(c));
                continue;
            }
            if (at_end())
                return false;
            const char16_t e = peek();
            ++m_pos;
            switch (e) {
            case u'"':
                out.append(u'"');
                break;
            case u'\\':
                out.append(u'\\');
                break;
            case u'/':
                out.append(u'/');
                break;
            case u'b':
                out.append(u'\b');
                break;
            case u'f':
                out.append(u'\f');
                break;
            case u'n':
                out.append(u'\n');
                break;
            case u'r':
                out.append(u'\r');
                break;
            case u't':
                out.append(u'\t');
                break;
            case u'u': {
                char16_t unit = 0;
                if (!parse_hex4(unit))
                    return false;
                out.append(QChar(unit));
                break;
            }
            // Any other escape, such as \x or \', is invalid.
            default:
                return false;
            }
        }
    }

    static bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

    // JSON number grammar: optional '-', then a lone '0' or digits without a leading zero, an
    // optional fraction and an optional exponent. A leading '+' is rejected. "01" leaves the "1"
    // unread, so it fails in the caller.
    bool parse_number(Value& out)
    {
        const qsizetype start = m_pos;
        bool negative = false;
        if (peek() == u'-') {
            negative = true;
            ++m_pos;
        }
        if (!is_digit(peek()))
            return false;
        if (peek() == u'0') {
            ++m_pos;
        } else {
            while (is_digit(peek()))
                ++m_pos;
        }
        // Marks the end of the integer digits; for a plain integer it is also the end of the
        // token.
        const qsizetype int_end = m_pos;
        bool is_real = false;
        if (peek() == u'.') {
            ++m_pos;
            if (!is_digit(peek()))
                return false;
            while (is_digit(peek()))
                ++m_pos;
            is_real = true;
        }
        if (peek() == u'e' || peek() == u'E') {
            ++m_pos;
            if (peek() == u'+' || peek() == u'-')
                ++m_pos;
            if (!is_digit(peek()))
                return false;
            while (is_digit(peek()))
                ++m_pos;
            is_real = true;
        }
        const QStringView token = QStringView(m_text).mid(start, m_pos - start);
        if (!is_real) {
            out.kind = Value::Kind::Integer;
            // The sign is cut off before the digits are passed: for "-42", start 0 and int_end 3
            // give mid(1, 2) = "42" with negative set, so -42.
            out.integer = saturated_integer(token.mid(negative ? 1 : 0, int_end - start - (negative ? 1 : 0)),
                                            negative);
            return true;
        }
        out.kind = Value::Kind::Double;
        // The token is all ASCII, so Latin-1 conversion loses nothing.
        out.real = to_double(token.toLatin1());
        return true;
    }

public:
    // Digits only; the value saturates at the ends of the qint64 range.
    static qint64 saturated_integer(QStringView digits, bool negative)
    {
        // A negative value is built downward rather than negated at the end, so INT_MIN64 is
        // reachable. "-9223372036854775808" lands on it exactly, while "9223372036854775808" fails
        // the check at its last digit (922337203685477580 > 922337203685477579) and returns
        // INT_MAX64. The digits must be ASCII 0 to 9.
        qint64 value = 0;
        for (const QChar ch : digits) {
            const int digit = ch.unicode() - u'0';
            if (!negative) {
                if (value > (INT_MAX64 - digit) / 10)
                    return INT_MAX64;
                value = value * 10 + digit;
            } else {
                if (value < (INT_MIN64 + digit) / 10)
                    return INT_MIN64;
                value = value * 10 - digit;
            }
        }
        return value;
    }

private:
    // A well-formed JSON number token. Out of range, it becomes an infinity
    // when its magnitude is too large and a signed zero when too small.
    static double to_double(const QByteArray& token)
    {
        double value = 0.0;
        const auto result = std::from_chars(token.constBegin(), token.constEnd(), value);
        // For in-range tokens the value comes from from_chars; the code below runs only when
        // from_chars reports an error.
        if (result.ec == std::errc())
            return value;
        const bool negative = token.startsWith('-');
        // Decimal exponent of the leading significant digit decides the direction.
        qsizetype e_pos = token.indexOf('e');
        if (e_pos < 0)
            e_pos = token.indexOf('E');
        const QByteArray mantissa = token.left(e_pos < 0 ? token.size() : e_pos);
        long long exponent = 0;
        if (e_pos >= 0) {
            const QByteArray exp_text = token.mid(e_pos + 1);
            const bool exp_negative = exp_text.startsWith('-');
            for (const char ch : exp_text) {
                if (ch < '0' || ch > '9')
                    continue;
                // Exponent digits stop adding once the exponent nears a billion, which is enough
                // to decide the direction without overflowing.
                if (exponent < 1'000'000'000)
                    exponent = exponent * 10 + (ch - '0');
            }
            if (exp_negative)
                exponent = -exponent;
        }
        const qsizetype dot = mantissa.indexOf('.');
        const qsizetype first_nonzero = [&] {
            for (qsizetype i = 0; i < mantissa.size(); ++i) {
                if (mantissa.at(i) >= '1' && mantissa.at(i) <= '9')
                    return i;
            }
            return qsizetype(-1);
        }();
        if (first_nonzero < 0)
            return negative ? -0.0 : 0.0;
        const qsizetype int_digits_end = dot < 0 ? mantissa.size() : dot;
        // The result is the decimal position of the leading digit. "1e400" gives 400 + 1 = 401, so
        // it is infinite; "0.00012e-400" has its first nonzero digit at index 5 after the dot at
        // 1, so -400 - 3 = -403, which gives zero.
        const long long magnitude = first_nonzero < int_digits_end
                                        ? exponent + (int_digits_end - first_nonzero)
                                        : exponent - (first_nonzero - int_digits_end - 1);
        if (magnitude > 0)
            return negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        return negative ? -0.0 : 0.0;
    }

    // The text is borrowed; see the constructor.
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

// Any failure to open or read, a BOM, invalid UTF-8 or invalid JSON gives Unreadable. Valid JSON
// whose top-level value is not an object gives NotAnObject. Members are written only once a
// top-level object has closed, so text after that object still gives Unreadable with members
// already filled.
ReadResult read_object(const QString& path, Members& members)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadResult::Unreadable;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return ReadResult::Unreadable;
    // hasError after decoding turns any invalid UTF-8 sequence into a rejection rather than
    // replacement characters.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return ReadResult::Unreadable;
    Value top;
    Parser parser(text);
    if (!parser.parse_document(top, members))
        return ReadResult::Unreadable;
    return top.kind == Value::Kind::Object ? ReadResult::Object : ReadResult::NotAnObject;
}

// Exposes the parser's saturating conversion to callers outside this file.
qint64 saturated_integer(QStringView digits, bool negative)
{
    return Parser::saturated_integer(digits, negative);
}

QString quoted(const QString& text)
{
    QString out = u"\""_s;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += u"\\\""_s;
            break;
        case u'\\':
            out += u"\\\\"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                out += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

} // namespace state::json
