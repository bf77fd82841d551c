/*
 * Tests how undoable_run picks the run that undo would reverse, and how run_undo gives back a tree
 * after a run stopped midway. Journals are either written by hand as JSON lines (a header, intent
 * and outcome lines, reversal lines, a closing line), with ROOT, OTHER and J<i> swapped for real
 * roots and file names, or written by a real JournalWriter wrapped in a step journal that throws
 * Killed to stand in for a kill. Undo then runs against a prompter that answers yes, or one that
 * records the question and declines. The tests compare the logged lines, the question and the
 * listed tree with what they expect.
 */
#include "commands/commands.h"
#include "commands/journal.h"
#include "commands/rename.h"
#include "commands/undo.h"
#include "tests/support/kill_after.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using engine::Path;

namespace {

using tests::KillAfter;
using tests::Killed;

// Answers Yes.
class Yes : public commands::Prompter
{
public:
    // Messages are dropped here; tests that use Yes read the sink's logged lines instead.
    void show_error(const QString&, const QString&) override {}
    void show_warning(const QString&, const QString&) override {}
    bool ask_yes_no(const QString&, const QString&) override { return true; }
};

// Records the question and answers No, so nothing is changed.
class QuestionRecorder : public commands::Prompter
{
public:
    // Each prompt as "title: text", in the order undo raised them.
    QStringList asked;

