#include "widgets/tooltip.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TooltipTest : public QObject
{
    Q_OBJECT

private:
    QWidget* m_window = nullptr;
    QPushButton* m_button = nullptr;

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
        enter(m_button);
        QTest::qWait(300);
        QVERIFY(tip.tip_window() == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(tip.tip_window() != nullptr, 1000);

        const QPoint origin = m_button->mapToGlobal(QPoint(0, 0));
        QCOMPARE(tip.tip_window()->pos(), QPoint(origin.x() + 20, origin.y() + m_button->height() + 4));
        QVERIFY(tip.tip_window()->windowFlags() & Qt::FramelessWindowHint);
        auto* label = tip.tip_window()->findChild<QLabel*>();
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), tip.text());
        QCOMPARE(label->font().pixelSize(), 14);
        QVERIFY(label->styleSheet().contains(u"#ffffe0"_s));

        leave(m_button);
        QVERIFY(tip.tip_window() == nullptr);
    }

    void leaving_early_shows_nothing()
    {
        Tooltip tip(m_button, u"hint"_s);
        enter(m_button);
        QTest::qWait(200);
        leave(m_button);
        QTest::qWait(600);
        QVERIFY(tip.tip_window() == nullptr);
    }

    void entering_again_restarts_the_delay()
    {
        Tooltip tip(m_button, u"hint"_s, 400);
        enter(m_button);
        QTest::qWait(250);
        leave(m_button);
        enter(m_button);
        QTest::qWait(250); // 500 ms after the first entry, 250 after the second
        QVERIFY(tip.tip_window() == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(tip.tip_window() != nullptr, 1000);
    }

    void empty_text_never_shows()
    {
        Tooltip tip(m_button, QString(), 50);
        enter(m_button);
        QTest::qWait(200);
        QVERIFY(tip.tip_window() == nullptr);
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
        QVERIFY(label->sizeHint().height() >= 2 * metrics.lineSpacing());
    }
};

QTEST_MAIN(TooltipTest)
#include "test_tooltip.moc"
