/*
 * Parses hand-written JSON into a tree of Node values that keeps the line and column of every
 * value and key, and stops at the first mistake with a TreeError saying where and what.
 * decode_utf8 first turns the file's bytes into text, giving the place of a bad byte. parse_tree
 * then runs a TreeParser over that text: value dispatches on the first character to object, array,
 * string, number or a literal, and every step moves through advance so that m_place stays in step
 * with m_pos.
 */
#include "state/json_tree.h"

#include <QByteArray>

#include <cstdint>

namespace state::json {

namespace {

// Counts container levels from the top value at depth 0, so 64 nested objects or lists are read
// and the 65th, at depth 64, is refused; this bounds the recursion of value, object and array.
constexpr int MAX_DEPTH = 64;

class TreeParser
{
public:
    explicit TreeParser(QStringView text)
        : m_text(text)
    {}

    // White space is allowed around the single top value; anything left over is a mistake placed
    // at its first character.
    std::variant<Node, TreeError> run()
    {
        skip_ws();
        Node top;
        if (!value(top, 0))
            return m_error;
        skip_ws();
        if (!at_end())
            return fail(QStringLiteral("unexpected %1 after the end of the document").arg(describe_here()));
        return top;
    }

private:
    bool at_end() const { return m_pos >= m_text.size(); }
    // Gives U+0000 at the end, which none of the grammar tests accept, so callers can peek without
    // testing at_end first.
    char16_t peek() const { return at_end() ? u'\0' : m_text.at(m_pos).unicode(); }

    // Moves one unit on, keeping the line and column.
    void advance()
    {
        // A high surrogate followed by a low one leaves the column alone, so the pair counts once,
        // when the low unit is passed; a lone high surrogate counts by itself. A newline starts
        // column 1 of the next line.
        const char16_t c = m_text.at(m_pos).unicode();
        ++m_pos;
        if (c == u'\n') {
            ++m_place.line;
            m_place.column = 1;
        } else if (!QChar::isHighSurrogate(c) || at_end() || !QChar::isLowSurrogate(peek())) {
            ++m_place.column;
        }
    }

    void skip_ws()
    {
        while (!at_end()) {
            const char16_t c = peek();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                break;
            advance();
        }
    }

    QString describe_here() const
    {
        if (at_end())
            return QStringLiteral("end of the file");
        const char16_t c = peek();
        // A control character is named by its four-digit hexadecimal code because printing it in
        // quotes would not show it; any other character is quoted, both units of a surrogate pair
        // together.
        if (c < 0x20)
            return QStringLiteral("control character U+%1").arg(int(c), 4, 16, QLatin1Char('0')).toUpper();
        return u'\'' + m_text.mid(m_pos, QChar::isHighSurrogate(c) ? 2 : 1).toString() + u'\'';
    }

    TreeError fail(const QString& message)
    {
        m_error = {m_place, message};
        return m_error;
    }
    bool error(const QString& message)
    {
        fail(message);
        return false;
    }

    bool literal(QStringView word)
    {
        // mid clips at the end of the text, so a short rest simply does not match. A word followed
        // by letters, as in truex, is still taken, and the caller then reports the x.
        if (m_text.mid(m_pos, word.size()) != word)
            return false;
        for (qsizetype i = 0; i < word.size(); ++i)
            advance();
        return true;
    }

    bool value(Node& node, int depth)
    {
        node.place = m_place;
        const char16_t c = peek();
        if (c == u'{')
            return object(node, depth);
        if (c == u'[')
            return array(node, depth);
        if (c == u'"') {
            node.kind = Node::Kind::String;
            return string(node.text);
        }
        // A minus sign or a digit starts a number; number checks the full form, so a lone '-'
        // fails with a message about the digit after it.
        if (c == u'-' || (c >= u'0' && c <= u'9')) {
            node.kind = Node::Kind::Number;
            return number(node.text);
        }
        if (literal(u"true")) {
            node.kind = Node::Kind::Bool;
            node.boolean = true;
            return true;
        }
        if (literal(u"false")) {
            node.kind = Node::Kind::Bool;
            return true;
        }
        if (literal(u"null")) {
            node.kind = Node::Kind::Null;
            return true;
        }
        if (c == u'\'')
            return error(QStringLiteral("texts are written in double quotes (\"...\"), not single ones"));
        return error(QStringLiteral("expected a value (an object, list, text, number, true, false or null), "
                                    "found %1")
                         .arg(describe_here()));
    }

