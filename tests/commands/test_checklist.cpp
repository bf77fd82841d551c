#include "commands/checklist.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The content as "message" alone, or as its rows' names.
QStringList shown(const commands::ChecklistContent& content)
{
    if (!content.message.isEmpty()) {
        return {u"message: "_s + content.message};
    }
    QStringList names;
    for (const commands::ChecklistRow& row : content.rows) {
        names << row.name().toString();
    }
    return names;
}

} // namespace

class ChecklistTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void content_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QString>("root"); // below the temporary folder; "<abs>" marks a text of its own
        QTest::addColumn<QStringList>("expected");

        const QString no_root = u"message: "_s + commands::CHECKLIST_NO_ROOT;
        const QString not_a_folder = u"message: "_s + commands::CHECKLIST_NOT_A_FOLDER;
        QTest::newRow("empty") << QStringList() << u"<abs>"_s << QStringList{no_root};
        QTest::newRow("only white space") << QStringList() << u"<abs> \t "_s << QStringList{no_root};
        QTest::newRow("missing folder") << QStringList() << u"missing"_s << QStringList{not_a_folder};
        QTest::newRow("root is a file")
            << QStringList{u"file.txt"_s} << u"file.txt"_s << QStringList{not_a_folder};
        QTest::newRow("only files") << QStringList{u"lib/a.png"_s, u"lib/b.txt"_s} << u"lib"_s
                                    << QStringList{u"message: "_s + commands::CHECKLIST_NO_SUBFOLDERS};
#if defined(Q_OS_WIN)
        // Letter case does not tell names apart there: b and B are one name,
        // and the order ignores case.
        QTest::newRow("order without letter case, hidden folders too, files left out")
            << QStringList{u"lib/b/"_s, u"lib/A/"_s, u"lib/c/"_s, u"lib/.cache/"_s, u"lib/a.png"_s}
            << u"lib"_s << QStringList{u".cache"_s, u"A"_s, u"b"_s, u"c"_s};
#else
        QTest::newRow("code-point order, hidden folders too, files left out")
            << QStringList{u"lib/b/"_s,      u"lib/A/"_s, u"lib/c/"_s,
                           u"lib/.cache/"_s, u"lib/B/"_s, u"lib/a.png"_s}
            << u"lib"_s << QStringList{u".cache"_s, u"A"_s, u"B"_s, u"b"_s, u"c"_s};
#endif
        QTest::newRow("numbers sort as text") << QStringList{u"lib/Wood_9/"_s, u"lib/Wood_10/"_s} << u"lib"_s
                                              << QStringList{u"Wood_10"_s, u"Wood_9"_s};
        QTest::newRow("white space around the root is trimmed")
            << QStringList{u"lib/Rock & Stone/"_s} << u" lib\t"_s << QStringList{u"Rock & Stone"_s};
    }

    void content()
    {
        QFETCH(QStringList, tree);
        QFETCH(QString, root);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        tests::make_tree(dir.path(), tree);
        QString text = root.startsWith(u"<abs>"_s) ? root.mid(5) : root;
        if (!root.startsWith(u"<abs>"_s)) {
            const QString trimmed = root.trimmed();
            text.replace(trimmed, dir.path() + u'/' + trimmed);
        }
        const commands::ChecklistContent content = commands::checklist_content(text);
        QCOMPARE(shown(content), expected);
        // Rows or a message, never both; each row's key is the root joined with its name.
        QVERIFY(content.message.isEmpty() != content.rows.empty());
        for (const commands::ChecklistRow& row : content.rows) {
            QCOMPARE(row.key, engine::Path(text.trimmed()).child(row.name().toString()).text());
        }
    }

    void messages_are_the_windows_words()
    {
        QCOMPARE(commands::CHECKLIST_NO_ROOT, u"No root folder selected."_s);
        QCOMPARE(commands::CHECKLIST_NOT_A_FOLDER, u"Root folder does not exist or is not a directory."_s);
        QCOMPARE(commands::CHECKLIST_LISTING_FAILED, u"Error listing subfolders: "_s);
        QCOMPARE(commands::CHECKLIST_NO_SUBFOLDERS, u"No subfolders found in this root folder."_s);
    }

    void links_are_followed()
    {
#if defined(Q_OS_WIN)
        QSKIP(
            "QFile::link makes a shell shortcut on Windows: a file of its own, not a link the file system follows");
#endif
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"lib/real/"_s, u"file.txt"_s});
        QVERIFY(QFile::link(dir.path() + u"/lib/real"_s, dir.path() + u"/lib/to_folder"_s));
        QVERIFY(QFile::link(dir.path() + u"/file.txt"_s, dir.path() + u"/lib/to_file"_s));
        QVERIFY(QFile::link(dir.path() + u"/gone"_s, dir.path() + u"/lib/broken"_s));
        QCOMPARE(shown(commands::checklist_content(dir.path() + u"/lib"_s)),
                 (QStringList{u"real"_s, u"to_folder"_s}));
        // A link to a folder as the root lists the folder it leads to.
        QCOMPARE(shown(commands::checklist_content(dir.path() + u"/lib/to_folder/.."_s)),
                 (QStringList{u"real"_s, u"to_folder"_s}));
    }

    void root_that_cannot_be_listed()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs a limit on open files");
#else
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"lib/a/"_s});
        commands::ChecklistContent content;
        {
            // No descriptor left to open the folder with: the listing fails
            // with the system's error even for a user who may read anything.
            const int lowest_free = dup(0);
            QVERIFY(lowest_free >= 0);
            close(lowest_free);
            rlimit saved{};
            QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
            rlimit tight = saved;
            tight.rlim_cur = rlim_t(lowest_free);
            QVERIFY(setrlimit(RLIMIT_NOFILE, &tight) == 0);
            content = commands::checklist_content(dir.path() + u"/lib"_s);
            QVERIFY(setrlimit(RLIMIT_NOFILE, &saved) == 0);
        }
        QCOMPARE(content.message, u"Error listing subfolders: "_s + QString::fromLocal8Bit(strerror(EMFILE)));
        QVERIFY(content.rows.empty());
#endif
    }
};

QTEST_GUILESS_MAIN(ChecklistTest)
#include "test_checklist.moc"
