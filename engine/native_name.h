#pragma once

// Native names <-> QString without loss.
//
// On POSIX a name is a byte string: valid UTF-8 decodes as usual, and every
// byte that is not part of valid UTF-8 becomes a lone surrogate
// U+DC80..U+DCFF, which encoding turns back into that very byte. So the text
// rules work on QString, while every listing, test and rename acts on the
// exact bytes the system gave us. (QFile::decodeName would replace such bytes
// with U+FFFD and lose them.) On Windows a name is UTF-16 and passes as is.

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <string>

namespace engine {

// A name or path as the system spells it, and back. Defined per system in
// engine/fs/.
QString decode_native(const std::filesystem::path::string_type& native);
std::filesystem::path::string_type encode_native(const QString& text);

// The byte-string escape itself, for command-line arguments, output and the
// POSIX file-system layer.
QString decode_bytes(const QByteArray& bytes);
QByteArray encode_bytes(const QString& text);
QString decode_escaped(const char* bytes, qsizetype size);
std::string encode_escaped(const QString& text);

// True when every unit is ASCII, the usual case: then a name is one byte per
// unit and needs no encoding.
bool is_ascii(const QString& text);

// Copies the ASCII units of `text` into `out` as bytes.
void copy_ascii(const QString& text, char* out);

} // namespace engine