    bool object(Node& node, int depth)
    {
        // The depth test comes before the bracket is consumed, so the error is placed at that
        // bracket.
        if (depth >= MAX_DEPTH)
            return error(QStringLiteral("nested deeper than %1 levels").arg(MAX_DEPTH));
        node.kind = Node::Kind::Object;
        advance(); // {
        skip_ws();
        if (peek() == u'}') {
            advance();
            return true;
        }
        // Entered right after '{' with a member to read, or right after a comma; an immediate '}'
        // was handled above, so a '}' here can only follow a comma.
        for (;;) {
            if (peek() != u'"')
                return error(
                    at_end() || peek() != u'}'
                        ? QStringLiteral("expected a key in double quotes, found %1").arg(describe_here())
                        : QStringLiteral("a comma before '}' ends nothing: remove it"));
            Node::Member member;
            member.key_place = m_place;
            if (!string(member.key))
                return false;
            // Each new key is compared with every earlier key of this object, so readers of the
            // tree never meet a repeated key. The place is moved back to the second key so the
            // message points there and cites the first.
            for (const Node::Member& other : node.members) {
                if (other.key == member.key) {
                    m_place = member.key_place;
                    return error(
                        QStringLiteral("the key \"%1\" is given twice in this object (first at line %2, "
                                       "column %3)")
                            .arg(member.key)
                            .arg(other.key_place.line)
                            .arg(other.key_place.column));
                }
            }
            skip_ws();
            if (peek() != u':')
                return error(QStringLiteral("expected ':' after the key \"%1\", found %2")
                                 .arg(member.key, describe_here()));
            advance();
            skip_ws();
            if (!value(member.value, depth + 1))
                return false;
            node.members.push_back(std::move(member));
            skip_ws();
            if (peek() == u',') {
                advance();
                skip_ws();
                continue;
            }
            if (peek() == u'}') {
                advance();
                return true;
            }
            return error(QStringLiteral("expected ',' or '}' after a member, found %1").arg(describe_here()));
        }
    }

    bool array(Node& node, int depth)
    {
        if (depth >= MAX_DEPTH)
            return error(QStringLiteral("nested deeper than %1 levels").arg(MAX_DEPTH));
        node.kind = Node::Kind::Array;
        advance(); // [
        skip_ws();
        if (peek() == u']') {
            advance();
            return true;
        }
        for (;;) {
            // An immediate ']' was handled above, so a ']' here follows a comma.
            if (peek() == u']')
                return error(QStringLiteral("a comma before ']' ends nothing: remove it"));
            Node item;
            if (!value(item, depth + 1))
                return false;
            node.items.push_back(std::move(item));
            skip_ws();
            if (peek() == u',') {
                advance();
                skip_ws();
                continue;
            }
            if (peek() == u']') {
                advance();
                return true;
            }
            return error(
                QStringLiteral("expected ',' or ']' after an element, found %1").arg(describe_here()));
        }
    }

    // Reads exactly four hexadecimal digits of either case into one UTF-16 unit, e.g. 00e9 gives
    // 0x00E9; a character beyond the 16-bit range takes two escapes, each appending one surrogate
    // unit.
    bool hex4(char16_t& unit)
    {
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t c = peek();
            int digit = -1;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            if (digit < 0)
                return error(QStringLiteral("expected four hexadecimal digits after \\u, found %1")
                                 .arg(describe_here()));
            unit = char16_t(unit * 16 + digit);
            advance();
        }
        return true;
    }

    bool string(QString& out)
    {
        // Called with peek at the opening quote. Raw characters are copied one unit at a time,
        // surrogate pairs included; escapes are replaced by what they stand for.
        advance(); // "
        for (;;) {
            if (at_end())
                return error(QStringLiteral("a text is not closed with '\"'"));
            const char16_t c = peek();
            if (c == u'"') {
                advance();
                return true;
            }
            // Characters below U+0020 must be escaped in JSON; a raw newline gets its own message
            // since it means the closing quote is missing on that line.
            if (c < 0x20)
                return error(c == u'\n'
                                 ? QStringLiteral("a text is not closed with '\"' before the end of the line")
                                 : QStringLiteral("a control character inside a text must be escaped"));
            if (c != u'\\') {
                out += QChar(c);
                advance();
                continue;
            }
            advance();
            const char16_t e = peek();
            switch (e) {
            case u'"':
            case u'\\':
            case u'/':
                out += QChar(e);
                break;
            case u'b':
                out += u'\b';
                break;
            case u'f':
                out += u'\f';
                break;
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u't':
                out += u'\t';
                break;
            // hex4 consumes the four digits itself, so continue skips the advance that the
            // one-character escapes need after the switch.
            case u'u': {
                advance();
                char16_t unit = 0;
                if (!hex4(unit))
                    return false;
                out += QChar(unit);
                continue;
            }
            default:
                return error(QStringLiteral("unknown escape '\\%1' in a text").arg(QChar(e)));
            }
            advance();
        }
    }

