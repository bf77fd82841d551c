#include "commands/map_rules_file.h"

#include "state/json_tree.h"
#include "state/state_files.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace commands {

namespace {

using state::json::Node;
using state::json::Place;

const QString VERSION_KEY = QStringLiteral("tessoran_rules");
const QString MAP_WORDS = QStringLiteral("map_words");
const QString IGNORED_WORDS = QStringLiteral("ignored_words");
const QString NEVER_MAP_WORDS = QStringLiteral("never_map_words");

// Thrown inside the reader, caught at its top: the first mistake ends it.
struct Mistake
{
    Place place;
    QString message;
};

QString quoted_key(const QString& key)
{
    return u'"' + key + u'"';
}

class RulesReader
{
public:
    explicit RulesReader(engine::MapRules& rules)
        : m_rules(rules)
    {}

    void read(const Node& top)
    {
        if (top.kind != Node::Kind::Object)
            throw Mistake{top.place, QStringLiteral("a rules file is a JSON object {...}, not %1")
                                         .arg(state::json::kind_text(top.kind))};
        const Node* version = nullptr;
        for (const Node::Member& section : top.members) {
            if (section.key == VERSION_KEY)
                version = &section.value;
            else if (section.key == MAP_WORDS)
                read_map_words(section.value);
            else if (section.key == IGNORED_WORDS)
                read_words(section.value, IGNORED_WORDS, engine::MapRule::Form::Ignored, QString());
            else if (section.key == NEVER_MAP_WORDS)
                read_words(section.value, NEVER_MAP_WORDS, engine::MapRule::Form::NeverMapWord, QString());
            else
                throw Mistake{section.key_place,
                              QStringLiteral("unknown section %1; the sections are %2, %3, %4 and %5")
                                  .arg(quoted_key(section.key), quoted_key(VERSION_KEY),
                                       quoted_key(MAP_WORDS), quoted_key(IGNORED_WORDS),
                                       quoted_key(NEVER_MAP_WORDS))};
        }
        if (!version)
            throw Mistake{top.place, QStringLiteral("the member %1 is missing: it gives the version of the "
                                                    "format, write \"tessoran_rules\": 1")
                                         .arg(quoted_key(VERSION_KEY))};
        if (version->kind != Node::Kind::Number || version->text != u"1")
            throw Mistake{version->place, QStringLiteral("this program reads version 1 of the rules format; "
                                                         "%1 must be 1")
                                              .arg(quoted_key(VERSION_KEY))};
    }

private:
    void read_map_words(const Node& section)
    {
        if (section.kind != Node::Kind::Object)
            throw Mistake{section.place,
                          QStringLiteral("%1 is an object of map types, such as "
                                         "{\"basecolor\": {\"words\": [\"Kleur\"]}}, not %2")
                              .arg(quoted_key(MAP_WORDS), state::json::kind_text(section.kind))};
        for (const Node::Member& type : section.members) {
            if (!engine::vocabulary::type_from_name(type.key))
                throw Mistake{type.key_place, QStringLiteral("%1 is not a map type; the types are %2")
                                                  .arg(quoted_key(type.key),
                                                       engine::map_rule_types().join(QStringLiteral(", ")))};
            if (type.value.kind != Node::Kind::Object)
                throw Mistake{
                    type.value.place,
                    QStringLiteral("the words of %1 are an object with \"words\", \"abbreviations\" "
                                   "and \"letters\", each a list, not %2")
                        .arg(quoted_key(type.key), state::json::kind_text(type.value.kind))};
            for (const Node::Member& list : type.value.members) {
                engine::MapRule::Form form = engine::MapRule::Form::Word;
                if (list.key == u"words")
                    form = engine::MapRule::Form::Word;
                else if (list.key == u"abbreviations")
                    form = engine::MapRule::Form::Abbreviation;
                else if (list.key == u"letters")
                    form = engine::MapRule::Form::Letter;
                else
                    throw Mistake{list.key_place,
                                  QStringLiteral("unknown list %1 under %2; the lists are "
                                                 "\"words\", \"abbreviations\" and \"letters\"")
                                      .arg(quoted_key(list.key), quoted_key(type.key))};
                read_words(list.value, type.key + u'.' + list.key, form, type.key);
            }
        }
    }