    void show_error(const QString& title, const QString& text) override { asked << title + u": "_s + text; }
    void show_warning(const QString& title, const QString& text) override { asked << title + u": "_s + text; }
    bool ask_yes_no(const QString& title, const QString& text) override
    {
        asked << title + u": "_s + text;
        // Answering no makes run_undo return Declined before reversing anything, so undoable_run
        // can check the question without the journals or tree changing.
        return false;
    }
};

// Journal J<i>'s file name; names sort in the order the journals are given.
QString journal_name(int index, const QString& command)
{
    // The index is padded to three digits with '0' (7 becomes 007), so name order follows index
    // order for up to 1000 journals; the command ends the name.
    return u"20260102T030405%1Z-1-00-%2.jsonl"_s.arg(index, 3, 10, QChar(u'0')).arg(command);
}

// Turns text into a JSON string literal, quotes and escapes included, for splicing into
// hand-written lines.
QString json_string(const QString& text)
{
    // Serializing a one-element array lets QJsonDocument do the escaping; a bare string cannot be
    // a document.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Strips the brackets: the text a"b becomes ["a\"b"] and then "a\"b" with its quotes.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A header line: `command` on ROOT (or OTHER); an undo names the journal it undoes.
QString head(const QString& command, const QString& root = u"ROOT"_s, int undoes = -1)
{
    // `root` is spliced in raw, so it must already be a JSON string or a placeholder replaced
    // later; with undoes < 0 the "undoes" field is left out, otherwise it names J<undoes>,
    // replaced by that journal's file name.
    return u"{\"journal\":1,\"command\":\"%1\",\"root\":%2,\"options\":{},"
           u"\"started\":\"2026-01-02T03:04:05.000Z\",\"version\":\"1.0.0\"%3}"_s.arg(
               command, root, undoes < 0 ? QString() : u",\"undoes\":\"J%1\""_s.arg(undoes));
}

// Intent and outcome lines of changes n = first..last, each renaming a folder.
QStringList renamed(int first, int last, bool ok = true)
{
    QStringList lines;
    for (int n = first; n <= last; ++n) {
        // Change n renames folder a<n> to b<n>; its intent line comes before its outcome, and ok =
        // false writes an error outcome that counts as not made.
        lines << u"{\"n\":%1,\"do\":\"folder\",\"old\":\"a%1\",\"new\":\"b%1\"}"_s.arg(n)
              << (ok ? u"{\"n\":%1,\"ok\":true}"_s.arg(n)
                     : u"{\"n\":%1,\"ok\":false,\"error\":\"Permission denied\"}"_s.arg(n));
    }
    return lines;
}

QStringList reversed(int first, int last)
{
    QStringList lines;
    // Runs from last down to first, as undo reverses the newest change first: reversed(1, 3) gives
    // undo 3, 3 ok, 2, 2 ok, 1, 1 ok.
    for (int n = last; n >= first; --n)
        lines << u"{\"undo\":%1}"_s.arg(n) << u"{\"undo\":%1,\"ok\":true}"_s.arg(n);
    return lines;
}

// A closing line; one that counts says how many changes were announced and
// how many of them failed.
QString closing(int changes = -1, int failed = -1)
{
    // Counts appear only when changes >= 0: closing(3, 1) writes "changes":3,"failed":1, before
    // the finished time.
    const QString counts =
        changes < 0 ? QString() : u"\"changes\":%1,\"failed\":%2,"_s.arg(changes).arg(failed);
    return u"{\"end\":true,%1\"finished\":\"2026-01-02T03:04:06.000Z\"}"_s.arg(counts);
}

// A closing line without counts, so the reader must count the outcomes itself.
const QString END = closing();

// Stands in for a kill: hands everything on to `writer` and, once the renames
// announced with the next folder's rename are made, copies the journal as it
// is on disk to `copy` and ends the pass.
class KilledBeforeTheNextFolder : public commands::StepJournal
{
public:
    // The writer is held by reference and must outlive this object; `copy` is the path the journal
    // is copied to at the kill.
    KilledBeforeTheNextFolder(commands::JournalWriter& writer, QString copy)
        : m_writer(writer)
        , m_copy(std::move(copy))
    {}

    // The first batch of more than one step that starts with a file rename and ends with a folder
    // rename arms the countdown with its file count; since m_left is then >= 0, later batches
    // leave it alone. The writer's answer is passed back unchanged.
    std::optional<QString> before_steps(std::span<const engine::Step* const> steps) override
    {
        // The next folder's rename comes last, after the files before it.
        if (steps.size() > 1 && steps.back()->event.kind == engine::EventKind::FolderPlanned &&
            steps.front()->event.kind == engine::EventKind::FilePlanned && m_left < 0)
            m_left = qsizetype(steps.size()) - 1;
        return m_writer.before_steps(steps);
    }
    // The writer records the outcome first, so the copy holds it. Example: a batch [file, file,
    // folder] sets m_left to 2; after the second file's outcome it reaches 0, and the journal is
    // copied with the folder rename announced but not made.
    void after_step(const engine::Step& step, const engine::Event& outcome, bool made) override
    {
        m_writer.after_step(step, outcome, made);
        if (m_left > 0 && --m_left == 0) {
            // If the copy fails, QVERIFY returns before the throw, so rename_assets ends without
            // Killed and the test's QVERIFY_THROWS_EXCEPTION fails.
            QVERIFY(QFile::copy(m_writer.file_path(), m_copy));
            throw Killed();
        }
    }

private:
    commands::JournalWriter& m_writer;
    QString m_copy;
    // -1 while not armed, then outcomes left to the kill; it only drops while positive, so the
    // kill fires once.
    qsizetype m_left = -1;
};

} // namespace

class UndoableRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void undoable_run_data();
    void undoable_run();
    void root_as_typed_data();
    void root_as_typed();
    void run_killed_before_its_first_change_is_undone_once();
    void large_journal_reads_back_whole();
    void killed_with_the_next_folder_announced();
    void killed_before_a_taken_name_was_refused_data();
    void killed_before_a_taken_name_was_refused();
    void sidecars_killed_at_every_step_data();
    void sidecars_killed_at_every_step();
};

