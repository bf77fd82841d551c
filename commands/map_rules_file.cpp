/*
 * Reads a map rules file into map rules and name schemes for a run. The bytes are decoded as UTF-8
 * and parsed into a JSON tree, and RulesReader walks that tree section by section, filling a
 * RulesFile. The first mistake it finds stops the read and comes back as a RulesError with its
 * line and column. read_rules_file adds the checks on the file itself; parse_map_rules and
 * read_map_rules keep only the rules. vocabulary_for_run, scheme_for_run and scheme_names pick the
 * file to use: the one given, or else the one at state::map_rules_path when it exists, with the
 * built-in vocabulary and schemes when there is none.
 */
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
const QString SCHEMES = QStringLiteral("schemes");
const QString PATTERN = QStringLiteral("pattern");
const QString BASED_ON = QStringLiteral("based_on");
const QString WORDS = QStringLiteral("words");

// Thrown inside the reader, caught at its top: the first mistake ends it.
struct Mistake
{
    // Where the mistake sits in the text. Its line and column go unchanged into the RulesError.
    Place place;
    QString message;
};

// Puts a key in double quotes for messages: map_words becomes "map_words".
QString quoted_key(const QString& key)
{
    return u'"' + key + u'"';
}

// Writes straight into the RulesFile it was built on, through references, so that file must
// outlive the reader. m_seen spans every list read, so a word given twice is caught even when the
// two lists are in different sections.
class RulesReader
{
public:
    explicit RulesReader(RulesFile& file)
        : m_rules(file.rules)
        , m_schemes(file.schemes)
    {}

