/*
 * Qt Test cases for engine::Path and the folder functions next to it: how typed text is
 * normalised, how a name splits into stem and suffix, which names are refused, how paths order and
 * compare, how raw name bytes survive a decode and encode, how a listing classifies entries and
 * reports errors, and that a rename never replaces an existing target. Each slot with a matching
 * `_data` function runs once per data row and reads that row's columns with QFETCH. Cases that
 * need links, fifos or POSIX separators are compiled or run only on non-Windows systems. Real
 * trees are built in a QTemporaryDir with the tests::make_tree helpers.
 */
#include "engine/fs/folder.h"
#include "engine/path.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <memory>

#if !defined(Q_OS_WIN)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using engine::Path;

// QTest runs each private slot as a test function, and a slot whose name ends in `_data` feeds
// rows to the slot of the same name without it.
class PathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed QCOMPARE of paths, or of lists of them, shows their texts.
    void prints_in_failed_comparisons()
    {
        // A path prints as its text, with the system's separators (escaped as
        // a quoted string prints them).
        const QByteArray sep = QDir::separator() == u'/' ? QByteArray("/") : QByteArray("\\\\");
        // On Windows each '/' in the expected text becomes two backslash characters, because a
        // quoted string prints one backslash escaped.
        auto printed = [&](QByteArray text) { return text.replace('/', sep); };
        const engine::Path path(QStringLiteral("/lib/Oak planks"));
        // QTest::toString hands back a new[]-allocated string that the caller must free, so it is
        // held in a unique_ptr to an array.
        const std::unique_ptr<char[]> one(QTest::toString(path));
        QCOMPARE(QByteArray(one.get()), printed(R"(Path("/lib/Oak planks"))"));
        const std::unique_ptr<char[]> list(
            QTest::toString(QList<engine::Path>{path, engine::Path(QStringLiteral("/lib/b"))}));
        QCOMPARE(QByteArray(list.get()), printed(R"(QList(Path("/lib/Oak planks"), Path("/lib/b")))"));
        QString streamed;
        QDebug(&streamed) << path;
        // trimmed() drops the space that QDebug puts after each streamed item.
        QCOMPARE(streamed.trimmed().toUtf8(), printed(R"(Path("/lib/Oak planks"))"));
    }

    void normalise_data();
    void normalise();
    void parts_data();
    void parts();
    void with_name_rejects_data();
    void with_name_rejects();
    void order_is_code_point_order();
    void equality_and_sets();
    void native_names_round_trip_data();
    void native_names_round_trip();
    void listing_reports_kinds();
    void listing_error();
    void rename_never_replaces();
};

void PathTest::normalise_data()
{
    // `typed` is the constructor's input and `text` is what text() must return after normalising.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
#if !defined(Q_OS_WIN)
    QTest::newRow("trailing separator") << u"/tmp/lib/"_s << u"/tmp/lib"_s;
    QTest::newRow("repeated separators") << u"/tmp//lib///x"_s << u"/tmp/lib/x"_s;
    // A leading "./" and a trailing "/." both vanish, and the result stays relative:
    // "./tmp/./lib/." gives "tmp/lib".
    QTest::newRow("single dots") << u"./tmp/./lib/."_s << u"tmp/lib"_s;
    // ".." is kept as written and is not resolved against the component before it.
    QTest::newRow("double dots stay") << u"/tmp/../lib"_s << u"/tmp/../lib"_s;
    QTest::newRow("root") << u"/"_s << u"/"_s;
    QTest::newRow("many leading slashes") << u"///tmp"_s << u"/tmp"_s;
    QTest::newRow("two leading slashes collapse") << u"//home/ana/Textures"_s << u"/home/ana/Textures"_s;
    QTest::newRow("dot") << u"."_s << u"."_s;
    // An empty path normalises to ".", the same as a lone dot.
    QTest::newRow("empty") << QString() << u"."_s;
    // On POSIX a backslash is an ordinary name character, not a separator.
    QTest::newRow("backslash is a character") << u"a\\b"_s << u"a\\b"_s;
    QTest::newRow("case stays") << u"/Tmp/LIB"_s << u"/Tmp/LIB"_s;
#else
    // Forward slashes become native backslashes and the trailing separator is dropped.
    QTest::newRow("slashes") << u"D:/Textures/Wood/"_s << u"D:\\Textures\\Wood"_s;
    QTest::newRow("repeated") << u"D:\\\\Textures\\.\\Wood"_s << u"D:\\Textures\\Wood"_s;
#endif
}

