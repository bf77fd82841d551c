// The undo journal on its own: what the writer puts in a line the reader
// reads back the same, every line is in the file as soon as its call
// returns, and a folder keeps only its newest journals.

#include "commands/journal.h"
#include "commands/support.h"
#include "engine/plan.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using engine::Path;

namespace {

// A journal of an Apply on a root of its own, in a folder of its own.
class Journal
{
public:
    Journal()
    {
        QString error;
        writer = commands::JournalWriter::create(folder.path(), u"apply"_s, root(), "{}", QString(), &error);
        if (!writer)
            qWarning("%s", qPrintable(error));
    }
    Path root() const { return Path(m_root.path()); }

    QTemporaryDir folder;
    std::unique_ptr<commands::JournalWriter> writer;

private:
    QTemporaryDir m_root;
};

engine::Step step_of(const QString& what, const Path& root)
{
    engine::Step step;
    engine::Event& e = step.event;
    if (what == u"folder") {
        step.action = engine::Action::Rename;
        e.kind = engine::EventKind::FolderPlanned;
        e.folder = root;
        e.name = u"Oak"_s;
        e.new_name = u"Wood_Oak_01"_s;
        e.is_folder = true;
    } else if (what == u"file") {
        step.action = engine::Action::Rename;
        e.kind = engine::EventKind::FilePlanned;
        e.folder = root.child(u"Oak\xdc\xff"_s); // a name that is not UTF-8
        e.name = u"oak nrm \"1\".png"_s;
        e.new_name = u"Oak_normal.png"_s;
    } else if (what == u"trash") {
        step.action = engine::Action::Trash;
        e.path = root.child(u"Oak"_s).child(u"Previews"_s);
        e.is_folder = true;
    } else if (what == u"move") {
        step.action = engine::Action::Move;
        e.folder = root.child(u"Flat"_s).child(u"Textures"_s);
        e.name = u"Rock_N.tga"_s;
        e.path = root.child(u"Rock"_s).child(u"Rock_N.tga"_s);
    } else if (what == u"mkdir") {
        step.action = engine::Action::MakeFolder;
        e.path = root.child(u"Rock"_s);
        e.is_folder = true;
    } else if (what == u"rmdir") {
        step.action = engine::Action::RemoveFolder;
        e.path = root.child(u"Flat"_s).child(u"Textures"_s);
        e.is_folder = true;
    }
    return step;
}

// N journals of the form the writer names them, oldest first.
QStringList journal_names(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << u"20000102T0304%1000Z-7-00-apply.jsonl"_s.arg(i, 4, 10, QChar(u'0'));
    return names;
}

} // namespace

class JournalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void change_read_back_data();
    void change_read_back();
    void line_in_file_at_once();
    void keep_newest_journals_data();
    void keep_newest_journals();
    void run_keeps_newest_journals();
};

void JournalTest::change_read_back_data()
{
    // One change of each kind, and what the reader must make of it.
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("old_name");
    QTest::addColumn<QString>("new_name");
    QTest::addColumn<bool>("is_folder");
    using Kind = commands::JournalChange::Kind;
    QTest::newRow("folder rename") << u"folder"_s << int(Kind::Folder) << QString() << u"Oak"_s
                                   << u"Wood_Oak_01"_s << true;
    QTest::newRow("file rename in a folder not named in UTF-8")
        << u"file"_s << int(Kind::File) << u"Oak\xdc\xff"_s << u"oak nrm \"1\".png"_s << u"Oak_normal.png"_s
        << false;
    QTest::newRow("folder to the trash")
        << u"trash"_s << int(Kind::Trash) << u"Oak"_s << u"Previews"_s << QString() << true;
    QTest::newRow("move below the root") << u"move"_s << int(Kind::Move) << QString()
                                         << u"Flat/Textures/Rock_N.tga"_s << u"Rock/Rock_N.tga"_s << false;
    QTest::newRow("folder made") << u"mkdir"_s << int(Kind::MakeFolder) << QString() << QString() << u"Rock"_s
                                 << true;
    QTest::newRow("folder removed") << u"rmdir"_s << int(Kind::RemoveFolder) << QString()
                                    << u"Flat/Textures"_s << QString() << true;
}

