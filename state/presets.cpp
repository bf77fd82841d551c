/*
 * Reads and writes the presets file. parse_presets decodes the bytes and builds a tree with
 * json_tree; read_file and read_preset then check it and throw a Mistake at the first wrong
 * member, which parse_presets turns into a "path:line:column: message" error. save_preset and
 * delete_preset reload the file each time, stop when it is damaged so it is never overwritten,
 * change the list, and rewrite the whole file through write_presets. The tables TEXT_KEYS and
 * FLAG_KEYS drive reading, writing and the list of keys in messages.
 */
#include "state/presets.h"

#include "state/json_reader.h"
#include "state/json_tree.h"
#include "state/state_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <variant>

namespace state {

using namespace Qt::StringLiterals;

namespace {

using json::Node;
using json::Place;

const QString PRESETS_FILE_NAME = u"presets.json"_s;
const QString VERSION_KEY = u"tessoran_presets"_s;
const QString PRESETS_KEY = u"presets"_s;

// Thrown by read_file and read_preset and caught only in parse_presets, so the first mistake ends
// the reading.
struct Mistake
{
    Place place;
    QString message;
};

// The members of a preset: texts, then check boxes, then the keep list.
const QString TEXT_KEYS[] = {u"naming_mode"_s, u"category"_s,      u"subcategory"_s,      u"start_index"_s,
                             u"index_width"_s, u"remove_tokens"_s, u"base_tokens_left"_s, u"map_names"_s};
const QString FLAG_KEYS[] = {u"rename_folders"_s, u"rename_files"_s, u"extended_detection"_s,
                             u"keep_library_files"_s};
const QString LIST_KEY = u"library_files"_s;

// The index of the key in TEXT_KEYS picks the pointer, so this list must stay in the order of
// TEXT_KEYS. Gives null for a key that is not a text member.
std::optional<QString>* text_member(Preset& p, const QString& key)
{
    std::optional<QString>* members[] = {&p.naming_mode,      &p.category,    &p.subcategory,
                                         &p.start_index,      &p.index_width, &p.remove_tokens,
                                         &p.base_tokens_left, &p.map_names};
    for (std::size_t i = 0; i < std::size(TEXT_KEYS); ++i) {
        if (TEXT_KEYS[i] == key)
            return members[i];
    }
    return nullptr;
}

// The same lookup for FLAG_KEYS, whose order this list must follow.
std::optional<bool>* flag_member(Preset& p, const QString& key)
{
    std::optional<bool>* members[] = {&p.rename_folders, &p.rename_files, &p.extended_detection,
                                      &p.keep_library_files};
    for (std::size_t i = 0; i < std::size(FLAG_KEYS); ++i) {
        if (FLAG_KEYS[i] == key)
            return members[i];
    }
    return nullptr;
}

QString all_keys()
{
    QStringList keys;
    for (const QString& key : TEXT_KEYS)
        keys << u'"' + key + u'"';
    for (const QString& key : FLAG_KEYS)
        keys << u'"' + key + u'"';
    keys << u'"' + LIST_KEY + u'"';
    return keys.join(u", "_s);
}

// Members left out stay empty optionals. Each given member must have the exact kind, with no
// conversion: "start_index": 1 is refused, it must be the text "1".
Preset read_preset(const QString& name, const Node& node)
{
    if (node.kind != Node::Kind::Object)
        throw Mistake{node.place, u"the preset \"%1\" is an object of form values, not %2"_s.arg(
                                      name, json::kind_text(node.kind))};
    Preset preset;
    preset.name = name;
    for (const Node::Member& member : node.members) {
        const Node& value = member.value;
        if (std::optional<QString>* text = text_member(preset, member.key)) {
            if (value.kind != Node::Kind::String)
                throw Mistake{value.place, u"\"%1\" is a text in double quotes, not %2"_s.arg(
                                               member.key, json::kind_text(value.kind))};
            *text = value.text;
        } else if (std::optional<bool>* flag = flag_member(preset, member.key)) {
            if (value.kind != Node::Kind::Bool)
                throw Mistake{value.place, u"\"%1\" is true or false, not %2"_s.arg(
                                               member.key, json::kind_text(value.kind))};
            *flag = value.boolean;
        } else if (member.key == LIST_KEY) {
            if (value.kind != Node::Kind::Array)
                throw Mistake{value.place, u"\"%1\" is a list of texts, not %2"_s.arg(
                                               member.key, json::kind_text(value.kind))};
            QStringList list;
            for (const Node& item : value.items) {
                if (item.kind != Node::Kind::String)
                    throw Mistake{item.place,
                                  u"the entries of \"%1\" are texts in double quotes, not %2"_s.arg(
                                      member.key, json::kind_text(item.kind))};
                list << item.text;
            }
            // An empty list is kept as a set, empty value, not as a missing member.
            preset.library_files = list;
        } else {
            throw Mistake{member.key_place,
                          u"unknown member \"%1\" of the preset \"%2\"; the members are %3"_s.arg(
                              member.key, name, all_keys())};
        }
    }
    return preset;
}

QList<Preset> read_file(const Node& top)
{
    if (top.kind != Node::Kind::Object)
        throw Mistake{top.place,
                      u"a presets file is a JSON object {...}, not %1"_s.arg(json::kind_text(top.kind))};
    // The version may stand before or after the presets, so it is checked only after the loop; a
    // mistake inside a preset is reported first.
    const Node* version = nullptr;
    QList<Preset> presets;
    for (const Node::Member& member : top.members) {
        if (member.key == VERSION_KEY) {
            version = &member.value;
        } else if (member.key == PRESETS_KEY) {
            if (member.value.kind != Node::Kind::Object)
                throw Mistake{member.value.place,
                              u"\"presets\" is an object of presets by name, not %1"_s.arg(
                                  json::kind_text(member.value.kind))};
            // Preset names are keys of one object, so parse_tree already refuses two presets of
            // one name; the name rules are checked before the preset's members.
            for (const Node::Member& preset : member.value.members) {
                const QString problem = check_preset_name(preset.key);
                if (!problem.isEmpty())
                    throw Mistake{preset.key_place, problem};
                presets << read_preset(preset.key, preset.value);
            }
        } else {
            throw Mistake{
                member.key_place,
                u"unknown member \"%1\"; the members are \"tessoran_presets\" and \"presets\""_s.arg(
                    member.key)};
        }
    }
    if (!version)
        throw Mistake{top.place,
                      u"the member \"tessoran_presets\" is missing: write \"tessoran_presets\": 1"_s};
    // The number is compared as written, so only 1 passes; 1.0 or 1e0 is refused.
    if (version->kind != Node::Kind::Number || version->text != u"1")
        throw Mistake{version->place,
                      u"this program reads version 1 of the presets file; \"tessoran_presets\" must be 1"_s};
    return presets;
}

QString place_text(const QString& path, Place place, const QString& message)
{
    return path + u':' + QString::number(place.line) + u':' + QString::number(place.column) + u": "_s +
           message;
}

// Works on a copy because the member lookups take a non-const Preset; every table key has a
// member, so the pointers are never null. Only set members are written, in table order, e.g.
// {"category": "Props", "rename_files": true}.
QString preset_json(const Preset& p)
{
    QStringList members;
    Preset copy = p;
    for (const QString& key : TEXT_KEYS) {
        if (const std::optional<QString>* text = text_member(copy, key); text->has_value())
            members << json::quoted(key) + u": "_s + json::quoted(**text);
    }
    for (const QString& key : FLAG_KEYS) {
        if (const std::optional<bool>* flag = flag_member(copy, key); flag->has_value())
            members << json::quoted(key) + u": "_s + (**flag ? u"true"_s : u"false"_s);
    }
    if (p.library_files) {
        QStringList items;
        for (const QString& item : *p.library_files)
            items << json::quoted(item);
        members << json::quoted(LIST_KEY) + u": ["_s + items.join(u", "_s) + u']';
    }
    return u"{"_s + members.join(u", "_s) + u'}';
}

// Writes the whole file anew, or says why it could not.
std::optional<QString> write_presets(const QList<Preset>& presets)
{
    const QString path = presets_path();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Each preset goes on its own line after four spaces; with no presets the object closes on the
    // same line, as "presets": {}.
    QString text = u"{\n  \"tessoran_presets\": 1,\n  \"presets\": {"_s;
    for (qsizetype i = 0; i < presets.size(); ++i) {
        text += i == 0 ? u"\n"_s : u",\n"_s;
        text += u"    "_s + json::quoted(presets.at(i).name) + u": "_s + preset_json(presets.at(i));
    }
    text += presets.isEmpty() ? u"}\n}\n"_s : u"\n  }\n}\n"_s;
    // QSaveFile writes to a temporary file and replaces the old one only at commit, so a failed
    // write leaves the previous file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path + u": cannot be written: "_s + file.errorString();
    file.write(text.toUtf8());
    if (!file.commit())
        return path + u": cannot be written: "_s + file.errorString();
    return std::nullopt;
}

} // namespace

QString presets_path()
{
    return QDir(config_dir()).filePath(PRESETS_FILE_NAME);
}

QString check_preset_name(const QString& name)
{
    if (name.trimmed().isEmpty())
        return u"a preset needs a name"_s;
    if (name.trimmed() != name)
        return u"the name '%1' has white space around it"_s.arg(name);
    // size counts UTF-16 units, so a character beyond the 16-bit range counts twice toward the 64.
    if (name.size() > 64)
        return u"the name '%1' is longer than the 64 characters a preset's name may have"_s.arg(name);
    for (const QChar c : name) {
        // Only C0 controls and DEL are refused.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return u"the name '%1' holds a control character"_s.arg(name);
    }
    return QString();
}

PresetsRead parse_presets(const QByteArray& bytes, const QString& path)
{
    PresetsRead read;
    const std::variant<QString, json::TreeError> text = json::decode_utf8(bytes);
    // Each stage gives either its result or a place and message, all reported in the same
    // path:line:column form.
    if (const auto* bad = std::get_if<json::TreeError>(&text)) {
        read.error = place_text(path, bad->place, bad->message);
        return read;
    }
    const std::variant<Node, json::TreeError> tree = json::parse_tree(std::get<QString>(text));
    if (const auto* bad = std::get_if<json::TreeError>(&tree)) {
        read.error = place_text(path, bad->place, bad->message);
        return read;
    }
    try {
        read.presets = read_file(std::get<Node>(tree));
    } catch (const Mistake& mistake) {
        read.error = place_text(path, mistake.place, mistake.message);
    }
    return read;
}

PresetsRead load_presets()
{
    const QString path = presets_path();
    // A missing file means no presets and no error, so the first save creates it.
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, path + u": cannot be read: "_s + file.errorString()};
    return parse_presets(file.readAll(), path);
}

