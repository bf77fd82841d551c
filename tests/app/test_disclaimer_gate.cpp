/*
 * Tests the notice the main window shows until the user accepts it, working in the real
 * ~/.pellucar_tessoran directory, which init deletes before every test while cleanup deletes the
 * window. start_window builds and shows a TessoranApp and waits for its start-up timer. Each test
 * then reads the gate's dialog, clicks its buttons, or starts from a flag file it wrote first. The
 * tests cover the notice's wording, the dialog rectangle from disclaimer_geometry, when the notice
 * appears, what accepting or refusing leaves on disk, and that keys or a second open change
 * nothing.
 */
#include "app/disclaimer_dialog.h"
#include "app/disclaimer_gate.h"
#include "app/tessoran_app.h"
#include "tests/support/temp_tree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Spelled out from the home path rather than asked of the state code, so a test fails if the
// program keeps its files anywhere else.
QString config_dir()
{
    return QDir::homePath() + u"/.pellucar_tessoran"_s;
}

QString flag_path()
{
    return config_dir() + u"/disclaimer_state.json"_s;
}

// A missing or unreadable file reads as an empty array, which compares equal to a null QByteArray.
QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// mkpath recreates the parent that init removed; a failed open is recorded as a test failure but
// returns only from this helper.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The exact bytes the program is expected to write on acceptance; tests compare whole files
// against it, so spacing matters.
const QByteArray ACCEPTED_BYTES("{\"disclaimer_acknowledged\": true}");

// Visible top-level windows, optionally only dialogs.
qsizetype visible_windows(bool dialogs_only = false)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::count_if(windows.begin(), windows.end(), [&](QWidget* w) {
        // qobject_cast to QDialog counts the notice and any other dialog, such as a message box.
        return w->isVisible() && (!dialogs_only || qobject_cast<QDialog*>(w) != nullptr);
    });
}

} // namespace

// QtTest runs init before and cleanup after every slot, and a slot ending in _data feeds rows to
// the slot of the same name.
class DisclaimerGateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void notice_text();
    void disclaimer_geometry_data();
    void disclaimer_geometry();
    void shown_unless_accepted_data();
    void shown_unless_accepted();
    void dialog_content_and_place();
    void accept_stores_flag_and_returns_focus();
    void accept_when_the_flag_cannot_be_stored();
    void refusing_ends_without_state_data();
    void refusing_ends_without_state();
    void escape_does_nothing();
    void reopening_raises_the_open_dialog();

private:
    // A built main window whose start-up timer has run.
    TessoranApp* start_window();
    // A QPointer because the refusing tests make the window delete itself; it reads null
    // afterwards, so cleanup deletes nothing twice.
    QPointer<TessoranApp> m_window;
};

void DisclaimerGateTest::init()
{
    // QFile::remove clears a plain file left at the directory's path by
    // accept_when_the_flag_cannot_be_stored; removeRecursively does not delete such a file, and it
    // then clears a real directory.
    QFile::remove(config_dir());
    QDir(config_dir()).removeRecursively();
}