    // Sections may come in any order. The version member is only remembered during the loop and
    // checked after it, so a mistake in any other section is reported before a missing or wrong
    // version.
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
            else if (section.key == SCHEMES)
                read_schemes(section.value);
            else
                throw Mistake{section.key_place,
                              QStringLiteral("unknown section %1; the sections are %2, %3, %4, %5 and %6")
                                  .arg(quoted_key(section.key), quoted_key(VERSION_KEY),
                                       quoted_key(MAP_WORDS), quoted_key(IGNORED_WORDS),
                                       quoted_key(NEVER_MAP_WORDS), quoted_key(SCHEMES))};
        }
        if (!version)
            throw Mistake{top.place, QStringLiteral("the member %1 is missing: it gives the version of the "
                                                    "format, write \"tessoran_rules\": 1")
                                         .arg(quoted_key(VERSION_KEY))};
        // The number's text is compared, not its value: the version passes only when the node's
        // text is exactly "1".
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
            // An unknown map type stops the read before its lists are looked at.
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
                // This starting value never survives: each branch below either sets the form or
                // throws.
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
                // The list's name for messages joins the type and the list ("basecolor.words").
                // The map type becomes the rule's type, where ignored_words and never_map_words
                // pass an empty one.
                read_words(list.value, type.key + u'.' + list.key, form, type.key);
            }
        }
    }

    // Turns each text of a JSON array into one MapRule of the given form and type. Each rule is
    // checked with engine::check_map_rule, and its text must not repeat anything read before it.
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
            // The rule keeps its own place in the file, for messages raised after the read.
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
            // The first place a text was given is kept, and a later repeat names it in its
            // message.
            m_seen.insert(key, item.place);
            // A rule is appended only once every check has passed, so the rules keep the order of
            // the file.
            m_rules.rules << rule;
        }
    }

    void read_schemes(const Node& section)
    {
        if (section.kind != Node::Kind::Object)
            throw Mistake{section.place,
                          QStringLiteral("%1 is an object of schemes by name, such as {\"studio\": "
                                         "{\"pattern\": \"T_{folder}_{type}\", \"words\": {\"normal\": "
                                         "\"N\"}}}, not %2")
                              .arg(quoted_key(SCHEMES), state::json::kind_text(section.kind))};
        for (const Node::Member& member : section.members) {
            const QString problem = engine::check_scheme_name(member.key);
            if (!problem.isEmpty())
                throw Mistake{member.key_place, problem};
            // Schemes are appended in the order of the file. scheme_for_run takes the first one
            // whose name matches.
            m_schemes << read_scheme(member.key, member.value);
        }
    }

    engine::NameScheme read_scheme(const QString& name, const Node& node)
    {
        if (node.kind != Node::Kind::Object)
            throw Mistake{node.place, QStringLiteral("the scheme %1 is an object with \"pattern\", "
                                                     "\"words\" and \"based_on\", not %2")
                                          .arg(quoted_key(name), state::json::kind_text(node.kind))};
        engine::NameScheme scheme;
        scheme.name = name;
        // m_rules.source is already the path here, because parse_rules_file sets it before the
        // reader runs.
        scheme.source = m_rules.source;
        const Node* pattern = nullptr;
        const Node* words = nullptr;
        // based_on is applied as soon as it is met, but pattern and words only after the loop. A
        // written pattern therefore replaces the base's pattern, and written words go in on top of
        // the base's, wherever based_on stands among the members.
        for (const Node::Member& member : node.members) {
            if (member.key == BASED_ON) {
                if (member.value.kind != Node::Kind::String)
                    throw Mistake{member.value.place,
                                  QStringLiteral("%1 names a built-in scheme in double quotes, not %2")
                                      .arg(quoted_key(BASED_ON), state::json::kind_text(member.value.kind))};
                const engine::NameScheme* base = engine::built_in_scheme(member.value.text);
                if (!base)
                    throw Mistake{member.value.place,
                                  QStringLiteral("'%1' is not a built-in scheme; they are %2")
                                      .arg(member.value.text, built_in_names())};
                scheme.pattern = base->pattern;
                scheme.words = base->words;
                scheme.type_names_as_words = base->type_names_as_words;
            } else if (member.key == PATTERN) {
                pattern = &member.value;
            } else if (member.key == WORDS) {
                words = &member.value;
            } else {
                throw Mistake{member.key_place,
                              QStringLiteral("unknown member %1 of the scheme %2; its members are %3, %4 "
                                             "and %5")
                                  .arg(quoted_key(member.key), quoted_key(name), quoted_key(PATTERN),
                                       quoted_key(WORDS), quoted_key(BASED_ON))};
            }
        }
        if (pattern) {
            if (pattern->kind != Node::Kind::String)
                throw Mistake{pattern->place,
                              QStringLiteral("%1 is a text such as \"T_{folder}_{type}\", not %2")
                                  .arg(quoted_key(PATTERN), state::json::kind_text(pattern->kind))};
            const QString problem = engine::check_scheme_pattern(pattern->text);
            if (!problem.isEmpty())
                throw Mistake{pattern->place, problem};
            scheme.pattern = pattern->text;
        } else if (scheme.words.isEmpty() && !scheme.type_names_as_words) {
            throw Mistake{node.place, QStringLiteral("the scheme %1 needs a %2, such as "
                                                     "\"{folder}_{type}\", or %3 a built-in scheme")
                                          .arg(quoted_key(name), quoted_key(PATTERN), quoted_key(BASED_ON))};
        }
        if (words) {
            if (words->kind != Node::Kind::Object)
                throw Mistake{words->place, QStringLiteral("the %1 of %2 are an object of map types, such as "
                                                           "{\"normal\": \"N\"}, not %3")
                                                .arg(quoted_key(WORDS), quoted_key(name),
                                                     state::json::kind_text(words->kind))};
            for (const Node::Member& word : words->members) {
                // is_map_type_name also accepts a packed map, channels joined with '_' such as
                // albedo_ao, as the message says.
                if (!engine::is_map_type_name(word.key))
                    throw Mistake{
                        word.key_place,
                        QStringLiteral("%1 is not a map type; the types are %2, or a packed map of "
                                       "channels joined with '_' (albedo_ao)")
                            .arg(quoted_key(word.key), engine::scheme_types().join(QStringLiteral(", ")))};
                if (word.value.kind != Node::Kind::String)
                    throw Mistake{word.value.place,
                                  QStringLiteral("the word of %1 is a text in double quotes, not %2")
                                      .arg(quoted_key(word.key), state::json::kind_text(word.value.kind))};
                const QString problem = engine::check_scheme_word(word.value.text);
                if (!problem.isEmpty())
                    throw Mistake{word.value.place, problem};
                scheme.words.insert(word.key, word.value.text);
            }
        }
        return scheme;
    }

    // The built-in schemes' names joined with ", ", for the message on an unknown based_on.
    static QString built_in_names()
    {
        QStringList names;
        for (const engine::NameScheme& scheme : engine::built_in_schemes())
            names << scheme.name;
        return names.join(QStringLiteral(", "));
    }

    engine::MapRules& m_rules;
    QList<engine::NameScheme>& m_schemes;
    // The lowercased texts already read, keyed as in read_words, each with where it first
    // appeared.
    QHash<QString, Place> m_seen;
};

} // namespace

QString RulesError::text() const
{
    // A line of 0 or less marks a mistake with the file as a whole (read_rules_file passes 0, 0),
    // which gives "path: message". Otherwise the text is "path:3:7: message".
    if (line <= 0)
        return file + QStringLiteral(": ") + message;
    return file + u':' + QString::number(line) + u':' + QString::number(column) + QStringLiteral(": ") +
           message;
}

