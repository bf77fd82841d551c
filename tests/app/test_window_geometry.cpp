/*
 * Checks window_geometry's two functions. initial_geometry picks the window's first size and place
 * from the screen size, an optional stored record and an 800 by 500 minimum. parse reads a WxH+X+Y
 * text into a Geometry. The table-driven cases compare initial_geometry's result through its
 * text() form, and parse's result field by field.
 */
#include "app/window_geometry.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using window_geometry::Geometry;

// Both types must be registered metatypes before QTest can use them as data columns.
Q_DECLARE_METATYPE(std::optional<state::WindowState>)
Q_DECLARE_METATYPE(Geometry)

class WindowGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initial_geometry_data()
    {
        QTest::addColumn<int>("screen_width");
        QTest::addColumn<int>("screen_height");
        QTest::addColumn<std::optional<state::WindowState>>("stored");
        QTest::addColumn<QString>("expected");

        const std::optional<state::WindowState> none;
        auto stored = [](qint64 w, qint64 h, qint64 x, qint64 y) {
            return std::optional<state::WindowState>(state::WindowState{w, h, x, y});
        };
        // First run: half the width, three quarters of the height, centred.
        QTest::newRow("first run full hd") << 1920 << 1080 << none << u"960x810+480+135"_s;
        QTest::newRow("first run 1440p") << 2560 << 1440 << none << u"1280x1080+640+180"_s;
        QTest::newRow("first run 4k") << 3840 << 2160 << none << u"1920x1620+960+270"_s;
        QTest::newRow("first run minimum width wins") << 1366 << 768 << none << u"800x576+283+96"_s;
        // Three quarters of 1050 is 787.5, kept as 787; centring gives 282.5 and 131.5, both
        // rounded down.
        QTest::newRow("first run floor of three quarters") << 1365 << 1050 << none << u"800x787+282+131"_s;
        QTest::newRow("first run tiny screen floors negative offsets")
            << 640 << 480 << none << u"800x500+-80+-10"_s;
        // 499 times three quarters is 374, raised to 500. Offsets round toward minus infinity:
        // (799-800)/2 is -0.5, giving -1 rather than 0.
        QTest::newRow("first run just below minimum") << 799 << 499 << none << u"800x500+-1+-1"_s;
        // Later runs: the stored record clamped to the screen.
        QTest::newRow("stored fits") << 1920 << 1080 << stored(1200, 700, 100, 50) << u"1200x700+100+50"_s;
        // x is limited to 1920-1200 = 720 and y to 1080-700 = 380, so the whole window stays on
        // the screen.
        QTest::newRow("stored pushed back on screen")
            << 1920 << 1080 << stored(1200, 700, 1000, 600) << u"1200x700+720+380"_s;
        QTest::newRow("stored negative offsets clamp to zero")
            << 1920 << 1080 << stored(1200, 700, -1280, -20) << u"1200x700+0+0"_s;
        QTest::newRow("stored larger than screen")
            << 1920 << 1080 << stored(3000, 2000, 5, 5) << u"1920x1080+0+0"_s;
        QTest::newRow("stored below minimum")
            << 1920 << 1080 << stored(1, 1, 500, 300) << u"800x500+500+300"_s;
        // On a 640 by 480 screen the minimum size wins over the screen size, and stored offsets
        // are clamped to 0 rather than going negative as on a first run.
        QTest::newRow("stored on a tiny screen never negative")
            << 640 << 480 << stored(1200, 700, 100, 50) << u"800x500+0+0"_s;
        // Extreme stored values must not overflow: the size is held to the screen, and the offsets
        // end at 0.
        QTest::newRow("stored huge values saturate to the screen")
            << 1920 << 1080
            << stored(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
                      std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max())
            << u"1920x1080+0+0"_s;
    }

    void initial_geometry()
    {
        QFETCH(int, screen_width);
        QFETCH(int, screen_height);
        QFETCH(std::optional<state::WindowState>, stored);
        QFETCH(QString, expected);
        // The last two arguments are the minimum width and height.
        QCOMPARE(window_geometry::initial_geometry(screen_width, screen_height, stored, 800, 500).text(),
                 expected);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<Geometry>("expected");

        // Offsets must follow a '+', the text must start with the digits, only ASCII digits count,
        // and anything after the match is ignored.
        QTest::newRow("plain") << u"1024x640+10+20"_s << true << Geometry{1024, 640, 10, 20};
        QTest::newRow("negative offsets after the plus")
            << u"1024x640+-1500+200"_s << true << Geometry{1024, 640, -1500, 200};
        QTest::newRow("text after the match ignored")
            << u"800x500+0+0 maximised"_s << true << Geometry{800, 500, 0, 0};
        QTest::newRow("offset from the right edge") << u"1024x640-10+200"_s << false << Geometry{};
        QTest::newRow("offset from the bottom edge") << u"1024x640+10-200"_s << false << Geometry{};
        QTest::newRow("not anchored at the start") << u" 1024x640+10+20"_s << false << Geometry{};
        QTest::newRow("size only") << u"1024x640"_s << false << Geometry{};
        QTest::newRow("non-ascii digits") << u"\u0661\u0662x640+0+0"_s << false << Geometry{};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QFETCH(Geometry, expected);
        const auto parsed = window_geometry::parse(text);
        QCOMPARE(parsed.has_value(), matches);
        if (matches) {
            QVERIFY(*parsed == expected);
        }
    }
};

QTEST_GUILESS_MAIN(WindowGeometryTest)
#include "test_window_geometry.moc"
