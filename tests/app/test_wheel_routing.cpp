/*
 * Checks that the main window sends each vertical wheel turn to the area meant to scroll: the log
 * box, the folder checklist, or else the whole page. One window is built in initTestCase over a
 * temporary tree of 60 folders and a long log. Each case starts from init, which resets the step
 * rule and centres all three scroll bars. turn_wheel delivers a QWheelEvent to the native window,
 * and cases compare the three bar values taken by positions() before and after it. Further cases
 * cover the step arithmetic alone, partial turns, sideways turns, other windows and a repeated
 * setup.
 */
#include "app/tessoran_app.h"
#include "app/wheel_router.h"
#include "app/wheel_routing.h"
#include "state/state_files.h"
#include "tests/support/temp_tree.h"
#include "widgets/checklist.h"
#include "widgets/tooltip.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Where the wheel is turned over a target: `at` in its coordinates, or its
// middle when `at` is null.
QPoint spot(QWidget* target, const QPoint& at)
{
    // QPoint::isNull is true for (0,0), so that point always means the middle and the top-left
    // corner itself can never be picked.
    return at.isNull() ? target->rect().center() : at;
}

// Turns the wheel over `target` (at `at`, or its middle). The event goes to
// the native window, as the window system delivers it, and takes Qt's own
// path from there to the widget under the pointer.
bool turn_wheel(QWidget* target, int delta, Qt::Orientation orientation = Qt::Vertical, QPoint at = QPoint())
{
    QWidget* window = target->window();
    at = spot(target, at);
    const QPoint local = target->mapTo(window, at);
    // The widget that would really be under the pointer: if another widget covers the spot, the
    // turn is refused rather than checked against the wrong receiver.
    QWidget* under = window->childAt(local);
    if (!under || !wheel::widget_is_descendant(under, target)) {
        qWarning() << "pointer would not be over" << target->objectName() << "but over" << under << local
                   << window->size() << target->size() << target->mapTo(window, QPoint(0, 0));
        // A false result makes the caller's QVERIFY fail, after the warning has logged the point,
        // both sizes and the target's offset in the window.
        return false;
    }
    // A positive angle delta is a turn away from the user; for a horizontal turn the same amount
    // goes into x instead of y.
    const QPoint angle = orientation == Qt::Vertical ? QPoint(0, delta) : QPoint(delta, 0);
    QWheelEvent event(QPointF(local), QPointF(target->mapToGlobal(at)), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event is sent to the QWindow rather than the widget, so Qt's own dispatch chooses the
    // receiver as it would for a real wheel.
    QCoreApplication::sendEvent(window->windowHandle(), &event);
    // Handles anything posted while the turn was handled, so the caller reads settled bar values.
    QCoreApplication::processEvents();
    return true;
}

void set_middle(QScrollBar* bar)
{
    // Integer middle: a range of 0 to 401 gives 200, so each bar can move both up and down from
    // the start of a case.
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
}

} // namespace

class WheelRoutingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void wheel_step_data();
    void wheel_step();
    void routing_data();
    void routing();
    void list_at_its_end_still_takes_the_wheel();
    void partial_turns_add_up();
    void sideways_turn_is_left_to_the_widget();
    void other_windows_take_no_routing();
    void widget_is_descendant();
    void installed_once();

private:
    QWidget* target(const QString& name);
    void show_on_page(QWidget* widget);
    QScrollBar* log_bar() const { return m_window->log_text->verticalScrollBar(); }
    QScrollBar* list_bar() const { return m_window->subfolder_list()->verticalScrollBar(); }
    QScrollBar* page_bar() const { return m_window->page()->verticalScrollBar(); }
    wheel::Routing& wheel_routing() const { return m_window->wheel_routing(); }
    struct Moves
    {
        // Snapshot of the log, checklist and page bar values, in that order.
        int log, list, page;
    };
    Moves positions() const { return {log_bar()->value(), list_bar()->value(), page_bar()->value()}; }

    QTemporaryDir m_root;
    TessoranApp* m_window = nullptr;
    QPoint m_at; // where in the last target() the wheel is turned; null: its middle
};

