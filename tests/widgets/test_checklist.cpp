/*
 * Drives a Checklist in a real, shown window beside a line edit and checks its ChecklistModel's
 * roles and ticks, the message that replaces the rows, how rows are drawn and placed compared with
 * a real QCheckBox, mouse and keyboard ticking, and scrolling. init builds a fresh window before
 * each test and cleanup deletes it, so every test starts with an empty list and a line edit that
 * can hold the focus.
 */
#include "widgets/checklist.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Each name becomes a ticked row keyed by "/lib/" plus the name; the display role shows only the
// name.
std::vector<ChecklistModel::Row> rows_of(const QStringList& names)
{
    std::vector<ChecklistModel::Row> rows;
    for (const QString& name : names) {
        rows.push_back({u"/lib/"_s + name, 5, true});
    }
    return rows;
}

} // namespace

class ChecklistTest : public QObject
{
    Q_OBJECT

private:
    QWidget* m_window = nullptr;
    QLineEdit* m_entry = nullptr;
    Checklist* m_list = nullptr;

    // Each row's name, with '-' in front when it is unticked, so one comparison checks order and
    // ticks together; Oak unticked and Pine ticked give {"-Oak", "Pine"}.
    QStringList ticks() const
    {
        QStringList result;
        for (const ChecklistModel::Row& row : m_list->rows().rows()) {
            result << (row.ticked ? QString() : u"-"_s) + row.name().toString();
        }
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_window = new QWidget;
        auto* column = new QVBoxLayout(m_window);
        m_entry = new QLineEdit(m_window);
        column->addWidget(m_entry);
        m_list = new Checklist(m_window);
        // The fixed 140-pixel height is what lets the 61 rows of the scrolling test overflow and
        // give the vertical bar a range.
        m_list->setFixedHeight(140);
        column->addWidget(m_list);
        m_window->resize(400, 220);
        m_window->show();
        // Waiting for the window to be exposed makes grabs, clicks and focus changes act on a
        // painted window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        // The entry and the list are children of the window, so this deletes them too.
        delete m_window;
        m_window = nullptr;
    }