std::variant<RulesFile, RulesError> parse_rules_file(const QByteArray& bytes, const QString& path)
{
    // Decoding comes first, so bytes that are not UTF-8 are reported at their place before any
    // parsing.
    const std::variant<QString, state::json::TreeError> text = state::json::decode_utf8(bytes);
    if (const auto* bad = std::get_if<state::json::TreeError>(&text))
        return RulesError{path, bad->place.line, bad->place.column, bad->message};
    const std::variant<Node, state::json::TreeError> tree = state::json::parse_tree(std::get<QString>(text));
    if (const auto* bad = std::get_if<state::json::TreeError>(&tree))
        return RulesError{path, bad->place.line, bad->place.column, bad->message};
    RulesFile file;
    file.rules.source = path;
    // Only Mistake is caught here; an exception of any other type leaves this function.
    try {
        RulesReader(file).read(std::get<Node>(tree));
    } catch (const Mistake& mistake) {
        return RulesError{path, mistake.place.line, mistake.place.column, mistake.message};
    }
    return file;
}

namespace {

// Takes the result by value so the rules can be moved out rather than copied.
std::variant<engine::MapRules, RulesError> rules_of(std::variant<RulesFile, RulesError> read)
{
    if (RulesError* error = std::get_if<RulesError>(&read))
        return *error;
    return std::move(std::get<RulesFile>(read).rules);
}

} // namespace

std::variant<engine::MapRules, RulesError> parse_map_rules(const QByteArray& bytes, const QString& path)
{
    return rules_of(parse_rules_file(bytes, path));
}

std::variant<engine::MapRules, RulesError> read_map_rules(const QString& path)
{
    return rules_of(read_rules_file(path));
}

std::variant<RulesFile, RulesError> read_rules_file(const QString& path)
{
    QFile file(path);
    // A folder is turned away before open, with a message of its own.
    if (QFileInfo(path).isDir())
        return RulesError{path, 0, 0, QStringLiteral("is a folder, not a rules file")};
    if (!file.open(QIODevice::ReadOnly))
        return RulesError{path, 0, 0, QStringLiteral("cannot be read: ") + file.errorString()};
    const QByteArray bytes = file.readAll();
    // readAll gives no sign of failure itself, so a read error is found through error()
    // afterwards.
    if (file.error() != QFileDevice::NoError)
        return RulesError{path, 0, 0, QStringLiteral("cannot be read: ") + file.errorString()};
    return parse_rules_file(bytes, path);
}

// Gives nullopt once the error has been shown; the caller stops there. A missing default file
// quietly means the built-in vocabulary. A file given by the user is always read, so if it is
// missing, that is shown as an error.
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
    // The vocabulary is shared and const, built once from the rules that were read.
    return std::make_shared<const engine::MapVocabulary>(std::get<engine::MapRules>(rules));
}

} // namespace commands

namespace commands {

std::optional<engine::NameScheme>
scheme_for_run(const QString& name, const std::optional<QString>& rules_file, Prompter& prompter)
{
    // A built-in name wins over a file scheme of the same name, and the file is then not read at
    // all, so a broken rules file cannot block a built-in scheme.
    if (const engine::NameScheme* built_in = engine::built_in_scheme(name))
        return *built_in;
    const QString path = rules_file.value_or(state::map_rules_path());
    // Gathers the built-in names and then each file scheme passed over, for the message when
    // nothing matches.
    QStringList names;
    for (const engine::NameScheme& scheme : engine::built_in_schemes())
        names << scheme.name;
    // A file given by the user is read even when it does not exist, so the read error is what the
    // user sees. The default file is read only when it is there.
    if (rules_file || QFileInfo::exists(path)) {
        std::variant<RulesFile, RulesError> read = read_rules_file(path);
        if (const RulesError* error = std::get_if<RulesError>(&read)) {
            prompter.show_error(QStringLiteral("Map rules"), error->text());
            return std::nullopt;
        }
        for (const engine::NameScheme& scheme : std::get<RulesFile>(read).schemes) {
            if (scheme.name == name)
                return scheme;
            names << scheme.name;
        }
    }
    // Reached when no built-in or file scheme has the name, including when there is no rules file
    // at all.
    prompter.show_error(QStringLiteral("Map names"),
                        QStringLiteral("There are no map names '%1': the schemes are %2.")
                            .arg(name, names.join(QStringLiteral(", "))));
    return std::nullopt;
}

// Lists the built-in schemes' names, then the rules file's. A missing file or one that cannot be
// read adds nothing and shows no error; unlike scheme_for_run, this also skips a given file that
// does not exist.
QStringList scheme_names(const std::optional<QString>& rules_file)
{
    QStringList names;
    for (const engine::NameScheme& scheme : engine::built_in_schemes())
        names << scheme.name;
    const QString path = rules_file.value_or(state::map_rules_path());
    if (!QFileInfo::exists(path))
        return names;
    const std::variant<RulesFile, RulesError> read = read_rules_file(path);
    if (const RulesFile* file = std::get_if<RulesFile>(&read)) {
        for (const engine::NameScheme& scheme : file->schemes)
            names << scheme.name;
    }
    return names;
}

} // namespace commands