void DisclaimerGateTest::cleanup()
{
    delete m_window.data();
    // Runs pending deleteLater calls so no dialog or window from this test survives into the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TessoranApp* DisclaimerGateTest::start_window()
{
    // Stored at once so cleanup deletes the window even when a later check fails.
    m_window = new TessoranApp;
    m_window->show();
    // The notice waits for the start-up timer, so the finished window is on
    // screen first.
    if (m_window->disclaimer_gate().dialog())
        return nullptr;
    // Gives the start-up timer time to fire and the gate time to decide; the tests rely on the
    // timer being shorter than this.
    QTest::qWait(250);
    return m_window.data();
}

void DisclaimerGateTest::notice_text()
{
    QCOMPARE(DISCLAIMER_TITLE, u"READ BEFORE USE!"_s);
    // The full length of the notice is pinned, so any change to its wording must also change this
    // number.
    QCOMPARE(DISCLAIMER_TEXT.size(), 736);
    const QStringList paragraphs = DISCLAIMER_TEXT.split(u"\n\n"_s);
    QCOMPARE(paragraphs.size(), 4);
    for (const QString& paragraph : paragraphs)
        QVERIFY(!paragraph.contains(u'\n') && paragraph.trimmed() == paragraph);
    QVERIFY(paragraphs[0].startsWith(u"This tool is provided free of charge"_s));
    QVERIFY(paragraphs[1].contains(u"You can reverse the last run with Undo last run."_s));
    QVERIFY(paragraphs[2].endsWith(u"warranties, or guarantees of any kind."_s));
    QCOMPARE(
        paragraphs[3],
        u"By clicking 'I agree' you acknowledge that you have read this notice and accept these terms."_s);
}

void DisclaimerGateTest::disclaimer_geometry_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("expected");

    // Half the size, floored, centred by a floored offset: 960x810 halves to 480x405, and the
    // offsets 240 and floor(202.5)=202 give 720 and 362.
    QTest::newRow("even size") << QRect(480, 160, 960, 810) << QRect(720, 362, 480, 405);
    // 801x501 halves to 400x250; the offsets floor(200.5)=200 and floor(125.5)=125.
    QTest::newRow("odd size floors size and offset") << QRect(0, 0, 801, 501) << QRect(200, 125, 400, 250);
    QTest::newRow("window left of the main screen")
        << QRect(-1281, -7, 1201, 799) << QRect(-981, 193, 600, 399);
    // Halving 1 gives 0, so the size is held at 1 and the offset is 0.
    QTest::newRow("never smaller than one pixel") << QRect(10, 20, 1, 1) << QRect(10, 20, 1, 1);
}

void DisclaimerGateTest::disclaimer_geometry()
{
    QFETCH(QRect, main);
    QFETCH(QRect, expected);
    QCOMPARE(::disclaimer_geometry(main), expected);
}

void DisclaimerGateTest::shown_unless_accepted_data()
{
    QTest::addColumn<QByteArray>("flag_file"); // null: no file
    QTest::addColumn<bool>("shown");

    QTest::newRow("first start") << QByteArray() << true;
    QTest::newRow("accepted before") << ACCEPTED_BYTES << false;
    // Anything other than false in the key counts as accepted, even the string "no".
    QTest::newRow("any other accepted value") << QByteArray(R"({"disclaimer_acknowledged": "no"})") << false;
    QTest::newRow("flag false") << QByteArray(R"({"disclaimer_acknowledged": false})") << true;
    QTest::newRow("damaged file") << QByteArray(R"({"disclaimer_acknowledged": tr)") << true;
    // A leading byte-order mark makes the file unreadable as JSON, so the notice is shown again.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + ACCEPTED_BYTES << true;
    QTest::newRow("top level not an object") << QByteArray("[true]") << true;
}

void DisclaimerGateTest::shown_unless_accepted()
{
    QFETCH(QByteArray, flag_file);
    QFETCH(bool, shown);
    // For a null row nothing is written, so the directory stays absent as init left it.
    if (!flag_file.isNull())
        write_bytes(flag_path(), flag_file);
    TessoranApp* window = start_window();
    QVERIFY(window);
    QCOMPARE(window->disclaimer_gate().dialog() != nullptr, shown);
    if (shown) {
        QVERIFY(window->disclaimer_gate().dialog()->isVisible());
        // The notice is application-modal, so it is the active modal widget while it is open.
        QCOMPARE(QApplication::activeModalWidget(), window->disclaimer_gate().dialog());
    }
    // Deciding writes nothing.
    QCOMPARE(flag_file.isNull() ? QByteArray() : read_bytes(flag_path()), flag_file);
}

