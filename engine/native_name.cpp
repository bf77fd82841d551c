/*
 * Decoding walks the bytes once, taking each valid UTF-8 sequence as one code point and each other
 * byte as 0xDC00 plus that byte. Encoding reverses this unit by unit. Both directions copy text
 * straight through when it is all ASCII. Valid UTF-8 never decodes to a surrogate, so a lone
 * U+DC80..U+DCFF in decoded text always marks an escaped byte.
 */
#include "engine/native_name.h"

#include <algorithm>

namespace engine {

namespace {

// Length of the valid UTF-8 sequence at data[i], or 0 when it is not valid.
int utf8_sequence(const unsigned char* data, qsizetype size, qsizetype i, char32_t& code)
{
    // The lead byte ranges leave out 0xC0, 0xC1 and 0xF5 and above, since no valid sequence starts
    // with them. `min` rejects overlong forms of three and four bytes: E0 80 80 builds 0, which is
    // below 0x800, so it returns 0.
    const unsigned char b0 = data[i];
    int length;
    char32_t min;
    if (b0 < 0x80) {
        code = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        code = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        code = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        code = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the data fails as a whole, so each of its bytes is
    // escaped on its own.
    if (i + length > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char b = data[i + k];
        if ((b & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (b & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Expects a code point no higher than 0x10FFFF. For example, U+00E9 takes the two-byte branch and
// becomes C3 A9.
void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

QString decode_escaped(const char* bytes, qsizetype size)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = data[i] < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes, size);

    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size;) {
        char32_t code = 0;
        const int length = utf8_sequence(data, size, i, code);
        if (length == 0) {
            // Only bytes of 0x80 or more can fail, because ASCII always returns 1. So escapes stay
            // in U+DC80..U+DCFF; for example, byte 0xFF becomes U+DCFF.
            text += QChar(char16_t(0xDC00 + data[i]));
            ++i;
            continue;
        }
        // A code point above the BMP takes two UTF-16 units.
        if (code >= 0x10000) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        i += length;
    }
    return text;
}

bool is_ascii(const QString& text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    return std::all_of(units, units + text.size(), [](char16_t u) { return u < 0x80; });
}

void copy_ascii(const QString& text, char* out)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(units[i]);
}

std::string encode_escaped(const QString& text)
{
    const qsizetype n = text.size();
    if (is_ascii(text)) {
        std::string out(std::size_t(n), '\0');
        copy_ascii(text, out.data());
        return out;
    }
    std::string out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            append_utf8(out, QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += char(u - 0xDC00); // an escaped byte goes back as itself
        } else if (QChar::isSurrogate(u)) {
            append_utf8(out, 0xFFFD);
        } else {
            append_utf8(out, u);
        }
    }
    return out;
}
QString decode_bytes(const QByteArray& bytes)
{
    return decode_escaped(bytes.constData(), bytes.size());
}

QByteArray encode_bytes(const QString& text)
{
    // ASCII goes straight into the array, with room for the line end that
    // callers writing lines add.
    if (is_ascii(text)) {
        QByteArray out;
        // Reserving one extra byte lets a caller append a line end without the array growing
        // again.
        out.reserve(text.size() + 1);
        out.resize(text.size());
        copy_ascii(text, out.data());
        return out;
    }
    const std::string bytes = encode_escaped(text);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

} // namespace engine
