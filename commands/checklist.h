#pragma once

// What the subfolder checklist shows for a root: the root's subfolders, each
// to be listed with a tick, or the one message that says why there are none.
// No widget: the window shows the result, and the rules are tested here.

#include "engine/path.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace commands {

inline const QString CHECKLIST_NO_ROOT = QStringLiteral("No root folder selected.");
inline const QString CHECKLIST_NOT_A_FOLDER =
    QStringLiteral("Root folder does not exist or is not a directory.");
// Followed by the system's text for the failed listing.
inline const QString CHECKLIST_LISTING_FAILED = QStringLiteral("Error listing subfolders: ");
inline const QString CHECKLIST_NO_SUBFOLDERS = QStringLiteral("No subfolders found in this root folder.");

// One row: the subfolder's full path as text, which is the row's key in the
// selection, and where its name (the row's text, as on disk) begins in it.
struct ChecklistRow
{
    QString key;
    qsizetype name_start = 0;

    QStringView name() const { return QStringView(key).mid(name_start); }
};

// Either rows or a message, never both.
struct ChecklistContent
{
    QString message;
    std::vector<ChecklistRow> rows;
};

// The checklist for the root field's text: white space around it is ignored;
// an empty text, a path that is not a folder (links followed), a listing that
// fails and a root without subfolders each give their message, in that order
// of testing. Otherwise one row per subfolder (links to folders count), in
// Path order, the root as formed from the text joined with each name.
ChecklistContent checklist_content(const QString& root_text);

} // namespace commands
