// parse_int and the remove-token parsing on any text a field can hold.

#include "commands/commands.h"

#include <algorithm>
#include <limits>

#include "fuzz/fuzz_check.h"

// The reference decoder below recomputes what parse_int should give, so any input the two read
// differently aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz_text(data, size);

    // Reference: white space around, an optional sign, ASCII digits.
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // At most one leading sign is taken; a second sign, as in "+-5", then fails the digit test
    // below.
    if (!trimmed.isEmpty() && (trimmed.front() == u'+' || trimmed.front() == u'-')) {
        negative = trimmed.front() == u'-';
        i = 1;
    }
    // A text that is empty, or only a sign, after trimming counts as no digits, so "", "+" and " -
    // " all expect the fallback.
    bool digits = i < trimmed.size();
    qint64 value = 0;
    for (qsizetype k = i; k < trimmed.size() && digits; ++k) {
        const char16_t c = trimmed.at(k).unicode();
        digits = c >= u'0' && c <= u'9';
        // Growth stops once the value passes 2^40. That stays far inside qint64 yet beyond the int
        // range, so "99999999999999999999" still clamps to 2147483647 below.
        if (digits && value < (qint64(1) << 40))
            value = value * 10 + (c - u'0');
    }
    if (negative)
        value = -value;
    // -7 matches the fallback handed to parse_int, so any text that is not a plain integer must
    // return it unchanged.
    const int expected =
        !digits ? -7
                : int(std::max<qint64>(std::numeric_limits<int>::min(),
                                       std::min<qint64>(std::numeric_limits<int>::max(), value)));
    FUZZ_CHECK(commands::parse_int(text, -7) == expected);

    const QStringList tokens = commands::parse_remove_tokens(text);
    qsizetype characters = 0;
    for (const QString& token : tokens) {
        FUZZ_CHECK(!token.isEmpty());
        FUZZ_CHECK(token == token.trimmed());
        FUZZ_CHECK(!token.contains(u','));
        FUZZ_CHECK(text.contains(token));
        characters += token.size();
    }
    // Tokens are pieces of the text, so their total length can never exceed it.
    FUZZ_CHECK(characters <= text.size());
    return 0;
}
