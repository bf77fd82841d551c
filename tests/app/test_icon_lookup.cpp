/*
 * Tests icon_lookup's search for the program's icon files across a list of directories. Each data
 * row builds a tree in a temporary directory with tests::make_tree (names ending in "/" become
 * folders). It searches the directories from dirs_in and compares the .ico/.icns result (bitmap)
 * and the .png result (photo) as paths relative to the root. The rows show the order of
 * precedence: an exact name in any directory wins, and after that an earlier directory wins over
 * extension order; folders and dangling links are skipped. Other tests check extension order
 * within one directory and the list that candidate_dirs returns.
 */
#include "app/icon_lookup.h"
#include "tests/support/temp_tree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Three candidate directories "res", "main" and "exe" inside `root`, and a
// fourth name that never exists, so a missing directory is always in the list.
QStringList dirs_in(const QString& root)
{
    return {root + QStringLiteral("/res"), root + QStringLiteral("/missing"), root + QStringLiteral("/main"),
            root + QStringLiteral("/exe")};
}

QString relative(const QString& root, const std::optional<QString>& path)
{
    // No result becomes an empty string, matching the rows' "none found".
    return path ? QDir(root).relativeFilePath(*path) : QString();
}

} // namespace

class IconLookupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void find_icon_files_data();
    void find_icon_files();
    void links_are_followed();
    void extension_order_inside_one_directory();
    void candidate_dirs();
};

void IconLookupTest::find_icon_files_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("bitmap"); // empty: none found
    QTest::addColumn<QString>("photo");

    QTest::newRow("nothing anywhere")
        << QStringList{u"res/readme.txt"_s, u"exe/logo.svg"_s} << QString() << QString();
    // main comes before exe but holds no logo.ico, so the bitmap comes from exe, while the photo
    // is main's logo.png.
    QTest::newRow("exact names, first directory that has them")
        << QStringList{u"main/logo.png"_s, u"exe/logo.png"_s, u"exe/logo.ico"_s} << u"exe/logo.ico"_s
        << u"main/logo.png"_s;
    // Every directory is searched for the exact name before any other name is considered.
    QTest::newRow("exact name in a later directory beats another name in an earlier one")
        << QStringList{u"res/other.png"_s, u"res/other.ico"_s, u"exe/logo.png"_s, u"exe/logo.ico"_s}
        << u"exe/logo.ico"_s << u"exe/logo.png"_s;
    // Folders carrying the exact names are not files, so the bitmap search finds nothing, and the
    // photo search moves on to main.
    QTest::newRow("folder of the exact name is passed over")
        << QStringList{u"res/logo.png/"_s, u"res/logo.ico/"_s, u"main/logo.png"_s} << QString()
        << u"main/logo.png"_s;
    QTest::newRow("fall-back when the exact name is missing")
        << QStringList{u"main/brand.png"_s, u"exe/app.ico"_s} << u"exe/app.ico"_s << u"main/brand.png"_s;
    // res comes before main, so mac.icns wins even where .ico would be tried before .icns in a
    // single directory.
    QTest::newRow("earlier directory wins over extension order")
        << QStringList{u"res/mac.icns"_s, u"main/win.ico"_s} << u"res/mac.icns"_s << QString();
    QTest::newRow("folder with the extension is passed over")
        << QStringList{u"res/pictures.png/"_s, u"res/set.ico/"_s, u"exe/b.png"_s, u"exe/c.ico"_s}
        << u"exe/c.ico"_s << u"exe/b.png"_s;
    // Names beginning with a dot are listed and matched.
    QTest::newRow("hidden names count")
        << QStringList{u"main/.logo.png"_s} << QString() << u"main/.logo.png"_s;
    QTest::newRow("suffix alone counts") << QStringList{u"main/.ico"_s} << u"main/.ico"_s << QString();
    // The extension must be the end of the name, so a suffix after it or a bare "png" without a
    // dot does not match.
    QTest::newRow("extension must end the name")
        << QStringList{u"res/logo.png.bak"_s, u"res/logo.ico~"_s, u"res/pngfile"_s} << QString() << QString();