void PathTest::normalise()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QCOMPARE(Path(typed).text(), text);
}

void PathTest::parts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("stem");

    // The suffix runs from the last dot and keeps its case.
    QTest::newRow("plain") << u"a.PNG"_s << u".PNG"_s << u"a"_s;
    QTest::newRow("last suffix") << u"a.tar.gz"_s << u".gz"_s << u"a.tar"_s;
    QTest::newRow("trailing dot") << u"a."_s << u"."_s << u"a"_s;
    // Dots at the very start of a name never begin a suffix, so ".png" and "..png" have no suffix
    // and are all stem.
    QTest::newRow("leading dot only") << u".png"_s << QString() << u".png"_s;
    QTest::newRow("two leading dots") << u"..png"_s << QString() << u"..png"_s;
    QTest::newRow("hidden with suffix") << u".oak.png"_s << u".png"_s << u".oak"_s;
    QTest::newRow("no dot") << u"README"_s << QString() << u"README"_s;
    QTest::newRow("spaces") << u"oak planks.jpg"_s << u".jpg"_s << u"oak planks"_s;
}

void PathTest::parts()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(QString, stem);
    // child() appends one name; parent() must give back the folder unchanged for every row.
    const Path path = Path(u"/lib/Oak"_s).child(name);
    QCOMPARE(path.name(), name);
    QCOMPARE(path.suffix(), suffix);
    QCOMPARE(path.stem(), stem);
    QCOMPARE(path.parent(), Path(u"/lib/Oak"_s));
}

void PathTest::with_name_rejects_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("slash") << u"Wood/Floor_01"_s;
    // The `_s` literal keeps the embedded NUL, because its length comes from the literal and not
    // from the first NUL.
    QTest::newRow("nul") << u"Wood\u0000_01"_s;
}

void PathTest::with_name_rejects()
{
    QFETCH(QString, name);
    try {
        // with_name must throw engine::InvalidName before it builds any path; reaching QFAIL means
        // the name was accepted.
        Path(u"/lib/Oak"_s).with_name(name);
        QFAIL("an invalid name formed a path");
    } catch (const engine::InvalidName& e) {
        QVERIFY(QString::fromUtf8(e.what()).startsWith(u"Invalid name "_s));
    }
    // A valid name replaces only the last component, and text() uses native separators.
    QCOMPARE(Path(u"/lib/Oak"_s).with_name(u"Wood_Oak_01"_s).text(),
             QDir::toNativeSeparators(u"/lib/Wood_Oak_01"_s));
}

void PathTest::order_is_code_point_order()
{
    // The names mix capitals and lowercase, numbers that would sort differently in natural order,
    // and a character above U+FFFF, which UTF-16 stores as a surrogate pair.
    QStringList names = {u"Wood_9"_s, u"brick"_s,      u"Wood_10"_s, u"Zinc"_s,
                         u"\uFF21"_s, u"\U0001F600"_s, u"A"_s};
    std::vector<engine::Entry> entries;
    for (const QString& n : names)
        entries.push_back({Path(u"/lib"_s).child(n), engine::EntryKind::Folder});
    // sort_entries orders the entries by name.
    engine::sort_entries(entries);
    QStringList sorted;
    for (const auto& e : entries)
        sorted << e.path.name();
#if defined(Q_OS_WIN)
    // Windows checks only the first name.
    QCOMPARE(sorted.first(), u"A"_s);
#else
    // Capitals first, no natural order, and a character beyond U+FFFF after
    // every character of the basic plane.
    QCOMPARE(sorted, (QStringList{u"A"_s, u"Wood_10"_s, u"Wood_9"_s, u"Zinc"_s, u"brick"_s, u"\uFF21"_s,
                                  u"\U0001F600"_s}));
#endif
    QVERIFY(Path(u"/lib/a"_s) < Path(u"/lib/b"_s));
    // Paths compare one component at a time: "a" against "a_b" decides, and "a" is a prefix of
    // "a_b", so it is smaller.
    QVERIFY(Path(u"/lib/a/z"_s) < Path(u"/lib/a_b"_s)); // component by component
    // U+FFFF sorts before U+10000 even though its UTF-16 unit 0xFFFF is larger than the lead
    // surrogate 0xD800.
    QCOMPARE(engine::compare_code_points(u"\uFFFF"_s, u"\U00010000"_s), -1);
    // U+10000 sorts after U+E000 even though its lead unit 0xD800 is smaller than 0xE000.
    QCOMPARE(engine::compare_code_points(u"\U00010000"_s, u"\uE000"_s), 1);
}