void DisclaimerGateTest::dialog_content_and_place()
{
    TessoranApp* window = start_window();
    QVERIFY(window);
    window->resize(960, 810);
    window->move(480, 160);
    QCoreApplication::processEvents();
    // Reopen over the new geometry.
    delete window->disclaimer_gate().dialog();
    window->disclaimer_gate().open_dialog();
    DisclaimerDialog* dialog = window->disclaimer_gate().dialog();
    QVERIFY(dialog);

    QCOMPARE(dialog->windowTitle(), DISCLAIMER_TITLE);
    QCOMPARE(dialog->parentWidget(), window);
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    // The expected rectangle uses the window's global top-left rather than its frame position, so
    // window-manager decorations do not matter.
    QCOMPARE(dialog->geometry(),
             ::disclaimer_geometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size())));
    // The same numbers as the first geometry row: 960x810 halves to 480x405.
    QCOMPARE(dialog->size(), QSize(480, 405));
    // Equal minimum and maximum sizes keep the dialog from being resized.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());

    const auto* heading = dialog->findChild<QLabel*>(u"disclaimer_heading"_s);
    QVERIFY(heading);
    QCOMPARE(heading->text(), DISCLAIMER_TITLE);
    QCOMPARE(dialog->notice()->toPlainText(), DISCLAIMER_TEXT);
    QVERIFY(dialog->notice()->isReadOnly());
    QCOMPARE(dialog->notice()->wordWrapMode(), QTextOption::WordWrap);
    QCOMPARE(dialog->accept_button()->text(), u"I Agree"_s);
    QCOMPARE(dialog->cancel_button()->text(), u"Cancel"_s);
    QCOMPARE(dialog->accept_button()->height(), 30);
    QCOMPARE(dialog->cancel_button()->height(), 30);
    // Equal halves of the row, "I Agree" on the left, 16 pixels apart.
    const QRect accept = dialog->accept_button()->geometry();
    const QRect cancel = dialog->cancel_button()->geometry();
    // A one-pixel difference is allowed because an odd row width cannot split evenly.
    QVERIFY(qAbs(accept.width() - cancel.width()) <= 1);
    // QRect::right() is left + width - 1, so subtracting one more gives the gap in pixels.
    QCOMPARE(cancel.left() - accept.right() - 1, 16);
    // Fills as drawn: accent for "I Agree", the window colour for "Cancel".
    const QImage accept_image = dialog->accept_button()->grab().toImage();
    const QImage cancel_image = dialog->cancel_button()->grab().toImage();
    // Sampled at one eighth of the width and half the height, away from the label's text in the
    // middle.
    QCOMPARE(accept_image.pixelColor(accept_image.width() / 8, accept_image.height() / 2), QColor(0x00E5FF));
    QCOMPARE(cancel_image.pixelColor(cancel_image.width() / 8, cancel_image.height() / 2), QColor(0x090C10));
}

void DisclaimerGateTest::accept_stores_flag_and_returns_focus()
{
    // The old file is longer than ACCEPTED_BYTES, so the exact comparison after the click shows
    // the file was truncated and not only overwritten at its start.
    write_bytes(flag_path(),
                QByteArray(R"({"disclaimer_acknowledged": false, "note": "longer than the new file"})"));
    TessoranApp* window = start_window();
    QVERIFY(window && window->disclaimer_gate().dialog());
    QPointer<DisclaimerDialog> dialog = window->disclaimer_gate().dialog();
    QTest::mouseClick(dialog->accept_button(), Qt::LeftButton);

    QCOMPARE(read_bytes(flag_path()), ACCEPTED_BYTES);
    // The gate forgets the dialog at once, while the widget itself goes away later, hence the QTRY
    // on the next line.
    QVERIFY(!window->disclaimer_gate().dialog());
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(m_window); // the program goes on
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Activation arrives through window-system events, so it is polled rather than checked once.
    QTRY_VERIFY(window->isActiveWindow());
    // Only the flag was written: the window geometry is stored on close alone.
    QCOMPARE(tests::list_tree(config_dir()), QStringList{u"disclaimer_state.json"_s});

    // start_window assigns m_window again; the new window finds the stored flag and shows no
    // notice.
    delete window;
    QVERIFY(start_window());
    QVERIFY(!m_window->disclaimer_gate().dialog());
}