#if defined(Q_OS_WIN)
    QTest::newRow("upper-case extension") << QStringList{u"main/APP.ICO"_s} << u"main/APP.ICO"_s << QString();
#else
    QTest::newRow("upper-case extension")
        << QStringList{u"main/APP.ICO"_s, u"main/LOGO.PNG"_s} << QString() << QString();
#endif
}

void IconLookupTest::find_icon_files()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, bitmap);
    QFETCH(QString, photo);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    tests::make_tree(root.path(), tree);
    const icon_lookup::IconFiles found = icon_lookup::find_icon_files(dirs_in(root.path()));
    QCOMPARE(relative(root.path(), found.bitmap), bitmap);
    QCOMPARE(relative(root.path(), found.photo), photo);
}

void IconLookupTest::links_are_followed()
{
#if defined(Q_OS_WIN)
    QSKIP(
        "QFile::link makes a shell shortcut on Windows: a file of its own, not a link the file system follows");
#endif
    QTemporaryDir root;
    QVERIFY(root.isValid());
    tests::make_tree(root.path(), {u"store/real.png"_s, u"res/"_s, u"main/"_s});
    // A dangling link is neither a file nor a folder.
    QVERIFY(QFile::link(root.path() + u"/store/gone.ico"_s, root.path() + u"/res/logo.ico"_s));
    QVERIFY(QFile::link(root.path() + u"/store/gone.ico"_s, root.path() + u"/res/x.ico"_s));
    QVERIFY(QFile::link(root.path() + u"/store/real.png"_s, root.path() + u"/main/logo.png"_s));
    // Both .ico entries are dangling links, so no bitmap is found; the photo is reported at the
    // link's path, main/logo.png, and not at the target in store.
    const icon_lookup::IconFiles found = icon_lookup::find_icon_files(dirs_in(root.path()));
    QVERIFY(!found.bitmap.has_value());
    QCOMPARE(relative(root.path(), found.photo), u"main/logo.png"_s);
}

void IconLookupTest::extension_order_inside_one_directory()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    tests::make_tree(root.path(), {u"res/mac.icns"_s, u"res/win.ico"_s});
    const QStringList dirs{root.path() + u"/res"_s};
    // Within one directory the order of the extension list decides which file wins.
    QCOMPARE(relative(root.path(), icon_lookup::_find_any_icon(dirs, {u".ico"_s, u".icns"_s})),
             u"res/win.ico"_s);
    QCOMPARE(relative(root.path(), icon_lookup::_find_any_icon(dirs, {u".icns"_s, u".ico"_s})),
             u"res/mac.icns"_s);
    QVERIFY(!icon_lookup::_find_any_icon(dirs, {u".png"_s}).has_value());
    // An empty directory list finds nothing.
    QVERIFY(!icon_lookup::_find_icon_file({}, u"logo.png"_s).has_value());
}

void IconLookupTest::candidate_dirs()
{
    // The executable's path is made canonical first, so a link to the executable resolves to the
    // real folder.
    const QString exe_dir =
        QFileInfo(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()).absolutePath();
    // Without a share folder, the list holds the executable's directory twice.
    QCOMPARE(icon_lookup::candidate_dirs(), (QStringList{exe_dir, exe_dir}));

    // An installed tree keeps the data files in share/tessoran beside bin/.
    const QString share = QDir::cleanPath(exe_dir + u"/../share/tessoran"_s);
    if (QFileInfo::exists(share))
        QSKIP("the build tree already has a share/tessoran folder");
    QVERIFY(QDir().mkpath(share));
    const QStringList dirs = icon_lookup::candidate_dirs();
    // Removed before the comparison, so a failing QCOMPARE still leaves nothing behind.
    QDir(QDir::cleanPath(exe_dir + u"/../share"_s)).removeRecursively();
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QCOMPARE(dirs, (QStringList{share, exe_dir, exe_dir}));
#else
    QCOMPARE(dirs, (QStringList{exe_dir, exe_dir}));
#endif
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, which applicationFilePath in candidate_dirs needs.
QTEST_GUILESS_MAIN(IconLookupTest)
#include "test_icon_lookup.moc"