void WheelRoutingTest::initTestCase()
{
    state::store_disclaimer_acknowledged(); // no notice in the way
    QStringList folders;
    // Zero-padded names Material_00 to Material_59: enough rows for the checklist to need
    // scrolling.
    for (int i = 0; i < 60; ++i)
        folders << u"Material_%1/"_s.arg(i, 2, 10, QLatin1Char('0'));
    tests::make_tree(m_root.path(), folders);

    m_window = new TessoranApp;
    m_window->root_dir_var->set(m_root.path());
    Q_EMIT m_window->findChild<QLineEdit*>(u"path_entry"_s)->returnPressed(); // rebuilds the checklist
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << u"[INFO] line %1"_s.arg(i);
    // This one long line gives the log box a horizontal range, which
    // sideways_turn_is_left_to_the_widget relies on.
    lines << u"[INFO] a line much wider than the box: "_s + QString(400, u'x');
    m_window->log_text->setPlainText(lines.join(u'\n'));
    m_window->resize(800, 500);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTest::qWait(150);
    QVERIFY(wheel_routing().binding_added());
    // Quotient is the rule most cases expect: one step for each whole 120 of angle delta.
    wheel_routing().router()->set_step_rule(wheel::StepRule::Quotient);
    // Every area has room to move both ways.
    QVERIFY(log_bar()->maximum() > 200);
    QVERIFY(list_bar()->maximum() > 400);
    QVERIFY(page_bar()->maximum() > 200);
}

void WheelRoutingTest::cleanupTestCase()
{
    delete m_window;
}

// Runs before each case, so a SignOnly rule set by one routing row, or a bar left at its end, does
// not carry into the next case.
void WheelRoutingTest::init()
{
    // Also drops any part of a notch left from the last case.
    wheel_routing().router()->set_step_rule(wheel::StepRule::Quotient);
    set_middle(log_bar());
    set_middle(list_bar());
    set_middle(page_bar());
}

// Scrolls the page so that the middle of `widget` is well inside the window.
void WheelRoutingTest::show_on_page(QWidget* widget)
{
    QScrollArea* page = m_window->page();
    const QPoint middle = widget->mapTo(page->widget(), widget->rect().center());
    // The 50 by 100 pixel margins keep the middle away from the page's edges, so turn_wheel's
    // point is well inside the window.
    page->ensureVisible(middle.x(), middle.y(), 50, 100);
}

// Maps a name to the widget to turn over. "log" gives the log's viewport, "check box" the
// checklist viewport with m_at on the first box wholly in view, and any other name the child with
// that object name. Each widget found is first scrolled into view; nullptr comes back when none is
// found.
QWidget* WheelRoutingTest::target(const QString& name)
{
    if (name == u"log"_s) {
        show_on_page(m_window->log_text);
        return m_window->log_text->viewport();
    }
    m_at = QPoint();
    if (name == u"check box"_s) {
        // The rows are drawn on the list's viewport: the wheel is turned over
        // the check box of a row wholly in view.
        Checklist* list = m_window->subfolder_list();
        show_on_page(list);
        QWidget* viewport = list->viewport();
        for (int row = 0; row < list->rows().rowCount(); ++row) {
            const QRect box = list->check_box_rect(row);
            // contains(QRect) holds only for full containment, so rows clipped by the viewport are
            // passed over.
            if (viewport->rect().contains(box)) {
                m_at = box.center();
                return viewport;
            }
        }
        return nullptr;
    }
    QWidget* widget = m_window->findChild<QWidget*>(name);
    if (widget)
        show_on_page(widget);
    return widget;
}

void WheelRoutingTest::wheel_step_data()
{
    QTest::addColumn<wheel::StepRule>("rule");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("step");

    // The step is negative for a turn away from the user, matching scroll-bar direction. Quotient
    // truncates toward zero: 180 gives 1, negated to -1, and -119 gives 0. SignOnly keeps only the
    // sign: both 1 and 720 give -1.
    const auto q = wheel::StepRule::Quotient;
    const auto mac = wheel::StepRule::SignOnly;
    QTest::newRow("notch up") << q << 120 << -1;
    QTest::newRow("notch down") << q << -120 << 1;
    QTest::newRow("two notches") << q << 240 << -2;
    QTest::newRow("three notches") << q << 360 << -3;
    QTest::newRow("one and a half truncates") << q << 180 << -1;
    QTest::newRow("one and a half down truncates") << q << -180 << 1;
    QTest::newRow("half notch") << q << 60 << 0;
    QTest::newRow("just short down") << q << -119 << 0;
    QTest::newRow("no delta") << q << 0 << 0;
    QTest::newRow("mac small up") << mac << 1 << -1;
    QTest::newRow("mac small down") << mac << -1 << 1;
    QTest::newRow("mac size does not count") << mac << 720 << -1;
    QTest::newRow("mac no delta") << mac << 0 << 0;
}

void WheelRoutingTest::wheel_step()
{
    QFETCH(wheel::StepRule, rule);
    QFETCH(int, delta);
    QFETCH(int, step);
    QCOMPARE(wheel::wheel_step(rule, delta), step);
}

