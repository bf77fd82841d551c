/*
 * Turns fuzzer bytes into text through the same byte decoding as paths.
 */
#include "engine/path.h"

#include "fuzz/fuzz_check.h"

QString fuzz_text(const std::uint8_t* data, std::size_t size)
{
    return engine::decode_bytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
}