void DisclaimerGateTest::accept_when_the_flag_cannot_be_stored()
{
    // A file where the per-user folder should be.
    write_bytes(config_dir(), "in the way");
    TessoranApp* window = start_window();
    QVERIFY(window && window->disclaimer_gate().dialog());
    QTest::mouseClick(window->disclaimer_gate().dialog()->accept_button(), Qt::LeftButton);
    QVERIFY(!window->disclaimer_gate().dialog());
    QCoreApplication::processEvents();
    QVERIFY(m_window);
    // A failed save still closes the notice without any other dialog, such as an error box, and
    // without changing the blocking file.
    QCOMPARE(visible_windows(/*dialogs_only=*/true), 0);
    QCOMPARE(read_bytes(config_dir()), QByteArray("in the way"));

    delete window;
    QVERIFY(start_window());
    QVERIFY(m_window->disclaimer_gate().dialog() != nullptr); // asked again on the next start
}

void DisclaimerGateTest::refusing_ends_without_state_data()
{
    QTest::addColumn<bool>("close_button");      // else the Cancel button
    QTest::addColumn<QByteArray>("window_file"); // null: none before

    QTest::newRow("Cancel, first start") << false << QByteArray();
    QTest::newRow("close button, first start") << true << QByteArray();
    QTest::newRow("Cancel keeps the stored geometry")
        << false << QByteArray(R"({"width": 900, "height": 600, "x": 10, "y": 20})");
    QTest::newRow("close button keeps the stored geometry")
        << true << QByteArray(R"({"width": 900, "height": 600, "x": 10, "y": 20})");
}

void DisclaimerGateTest::refusing_ends_without_state()
{
    QFETCH(bool, close_button);
    QFETCH(QByteArray, window_file);
    const QString window_path = config_dir() + u"/window_state.json"_s;
    if (!window_file.isNull())
        write_bytes(window_path, window_file);
    TessoranApp* window = start_window();
    QVERIFY(window && window->disclaimer_gate().dialog());
    bool window_destroyed = false;
    // The flag records the window's own deletion, which refusing must cause.
    connect(window, &QObject::destroyed, this, [&] { window_destroyed = true; });
    window->resize(1000, 700); // a geometry that closing normally would store

    if (close_button)
        QVERIFY(!window->disclaimer_gate().dialog()->close()); // the notice answers, it does not just close
    else
        QTest::mouseClick(window->disclaimer_gate().dialog()->cancel_button(), Qt::LeftButton);

    // The window may be deleted through a deferred event, so this waits until its destroyed signal
    // has fired.
    QTRY_VERIFY(window_destroyed);
    QVERIFY(m_window.isNull());
    QCOMPARE(visible_windows(), 0);
    // Refusing writes nothing: neither a flag nor the resized geometry, and an earlier window file
    // keeps its bytes.
    if (window_file.isNull()) {
        QCOMPARE(tests::list_tree(config_dir()), QStringList());
    } else {
        QCOMPARE(tests::list_tree(config_dir()), QStringList{u"window_state.json"_s});
        QCOMPARE(read_bytes(window_path), window_file);
    }
}

void DisclaimerGateTest::escape_does_nothing()
{
    TessoranApp* window = start_window();
    QVERIFY(window && window->disclaimer_gate().dialog());
    QTest::keyClick(window->disclaimer_gate().dialog(), Qt::Key_Escape);
    // Neither key answers the notice: it stays open, the window lives, and no flag is written.
    QTest::keyClick(window->disclaimer_gate().dialog(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(window->disclaimer_gate().dialog() && window->disclaimer_gate().dialog()->isVisible());
    QVERIFY(m_window);
    QVERIFY(!QFileInfo::exists(flag_path()));
}

void DisclaimerGateTest::reopening_raises_the_open_dialog()
{
    TessoranApp* window = start_window();
    QVERIFY(window && window->disclaimer_gate().dialog());
    DisclaimerDialog* first = window->disclaimer_gate().dialog();
    // Opening again while a notice is open keeps that same dialog, and findChildren shows no
    // second one was built out of sight.
    window->disclaimer_gate().open_dialog();
    QCOMPARE(window->disclaimer_gate().dialog(), first);
    QCOMPARE(window->findChildren<DisclaimerDialog*>().size(), 1);
}

// QTEST_MAIN builds a full QApplication because these tests show widgets.
QTEST_MAIN(DisclaimerGateTest)
#include "test_disclaimer_gate.moc"
