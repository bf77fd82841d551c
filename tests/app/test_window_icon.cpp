#include "app/disclaimer_dialog.h"
#include "app/disclaimer_gate.h"
#include "app/tessoran_app.h"
#include "app/window_icon.h"
#include "state/state_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Creates `entry` below `root`. "name.png:30" is a 30-pixel PNG image,
// "name.ico:ico" the program's own icon file, "name.png:bmp30" a 30-pixel BMP
// image under that name, "name:broken" a file that is no
// image, and a name ending in '/' a folder.
void make_entry(const QString& root, const QString& entry)
{
    const QString name = entry.section(u':', 0, 0);
    const QString kind = entry.section(u':', 1);
    const QString path = root + u'/' + name;
    if (name.endsWith(u'/')) {
        QDir().mkpath(path);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == u"ico"_s) {
        QFile::copy(QStringLiteral(TESSORAN_SOURCE_DIR "/resources/logo.ico"), path);
    } else if (kind == u"broken"_s) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("not an image");
    } else {
        const bool bmp = kind.startsWith(u"bmp"_s);
        const int size = (bmp ? kind.mid(3) : kind).toInt();
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::cyan);
        image.save(path, bmp ? "BMP" : "PNG");
    }
}

} // namespace

class WindowIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void apply_window_icon_data();
    void apply_window_icon();
    void notice_carries_the_icon();

private:
    TessoranApp* m_window = nullptr;
};

void WindowIconTest::initTestCase()
{
    state::store_disclaimer_acknowledged(); // the notice opens only when asked for here
}

void WindowIconTest::init()
{
    QApplication::setWindowIcon(QIcon());
    m_window = new TessoranApp;
    // No icon files beside the test program.
    QVERIFY(m_window->window_icon().image().isNull());
    QVERIFY(m_window->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey());
}

void WindowIconTest::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void WindowIconTest::apply_window_icon_data()
{
    QTest::addColumn<QStringList>("tree"); // below the directories res, main and exe
    QTest::addColumn<int>("loaded");       // size of the image applied; 0: none

    QTest::newRow("no icon files") << QStringList{u"exe/readme.txt:broken"_s} << 0;
    QTest::newRow("only logo.png") << QStringList{u"exe/logo.png:30"_s} << 30;
    QTest::newRow("exact name over an earlier other name")
        << QStringList{u"res/other.png:20"_s, u"exe/logo.png:30"_s} << 30;
    QTest::newRow("earliest directory with the exact name")
        << QStringList{u"main/logo.png:24"_s, u"exe/logo.png:30"_s} << 24;
    QTest::newRow("folder named logo.png is passed over")
        << QStringList{u"res/logo.png/"_s, u"main/logo.png:24"_s} << 24;
    QTest::newRow("any png when logo.png is missing") << QStringList{u"main/brand.png:20"_s} << 20;
    QTest::newRow("unreadable png only") << QStringList{u"res/logo.png:broken"_s} << 0;
    QTest::newRow("logo.png holding another format is read by its content")
        << QStringList{u"exe/logo.png:bmp22"_s} << 22;
#if defined(Q_OS_WIN)
    QTest::newRow("only logo.ico sets no photo") << QStringList{u"exe/logo.ico:ico"_s} << 0;
#else
    // The .ico file is read as an image where no PNG could be used; Qt reads
    // its first (16-pixel) picture.
    QTest::newRow("only logo.ico") << QStringList{u"exe/logo.ico:ico"_s} << 16;
    QTest::newRow("unreadable png falls back to the ico")
        << QStringList{u"res/logo.png:broken"_s, u"exe/logo.ico:ico"_s} << 16;
    QTest::newRow("unreadable ico and no png") << QStringList{u"exe/logo.ico:broken"_s} << 0;
#endif
}

void WindowIconTest::apply_window_icon()
{
    QFETCH(QStringList, tree);
    QFETCH(int, loaded);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString& entry : tree)
        make_entry(root.path(), entry);
    const QStringList dirs{root.path() + u"/res"_s, root.path() + u"/main"_s, root.path() + u"/exe"_s};

    m_window->window_icon().apply(dirs);

    QCOMPARE(m_window->window_icon().image().width(), loaded);
    QCOMPARE(m_window->window_icon().image().isNull(), loaded == 0);
    if (loaded) {
        QVERIFY(!m_window->windowIcon().isNull());
        // Also the default of windows made later.
        QVERIFY(!QApplication::windowIcon().isNull());
        QWidget later;
        QVERIFY(!later.windowIcon().isNull());
    } else {
#if defined(Q_OS_WIN)
        // A readable .ico file is the window's icon all the same.
        QCOMPARE(QApplication::windowIcon().isNull(), tree.filter(u".ico:ico"_s).isEmpty());
#else
        QVERIFY(QApplication::windowIcon().isNull());
#endif
    }
}

void WindowIconTest::notice_carries_the_icon()
{
    m_window->show();
    // Without an image the notice keeps the default icon.
    m_window->disclaimer_gate().open_dialog();
    QVERIFY(m_window->disclaimer_gate().dialog());
    QVERIFY(m_window->disclaimer_gate().dialog()->windowIcon().isNull());
    delete m_window->disclaimer_gate().dialog();

    QTemporaryDir root;
    make_entry(root.path(), u"logo.png:48"_s);
    m_window->window_icon().apply({root.path()});
    QCOMPARE(m_window->window_icon().image().width(), 48);
    m_window->disclaimer_gate().open_dialog();
    QVERIFY(m_window->disclaimer_gate().dialog());
    const QIcon icon = m_window->disclaimer_gate().dialog()->windowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.pixmap(48, 48).toImage().pixelColor(24, 24), QColor(Qt::cyan));
}

QTEST_MAIN(WindowIconTest)
#include "test_window_icon.moc"
