// The Path rules: names keep their exact bytes, normalising is stable,
// name = stem + suffix, siblings stay in the folder, and the order of names
// is code-point order.

#include "engine/path.h"

#include <algorithm>
#include <vector>

#include "fuzz/fuzz_check.h"

namespace {

int sign(int v)
{
    // Gives -1, 0 or 1, so that orders from different comparers can be matched whatever magnitude
    // they return.
    return (v > 0) - (v < 0);
}

// The text's code points; a lone surrogate (an escaped byte) counts as itself.
std::vector<char32_t> code_points(const QString& s)
{
    std::vector<char32_t> result;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // Only a proper high-low pair is joined; a lone or reversed surrogate is pushed as its own
        // 16-bit value.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            result.push_back(QChar::surrogateToUcs4(c, s.at(i + 1)));
            ++i;
        } else {
            result.push_back(c.unicode());
        }
    }
    return result;
}

int reference_order(const QString& a, const QString& b)
{
    const std::vector<char32_t> ua = code_points(a);
    const std::vector<char32_t> ub = code_points(b);
    // The vectors are ordered lexicographically, so a proper prefix comes first: "Oa" sorts before
    // "Oak".
    return sign(
        std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end()) ? -1 : (ua == ub ? 0 : 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = engine::decode_bytes(bytes);
    // Every byte string survives the trip through text unchanged.
    FUZZ_CHECK(engine::encode_bytes(text) == bytes);
    // The same byte round trip, this time through the native string form.
    FUZZ_CHECK(QByteArray::fromStdString(engine::encode_native(engine::decode_native(bytes.toStdString()))) ==
               bytes);

    // The cut is made at half the UTF-16 units, so it can fall between the two halves of a
    // surrogate pair.
    const qsizetype half = text.size() / 2;
    const QString left = text.left(half);
    const QString right = text.mid(half);
    // Swapping the arguments must flip the sign of the order, whatever the text holds.
    const int order = engine::compare_code_points(left, right);
    FUZZ_CHECK(sign(order) == -sign(engine::compare_code_points(right, left)));
    // The reference is only checked when both halves are non-empty and the cut leaves no half
    // surrogate at the seam.
    if (!left.isEmpty() && !right.isEmpty() && !left.back().isHighSurrogate() &&
        !right.front().isLowSurrogate())
        FUZZ_CHECK(sign(order) == reference_order(left, right));

    // Texts holding a NUL character are not turned into paths.
    if (text.contains(QChar(0)))
        return 0;
    const engine::Path path(text);
    // Normalising is idempotent: a path built from an already normalised text keeps that text.
    FUZZ_CHECK(engine::Path(path.text()).text() == path.text()); // normalising twice changes nothing
    FUZZ_CHECK(path.stem() + path.suffix() == path.name());
    FUZZ_CHECK(!path.name().contains(u'/'));
    FUZZ_CHECK(path.suffix().isEmpty() || path.suffix().startsWith(u'.'));
    FUZZ_CHECK(QByteArray::fromStdString(path.native().native()) == engine::encode_bytes(path.text()));

    // A fixed folder keeps the sibling checks independent of the fuzzed text: the right half names
    // a child, which is then renamed to the left half.
    const engine::Path folder(QStringLiteral("/library/Oak"));
    const engine::Path child = folder.child(right);
    try {
        const engine::Path sibling = child.with_name(left);
        FUZZ_CHECK(sibling.name() == left);
        FUZZ_CHECK(sibling.parent() == child.parent());
        FUZZ_CHECK(QByteArray::fromStdString(sibling.native().native()) ==
                   engine::encode_bytes(sibling.text()));
    } catch (const engine::InvalidName&) {
        // InvalidName is accepted only for an empty name, ".", a name holding a slash, or a child
        // whose own name came out empty.
        FUZZ_CHECK(left.isEmpty() || left == u"." || left.contains(u'/') || child.name().isEmpty());
    }
    return 0;
}
