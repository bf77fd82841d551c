// A studio's rules file and extended detection with its words, on any bytes:
// the input up to its first zero byte is the rules file, the rest the stems of
// one folder, one per line.

#include "commands/map_rules_file.h"
#include "engine/map_detection.h"

#include <variant>

#include "fuzz/fuzz_check.h"

namespace {

// A type is a known name, or channels joined by underscores.
bool is_type_text(const QString& type)
{
    if (engine::vocabulary::type_from_name(type))
        return true;
    for (const QStringView part : QStringView(type).split(u'_')) {
        bool known = false;
        for (const auto& channel : engine::vocabulary::CHANNELS)
            known = known || part == QStringView(channel.packed);
        if (!known)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QByteArray file = zero < 0 ? input : input.left(zero);
    const auto rules = commands::parse_map_rules(file, QStringLiteral("fuzz.json"));
    std::shared_ptr<const engine::MapVocabulary> vocabulary = engine::MapVocabulary::built_in();
    if (const auto* error = std::get_if<commands::RulesError>(&rules)) {
        FUZZ_CHECK(error->line >= 1 && error->column >= 1 && !error->message.isEmpty());
    } else {
        vocabulary = std::make_shared<const engine::MapVocabulary>(std::get<engine::MapRules>(rules));
    }
    if (zero < 0)
        return 0;
    const QByteArray rest = input.mid(zero + 1);
    const QString text =
        fuzz_text(reinterpret_cast<const std::uint8_t*>(rest.constData()), std::size_t(rest.size()));
    const QList<QString> stems = text.split(u'\n');
    const engine::MapTypeDetector detector(engine::Detection::Extended, stems, vocabulary);
    for (const QString& stem : stems) {
        const std::optional<QString> type = detector.detect(stem);
        const engine::MapTypeDecision decision = detector.explain(stem);
        FUZZ_CHECK(decision.type == type);
        if (type)
            FUZZ_CHECK(is_type_text(*type));
        FUZZ_CHECK(type || decision.set_name.isEmpty());
        FUZZ_CHECK(stem.startsWith(decision.set_name));
        FUZZ_CHECK(decision.word_position < 0 || stem.mid(decision.word_position).startsWith(decision.word));
    }
    return 0;
}
