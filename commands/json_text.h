#pragma once

// JSON text written by hand, for the undo journal and for `tessoran-cli
// --json`. Not QJsonDocument: its strings are Unicode only, so a name that is
// not valid UTF-8 could not carry its exact bytes, and it orders an object's
// members by key, where ours keep the order they are written in.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace commands {

// The suffix of the member beside a text that carries its exact bytes in
// base64 ("name" and "name_b64").
inline constexpr char RAW_BYTES_SUFFIX[] = "_b64";

// Appends `text`, which is ASCII.
void append_ascii(QByteArray& out, const char* text);
// Appends `text` as a JSON string: UTF-8, with every byte that is not valid
// UTF-8 shown as U+FFFD.
void append_json_string(QByteArray& out, const QString& text);
// Appends `"key":"text"` to `out`, and `"key_b64":"…"` with the exact bytes
// when `text` holds bytes that are not valid UTF-8.
void append_json_name(QByteArray& out, const char* key, const QString& text);
// The same into a std::string, for the undo journal's lines: a name that is
// plain ASCII with nothing to escape, as nearly all are, costs a copy.
void append_json_name(std::string& out, std::string_view key, QStringView text);
// True when `text` holds bytes that are not valid UTF-8 (lone surrogates
// U+DC80..U+DCFF, engine/native_name.h).
bool has_raw_bytes(const QString& text);

// One JSON object on one line, its members in the order they are added.
// Texts go in as append_json_name writes them.
class JsonObject
{
public:
    JsonObject() { m_text.reserve(256); }

    JsonObject& add_int(const char* key, qint64 value);
    JsonObject& add_bool(const char* key, bool value);
    JsonObject& add_null(const char* key);
    // `word` as a string; it is ASCII and needs no escape (a name, a code).
    JsonObject& add_ascii(const char* key, const char* word);
    JsonObject& add_text(const char* key, const QString& text);
    // A text, or null when `text` is empty.
    JsonObject& add_text_or_null(const char* key, const QString& text);
    // `json` is a complete JSON value.
    JsonObject& add_json(const char* key, const QByteArray& json);

    // The object's text ("{…}"), without a line break.
    QByteArray text() const { return m_text + '}'; }

private:
    void key(const char* key);

    QByteArray m_text = QByteArray("{");
};

} // namespace commands