void UndoableRunTest::undoable_run_data()
{
    // Each journal: its command and its lines; ROOT and OTHER stand for the
    // two roots, J<i> for the i-th journal's file name.
    QTest::addColumn<QList<QStringList>>("journals");
    // The expected UndoableRun::command; also chooses the question's wording.
    QTest::addColumn<QString>("command"); // empty: nothing to undo
    // The count the query and undo's question must report.
    QTest::addColumn<qint64>("changes");

    const QString apply = u"apply"_s;
    QTest::newRow("no journal") << QList<QStringList>{} << QString() << qint64(0);
    QTest::newRow("every made change counts")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 3) + QStringList{END}} << apply
        << qint64(3);
    QTest::newRow("a failed change is left out")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 2) + renamed(3, 3, false) +
                              QStringList{END}}
        << apply << qint64(2);
    // Change 2 has an intent and no outcome, so it may have been made and counts: 1 made plus 1
    // unknown gives 2.
    QTest::newRow("killed run: a change without outcome may be made")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 1) +
                              QStringList{u"{\"n\":2,\"do\":\"file\",\"in\":\"b1\",\"old\":\"x.png\","
                                          u"\"new\":\"b1_normal.png\"}"_s}}
        << apply << qint64(2);
    // 3 announced less 1 failed gives 2, the same as counting the outcomes.
    QTest::newRow("closing line counts the changes")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 2) + renamed(3, 3, false) +
                              QStringList{closing(3, 1)}}
        << apply << qint64(2);
    // The counts say 3 were made; the undo of J0 reversed change 3 and has no closing line, so 3 -
    // 1 = 2 remain.
    QTest::newRow("closing line counts, but an undo was interrupted")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 3) + QStringList{closing(3, 0)},
                              QStringList{head(u"undo"_s, u"ROOT"_s, 0)} + reversed(3, 3)}
        << apply << qint64(2);
    // The undo reached its closing line, so the Apply is fully undone and nothing is offered.
    QTest::newRow("closing line counts, and an undo ended")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 3) + QStringList{closing(3, 0)},
                              QStringList{head(u"undo"_s, u"ROOT"_s, 0)} + reversed(1, 3) +
                                  QStringList{closing(3, 0)}}
        << QString() << qint64(0);
    QTest::newRow("only failed changes: nothing to undo")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 2, false) + QStringList{END}} << QString()
        << qint64(0);
    QTest::newRow("a run on another root")
        << QList<QStringList>{QStringList{head(apply, u"OTHER"_s)} + renamed(1, 1) + QStringList{END}}
        << QString() << qint64(0);
    // The newest journal is on OTHER, so the Cleanup, the newest on ROOT, is chosen with its one
    // trashed item.
    QTest::newRow("the newest run on the root wins")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 1) + QStringList{END},
                              QStringList{head(u"cleanup"_s),
                                          u"{\"n\":1,\"do\":\"trash\",\"in\":\"Oak\",\"old\":\"a.txt\","
                                          u"\"folder\":false}"_s,
                                          u"{\"n\":1,\"ok\":true,\"trashed\":\"/t/a.txt\"}"_s, END},
                              QStringList{head(apply, u"OTHER"_s)} + renamed(1, 4) + QStringList{END}}
        << u"cleanup"_s << qint64(1);
    // J2 undid J1 to its end, so J0 with its three changes comes next.
    QTest::newRow("a run undone to its end: the one before is next")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 3) + QStringList{END},
                              QStringList{head(apply)} + renamed(1, 1) + QStringList{END},
                              QStringList{head(u"undo"_s, u"ROOT"_s, 1)} + reversed(1, 1) + QStringList{END}}
        << apply << qint64(3);
    QTest::newRow("every run undone: nothing left")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 3) + QStringList{END},
                              QStringList{head(u"undo"_s, u"ROOT"_s, 0)} + reversed(1, 3) + QStringList{END}}
        << QString() << qint64(0);
    // 800 reversal lines come before the closing line, which the reader must still reach to see
    // that the undo ended.
    QTest::newRow("an undo's closing line after more than a block of reversals")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 400) + QStringList{END},
                              QStringList{head(u"undo"_s, u"ROOT"_s, 0)} + reversed(1, 400) +
                                  QStringList{END}}
        << QString() << qint64(0);
    // Changes 400 down to 101 were reversed and 100 has only its reversal intent, so 1..100
    // remain: 400 - 300 = 100.
    QTest::newRow("interrupted undo: what it reversed is left out")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 400) + QStringList{END},
                              QStringList{head(u"undo"_s, u"ROOT"_s, 0)} + reversed(101, 400) +
                                  QStringList{u"{\"undo\":100}"_s}}
        << apply << qint64(100);
    // The reversal of 3 failed, so 3 stays alongside 1; only 2 is gone, leaving 2.
    QTest::newRow("interrupted undo: a failed reversal is tried again")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 3) + QStringList{END},
                              QStringList{head(u"undo"_s, u"ROOT"_s, 0), u"{\"undo\":3}"_s,
                                          u"{\"undo\":3,\"ok\":false,\"error\":\"taken\"}"_s,
                                          u"{\"undo\":2}"_s, u"{\"undo\":2,\"ok\":true}"_s}}
        << apply << qint64(2);
    // The only journal is an undo, which is never offered, even though J7 does not exist.
    QTest::newRow("an undo is not undone itself")
        << QList<QStringList>{QStringList{head(u"undo"_s, u"ROOT"_s, 7)} + reversed(1, 2) + QStringList{END}}
        << QString() << qint64(0);
    // A header with format 2 is not read, so its change is not offered.
    QTest::newRow("a journal of another format")
        << QList<QStringList>{QStringList{head(apply).replace(u"\"journal\":1"_s, u"\"journal\":2"_s)} +
                              renamed(1, 1) + QStringList{END}}
        << QString() << qint64(0);
    // The cut-off line for n = 2 is skipped; changes 1 and 3 still count.
    QTest::newRow("a damaged line is skipped")
        << QList<QStringList>{QStringList{head(apply)} + renamed(1, 1) +
                              QStringList{u"{\"n\":2,\"do\":\"fo"_s} + renamed(3, 3) + QStringList{END}}
        << apply << qint64(2);
}

