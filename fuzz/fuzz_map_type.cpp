// detect_map_type and the image suffix test on any text.

#include "engine/map_types.h"

#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString stem = fuzz_text(data, size);
    const std::optional<QString> type = engine::detect_map_type(stem);
    if (type) {
        bool known = false;
        for (const auto& pattern : engine::MAP_TYPE_PATTERNS)
            known = known || pattern.map_type == *type;
        FUZZ_CHECK(known);
    }
    // A space and an underscore are the same; letter case does not count.
    QString underscored = stem;
    underscored.replace(u' ', u'_');
    FUZZ_CHECK(engine::detect_map_type(underscored) == type);
    FUZZ_CHECK(engine::detect_map_type(stem.toLower()) == type);
    // The vendor prefix never makes or hides a keyword.
    FUZZ_CHECK(engine::detect_map_type(QStringLiteral("GSG_MC012_A345_") + stem) == type);

    const bool image = engine::is_image_suffix(stem);
    FUZZ_CHECK(image == engine::is_image_suffix(stem.toUpper()) ||
               stem.toUpper().toLower() != stem.toLower());
    if (image)
        FUZZ_CHECK(stem.startsWith(u'.'));
    return 0;
}