    void read_words(const Node& list, const QString& name, engine::MapRule::Form form, const QString& type)
    {
        if (list.kind != Node::Kind::Array)
            throw Mistake{list.place, QStringLiteral("%1 is a list of texts, such as [\"Quixel\"], not %2")
                                          .arg(quoted_key(name), state::json::kind_text(list.kind))};
        for (const Node& item : list.items) {
            if (item.kind != Node::Kind::String)
                throw Mistake{item.place,
                              QStringLiteral("the entries of %1 are texts in double quotes, not %2")
                                  .arg(quoted_key(name), state::json::kind_text(item.kind))};
            engine::MapRule rule;
            rule.form = form;
            rule.text = item.text;
            rule.type = type;
            rule.line = item.place.line;
            rule.column = item.place.column;
            const QString problem = engine::check_map_rule(rule);
            if (!problem.isEmpty())
                throw Mistake{item.place, problem};
            // Letters and words are apart: the letter C and the word "c" never meet.
            const QString key = (form == engine::MapRule::Form::Letter ? u'1' : u'0') + item.text.toLower();
            const auto seen = m_seen.constFind(key);
            if (seen != m_seen.constEnd())
                throw Mistake{item.place,
                              QStringLiteral("'%1' is already given at line %2, column %3: a word "
                                             "has one meaning")
                                  .arg(item.text)
                                  .arg(seen->line)
                                  .arg(seen->column)};
            m_seen.insert(key, item.place);
            m_rules.rules << rule;
        }
    }

    engine::MapRules& m_rules;
    QHash<QString, Place> m_seen;
};

} // namespace

QString RulesError::text() const
{
    if (line <= 0)
        return file + QStringLiteral(": ") + message;
    return file + u':' + QString::number(line) + u':' + QString::number(column) + QStringLiteral(": ") +
           message;
}

std::variant<engine::MapRules, RulesError> parse_map_rules(const QByteArray& bytes, const QString& path)
{
    const std::variant<QString, state::json::TreeError> text = state::json::decode_utf8(bytes);
    if (const auto* bad = std::get_if<state::json::TreeError>(&text))
        return RulesError{path, bad->place.line, bad->place.column, bad->message};
    const std::variant<Node, state::json::TreeError> tree = state::json::parse_tree(std::get<QString>(text));
    if (const auto* bad = std::get_if<state::json::TreeError>(&tree))
        return RulesError{path, bad->place.line, bad->place.column, bad->message};
    engine::MapRules rules;
    rules.source = path;
    try {
        RulesReader(rules).read(std::get<Node>(tree));
    } catch (const Mistake& mistake) {
        return RulesError{path, mistake.place.line, mistake.place.column, mistake.message};
    }
    return rules;
}

std::variant<engine::MapRules, RulesError> read_map_rules(const QString& path)
{
    QFile file(path);
    if (QFileInfo(path).isDir())
        return RulesError{path, 0, 0, QStringLiteral("is a folder, not a rules file")};
    if (!file.open(QIODevice::ReadOnly))
        return RulesError{path, 0, 0, QStringLiteral("cannot be read: ") + file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return RulesError{path, 0, 0, QStringLiteral("cannot be read: ") + file.errorString()};
    return parse_map_rules(bytes, path);
}

std::optional<std::shared_ptr<const engine::MapVocabulary>>
vocabulary_for_run(const std::optional<QString>& rules_file, Prompter& prompter)
{
    QString path;
    if (rules_file) {
        path = *rules_file;
    } else {
        path = state::map_rules_path();
        if (!QFileInfo::exists(path))
            return engine::MapVocabulary::built_in();
    }
    std::variant<engine::MapRules, RulesError> rules = read_map_rules(path);
    if (const RulesError* error = std::get_if<RulesError>(&rules)) {
        prompter.show_error(QStringLiteral("Map rules"), error->text());
        return std::nullopt;
    }
    return std::make_shared<const engine::MapVocabulary>(std::get<engine::MapRules>(rules));
}

} // namespace commands