void PathTest::equality_and_sets()
{
    // Equality is checked after normalising, so a trailing separator and a doubled separator do
    // not matter.
    QCOMPARE(Path(u"/lib/Oak/"_s), Path(u"/lib//Oak"_s));
#if defined(Q_OS_WIN)
    // On Windows the comparison ignores case and separator style, including in the drive letter.
    QCOMPARE(Path(u"D:\\Lib\\oak"_s), Path(u"d:/lib/OAK"_s));
#else
    QVERIFY(Path(u"/lib/oak"_s) != Path(u"/lib/Oak"_s));
#endif
    engine::PathSet set({Path(u"/lib/Oak"_s)});
    // PathSet lookups normalise the probe too, so "/lib/./Oak/" finds "/lib/Oak".
    QVERIFY(set.contains(Path(u"/lib/./Oak/"_s)));
    QVERIFY(!set.contains(Path(u"/lib/Pine"_s)));
}

void PathTest::native_names_round_trip_data()
{
    // Raw name bytes, including rows that are not valid UTF-8.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QByteArray("oak_nrm.png");
    QTest::newRow("utf-8") << QByteArray("Gl\xc3\xa4nzend");
    QTest::newRow("latin-1 byte") << QByteArray("Gl\xe4nzend_nrm.png");
    QTest::newRow("lone continuation") << QByteArray("\x80\xbf");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
    QTest::newRow("overlong") << QByteArray("\xc0\xaf");
    QTest::newRow("truncated sequence") << QByteArray("ab\xe2\x82");
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80");
}

void PathTest::native_names_round_trip()
{
    QFETCH(QByteArray, bytes);
    const QString text = engine::decode_bytes(bytes);
    // Whatever text decode_bytes produces, encode_bytes must give back the exact same bytes.
    QCOMPARE(engine::encode_bytes(text), bytes);
    // Only bytes that are valid UTF-8 survive a plain fromUtf8/toUtf8 round trip; for those bytes
    // the decoded text must also equal the ordinary UTF-8 reading.
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        QCOMPARE(text, QString::fromUtf8(bytes)); // valid UTF-8 reads as itself
}

