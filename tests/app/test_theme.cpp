#include "app/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QFont)

namespace {

// The font as the window asked for it before its families were looked up
// once: the named family, left to the toolkit's substitution.
QFont by_name(const QString& family, int pixel_size, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

QFont consolas_by_name()
{
    QFont font = by_name(u"Consolas"_s, 13, false);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace

class ThemeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { theme::apply_dark_theme(*qApp); }

    void fonts_resolve_as_their_named_family_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QFont>("named");
        QTest::addColumn<QString>("name");
        QTest::newRow("base") << theme::base_font() << by_name(u"Segoe UI"_s, 14, false) << u"Segoe UI"_s;
        QTest::newRow("small") << theme::small_font() << by_name(u"Segoe UI"_s, 11, false) << u"Segoe UI"_s;
        QTest::newRow("header") << theme::header_font() << by_name(u"Segoe UI"_s, 14, true) << u"Segoe UI"_s;
        QTest::newRow("title") << theme::title_font() << by_name(u"Segoe UI"_s, 15, true) << u"Segoe UI"_s;
        QTest::newRow("log") << theme::log_font() << consolas_by_name() << u"Consolas"_s;
    }

    // Whatever the machine has installed, each font ends up in the face, size
    // and weight that its named family and the substitutions give.
    void fonts_resolve_as_their_named_family()
    {
        QFETCH(QFont, font);
        QFETCH(QFont, named);
        const QFontInfo got(font);
        const QFontInfo expected(named);
        QCOMPARE(got.family(), expected.family());
        QCOMPARE(got.styleName(), expected.styleName());
        QCOMPARE(got.pixelSize(), expected.pixelSize());
        QCOMPARE(got.weight(), expected.weight());
        QCOMPARE(got.fixedPitch(), expected.fixedPitch());
    }

    // The family asked for is one the font database holds, so that the
    // toolkit does not search for a similar face before it tries the
    // stand-ins; only where none of them is installed is the named family
    // asked for, and the toolkit's search picks the face.
    void fonts_ask_for_an_installed_family()
    {
        QFETCH(QFont, font);
        QFETCH(QString, name);
        const QStringList families = name == u"Consolas"_s ? theme::mono_families() : theme::sans_families();
        QCOMPARE(families.first(), name);
        const auto installed = [](const QString& family) { return !QFontDatabase::styles(family).isEmpty(); };
        if (std::any_of(families.begin(), families.end(), installed)) {
            QVERIFY2(installed(font.family()), qPrintable(font.family()));
            QVERIFY(families.contains(font.family()));
        } else {
            QCOMPARE(font.family(), name);
        }
    }
    void fonts_ask_for_an_installed_family_data() { fonts_resolve_as_their_named_family_data(); }
};

QTEST_MAIN(ThemeTest)
#include "test_theme.moc"
