#pragma once

// A strict JSON reader for files a person writes by hand (the map rules),
// where every mistake must be found and shown with its line and column.
//
// The state files have their own reader (state/json_reader.h), which never
// fails on a number and keeps the top-level members only, because a state
// file with a strange value must still give its other members. Here the
// opposite holds: nothing is guessed, the whole tree is kept with the place
// of every value and key, and the first mistake ends the reading.

#include <QString>
#include <QStringView>

#include <utility>
#include <variant>
#include <vector>

namespace state::json {

// A place in the text: 1-based line and column, the column counted in
// characters (a character beyond the 16-bit range counts once).
struct Place
{
    qsizetype line = 1;
    qsizetype column = 1;
};

struct Node
{
    enum class Kind
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object,
    };
    Kind kind = Kind::Null;
    Place place; // where the value begins
    bool boolean = false;
    QString text;            // a string's value, or a number as written
    std::vector<Node> items; // an array's elements
    struct Member;
    std::vector<Member> members; // an object's members, in the order written
};

struct Node::Member
{
    QString key;
    Place key_place;
    Node value;
};

struct TreeError
{
    Place place;
    QString message;
};

// Parses `text` as one JSON value. A key written twice in one object is a
// mistake, as is anything after the value. Nesting deeper than 64 levels is
// refused.
std::variant<Node, TreeError> parse_tree(QStringView text);

// Decodes UTF-8 `bytes` (a leading byte-order mark is skipped) for
// parse_tree, or gives the place of the first byte that is not UTF-8.
std::variant<QString, TreeError> decode_utf8(const QByteArray& bytes);

// "an object", "a string", ... for messages.
QString kind_text(Node::Kind kind);

} // namespace state::json
