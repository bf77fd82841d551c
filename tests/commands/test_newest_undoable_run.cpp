/*
 * Checks which run commands::newest_undoable_run picks from a folder of journal files, and that
 * run_undo on that run's root asks about the same run. Each data row lists journals oldest first
 * as short specs. journal_lines expands a spec into JSON lines, and journal_name gives file names
 * that sort in list order. The test body then swaps the ROOT placeholders and J<i> references for
 * real paths and file names and writes the files. A prompter that records every message and
 * answers No captures the undo question.
 */
#include "commands/commands.h"
#include "commands/journal.h"
#include "commands/undo.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using engine::Path;

namespace {

// Records the question and answers No, so nothing is changed.
class QuestionRecorder : public commands::Prompter
{
public:
    // Every message in the order it was shown, each as title, a colon and the text, so a test
    // compares one string per message.
    QStringList asked;

    void show_error(const QString& title, const QString& text) override { asked << title + u": "_s + text; }
    void show_warning(const QString& title, const QString& text) override { asked << title + u": "_s + text; }
    bool ask_yes_no(const QString& title, const QString& text) override
    {
        asked << title + u": "_s + text;
        // Only the question's text matters to the tests, and it is recorded before this answer.
        return false;
    }
};

QString json_string(const QString& text)
{
    // Wraps the text in a one-element compact JSON array so that Qt quotes and escapes it, e.g.
    // C:\x gives ["C:\\x"].
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Drops the first and last byte, the brackets, leaving the quoted literal "C:\\x", ready to
    // stand where a bare placeholder was.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// One journal, as "COMMAND ROOT CHANGES" ("apply ONE 3": an Apply on root
// ONE that renamed 3 folders) or "undo ROOT J<i>" (an undo of journal i that
// ran to its end). Roots: ONE, TWO, and GONE, a folder that is no more.
QStringList journal_lines(const QString& spec)
{
    // words[0] is the command, words[1] the root placeholder, words[2] the change count or the
    // J<i> reference; every spec must have these three words.
    const QStringList words = spec.split(u' ');
    // %2 is inserted bare, e.g. "root":ONE, which the test body later replaces with the quoted
    // path; %3 takes extra fields or nothing.
    const QString head = u"{\"journal\":1,\"command\":\"%1\",\"root\":%2,\"options\":{},"
                         u"\"started\":\"2026-01-02T03:04:05.000Z\",\"version\":\"1.0.0\"%3}"_s;
    const QString end = u"{\"end\":true,\"finished\":\"2026-01-02T03:04:06.000Z\"}"_s;
    if (words[0] == u"undo") {
        // The J<i> reference is written quoted, "J1", so the test body can replace the whole
        // quoted token with journal i's quoted file name.
        return {head.arg(words[0], words[1], u",\"undoes\":\"%1\""_s.arg(words[2])), u"{\"undo\":1}"_s,
                u"{\"undo\":1,\"ok\":true}"_s, end};
    }
    // The head of an Apply journal has no extra field, so %3 becomes empty.
    QStringList lines{head.arg(words[0], words[1], QString())};
    // A count of 0 runs the loop no times, leaving a journal with only its head and end, which is
    // a run that changed nothing.
    for (int n = 1; n <= words[2].toInt(); ++n) {
        // Each change is a planned folder rename a<n> to b<n> and then its outcome, both carrying
        // the same n.
        lines << u"{\"n\":%1,\"do\":\"folder\",\"old\":\"a%1\",\"new\":\"b%1\"}"_s.arg(n)
              << u"{\"n\":%1,\"ok\":true}"_s.arg(n);
    }
    // The end line goes last, so every journal written here ran to its end.
    return lines << end;
}

// Journal i's file name; names sort in the order the journals are given.
QString journal_name(int index, const QString& command)
{
    // The index is padded with zeros to three digits (2 gives 002), so names sort in index order
    // for up to 1000 journals; the command word ends the name.
    return u"20260102T030405%1Z-1-00-%2.jsonl"_s.arg(index, 3, 10, QChar(u'0')).arg(command);
}

} // namespace

class NewestUndoableRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newest_undoable_run_data()
    {
        QTest::addColumn<QStringList>("journals"); // oldest first
        QTest::addColumn<QString>("root");         // ONE or TWO; empty: nothing to offer
        QTest::addColumn<qint64>("changes");