void PathTest::listing_reports_kinds()
{
#if defined(Q_OS_WIN)
    QSKIP("links and special files are POSIX cases");
#else
    // The temporary folder and everything in it are removed when `dir` goes out of scope.
    QTemporaryDir dir;
    tests::make_tree(dir.path(), {u"file.png"_s, u"folder/"_s});
    const QByteArray base = QFile::encodeName(dir.path());
    // The link targets are relative, so they resolve against `dir`, where make_tree created
    // "folder" and "file.png".
    QVERIFY(symlink("folder", (base + "/link_to_folder").constData()) == 0);
    QVERIFY(symlink("file.png", (base + "/link_to_file").constData()) == 0);
    QVERIFY(symlink("missing", (base + "/broken").constData()) == 0);
    QVERIFY(mkfifo((base + "/fifo").constData(), 0600) == 0);
    // This name holds a byte that is not valid UTF-8, so the listing must cope with undecodable
    // names.
    std::ofstream((base + "/\xff-latin.png").constData()) << "x";

    const engine::Listing listing = engine::list_folder(Path(dir.path()));
    QVERIFY(!listing.error);
    QMap<QByteArray, engine::EntryKind> kinds;
    for (const auto& e : listing.entries)
        kinds.insert(QByteArray::fromStdString(e.path.native().filename().native()), e.kind);
    // There are seven entries: the file, the folder, three links, the fifo and the byte-named
    // file.
    QCOMPARE(kinds.size(), 7);
    QCOMPARE(kinds.value("file.png"), engine::EntryKind::File);
    QCOMPARE(kinds.value("folder"), engine::EntryKind::Folder);
    // A link is reported as the kind of its target; a broken link and a fifo both count as Other.
    QCOMPARE(kinds.value("link_to_folder"), engine::EntryKind::Folder);
    QCOMPARE(kinds.value("link_to_file"), engine::EntryKind::File);
    QCOMPARE(kinds.value("broken"), engine::EntryKind::Other);
    QCOMPARE(kinds.value("fifo"), engine::EntryKind::Other);
    QCOMPARE(kinds.value("\xff-latin.png"), engine::EntryKind::File);

    const auto folders = engine::list_subfolders(Path(dir.path()));
    // Only the real folder and the link to it are listed, in sorted name order.
    QCOMPARE(folders.entries.size(), std::size_t(2));
    QCOMPARE(folders.entries[0].path.name(), u"folder"_s);
    QCOMPARE(folders.entries[1].path.name(), u"link_to_folder"_s);

    // Existence tests follow links and never fail.
    const Path broken = Path(dir.path()).child(u"broken"_s);
    // exists, is_file and is_dir follow the link, so a broken link is none of the three.
    QVERIFY(!broken.exists() && !broken.is_file() && !broken.is_dir());
    QVERIFY(Path(dir.path()).child(u"link_to_file"_s).is_file());
#endif
}

void PathTest::listing_error()
{
    // A missing folder yields an error with a non-empty message and no entries.
    const engine::Listing listing = engine::list_folder(Path(u"/nonexistent/tessoran"_s));
    QVERIFY(listing.error);
    QVERIFY(!listing.error->isEmpty());
    QVERIFY(listing.entries.empty());
}

void PathTest::rename_never_replaces()
{
    QTemporaryDir dir;
    // Each file that make_tree creates holds its own relative path as content, which the read_file
    // checks below rely on.
    tests::make_tree(dir.path(), {u"a.png"_s, u"b.png"_s, u"d1/x"_s, u"d2/y"_s, u"empty/"_s});
    const Path root(dir.path());

    // rename_no_replace returns an error when it refuses or fails and an empty value when it
    // succeeds.
    const auto file_error = engine::rename_no_replace(root.child(u"a.png"_s), root.child(u"b.png"_s));
    QVERIFY(file_error);
    const auto folder_error = engine::rename_no_replace(root.child(u"d1"_s), root.child(u"empty"_s));
    QVERIFY(folder_error); // not even an empty folder is replaced
    // Both refused renames leave the tree exactly as it was built.
    QCOMPARE(tests::list_tree(dir.path()),
             (QStringList{u"a.png"_s, u"b.png"_s, u"d1/"_s, u"d1/x"_s, u"d2/"_s, u"d2/y"_s, u"empty/"_s}));
    QCOMPARE(tests::read_file(dir.path() + u"/b.png"_s), u"b.png"_s);

    // Renaming to free names succeeds for a file and for a folder together with its contents.
    QVERIFY(!engine::rename_no_replace(root.child(u"a.png"_s), root.child(u"c.png"_s)));
    QVERIFY(!engine::rename_no_replace(root.child(u"d1"_s), root.child(u"d3"_s)));
    QCOMPARE(tests::read_file(dir.path() + u"/c.png"_s), u"a.png"_s);
    QCOMPARE(tests::read_file(dir.path() + u"/d3/x"_s), u"d1/x"_s);

    // A missing source is reported as an error.
    const auto missing = engine::rename_no_replace(root.child(u"gone"_s), root.child(u"z"_s));
    QVERIFY(missing);
}

// Generates a main() that runs the suite with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(PathTest)
#include "test_path.moc"
