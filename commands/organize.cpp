/*
 * Runs the organize command: it checks the root, builds the engine's parameters from the
 * detection, the worker count and the optional subfolder selection, and lets the engine plan the
 * moves. A copy of the plan goes through the executor without applying, so the listing reaches the
 * sink. The run stops there if nothing is found or the user declines. Otherwise it opens a journal
 * when a folder is set, applies the plan through a sink that tallies its events, closes the
 * journal and reports the totals.
 */
#include "commands/organize.h"

#include "commands/executor.h"
#include "commands/journal.h"
#include "commands/json_text.h"
#include "commands/support.h"
#include "engine/organize.h"

namespace commands {

namespace {

using namespace Qt::StringLiterals;

// The counts fill the placeholders in order, so sets 2, files 5, new_folders 1, moved_up 0 gives
// "Found 2 material set(s) to move: 5 file(s), into 1 new folder(s) and up into 0 variant
// folder(s)." The removal sentence is added only when removed is above zero.
QString organize_question(const engine::OrganizeCounts& c)
{
    QString text = u"Found %1 material set(s) to move: %2 file(s), into %3 new folder(s) and up into %4 "
                   "variant folder(s)."_s.arg(c.sets)
                       .arg(c.files)
                       .arg(c.new_folders)
                       .arg(c.moved_up);
    if (c.removed > 0)
        text += u" %1 folder(s) left empty will be removed."_s.arg(c.removed);
    return text + u"\n\nYou can reverse this with Undo last run.\n\nDo you want to continue?"_s;
}

} // namespace

bool run_organize(const QString& root_text,
                  engine::Detection detection,
                  Prompter& prompter,
                  const SelectionQuery& selection,
                  const EventSink& sink,
                  const JournalDirectory& journal,
                  int workers)
{
    auto info = [&sink](const QString& text) { report(sink, CommandKind::OrganizeInfo, text); };
    const std::optional<Path> root = checked_root(root_text, prompter);
    // This is the only path that returns false; every later stop returns true because the listing
    // was already shown.
    if (!root)
        return false;

    engine::OrganizeParameters parameters;
    parameters.root = *root;
    parameters.detection = detection;
    parameters.workers = workers;
    // An empty selection query, or one that yields nothing, leaves selected_subfolders at its
    // default; the journal options then carry no "selected" member.
    const std::optional<QList<Path>> selected = selection ? selection(*root) : std::nullopt;
    if (selected)
        parameters.selected_subfolders = engine::PathSet(selected->begin(), selected->end());

    report(sink, engine::EventKind::Text, u"=== ORGANIZE PREVIEW ==="_s);
    report(sink, engine::EventKind::Text, u"Root folder: "_s + root->text());
    if (detection == engine::Detection::Extended)
        report(sink, engine::EventKind::Text, u"Detection: extended"_s);

    engine::OrganizeCounts counts;
    // plan_organize fills `counts` through the pointer, and the question and the nothing-to-do
    // test rely on it.
    engine::Plan plan = engine::plan_organize(parameters, ORGANIZE_EVENT_KINDS, &counts);
    // The preview renders a copy: running a plan uses it up.
    engine::Plan preview = plan;
    execute(preview, {false, nullptr, nullptr}, sink);
    // The run asks only if at least one set moves or one folder is removed; both at zero means the
    // listing was empty of changes.
    if (counts.sets == 0 && counts.removed == 0) {
        info(u"Nothing to organize: every material is in a folder of its own."_s);
        return true;
    }
    if (!prompter.ask_yes_no(ORGANIZE_QUESTION_TITLE, organize_question(counts))) {
        info(u"Operation cancelled by user."_s);
        return true;
    }

    // The writer stays null when the journal folder is empty, so the plan runs unjournaled and
    // end_journal does nothing.
    std::unique_ptr<JournalWriter> writer;
    const QString journal_dir = journal_folder(journal);
    if (!journal_dir.isEmpty()) {
        QString error;
        // The options come out as {"detection":<detection text>} or, with a selection,
        // {"detection":<detection text>,"selected":[names]}.
        QByteArray options = "{\"detection\":";
        append_json_string(options, engine::detection_text(detection));
        append_selected(options, selected, ",");
        options += '}';
        writer = JournalWriter::create(journal_dir, u"organize"_s, *root, options, QString(), &error);
        // If the journal cannot be created, the failure is reported and nothing is moved.
        if (!writer) {
            report(sink, CommandKind::OrganizeJournalFailed, error);
            return true;
        }
    }

    qint64 moved = 0;
    qint64 made = 0;
    qint64 removed = 0;
    qint64 errors = 0;
    // Moves, made folders and removed folders are counted by kind, and any other event that
    // is_error accepts counts as an error. Every event still reaches the original sink.
    const EventSink counted = [&](const engine::Event& event) {
        if (event.kind == CommandKind::OrganizeMoved)
            ++moved;
        else if (event.kind == CommandKind::OrganizeFolderMade)
            ++made;
        else if (event.kind == CommandKind::OrganizeFolderRemoved)
            ++removed;
        else if (commands::is_error(event.kind))
            ++errors;
        sink(event);
    };
    // The listed plan's unlistable folders were reported with it.
    std::erase_if(plan.units, [](const engine::PlanUnit& unit) {
        // A unit is dropped only when its first head step is a report; units with no head steps
        // are kept.
        return !unit.head.steps.empty() && unit.head.steps.front().action == engine::Action::Report;
    });
    execute(plan, {true, writer.get(), nullptr}, counted);
    // The journal is closed before the summary, so its closing line and sync come after the last
    // change.
    end_journal(writer);
    info(u"Completed. Moved %1 file(s), made %2 folder(s), removed %3 empty folder(s), %4 error(s)."_s
             .arg(moved)
             .arg(made)
             .arg(removed)
             .arg(errors));
    return true;
}

} // namespace commands