    // Checks the JSON number form: an optional minus, 0 or a digit run not starting with 0, an
    // optional fraction, an optional exponent. The text is kept as written, e.g. -1.5e3. After a
    // leading 0 no more digits are read, so 012 stops after the 0 and the caller reports the 1.
    bool number(QString& out)
    {
        const qsizetype start = m_pos;
        if (peek() == u'-')
            advance();
        if (peek() == u'0') {
            advance();
        } else if (peek() >= u'1' && peek() <= u'9') {
            while (peek() >= u'0' && peek() <= u'9')
                advance();
        } else {
            return error(QStringLiteral("expected a digit, found %1").arg(describe_here()));
        }
        if (peek() == u'.') {
            advance();
            if (!(peek() >= u'0' && peek() <= u'9'))
                return error(QStringLiteral("expected a digit after '.', found %1").arg(describe_here()));
            while (peek() >= u'0' && peek() <= u'9')
                advance();
        }
        if (peek() == u'e' || peek() == u'E') {
            advance();
            if (peek() == u'+' || peek() == u'-')
                advance();
            if (!(peek() >= u'0' && peek() <= u'9'))
                return error(
                    QStringLiteral("expected a digit in the exponent, found %1").arg(describe_here()));
            while (peek() >= u'0' && peek() <= u'9')
                advance();
        }
        out = m_text.mid(start, m_pos - start).toString();
        return true;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    Place m_place;
    TreeError m_error;
};

} // namespace

std::variant<Node, TreeError> parse_tree(QStringView text)
{
    return TreeParser(text).run();
}

std::variant<QString, TreeError> decode_utf8(const QByteArray& bytes)
{
    // Checked by hand to find the place of a bad byte: QStringDecoder only
    // says that there was one.
    QString text;
    text.reserve(bytes.size());
    Place place;
    qsizetype i = (bytes.startsWith("\xEF\xBB\xBF")) ? 3 : 0;
    const auto byte = [&](qsizetype at) { return std::uint8_t(bytes.at(at)); };
    while (i < bytes.size()) {
        const std::uint8_t b = byte(i);
        char32_t code = 0;
        int extra = 0;
        // The lead byte fixes the count of continuation bytes and gives the top bits of the code;
        // 0xC0 and 0xC1 could only start overlong forms and 0xF5 and above would pass U+10FFFF, so
        // they are refused here.
        if (b < 0x80) {
            code = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            code = b & 0x1F;
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            code = b & 0x0F;
            extra = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            code = b & 0x07;
            extra = 3;
        } else {
            return TreeError{place, QStringLiteral("the byte 0x%1 is not UTF-8: save the file as UTF-8")
                                        .arg(int(b), 2, 16, QLatin1Char('0'))};
        }
        // All continuation bytes must lie inside the data, e.g. a lead 0xE2 among the last two
        // bytes fails here.
        if (i + extra >= bytes.size())
            return TreeError{place, QStringLiteral("the file ends inside a UTF-8 character")};
        for (int k = 1; k <= extra; ++k) {
            const std::uint8_t c = byte(i + k);
            if ((c & 0xC0) != 0x80)
                return TreeError{place, QStringLiteral("the byte 0x%1 is not UTF-8: save the file as UTF-8")
                                            .arg(int(b), 2, 16, QLatin1Char('0'))};
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            code = (code << 6) | (c & 0x3F);
        }
        // Three- and four-byte forms of a code that fits in fewer bytes are refused, e.g. E0 80
        // 80; two-byte ones were refused by the lead range. Surrogate codes and codes above
        // U+10FFFF are not characters.
        const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return TreeError{place,
                             QStringLiteral("the bytes at this place are not UTF-8: save the file as UTF-8")};
        // A code above U+FFFF becomes two units but counts as one column, matching the parser's
        // columns.
        text += QString::fromUcs4(&code, 1);
        if (code == U'\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
        i += 1 + extra;
    }
    return text;
}

QString kind_text(Node::Kind kind)
{
    switch (kind) {
    case Node::Kind::Null:
        return QStringLiteral("null");
    case Node::Kind::Bool:
        return QStringLiteral("true or false");
    case Node::Kind::Number:
        return QStringLiteral("a number");
    case Node::Kind::String:
        return QStringLiteral("a text");
    case Node::Kind::Array:
        return QStringLiteral("a list");
    case Node::Kind::Object:
        return QStringLiteral("an object");
    }
    return QString();
}

} // namespace state::json