// The pointer points into `presets` and is valid only while that list is unchanged.
const Preset* find_preset(const QList<Preset>& presets, const QString& name)
{
    for (const Preset& preset : presets) {
        if (preset.name == name)
            return &preset;
    }
    return nullptr;
}

std::optional<QString> save_preset(const Preset& preset)
{
    const QString problem = check_preset_name(preset.name);
    if (!problem.isEmpty())
        return problem;
    // The file is read anew so presets written to it since it was last read are kept; a damaged
    // file stops the save and stays untouched.
    PresetsRead read = load_presets();
    if (read.error)
        return read.error;
    bool replaced = false;
    // A preset of the same name is replaced where it stands; a new name goes after the others.
    for (Preset& existing : read.presets) {
        if (existing.name == preset.name) {
            existing = preset;
            replaced = true;
        }
    }
    if (!replaced)
        read.presets << preset;
    return write_presets(read.presets);
}

std::optional<QString> delete_preset(const QString& name)
{
    PresetsRead read = load_presets();
    if (read.error)
        return read.error;
    const qsizetype removed =
        read.presets.removeIf([&name](const Preset& preset) { return preset.name == name; });
    // When no preset has the name, the file is not rewritten.
    if (removed == 0)
        return std::nullopt;
    return write_presets(read.presets);
}

} // namespace state
