#pragma once

// A studio's own map words: the rules file, its format and its checks.
//
//   {
//     "tessoran_rules": 1,
//     "map_words": {
//       "basecolor": {"words": ["Kleur"], "abbreviations": ["klr"], "letters": ["C"]},
//       "height": {"letters": ["Y"]}
//     },
//     "ignored_words": ["Quixel", "UE"],
//     "never_map_words": ["Metal"],
//     "schemes": {
//       "studio": {"based_on": "unreal", "pattern": "TX_{folder}_{type}", "words": {"basecolor": "D"}}
//     }
//   }
//
// A JSON object of named sections; "tessoran_rules" (the format's version, 1)
// is required, every section is optional, and a member that is not one of
// them is a mistake (a later version adds sections under the same rules).
// Every mistake is reported with its line and column and nothing of the file
// is used: there is no silent default.
//
// "schemes" holds a studio's map-name schemes (engine/name_schemes.h) by
// name: a "pattern" with {folder} and {type}, the "words" of map types, and
// "based_on", a built-in scheme whose pattern and words it starts from. They
// serve every detection, so a scheme that is not built in is read from the
// same file as the words.
//
// Where the rules come from: `--rules FILE` on the command line, or else the
// per-user file ~/.pellucar_tessoran/map_rules.json when it exists. They act
// on extended detection only; standard detection keeps its fixed keyword
// table. The window reads the per-user file afresh at each run with extended
// detection (vocabulary_for_run with no file); a broken file shows the
// message in an error box and the run does not start.

#include "commands/commands.h"
#include "engine/map_rules.h"
#include "engine/name_schemes.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace commands {

// A mistake in a rules file: "FILE:LINE:COLUMN: message", or "FILE: message"
// where no place applies (a file that cannot be read).
struct RulesError
{
    QString file;
    qsizetype line = 0; // 0: no place
    qsizetype column = 0;
    QString message;

    QString text() const;
};

// Everything a rules file gives.
struct RulesFile
{
    engine::MapRules rules;
    QList<engine::NameScheme> schemes; // in the order written
};

// Reads the rules file at `path`.
std::variant<RulesFile, RulesError> read_rules_file(const QString& path);
std::variant<engine::MapRules, RulesError> read_map_rules(const QString& path);

// The same from the file's bytes; `path` names it in messages.
std::variant<RulesFile, RulesError> parse_rules_file(const QByteArray& bytes, const QString& path);
std::variant<engine::MapRules, RulesError> parse_map_rules(const QByteArray& bytes, const QString& path);

// The vocabulary a run with extended detection reads with: the rules of
// `rules_file` when given, else those of the per-user file when it exists,
// else the built-in words alone. A file that is missing (when given) or
// broken is reported through `prompter` as an error box titled
// "Map rules", and gives nothing: the run must not start.
std::optional<std::shared_ptr<const engine::MapVocabulary>>
vocabulary_for_run(const std::optional<QString>& rules_file, Prompter& prompter);

// The scheme named `name` for a run: a built-in one at once; any other from
// `rules_file` when given, else from the per-user rules file. A rules file
// that is missing or broken is reported as vocabulary_for_run reports it, a
// name that no scheme has in an error box titled "Map names"; both give
// nothing: the run must not start.
std::optional<engine::NameScheme>
scheme_for_run(const QString& name, const std::optional<QString>& rules_file, Prompter& prompter);

// The names of the schemes a user can choose: the built-in ones, then those
// of the per-user rules file (or of `rules_file`) when it can be read; a
// broken or missing file adds none.
QStringList scheme_names(const std::optional<QString>& rules_file = std::nullopt);

} // namespace commands