void JournalTest::change_read_back()
{
    QFETCH(QString, what);
    QFETCH(int, kind);
    QFETCH(QString, in);
    QFETCH(QString, old_name);
    QFETCH(QString, new_name);
    QFETCH(bool, is_folder);
    Journal journal;
    QVERIFY(journal.writer);
    const engine::Step step = step_of(what, journal.root());
    QVERIFY(!journal.writer->before_step(step));
    engine::Event outcome = step.event;
    outcome.trashed = Path(u"/trash/files/Previews"_s);
    outcome.trash_info = Path(u"/trash/info/Previews.trashinfo"_s);
    journal.writer->after_step(step, outcome, true);
    const QString path = journal.writer->file_path();
    journal.writer->finish();

    const std::optional<commands::JournalRun> run = commands::read_journal(path);
    QVERIFY(run);
    QCOMPARE(run->command, u"apply"_s);
    QCOMPARE(run->root, commands::journal_root(journal.root()));
    QVERIFY(run->ended);
    QCOMPARE(run->made_at_end, std::optional<qint64>(1));
    QCOMPARE(run->changes.size(), std::size_t(1));
    const commands::JournalChange& change = run->changes.front();
    QCOMPARE(change.n, 1);
    QCOMPARE(int(change.kind), kind);
    QCOMPARE(change.in, in);
    QCOMPARE(change.old_name, old_name);
    QCOMPARE(change.new_name, new_name);
    QCOMPARE(change.is_folder, is_folder);
    QCOMPARE(int(change.outcome), int(commands::JournalChange::Outcome::Done));
    // Only a move to the trash says where the item went.
    const bool trashed = what == u"trash";
    QCOMPARE(change.trashed.text(), trashed ? outcome.trashed.text() : QString());
    QCOMPARE(change.trash_info.text(), trashed ? outcome.trash_info.text() : QString());
}

void JournalTest::line_in_file_at_once()
{
    // A run killed right after a change was announced must find the
    // announcement in the file: nothing may wait in a buffer of the process.
    Journal journal;
    QVERIFY(journal.writer);
    commands::JournalWriter* writer = journal.writer.get();
    auto lines = [&] {
        QFile file(writer->file_path());
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
    };
    QCOMPARE(lines(), 1); // the header
    const engine::Step folder = step_of(u"folder"_s, journal.root());
    const engine::Step file = step_of(u"file"_s, journal.root());
    const engine::Step* both[] = {&folder, &file};
    QVERIFY(!writer->before_steps(both));
    QCOMPARE(lines(), 3);
    const engine::Step trash = step_of(u"trash"_s, journal.root());
    QVERIFY(!writer->before_step(trash));
    QCOMPARE(lines(), 4);
    // A binned item's outcome goes out at once: undo needs where it went.
    writer->after_step(trash, trash.event, true);
    QCOMPARE(lines(), 5);
    writer->finish();
}

void JournalTest::keep_newest_journals_data()
{
    QTest::addColumn<int>("journals");
    QTest::addColumn<int>("kept");
    QTest::newRow("fewer than kept") << 3 << 5;
    QTest::newRow("as many as kept") << 5 << 5;
    QTest::newRow("more than kept") << 9 << 5;
    QTest::newRow("the number kept by default") << commands::JOURNALS_KEPT + 2 << commands::JOURNALS_KEPT;
}

void JournalTest::keep_newest_journals()
{
    QFETCH(int, journals);
    QFETCH(int, kept);
    QTemporaryDir folder;
    const QStringList names = journal_names(journals);
    tests::make_tree(folder.path(), names + QStringList{u"notes.txt"_s});
    if (kept == commands::JOURNALS_KEPT)
        commands::keep_newest_journals(folder.path());
    else
        commands::keep_newest_journals(folder.path(), kept);
    // The newest stay; what is not a journal stays too.
    QStringList expected = names.mid(std::max(0, journals - kept));
    expected << u"notes.txt"_s;
    expected.sort();
    QCOMPARE(tests::list_tree(folder.path()), expected);
}

void JournalTest::run_keeps_newest_journals()
{
    // A run that ends its journal in a full folder leaves the newest
    // journals, its own among them.
    Journal journal;
    QVERIFY(journal.writer);
    const QStringList old = journal_names(commands::JOURNALS_KEPT);
    tests::make_tree(journal.folder.path(), old);
    const engine::Step step = step_of(u"folder"_s, journal.root());
    QVERIFY(!journal.writer->before_step(step));
    journal.writer->after_step(step, step.event, true);
    const QString own = QFileInfo(journal.writer->file_path()).fileName();
    commands::end_journal(journal.writer);
    QVERIFY(!journal.writer);
    const QStringList left = QDir(journal.folder.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(left.size(), commands::JOURNALS_KEPT);
    QCOMPARE(left.first(), old.at(1));
    QCOMPARE(left.last(), own);
}

QTEST_GUILESS_MAIN(JournalTest)
#include "test_journal.moc"