void WheelRoutingTest::routing_data()
{
    QTest::addColumn<bool>("mac_rule");
    QTest::addColumn<QString>("over");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("area"); // the one area that moves, or "none"
    QTest::addColumn<int>("units");    // signed scroll units of that area

    // Log units are bar values, 30 per step: 360 is three steps up, so -90. For list and page
    // rows, routing() multiplies units by wheel::FRAME_SCROLL_INCREMENT. Entries, buttons, labels,
    // the footer and the log's own scroll bars all expect the page to move.
    QTest::newRow("log, notch up") << false << u"log"_s << 120 << u"log"_s << -30;
    QTest::newRow("log, notch down") << false << u"log"_s << -120 << u"log"_s << 30;
    QTest::newRow("log, three notches up") << false << u"log"_s << 360 << u"log"_s << -90;
    QTest::newRow("log, one and a half down") << false << u"log"_s << -180 << u"log"_s << 30;
    QTest::newRow("log, half notch") << false << u"log"_s << 60 << u"none"_s << 0;
    QTest::newRow("log, just short of a notch") << false << u"log"_s << -119 << u"none"_s << 0;
    QTest::newRow("log, mac small up") << true << u"log"_s << 1 << u"log"_s << -30;
    QTest::newRow("log, mac small down") << true << u"log"_s << -1 << u"log"_s << 30;
    QTest::newRow("check box, notch down") << false << u"check box"_s << -120 << u"list"_s << 30;
    QTest::newRow("check box, mac up") << true << u"check box"_s << 3 << u"list"_s << -30;
    QTest::newRow("entry") << false << u"path_entry"_s << -120 << u"page"_s << 30;
    QTest::newRow("button") << false << u"browse_btn"_s << -120 << u"page"_s << 30;
    QTest::newRow("header label") << false << u"notice_label"_s << -240 << u"page"_s << 60;
    QTest::newRow("panel heading") << false << u"options_label"_s << -120 << u"page"_s << 30;
    QTest::newRow("radio button") << false << u"mode1_radio"_s << 120 << u"page"_s << -30;
    QTest::newRow("footer") << false << u"footer"_s << 120 << u"page"_s << -30;
    QTest::newRow("log's vertical bar") << false << u"scrollbar_y"_s << -120 << u"page"_s << 30;
    QTest::newRow("log's horizontal bar") << false << u"scrollbar_x"_s << 120 << u"page"_s << -30;
    QTest::newRow("page, mac down") << true << u"path_entry"_s << -5 << u"page"_s << 30;
}

void WheelRoutingTest::routing()
{
    QFETCH(bool, mac_rule);
    QFETCH(QString, over);
    QFETCH(int, delta);
    QFETCH(QString, area);
    QFETCH(int, units);
    if (mac_rule)
        wheel_routing().router()->set_step_rule(wheel::StepRule::SignOnly);
    QWidget* widget = target(over);
    QVERIFY2(widget, qPrintable(over));
    const Moves before = positions();
    // m_at is the point target() chose, or null for the middle.
    QVERIFY(turn_wheel(widget, delta, Qt::Vertical, m_at));
    const Moves after = positions();

    const int frame_unit = wheel::FRAME_SCROLL_INCREMENT;
    // Each area not named must stay put, so a turn that moves two areas fails.
    QCOMPARE(after.log - before.log, area == u"log"_s ? units : 0);
    QCOMPARE(after.list - before.list, area == u"list"_s ? units * frame_unit : 0);
    // The page may meet its end; it must still have moved toward it.
    const int page_target = std::clamp(before.page + (area == u"page"_s ? units * frame_unit : 0),
                                       page_bar()->minimum(), page_bar()->maximum());
    QCOMPARE(after.page, page_target);
    // The clamp alone would let a page already at its end pass without moving; this requires real
    // movement.
    if (area == u"page"_s)
        QVERIFY(after.page != before.page);
}

void WheelRoutingTest::list_at_its_end_still_takes_the_wheel()
{
    // The checklist cannot scroll further down, yet the page must not take over the turn.
    list_bar()->setValue(list_bar()->maximum());
    QWidget* row = target(u"check box"_s);
    QVERIFY(row);
    const Moves before = positions();
    QVERIFY(turn_wheel(row, -120, Qt::Vertical, m_at));
    const Moves after = positions();
    QCOMPARE(after.list, list_bar()->maximum());
    QCOMPARE(after.page, before.page);
    QCOMPARE(after.log, before.log);
}