    void model_holds_keys_names_and_ticks()
    {
        m_list->show_rows(rows_of({u"Oak"_s, u"Rock & Stone"_s}));
        ChecklistModel& model = m_list->rows();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), u"Rock & Stone"_s);
        QCOMPARE(model.data(model.index(1), ChecklistModel::KeyRole).toString(), u"/lib/Rock & Stone"_s);
        QCOMPARE(model.data(model.index(0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        QVERIFY(model.flags(model.index(0)) & Qt::ItemIsUserCheckable);
        QVERIFY(model.setData(model.index(0), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(ticks(), (QStringList{u"-Oak"_s, u"Rock & Stone"_s}));
        // Only the check state can be set; the name cannot be edited through the display role.
        QVERIFY(!model.setData(model.index(0), u"x"_s, Qt::DisplayRole));
    }

    // Select All and Select None tell the view once, whatever the count.
    void set_all_is_one_change()
    {
        QStringList names;
        for (int i = 0; i < 500; ++i) {
            names << u"Material_%1"_s.arg(i, 3, 10, QChar(u'0'));
        }
        m_list->show_rows(rows_of(names));
        // The spy counts dataChanged emissions: one per set_all call, even with 500 rows.
        QSignalSpy changed(&m_list->rows(), &QAbstractItemModel::dataChanged);
        m_list->rows().set_all(false);
        QCOMPARE(changed.size(), 1);
        QVERIFY(std::none_of(m_list->rows().rows().begin(), m_list->rows().rows().end(),
                             [](const ChecklistModel::Row& row) { return row.ticked; }));
        m_list->rows().set_all(true);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(ticks(), names);
    }

    void message_or_rows()
    {
        m_list->show_rows(rows_of({u"Oak"_s}));
        QCOMPARE(m_list->message(), QString());
        m_list->show_message(u"No root folder selected."_s);
        QCOMPARE(m_list->message(), u"No root folder selected."_s);
        // Showing a message also empties the rows.
        QVERIFY(m_list->rows().isEmpty());
        auto* label = m_list->viewport()->findChild<QLabel*>();
        QVERIFY(label != nullptr && label->isVisible());
        QCOMPARE(label->pos(), QPoint(8, 4));
        m_list->show_rows(rows_of({u"Pine"_s}));
        QCOMPARE(m_list->message(), QString());
        QVERIFY(!label->isVisible());
    }

    // A row is drawn exactly as a check box with the same text, 8 pixels in
    // from the left and 2 down from the top of its row.
    void rows_look_like_check_boxes()
    {
        m_list->show_rows(rows_of({u"Oak planks"_s, u"Rock & Stone"_s}));
        m_list->rows().set_ticked(1, false);
        QCoreApplication::processEvents();
        // On the list's background, which a check box shows through.
        QCheckBox reference_box(u"Rock && Stone"_s);
        QCheckBox* reference = &reference_box;
        reference->setFont(m_list->font());
        reference->setPalette(m_list->viewport()->palette());
        reference->setBackgroundRole(m_list->viewport()->backgroundRole());
        reference->setAutoFillBackground(true);
        reference->resize(reference->sizeHint());
        const QRect box = m_list->check_box_rect(1);
        QCOMPARE(box.size(), reference->sizeHint());
        // Row 1's top is one row height below row 0, and a row is the box's height plus 4; with a
        // 20-pixel box this gives (8, 26).
        QCOMPARE(box.topLeft(), QPoint(8, box.height() + 4 + 2));
        const QImage drawn = m_list->viewport()->grab(box).toImage();
        const QImage expected = reference->grab().toImage();
        // Both grabs are converted to RGB32 so a difference in image format or alpha cannot fail
        // pixels that look the same.
        QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }

    void click_ticks_without_taking_the_focus()
    {
        m_list->show_rows(rows_of({u"Oak"_s, u"Pine"_s, u"Ash"_s}));
        m_entry->setFocus();
        QTRY_VERIFY(m_entry->hasFocus());
        const QRect box = m_list->check_box_rect(1);
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(ticks(), (QStringList{u"Oak"_s, u"-Pine"_s, u"Ash"_s}));
        QVERIFY(m_entry->hasFocus());
        // Right of a name, where no check box is, nothing happens.
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, QPoint(box.right() + 20, box.center().y()));
        QCOMPARE(ticks(), (QStringList{u"Oak"_s, u"-Pine"_s, u"Ash"_s}));
        QVERIFY(m_entry->hasFocus());
        // Pressed on one box and let go over another: neither changes.
        QTest::mousePress(m_list->viewport(), Qt::LeftButton, {}, m_list->check_box_rect(0).center());
        QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, {}, m_list->check_box_rect(2).center());
        QCOMPARE(ticks(), (QStringList{u"Oak"_s, u"-Pine"_s, u"Ash"_s}));
        // Another button does nothing.
        QTest::mouseClick(m_list->viewport(), Qt::RightButton, {}, m_list->check_box_rect(0).center());
        QCOMPARE(ticks(), (QStringList{u"Oak"_s, u"-Pine"_s, u"Ash"_s}));
        // A double click does to a row what it does to a check box.
        QCheckBox reference(u"Ash"_s, m_window);
        reference.setChecked(true);
        reference.show();
        // Both the reference box and row 2 start ticked, so comparing with the reference checks
        // the result without assuming how many toggles the style makes for a double click.
        QTest::mouseDClick(&reference, Qt::LeftButton, {}, reference.rect().center());
        QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, m_list->check_box_rect(2).center());
        QCOMPARE(m_list->rows().rows()[2].ticked, reference.isChecked());
    }

    void keyboard_ticks_the_current_row()
    {
        m_list->show_rows(rows_of({u"Oak"_s, u"Pine"_s}));
        m_list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(m_list->hasFocus());
        // Row 0 is made current so Down moves to row 1; Space then toggles that row, and a second
        // Space restores it.
        m_list->setCurrentIndex(m_list->rows().index(0));
        QTest::keyClick(m_list, Qt::Key_Down);
        QCOMPARE(m_list->currentIndex().row(), 1);
        QTest::keyClick(m_list, Qt::Key_Space);
        QCOMPARE(ticks(), (QStringList{u"Oak"_s, u"-Pine"_s}));
        QTest::keyClick(m_list, Qt::Key_Space);
        QCOMPARE(ticks(), (QStringList{u"Oak"_s, u"Pine"_s}));
    }

    void new_rows_start_at_the_top_and_the_widest_sets_the_width()
    {
        QStringList names;
        for (int i = 0; i < 60; ++i) {
            names << u"Material_%1"_s.arg(i, 2, 10, QChar(u'0'));
        }
        names << u"A name much wider than the list, so that the list scrolls sideways to show it all"_s;
        m_list->show_rows(rows_of(names));
        // QTRY waits, since the scroll ranges are set only after the list lays out its rows.
        QTRY_VERIFY(m_list->verticalScrollBar()->maximum() > 0);
        QTRY_VERIFY(m_list->horizontalScrollBar()->maximum() > 0);
        QCheckBox widest(
            u"A name much wider than the list, so that the list scrolls sideways to show it all"_s, m_list);
        widest.setFont(m_list->font());
        // The widest box is only measured for its size hint, never shown.
        widest.hide();
        // The rows are as wide as the widest check box and 8 pixels beside it.
        QCOMPARE(m_list->horizontalScrollBar()->maximum(),
                 widest.sizeHint().width() + 16 - m_list->viewport()->width());
        m_list->verticalScrollBar()->setValue(m_list->verticalScrollBar()->maximum());
        m_list->horizontalScrollBar()->setValue(20);
        // Both bars are moved away from 0 first so that new rows are seen to reset them to the top
        // left.
        m_list->show_rows(rows_of({u"Oak"_s}));
        QCOMPARE(m_list->verticalScrollBar()->value(), 0);
        QCOMPARE(m_list->horizontalScrollBar()->value(), 0);
        QCOMPARE(m_list->check_box_rect(0).topLeft(), QPoint(8, 2));
    }
};

QTEST_MAIN(ChecklistTest)
#include "test_checklist.moc"
