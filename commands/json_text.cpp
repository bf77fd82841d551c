#include "commands/json_text.h"

#include "engine/native_name.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace commands {

void append_ascii(QByteArray& out, const char* text)
{
    // resize() and a copy: QByteArray::append(const char*, n) goes through
    // insert(), which costs several times as much for these short pieces.
    const auto size = qsizetype(std::strlen(text));
    const qsizetype at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, text, std::size_t(size));
}

namespace {

// The index of the first lone surrogate at or after `from`, or -1 when there
// is none: such units stand for bytes that are not valid UTF-8.
qsizetype next_raw_byte(const QString& text, qsizetype from)
{
    const qsizetype n = text.size();
    const QChar* units = text.constData();
    for (qsizetype i = from; i < n; ++i) {
        const char16_t u = units[i].unicode();
        if (u < 0xD800 || u > 0xDFFF)
            continue;
        if (QChar::isHighSurrogate(u) && i + 1 < n && units[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

} // namespace

bool has_raw_bytes(const QString& text)
{
    return next_raw_byte(text, 0) >= 0;
}

namespace {

// Copies the start of `text` that is plain ASCII with nothing to escape to
// `out`, which has room for all of `text`; returns how many units it copied.
// Names nearly always are such text, which is copied as it is, with no pass
// through UTF-8 first. The journal copies every name a run changes, so where
// SSE2 is there, eight units are tested and narrowed at once.
qsizetype copy_plain(QStringView text, char* out)
{
    const qsizetype n = text.size();
    const char16_t* units = text.utf16();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i high_bits = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i backslash = _mm_set1_epi16(u'\\');
    // Copies the eight units at `at` when all of them are plain.
    const auto copy_block = [&](qsizetype at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        // A unit of 0x80 or more has a high bit; below that the signed
        // comparison with the space is the unsigned one.
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, high_bits), zero);
        const __m128i escaped =
            _mm_or_si128(_mm_cmplt_epi16(v, space),
                         _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash)));
        if (_mm_movemask_epi8(_mm_andnot_si128(escaped, ascii)) != 0xFFFF)
            return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(v, v));
        return true;
    };
    while (i + 8 <= n && copy_block(i))
        i += 8;
    // The last few units of a longer text: the last eight, over what is done.
    if (i < n && i + 8 > n && n >= 8 && copy_block(n - 8))
        return n;
#endif
    for (; i < n; ++i) {
        const char16_t u = units[i];
        if (u >= 0x80 || u < 0x20 || u == u'"' || u == u'\\')
            break;
        out[i] = char(u);
    }
    return i;
}

// Appends `text` as the inside of a JSON string. Returns true when it was
// all ASCII.
bool append_json_text(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    const qsizetype n = text.size();
    const qsizetype start = out.size();
    out.resize(start + n);
    const qsizetype i = copy_plain(text, out.data() + start);
    out.resize(start + i);
    if (i == n)
        return true;

    const QString rest = text.mid(i);
    const bool ascii = engine::is_ascii(rest);
    QByteArray utf8;
    if (ascii) {
        utf8 = engine::encode_bytes(rest);
    } else {
        // QString::toUtf8 would turn each raw byte into '?'.
        QString valid = rest;
        for (qsizetype r = next_raw_byte(valid, 0); r >= 0; r = next_raw_byte(valid, r + 1))
            valid[r] = QChar::ReplacementCharacter;
        utf8 = valid.toUtf8();
    }
    // Runs of bytes that need no escape go out in one append.
    const char* run = utf8.constData();
    const char* const end = run + utf8.size();
    for (const char* p = run; p != end; ++p) {
        const auto u = static_cast<unsigned char>(*p);
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            append_ascii(out, "\\n");
        } else if (u == '\t') {
            append_ascii(out, "\\t");
        } else {
            append_ascii(out, "\\u00");
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    out.append(run, end - run);
    return ascii;
}

} // namespace

void append_json_string(QByteArray& out, const QString& text)
{
    out += '"';
    append_json_text(out, text);
    out += '"';
}

void append_json_name(QByteArray& out, const char* key, const QString& text)
{
    out += '"';
    append_ascii(out, key);
    append_ascii(out, "\":\"");
    const bool ascii = append_json_text(out, text);
    out += '"';
    if (!ascii && has_raw_bytes(text)) {
        append_ascii(out, ",\"");
        append_ascii(out, key);
        append_ascii(out, RAW_BYTES_SUFFIX);
        append_ascii(out, "\":\"");
        out += engine::encode_bytes(text).toBase64();
        out += '"';
    }
}

void append_json_name(std::string& out, std::string_view key, QStringView text)
{
    const auto n = std::size_t(text.size());
    const std::size_t start = out.size();
    out.resize(start + key.size() + n + 5);
    char* p = out.data() + start;
    *p++ = '"';
    p = std::copy(key.begin(), key.end(), p);
    *p++ = '"';
    *p++ = ':';
    *p++ = '"';
    if (std::size_t(copy_plain(text, p)) == n) {
        p[n] = '"';
        return;
    }
    out.resize(start);
    QByteArray json;
    append_json_name(json, QByteArray(key.data(), qsizetype(key.size())).constData(), text.toString());
    out.append(json.constData(), std::size_t(json.size()));
}

void JsonObject::key(const char* key)
{
    if (m_text.size() > 1)
        m_text += ',';
    m_text += '"';
    append_ascii(m_text, key);
    append_ascii(m_text, "\":");
}

JsonObject& JsonObject::add_int(const char* key, qint64 value)
{
    this->key(key);
    m_text += QByteArray::number(value);
    return *this;
}

JsonObject& JsonObject::add_bool(const char* key, bool value)
{
    this->key(key);
    append_ascii(m_text, value ? "true" : "false");
    return *this;
}

JsonObject& JsonObject::add_null(const char* key)
{
    this->key(key);
    append_ascii(m_text, "null");
    return *this;
}

JsonObject& JsonObject::add_ascii(const char* key, const char* word)
{
    this->key(key);
    m_text += '"';
    append_ascii(m_text, word);
    m_text += '"';
    return *this;
}

JsonObject& JsonObject::add_text(const char* key, const QString& text)
{
    if (m_text.size() > 1)
        m_text += ',';
    append_json_name(m_text, key, text);
    return *this;
}

JsonObject& JsonObject::add_text_or_null(const char* key, const QString& text)
{
    return text.isEmpty() ? add_null(key) : add_text(key, text);
}

JsonObject& JsonObject::add_json(const char* key, const QByteArray& json)
{
    this->key(key);
    m_text += json;
    return *this;
}

} // namespace commands
