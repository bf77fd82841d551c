#pragma once

// The undo journal's lines: every key and every word a line holds, named once
// for the writer and the reader (commands/journal.cpp). Private to the
// journal. (Windows headers make macros of words like IN and ERROR, hence
// the longer names.)
//
// Lines, each one JSON object (names that are not valid UTF-8 carry their
// exact bytes in an extra "<key>_b64" member beside the text):
//   {"journal":1,"command":"apply"|"cleanup"|"organize"|"undo","root":…,"options":{…},
//    "started":"2026-01-02T03:04:05.678Z","version":"1.0.0"[,"undoes":FILE]}
//   {"n":1,"do":"folder","old":…,"new":…}             before a folder rename
//   {"n":2,"do":"file"[,"in":FOLDER],"old":…,"new":…} before a file rename
//   {"n":3,"do":"trash","in":FOLDER,"old":…,"folder":true}  before binning
//   {"n":4,"do":"move","old":PATH,"new":PATH}         before a move (Organize)
//   {"n":5,"do":"mkdir","new":PATH}                   before a folder is made
//   {"n":6,"do":"rmdir","old":PATH}                   before an empty folder is removed
//   {"n":1,"ok":true} / {"n":1,"ok":false,"error":…}  after it; a binned
//                   item adds "trashed" and "trash_info", where it went
//   {"undo":N} / {"undo":N,"ok":…}                    an undo reversing change N
//   {"end":true,"changes":K,"failed":F,"finished":…}  the run ended: K changes
//                   announced, F of them failed
// FOLDER is a variant folder's name in the root at that moment (no "in": the
// root itself); PATH is a path below the root, its names joined by "/".

#include "commands/journal.h"

#include <QLatin1StringView>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>

namespace commands::journal_schema {

// A key, as written between the quotes.
using Key = std::string_view;

// The header line.
inline constexpr Key FORMAT = "journal";
inline constexpr Key COMMAND = "command";
inline constexpr Key ROOT = "root";
inline constexpr Key OPTIONS = "options";
inline constexpr Key STARTED = "started";
inline constexpr Key VERSION = "version";
inline constexpr Key UNDOES = "undoes";

// A change announced, and its outcome.
inline constexpr Key NUMBER = "n";
inline constexpr Key DOES = "do";
inline constexpr Key IN_FOLDER = "in";
inline constexpr Key OLD = "old";
inline constexpr Key NEW = "new";
inline constexpr Key IS_FOLDER = "folder";
inline constexpr Key OK = "ok";
inline constexpr Key ERROR_TEXT = "error";
inline constexpr Key TRASHED = "trashed";
inline constexpr Key TRASH_INFO = "trash_info";

// An undo's reversal of a change of the run it undoes.
inline constexpr Key UNDO = "undo";

// The closing line.
inline constexpr Key END = "end";
inline constexpr Key CHANGE_COUNT = "changes";
inline constexpr Key FAILED_COUNT = "failed";
inline constexpr Key FINISHED = "finished";

// What a change does, as "do" names it.
struct ChangeWord
{
    JournalChange::Kind kind;
    std::string_view word;
};
inline constexpr std::array<ChangeWord, 6> CHANGE_WORDS = {{
    {JournalChange::Kind::Folder, "folder"},
    {JournalChange::Kind::File, "file"},
    {JournalChange::Kind::Trash, "trash"},
    {JournalChange::Kind::Move, "move"},
    {JournalChange::Kind::MakeFolder, "mkdir"},
    {JournalChange::Kind::RemoveFolder, "rmdir"},
}};

constexpr std::string_view word_of(JournalChange::Kind kind)
{
    for (const ChangeWord& change : CHANGE_WORDS) {
        if (change.kind == kind)
            return change.word;
    }
    return {};
}

// The kind a "do" word names; nothing for a word this version does not know.
inline std::optional<JournalChange::Kind> kind_of(QStringView word)
{
    for (const ChangeWord& change : CHANGE_WORDS) {
        if (word == QLatin1StringView(change.word.data(), qsizetype(change.word.size())))
            return change.kind;
    }
    return std::nullopt;
}

// A key as Qt's JSON reader takes it.
inline QLatin1StringView latin1(Key key)
{
    return QLatin1StringView(key.data(), qsizetype(key.size()));
}

} // namespace commands::journal_schema