        // An empty journal folder gives no run.
        QTest::newRow("no journal") << QStringList() << QString() << qint64(0);
        QTest::newRow("one run") << QStringList{u"apply ONE 3"_s} << u"ONE"_s << qint64(3);
        QTest::newRow("the newest of two roots")
            << QStringList{u"apply ONE 3"_s, u"apply TWO 2"_s} << u"TWO"_s << qint64(2);
        // J1 is the second journal, apply TWO 2; once it is undone TWO has nothing left, so ONE's
        // run is the one offered.
        QTest::newRow("the newest root's run undone: the other root's")
            << QStringList{u"apply ONE 3"_s, u"apply TWO 2"_s, u"undo TWO J1"_s} << u"ONE"_s << qint64(3);
        // J2 is apply TWO 4; once it is undone, apply TWO 2 (journal 1) is still newer than ONE's
        // journal 0, so TWO is offered with 2 changes.
        QTest::newRow("the newest run undone: an older one of the same root is newer than the other root's")
            << QStringList{u"apply ONE 3"_s, u"apply TWO 2"_s, u"apply TWO 4"_s, u"undo TWO J2"_s} << u"TWO"_s
            << qint64(2);
        QTest::newRow("a run that changed nothing is passed over")
            << QStringList{u"apply ONE 3"_s, u"apply TWO 0"_s} << u"ONE"_s << qint64(3);
        QTest::newRow("a root that is no more is passed over")
            << QStringList{u"apply ONE 3"_s, u"apply GONE 5"_s} << u"ONE"_s << qint64(3);
        // J0 is ONE's only run, so nothing is left to offer.
        QTest::newRow("everything undone")
            << QStringList{u"apply ONE 3"_s, u"undo ONE J0"_s} << QString() << qint64(0);
    }

    // The run offered is the one undo on its root reverses, and its question
    // names that root.
    void newest_undoable_run()
    {
        QFETCH(QStringList, journals);
        QFETCH(QString, root);
        QFETCH(qint64, changes);

        QTemporaryDir one;
        QTemporaryDir two;
        // The journals are kept in a folder of their own, apart from both roots.
        QTemporaryDir journal;
        // Each placeholder maps to the text commands::journal_root gives for the root; GONE is a
        // child of ONE that is never created.
        const QHash<QString, QString> roots{
            {u"ONE"_s, commands::journal_root(Path(one.path())).text()},
            {u"TWO"_s, commands::journal_root(Path(two.path())).text()},
            {u"GONE"_s, commands::journal_root(Path(one.path() + u"/gone"_s)).text()}};
        QStringList names;
        // All names are made first because an undo journal may refer to the file name of any
        // journal.
        for (int i = 0; i < journals.size(); ++i)
            names << journal_name(i, journals[i].section(u' ', 0, 0));
        for (int i = 0; i < journals.size(); ++i) {
            QString text = journal_lines(journals[i]).join(u'\n') + u'\n';
            // The "root": prefix keeps the key ONE from matching inside "root":GONE.
            for (auto it = roots.cbegin(); it != roots.cend(); ++it)
                text.replace(u"\"root\":"_s + it.key(), u"\"root\":"_s + json_string(it.value()));
            // Only the quoted token "J<i>" is replaced, e.g. "J1" becomes names[1] as a JSON
            // string.
            for (int j = 0; j < names.size(); ++j)
                text.replace(u"\"J%1\""_s.arg(j), json_string(names[j]));
            QFile file(QDir(journal.path()).filePath(names[i]));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }

        const auto found = commands::newest_undoable_run(journal.path());
        // A run is found exactly when the row names a root.
        QCOMPARE(found.has_value(), !root.isEmpty());
        if (!found)
            return;
        QCOMPARE(found->root, Path(roots.value(root)));
        QCOMPARE(found->run.command, u"apply"_s);
        QCOMPARE(found->run.changes, changes);
        QuestionRecorder prompter;
        // Undo is run on the found root with its output thrown away; only its question is checked.
        commands::run_undo(found->root.text(), prompter, commands::text_sink([](const QString&) {}),
                           journal.path());
        // The question names the same root text and change count as the found run, so the lookup
        // and undo agree on which run is last.
        QCOMPARE(prompter.asked,
                 QStringList{u"Undo last run: Undo the last Apply on %1? %2 changes will be reversed."_s
                                 .arg(roots.value(root))
                                 .arg(changes)});
    }
};

QTEST_GUILESS_MAIN(NewestUndoableRunTest)
#include "test_newest_undoable_run.moc"
