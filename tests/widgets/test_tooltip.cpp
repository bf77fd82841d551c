/*
 * Checks a Tooltip on a button through its accessors: the delay timer, the pop-up window and its
 * label, set_text and the static position function. Entry and exit are faked by sending events
 * straight to the button, so the real pointer never matters, and time passes through QTest waits.
 * Each test gets a fresh window and button from init, which cleanup deletes.
 */
#include "widgets/tooltip.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

class TooltipTest : public QObject
{
    Q_OBJECT

private:
    QWidget* m_window = nullptr;
    QPushButton* m_button = nullptr;

    // Sends the event directly, so the button sees an entry at its local point (1,1) whatever the
    // real pointer does; the global point is mapped so it matches the shown window.
    void enter(QWidget* widget)
    {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(widget, &event);
    }
    void leave(QWidget* widget)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }

private Q_SLOTS:
    void init()
    {
        m_window = new QWidget;
        m_window->setGeometry(100, 170, 300, 200);
        m_button = new QPushButton(u"Preview changes"_s, m_window);
        m_button->setGeometry(0, 30, 120, 30);
        m_window->show();
        // Waits until the window is on screen, so mapToGlobal and screen() give real values for
        // the position checks.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    void shows_after_delay_below_the_control()
    {
        Tooltip tip(m_button, u"Show what would be renamed without making changes."_s);
        QCOMPARE(tip.delay(), 500);
        QVERIFY(!tip.delay_timer().isActive());
        enter(m_button);
        // Nothing shows on entry: the delay's one timer runs, for the full delay.
        QVERIFY(tip.tip_window() == nullptr);
        QVERIFY(tip.delay_timer().isActive());
        QVERIFY(tip.delay_timer().isSingleShot());
        QCOMPARE(tip.delay_timer().interval(), 500);
        QTRY_VERIFY_WITH_TIMEOUT(tip.tip_window() != nullptr, 2000);
        QVERIFY(!tip.delay_timer().isActive());

        const QPoint origin = m_button->mapToGlobal(QPoint(0, 0));
        // The pop-up stands 20 pixels right of the button's left edge and 4 below its bottom, the
        // same rule the position rows check with numbers.
        QCOMPARE(tip.tip_window()->pos(), QPoint(origin.x() + 20, origin.y() + m_button->height() + 4));
        QVERIFY(tip.tip_window()->windowFlags() & Qt::FramelessWindowHint);
        auto* label = tip.tip_window()->findChild<QLabel*>();
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), tip.text());
        QCOMPARE(label->font().pixelSize(), 14);
        QVERIFY(label->styleSheet().contains(u"#ffffe0"_s));

        leave(m_button);
        // Leaving closes the pop-up at once, with no wait.
        QVERIFY(tip.tip_window() == nullptr);
    }

    void leaving_early_shows_nothing()
    {
        Tooltip tip(m_button, u"hint"_s);
        enter(m_button);
        // 200 ms is well short of the 500 ms default; the later wait of 600 ms goes past the
        // moment the first timer would have fired.
        QTest::qWait(200);
        leave(m_button);
        QVERIFY(!tip.delay_timer().isActive());
        QTest::qWait(600);
        QVERIFY(tip.tip_window() == nullptr);
    }

    void entering_again_restarts_the_delay()
    {
        Tooltip tip(m_button, u"hint"_s, 400);
        enter(m_button);
        QTest::qWait(250);
        leave(m_button);
        QVERIFY(!tip.delay_timer().isActive());
        enter(m_button);
        // The second entry starts the whole delay again: far more is left of
        // it than the 150 ms the first entry's would have.
        QVERIFY(tip.tip_window() == nullptr);
        QVERIFY(tip.delay_timer().isActive());
        QVERIFY2(tip.delay_timer().remainingTime() > 300,
                 qPrintable(QString::number(tip.delay_timer().remainingTime())));
        QTRY_VERIFY_WITH_TIMEOUT(tip.tip_window() != nullptr, 2000);
    }

    void empty_text_never_shows()
    {
        Tooltip tip(m_button, QString(), 50);
        enter(m_button);
        QTest::qWait(200);
        QVERIFY(tip.tip_window() == nullptr);
    }

    void set_text_shows_in_the_open_pop_up_and_the_next()
    {
        Tooltip tip(m_button, u"first"_s, 50);
        enter(m_button);
        QTRY_VERIFY(tip.tip_window() != nullptr);
        tip.set_text(u"second"_s);
        QCOMPARE(tip.tip_window()->findChild<QLabel*>()->text(), u"second"_s);
        leave(m_button);
        tip.set_text(u"third"_s);
        enter(m_button);
        QTRY_VERIFY(tip.tip_window() != nullptr);
        QCOMPARE(tip.tip_window()->findChild<QLabel*>()->text(), u"third"_s);
    }

    void position_data()
    {
        QTest::addColumn<QRect>("control");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");

        // Traced: below is control bottom + 4, e.g. 200 + 30 + 4 = 234; a pop-up ending past the
        // right edge moves so its right edge lands on 1919, giving 1920 - 300 = 1620; one past the
        // bottom goes above, top - height - 4, so 1000 - 24 - 4 = 972.
        const QRect screen(0, 0, 1920, 1040); // a panel below takes the last 40 pixels
        QTest::newRow("room enough: 20 right, 4 below")
            << QRect(100, 200, 80, 30) << QSize(300, 24) << screen << QPoint(120, 234);
        QTest::newRow("touching the right edge is inside")
            << QRect(1600, 200, 80, 30) << QSize(300, 24) << screen << QPoint(1620, 234);
        QTest::newRow("past the right edge: moved left, not down")
            << QRect(1700, 200, 200, 30) << QSize(300, 24) << screen << QPoint(1620, 234);
        QTest::newRow("touching the bottom edge is inside")
            << QRect(100, 982, 80, 30) << QSize(300, 24) << screen << QPoint(120, 1016);
        QTest::newRow("past the bottom edge: above the control")
            << QRect(100, 1000, 80, 30) << QSize(300, 24) << screen << QPoint(120, 972);
        QTest::newRow("past the corner: left and above")
            << QRect(1800, 1010, 100, 30) << QSize(300, 24) << screen << QPoint(1620, 982);
        // Below gives 1034 and above gives -34, both off the area, so the pop-up's bottom meets
        // the area's: 1040 - 40 = 1000.
        QTest::newRow("fits neither below nor above: as low as it fits")
            << QRect(100, 10, 80, 1020) << QSize(300, 40) << screen << QPoint(120, 1000);
        // 2500 pixels cannot fit in 1920, so the left edge wins and sits at the area's left, 0.
        QTest::newRow("wider than the area keeps its left edge on it")
            << QRect(100, 200, 80, 30) << QSize(2500, 24) << screen << QPoint(0, 234);
        // This area ends at x = -1: -280 + 400 passes it, so x becomes 0 - 400.
        QTest::newRow("a second screen on the left") << QRect(-300, 200, 100, 30) << QSize(400, 24)
                                                     << QRect(-1280, 0, 1280, 1024) << QPoint(-400, 234);
        // An invalid area leaves the plain spot, 1820 and 1010 + 30 + 4 = 1044, although the same
        // control is moved in the corner row.
        QTest::newRow("no known screen: no move")
            << QRect(1800, 1010, 100, 30) << QSize(300, 24) << QRect() << QPoint(1820, 1044);
    }

    void position()
    {
        QFETCH(QRect, control);
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        QCOMPARE(Tooltip::position(control, size, available), expected);
    }

    void pop_up_near_the_screen_edge_stays_on_it()
    {
        QScreen* screen = m_window->screen();
        QVERIFY(screen != nullptr);
        const QRect available = screen->availableGeometry();
        // The window in the bottom-right corner, the button at its bottom-right.
        m_window->move(available.right() - m_window->width() - 10, available.bottom() - m_window->height());
        m_button->move(m_window->width() - m_button->width(), m_window->height() - m_button->height());
        // The window manager may apply the move later; this waits until the spot below the button
        // lies within 20 pixels of the area's bottom.
        QTRY_VERIFY(m_button->mapToGlobal(QPoint(0, 0)).y() + m_button->height() + 4 >
                    available.bottom() - 20);
        Tooltip tip(m_button, u"A hint a good deal wider than the button it belongs to."_s, 10);
        enter(m_button);
        QTRY_VERIFY(tip.tip_window() != nullptr);
        // frameGeometry takes in any frame, so the whole pop-up must lie inside the available
        // area.
        const QRect popup = tip.tip_window()->frameGeometry();
        QVERIFY2(available.contains(popup),
                 qPrintable(
                     u"%1,%2 %3x%4"_s.arg(popup.x()).arg(popup.y()).arg(popup.width()).arg(popup.height())));
    }

    void line_break_gives_two_left_aligned_lines()
    {
        Tooltip tip(m_button, u"first line\nsecond, longer line"_s, 50);
        enter(m_button);
        QTRY_VERIFY(tip.tip_window() != nullptr);
        auto* label = tip.tip_window()->findChild<QLabel*>();
        QVERIFY(label->alignment() & Qt::AlignLeft);
        QVERIFY(!label->wordWrap());
        const QFontMetrics metrics(label->font());
        // Two lines need at least two line spacings; the text shown as one line would be shorter.
        QVERIFY(label->sizeHint().height() >= 2 * metrics.lineSpacing());
    }
};

QTEST_MAIN(TooltipTest)
#include "test_tooltip.moc"