// The query finds the run that undo would reverse, with the count its
// question names.
void UndoableRunTest::undoable_run()
{
    QFETCH(QList<QStringList>, journals);
    QFETCH(QString, command);
    QFETCH(qint64, changes);

    QTemporaryDir root;
    QTemporaryDir other;
    QTemporaryDir journal;
    // The header's root is journal_root's text, so it matches what a real run would record for
    // this folder.
    const QString root_json = json_string(commands::journal_root(Path(root.path())).text());
    const QString other_json = json_string(commands::journal_root(Path(other.path())).text());
    QStringList names;
    for (int i = 0; i < journals.size(); ++i)
        names << journal_name(i, journals[i].first().section(u"\"command\":\""_s, 1).section(u'"', 0, 0));
    for (int i = 0; i < journals.size(); ++i) {
        QString text = journals[i].join(u'\n') + u'\n';
        // Replaces the placeholders; ROOT and OTHER become JSON strings, so they are spliced
        // without extra quotes.
        text.replace(u"ROOT"_s, root_json).replace(u"OTHER"_s, other_json);
        for (int j = 0; j < names.size(); ++j)
            text.replace(u"\"J%1\""_s.arg(j), json_string(names[j]));
        QFile file(QDir(journal.path()).filePath(names[i]));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // The query and undo run over the same journals, so found and the question can be compared.
    const std::optional<commands::UndoableRun> found = commands::undoable_run(root.path(), journal.path());
    QCOMPARE(found.has_value(), !command.isEmpty());
    QuestionRecorder prompter;
    QStringList logged;
    const commands::UndoResult result =
        commands::run_undo(root.path(), prompter,
                           commands::text_sink([&](const QString& line) { logged << line; }), journal.path());
    // With no run found, undo must neither ask nor change anything.
    if (!found) {
        QCOMPARE(result, commands::UndoResult::NothingToUndo);
        QVERIFY(prompter.asked.isEmpty());
        return;
    }
    QCOMPARE(found->command, command);
    QCOMPARE(found->changes, changes);
    // Undo asks about the same run and count.
    QCOMPARE(result, commands::UndoResult::Declined);
    const QString question =
        command == u"cleanup"
            ? u"Undo last run: Undo the last Cleanup on %1? %2 items will be restored from the trash."_s
            : u"Undo last run: Undo the last Apply on %1? %2 changes will be reversed."_s;
    // The root is shown with native separators and the count is the one the query found.
    QCOMPARE(prompter.asked, QStringList{question.arg(QDir::toNativeSeparators(root.path())).arg(changes)});
}

void UndoableRunTest::root_as_typed_data()
{
    QTest::addColumn<QString>("typed"); // <root> stands for the journaled root
    QTest::addColumn<bool>("found");

    QTest::newRow("as journaled") << u"<root>"_s << true;
    QTest::newRow("white space around it") << u"  <root>\t"_s << true;
    QTest::newRow("trailing separator and dot") << u"<root>/./"_s << true;
    QTest::newRow("through its subfolder and ..") << u"<root>/Oak/.."_s << true;
    QTest::newRow("its subfolder") << u"<root>/Oak"_s << false;
    QTest::newRow("a file") << u"<root>/notes.txt"_s << false;
    QTest::newRow("nothing there") << u"<root>/missing"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void UndoableRunTest::root_as_typed()
{
    QFETCH(QString, typed);
    QFETCH(bool, found);
    QTemporaryDir root;
    QTemporaryDir journal;
    tests::make_tree(root.path(), {u"Oak/oak_nrm.png"_s, u"notes.txt"_s});
    // A real Apply writes the journal.
    class Yes : public QuestionRecorder
    {
        bool ask_yes_no(const QString&, const QString&) override { return true; }
    } yes;
    commands::FormValues form;
    form.root_dir = root.path();
    form.category = u"Wood"_s;
    form.subcategory = u"Oak"_s;
    // The lookup finds nothing for any path and events are dropped; only the journal and the tree
    // matter here.
    QVERIFY(commands::run_apply(
        form, yes, [](const Path&) { return std::nullopt; }, engine::EventSink([](const engine::Event&) {}),
        journal.path()));
    // The folder and its one image are renamed, notes.txt is left: two changes, which the query
    // must report.
    QCOMPARE(tests::list_tree(root.path()),
             (QStringList{u"Wood_Oak_01/"_s, u"Wood_Oak_01/Wood_Oak_01_normal.png"_s, u"notes.txt"_s}));
    // The subfolder's old name, so "<root>/Oak" names a folder again.
    tests::make_tree(root.path(), {u"Oak/"_s});

    // QString::replace changes `typed` in place and returns it; an empty row stays empty.
    const QString text = typed.replace(u"<root>"_s, root.path());
    const std::optional<commands::UndoableRun> run = commands::undoable_run(text, journal.path());
    QCOMPARE(run.has_value(), found);
    if (found) {
        QCOMPARE(run->command, u"apply"_s);
        QCOMPARE(run->changes, qint64(2));
    }
}

// A Cleanup killed after announcing its first move and before making it:
// undo finds nothing to reverse, and says so again the next time rather than
// taking up the same run over and over.
void UndoableRunTest::run_killed_before_its_first_change_is_undone_once()
{
    QTemporaryDir root;
    QTemporaryDir journal;
    tests::make_tree(root.path(), {u"Oak/a.txt"_s});
    // A header and one trash intent with no outcome, as a kill right after announcing leaves it.
    QString text = head(u"cleanup"_s) + u'\n' +
                   u"{\"n\":1,\"do\":\"trash\",\"in\":\"Oak\",\"old\":\"a.txt\",\"folder\":false}\n"_s;
    text.replace(u"ROOT"_s, json_string(commands::journal_root(Path(root.path())).text()));
    QFile file(QDir(journal.path()).filePath(journal_name(0, u"cleanup"_s)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();

    Yes yes;
    QStringList logged;
    const auto sink = commands::text_sink([&](const QString& line) { logged << line; });
    // Undo runs and reverses nothing, since a.txt was never moved.
    QCOMPARE(commands::run_undo(root.path(), yes, sink, journal.path()), commands::UndoResult::Ran);
    QVERIFY(logged.contains(u"[INFO][UNDO] Completed. Reversed 0 change(s), 0 error(s)."_s));
    // After that undo the run is no longer offered, so a second undo finds nothing rather than
    // taking it up again.
    QVERIFY(!commands::undoable_run(root.path(), journal.path()));
    QCOMPARE(commands::run_undo(root.path(), yes, sink, journal.path()), commands::UndoResult::NothingToUndo);
    QCOMPARE(tests::list_tree(root.path()), (QStringList{u"Oak/"_s, u"Oak/a.txt"_s}));
}

// A large Apply's journal is synced on the side while it is written; every
// line still reads back, in order, with its outcome.
void UndoableRunTest::large_journal_reads_back_whole()
{
    QTemporaryDir journal;
    const Path root(u"/library"_s);
    QString error;
    // The writer takes the journal folder, the command, the root, the options as JSON and fills
    // `error` when it cannot create the file.
    auto writer = commands::JournalWriter::create(journal.path(), u"apply"_s, root, "{}", QString(), &error);
    QVERIFY2(writer, qPrintable(error));
    constexpr int folders = 2000;
    constexpr int files = 12;
    for (int f = 0; f < folders; ++f) {
        const Path folder = root.child(u"Oak_Bark_%1"_s.arg(f, 4, 10, QChar(u'0')));
        std::vector<engine::Step> steps(files);
        std::vector<const engine::Step*> renames;
        for (int i = 0; i < files; ++i) {
            engine::Step& step = steps[std::size_t(i)];
            step.action = engine::Action::Rename;
            step.event.kind = engine::EventKind::FilePlanned;
            step.event.folder = folder;
            step.event.name = u"oak_bark_%1_map%2 2K.png"_s.arg(f).arg(i);
            step.event.new_name = folder.name() + u"_Map%1.png"_s.arg(i);
            renames.push_back(&step);
        }
        // Each folder's twelve renames are announced as one batch, then their outcomes follow one
        // by one; an empty result lets the batch go on.
        QVERIFY(!writer->before_steps(renames));
        for (const engine::Step& step : steps) {
            engine::Event done = step.event;
            done.kind = engine::EventKind::FileRenamed;
            writer->after_step(step, done, true);
        }
    }
    writer->finish();
    // 2000 folders of 12 renames give 24000 changes, over 3 MB of lines.
    QVERIFY(QFileInfo(writer->file_path()).size() > 3'000'000); // synced on the side three times

    const auto run = commands::read_journal(writer->file_path());
    QVERIFY(run);
    QVERIFY(run->ended);
    // The closing line's count must equal every change made: 2000 * 12 = 24000.
    QCOMPARE(run->made_at_end, std::optional<qint64>(folders * files));
    QCOMPARE(qsizetype(run->changes.size()), qsizetype(folders * files));
    for (int k = 0; k < folders * files; ++k) {
        const commands::JournalChange& change = run->changes.at(std::size_t(k));
        // Change k belongs to folder k / 12 and is its image k % 12: k = 25 is folder 2, image 1,
        // journal number 26.
        const int f = k / files;
        const int i = k % files;
        QCOMPARE(change.n, qint64(k + 1));
        QCOMPARE(change.kind, commands::JournalChange::Kind::File);
        QCOMPARE(change.in, u"Oak_Bark_%1"_s.arg(f, 4, 10, QChar(u'0')));
        QCOMPARE(change.old_name, u"oak_bark_%1_map%2 2K.png"_s.arg(f).arg(i));
        QCOMPARE(change.outcome, commands::JournalChange::Outcome::Done);
    }
}

// An Apply killed after its journal announced the next folder's rename and
// before that rename was made: undo reverses what was made and leaves the
// next folder as it is, with no error.
void UndoableRunTest::killed_with_the_next_folder_announced()
{
    QTemporaryDir root;
    QTemporaryDir journal;
    QTemporaryDir killed;
    tests::make_tree(root.path(),
                     {u"Birch/birch_ao.png"_s, u"Birch/birch_nrm.png"_s, u"Oak/oak_rough.png"_s});
    const QStringList before = tests::list_tree(root.path());

    QString error;
    auto writer = commands::JournalWriter::create(journal.path(), u"apply"_s, Path(root.path()), "{}",
                                                  QString(), &error);
    QVERIFY2(writer, qPrintable(error));
    KilledBeforeTheNextFolder killer(*writer,
                                     QDir(killed.path()).filePath(QFileInfo(writer->file_path()).fileName()));
    engine::RenameParameters parameters;
    parameters.root = Path(root.path());
    parameters.category = u"Oak"_s;
    parameters.apply_changes = true;
    QVERIFY_THROWS_EXCEPTION(
        Killed, commands::rename_assets(parameters, engine::EventSink([](const engine::Event&) {}), &killer));
    // The kill left Birch's folder and both its images renamed and Oak untouched.
    QCOMPARE(tests::list_tree(root.path()),
             (QStringList{u"Oak/"_s, u"Oak/oak_rough.png"_s, u"Oak_01/"_s, u"Oak_01/Oak_01_ao.png"_s,
                          u"Oak_01/Oak_01_normal.png"_s}));

    Yes yes;
    QStringList logged;
    const auto sink = commands::text_sink([&](const QString& line) { logged << line; });
    // Undo reads the copy taken at the kill, not the writer's own file.
    QCOMPARE(commands::run_undo(root.path(), yes, sink, killed.path()), commands::UndoResult::Ran);
    // Exactly the three renames shown above are reversed; the announced, unmade rename of the next
    // folder gives no error.
    QVERIFY2(logged.contains(u"[INFO][UNDO] Completed. Reversed 3 change(s), 0 error(s)."_s),
             qPrintable(logged.join(u'\n')));
    QCOMPARE(tests::list_tree(root.path()), before);
}

// A run killed between a rename's intent and its outcome leaves both names
// on disk when the target was taken: when an earlier change of the run made
// that name (two resolutions of one map aim at one name), the rename was
// refused and undo reverses the rest; when something of the run moved that
// name away since, it cannot tell and says so.
void UndoableRunTest::killed_before_a_taken_name_was_refused_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QStringList>("after");

    // Change 1 made Metal_roughness.png, so change 2, announced without an outcome, must have been
    // refused; undo reverses change 1 alone, giving Metal_Roughness_4K.png back.
    QTest::newRow("an earlier change took the name")
        << QStringList{u"Metal/Metal_roughness.png"_s, u"Metal/Metal_Roughness_1K.png"_s}
        << QStringList{u"{\"n\":1,\"do\":\"file\",\"in\":\"Metal\",\"old\":\"Metal_Roughness_4K.png\","
                       u"\"new\":\"Metal_roughness.png\"}"_s,
                       u"{\"n\":1,\"ok\":true}"_s,
                       u"{\"n\":2,\"do\":\"file\",\"in\":\"Metal\",\"old\":\"Metal_Roughness_1K.png\","
                       u"\"new\":\"Metal_roughness.png\"}"_s}
        << u"[INFO][UNDO] Completed. Reversed 1 change(s), 0 error(s)."_s
        << QStringList{u"Metal/"_s, u"Metal/Metal_Roughness_1K.png"_s, u"Metal/Metal_Roughness_4K.png"_s};
    // t.png was made by change 1 and moved to u.png by change 2, so the t.png there now may be
    // change 3's; undo reports it and the tree is not checked.
    QTest::newRow("the name moved away since")
        << QStringList{u"M/t.png"_s, u"M/u.png"_s, u"M/b.png"_s}
        << QStringList{u"{\"n\":1,\"do\":\"file\",\"in\":\"M\",\"old\":\"a.png\",\"new\":\"t.png\"}"_s,
                       u"{\"n\":1,\"ok\":true}"_s,
                       u"{\"n\":2,\"do\":\"file\",\"in\":\"M\",\"old\":\"t.png\",\"new\":\"u.png\"}"_s,
                       u"{\"n\":2,\"ok\":true}"_s,
                       u"{\"n\":3,\"do\":\"file\",\"in\":\"M\",\"old\":\"b.png\",\"new\":\"t.png\"}"_s}
        << u"[ERROR][UNDO] Cannot rename file 't.png' back to 'b.png': both names exist, so it cannot tell which "
           u"one the run made"_s
        << QStringList();
}

void UndoableRunTest::killed_before_a_taken_name_was_refused()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, changes);
    QFETCH(QString, logged);
    QFETCH(QStringList, after);

    QTemporaryDir root;
    QTemporaryDir journal;
    tests::make_tree(root.path(), tree);
    QFile file(QDir(journal.path()).filePath(journal_name(1, u"apply"_s)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header's root is the typed path as a JSON string, not journal_root's text, and undo must
    // still match it.
    file.write((QStringList{head(u"apply"_s, json_string(root.path()))} + changes).join(u'\n').toUtf8() +
               '\n');
    file.close();

    Yes yes;
    QStringList lines;
    const auto sink = commands::text_sink([&](const QString& line) { lines << line; });
    QCOMPARE(commands::run_undo(root.path(), yes, sink, journal.path()), commands::UndoResult::Ran);
    QVERIFY2(lines.contains(logged), qPrintable(lines.join(u'\n')));
    // An empty `after` means the tree is left unchecked.
    if (!after.isEmpty())
        QCOMPARE(tests::list_tree(root.path()), after);
}

// An Apply that renames images with their sidecars, stopped after each of its
// changes in turn as a kill would leave it: undo, from the journal as it was
// on disk then, gives back the tree, sidecars with their images.
void UndoableRunTest::sidecars_killed_at_every_step_data()
{
    QTest::addColumn<int>("kill_after");
    // Two folders with a sidecar each, three images with four sidecars: 11 changes.
    for (int n = 1; n <= 11; ++n)
        QTest::addRow("killed after change %d", n) << n;
}

void UndoableRunTest::sidecars_killed_at_every_step()
{
    QFETCH(int, kill_after);

    QTemporaryDir root;
    QTemporaryDir journal;
    QTemporaryDir killed;
    tests::make_tree(root.path(), {u"Birch.meta"_s, u"Birch/birch_ao.png"_s, u"Birch/birch_ao.png.meta"_s,
                                   u"Birch/birch_nrm.png"_s, u"Birch/birch_nrm.png.meta"_s,
                                   u"Birch/birch_nrm.png.import"_s, u"Oak.meta"_s, u"Oak/oak_rough.png"_s,
                                   u"Oak/oak_rough.png.meta"_s, u"Oak/notes.txt"_s});
    const QStringList before = tests::list_tree(root.path());
    QString error;
    auto writer = commands::JournalWriter::create(journal.path(), u"apply"_s, Path(root.path()), "{}",
                                                  QString(), &error);
    QVERIFY2(writer, qPrintable(error));
    // Stops the run after `kill_after` changes and keeps the journal as it was on disk in
    // `killed`.
    KillAfter killer(*writer, kill_after,
                     QDir(killed.path()).filePath(QFileInfo(writer->file_path()).fileName()));
    engine::RenameParameters parameters;
    parameters.root = Path(root.path());
    parameters.category = u"Oak"_s;
    parameters.apply_changes = true;
    QVERIFY_THROWS_EXCEPTION(
        Killed, commands::rename_assets(parameters, engine::EventSink([](const engine::Event&) {}), &killer));
    // Every row has at least one change made before the kill, so undo has something to reverse.
    QVERIFY(tests::list_tree(root.path()) != before);

    Yes yes;
    QStringList logged;
    const auto sink = commands::text_sink([&](const QString& line) { logged << line; });
    QCOMPARE(commands::run_undo(root.path(), yes, sink, killed.path()), commands::UndoResult::Ran);
    // Any "[ERROR" line means a sidecar or image could not be put back.
    QVERIFY2(!logged.join(u'\n').contains(u"[ERROR"_s), qPrintable(logged.join(u'\n')));
    QCOMPARE(tests::list_tree(root.path()), before);
    // Each file's contents are expected to equal its relative path, so a sidecar put back under
    // another's name shows.
    for (const QString& entry : before) {
        if (!entry.endsWith(u'/'))
            QCOMPARE(tests::read_file(root.path() + u'/' + entry), entry);
    }
}

QTEST_GUILESS_MAIN(UndoableRunTest)
#include "test_undoable_run.moc"