void WheelRoutingTest::partial_turns_add_up()
{
    // A high-resolution wheel reports one notch in parts.
    QWidget* log = target(u"log"_s);
    // Four turns of -30 add up to -120, one notch down, which moves the log by 30 in all.
    int start = log_bar()->value();
    for (int i = 0; i < 4; ++i)
        QVERIFY(turn_wheel(log, -30));
    QCOMPARE(log_bar()->value() - start, 30);

    // Turning back drops the part turned so far the other way.
    QTest::qWait(450);
    start = log_bar()->value();
    // 90 up, then -60 down: the reversal drops the 90, so only -60 is held and nothing moves; the
    // next -60 completes -120 and moves the log 30.
    QVERIFY(turn_wheel(log, 90));
    QVERIFY(turn_wheel(log, -60));
    QCOMPARE(log_bar()->value(), start);
    QVERIFY(turn_wheel(log, -60));
    QCOMPARE(log_bar()->value() - start, 30);

    // A part left over from a while ago does not count.
    QTest::qWait(450);
    start = log_bar()->value();
    // Two half notches of 60 with a 450 ms wait between them do not add up to a notch, so the log
    // stays where it was.
    QVERIFY(turn_wheel(log, 60));
    QTest::qWait(450);
    QVERIFY(turn_wheel(log, 60));
    QCOMPARE(log_bar()->value(), start);
}

void WheelRoutingTest::sideways_turn_is_left_to_the_widget()
{
    QScrollBar* sideways = m_window->log_text->horizontalScrollBar();
    // Needs the wide log line added in initTestCase.
    QVERIFY(sideways->maximum() > 0);
    sideways->setValue(0);
    QWidget* log = target(u"log"_s);
    const Moves before = positions();
    // A horizontal turn must be left to the log box: its horizontal bar moves while all three
    // vertical bars stay.
    QVERIFY(turn_wheel(log, -120, Qt::Horizontal));
    const Moves after = positions();
    QVERIFY(sideways->value() > 0); // the box's own sideways scrolling
    QCOMPARE(after.log, before.log);
    QCOMPARE(after.list, before.list);
    QCOMPARE(after.page, before.page);
}

void WheelRoutingTest::other_windows_take_no_routing()
{
    // A hint pop-up of the window's own controls.
    Tooltip* hint = m_window->hints().front().get();
    QWidget* control = hint->widget();
    show_on_page(control);
    QEvent enter(QEvent::Enter);
    // The case expects an Enter event on the control to open its hint, and QTRY_VERIFY polls until
    // the tip window exists.
    QCoreApplication::sendEvent(control, &enter);
    QTRY_VERIFY(hint->tip_window() != nullptr);
    QWidget* tip = hint->tip_window();
    // The tip must be a separate top-level window, not part of the main window.
    QVERIFY(tip->window() != m_window);
    QTest::qWait(50);
    Moves before = positions();
    QVERIFY(turn_wheel(tip, -120));
    // The tip is turned over once in each direction: first over the tip itself, then over its
    // label when it has one.
    QVERIFY(turn_wheel(tip->findChild<QLabel*>() ? tip->findChild<QLabel*>() : tip, 120));
    Moves after = positions();
    QCOMPARE(after.page, before.page);
    QCOMPARE(after.list, before.list);
    QCOMPARE(after.log, before.log);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(control, &leave);

    // A dialog owned by the window, like the first-run notice, keeps its own wheel.
    QDialog dialog(m_window);
    auto* text = new QPlainTextEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(text);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QString::number(i);
    text->setPlainText(lines.join(u'\n'));
    dialog.resize(300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    before = positions();
    // The dialog's own text box takes the turn: none of the main window's bars move, while the
    // box's bar leaves 0.
    QVERIFY(turn_wheel(text->viewport(), -120));
    after = positions();
    QCOMPARE(after.page, before.page);
    QCOMPARE(after.list, before.list);
    QCOMPARE(after.log, before.log);
    QVERIFY(text->verticalScrollBar()->value() > 0); // its own scrolling still works
}

void WheelRoutingTest::widget_is_descendant()
{
    QWidget* list = m_window->subfolder_list();
    QWidget* row = target(u"check box"_s);
    QVERIFY(row);
    // A widget counts as its own descendant. The relation runs one way only: a widget in another
    // branch, a null pointer and a parentless widget are never descendants.
    QVERIFY(wheel::widget_is_descendant(list, list));
    QVERIFY(wheel::widget_is_descendant(row, list));
    QVERIFY(wheel::widget_is_descendant(row, m_window));
    QVERIFY(!wheel::widget_is_descendant(list, row));
    QVERIFY(!wheel::widget_is_descendant(m_window->log_text, list));
    QVERIFY(!wheel::widget_is_descendant(nullptr, list));
    QWidget stranger;
    QVERIFY(!wheel::widget_is_descendant(&stranger, m_window));
}

void WheelRoutingTest::installed_once()
{
    wheel::Router* router = wheel_routing().router();
    // A second setup() must keep the same router. The notch below must then move the log 30, not
    // once for each setup.
    wheel_routing().setup();
    QCOMPARE(wheel_routing().router(), router);
    // One notch still moves once, not once per installation.
    const int before = log_bar()->value();
    QVERIFY(turn_wheel(target(u"log"_s), -120));
    QCOMPARE(log_bar()->value() - before, 30);
}

QTEST_MAIN(WheelRoutingTest)
#include "test_wheel_routing.moc"
