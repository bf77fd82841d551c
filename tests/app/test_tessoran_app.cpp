/*
 * Drives the renaming app's main window through its widgets in a Qt Test run on an offscreen
 * 1920×1080 screen. It covers the subfolder checklist, the Preview, Apply, Cleanup, Organize and
 * Undo passes, the log, hints, presets, remembered settings and window geometry. Each test opens a
 * fresh window with open_window and acts on named child widgets as a user would, through find and
 * the click and typing helpers. It then compares the log text, the checklist rows, the recorded
 * dialogs and the folder tree on disk. dialogs::presets is enabled around every test: tests queue
 * answers, chosen folders and texts with its set_next_* calls and read back the dialogs that were
 * asked with take_records. main writes the screen configuration and selects the offscreen platform
 * before the QApplication exists.
 */
#include "app/dialogs.h"
#include "app/tessoran_app.h"
#include "app/theme.h"
#include "app/window_geometry.h"
#include "state/presets.h"
#include "state/state_files.h"
#include "tests/support/temp_tree.h"
#include "widgets/checklist.h"
#include "widgets/tooltip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using dialogs::Record;

// Registers Record with Qt's meta-type system so it can serve as a QTest data column and be
// fetched with QFETCH(Record, box), which stores it in a QVariant.
Q_DECLARE_METATYPE(Record)

namespace {

// The offscreen screen these tests run on.
constexpr int SCREEN_W = 1920;
constexpr int SCREEN_H = 1080;

// Turns each doubled ampersand into one, as a button, radio or check box displays it, so tests
// compare the text a user sees: "Group && number" becomes "Group & number".
QString unescape(QString text)
{
    return text.replace(u"&&"_s, u"&"_s);
}

// Tells of every close request the watched window receives.
class CloseWatch : public QObject
{
    Q_OBJECT

public:
    // Called from eventFilter for each Close event the window gets. It must be set before the
    // filter is installed, since calling an empty std::function throws std::bad_function_call.
    std::function<void()> on_close;

protected:
    // Returning false passes every event on to the window, so watching never blocks or alters the
    // close itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            on_close();
        }
        return false;
    }
};

} // namespace

// QTest::qExec in main runs this object's test slots, calling init before each one and cleanup
// after it. open_url is public and serves as a target for QDesktopServices rather than as a test.
class TessoranAppTest : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Stands in for the web browser.
    void open_url(const QUrl& url) { m_opened_urls << url; }

private:
    // Every URL handed to QDesktopServices for http or https, in arrival order.
    // link_opens_the_website clears it before it clicks.
    QList<QUrl> m_opened_urls;
    // Owns the window under test. open_window replaces it, cleanup destroys it, and a few tests
    // reset it early so the old window is gone before the next one is built.
    std::unique_ptr<TessoranApp> m_window;

    TessoranApp& open_window()
    {
        // The new window is constructed before the unique_ptr assignment destroys the old one.
        // Tests that need the old window gone first call m_window.reset() beforehand.
        m_window = std::make_unique<TessoranApp>();
        m_window->show();
        // QVERIFY returns from its enclosing function on failure, which would not compile in a
        // function returning a reference. Inside a void lambda the failure is still recorded, and
        // this function carries on and returns the window.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_window.get())); }();
        return *m_window;
    }

    template <typename T> T* find(const QString& name)
    {
        // findChild searches all descendants by object name. When none matches, the test records a
        // failure that names the missing widget, and nullptr is returned.
        auto* widget = m_window->findChild<T*>(name);
        [&] { QVERIFY2(widget != nullptr, qPrintable(name)); }();
        return widget;
    }

    // Shorthand for the many push buttons looked up by object name.
    QPushButton* button(const QString& name) { return find<QPushButton>(name); }

    // The checklist as "name" / "-name" for ticked / unticked rows.
    QStringList rows()
    {
        QStringList result;
        for (const ChecklistModel::Row& row : m_window->subfolder_list()->rows().rows()) {
            // For a ticked "Oak" and an unticked "Pine" this gives {"Oak", "-Pine"}, in the
            // checklist's own row order.
            result << (row.ticked ? QString() : u"-"_s) + row.name().toString();
        }
        return result;
    }

    // The text the checklist shows in place of rows. The checklist tests pair a non-empty message
    // with no rows, and rows with an empty message.
    QString list_message() { return m_window->subfolder_list()->message(); }

    // Clicks row `row`'s check box, as a user would.
    void click_row(int row)
    {
        Checklist* list = m_window->subfolder_list();
        // Scrolling first brings the row into the viewport, so check_box_rect gives on-screen
        // coordinates. The verify then makes sure the click lands inside the viewport and not on a
        // hidden row.
        list->scrollTo(list->rows().index(row));
        const QRect box = list->check_box_rect(row);
        [&] { QVERIFY(list->viewport()->rect().contains(box.center())); }();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }

    // Types the root and confirms it with Return, as a user would.
    void enter_root(const QString& text)
    {
        auto* entry = find<QLineEdit>(u"path_entry"_s);
        // Clearing first makes the typed text the whole root rather than an addition to the
        // previous one. The Return then confirms it, and rebuild_triggers shows that this rebuilds
        // the checklist.
        entry->clear();
        QTest::keyClicks(entry, text);
        QTest::keyClick(entry, Qt::Key_Return);
    }

    // The whole log as plain text, with lines separated by newlines.
    QString log() { return m_window->log_text->toPlainText(); }

    // Joins with newlines and ends with one, so a trailing empty element adds a blank last line:
    // {"a", ""} gives "a\n\n".
    static QString lines(const QStringList& lines) { return lines.join(u'\n') + u'\n'; }

    // The home directory the tests run under. initTestCase checks that it is the test's own.
    static QString home_dir() { return QDir::homePath(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Stops the whole run unless the home directory is the test's own, because tests write
        // settings, presets, map rules, libraries and a trash under it.
        QVERIFY(QDir::homePath().contains(u"home-test_tessoran_app"_s));
        state::store_disclaimer_acknowledged();
        // QDesktopServices calls the named slot with the URL instead of handing it to a browser,
        // so link clicks are only recorded in m_opened_urls.
        QDesktopServices::setUrlHandler(u"https"_s, this, "open_url");
        QDesktopServices::setUrlHandler(u"http"_s, this, "open_url");
    }

    void cleanupTestCase()
    {
        // Removes both handlers so nothing calls into this object once the run ends.
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"http"_s);
    }

    void init()
    {
        // Without a stored window state, each test's first window takes the first-run geometry,
        // unless the test saves a state itself first.
        QFile::remove(state::_get_window_state_path());
        // Enabled here and disabled in cleanup, so each test's queued answers and recorded dialogs
        // fall inside its own bracket.
        dialogs::presets::enable();
    }

    void cleanup()
    {
        // The window is destroyed first, while the presets are still enabled.
        m_window.reset();
        dialogs::presets::disable();
    }

    void defaults_at_start()
    {
        // Checks every starting value: the first naming mode chosen, the group-mode fields
        // disabled with their defaults, both rename options on, an empty checklist with its
        // message, and an editable, non-wrapping, empty log.
        auto& w = open_window();
        QCOMPARE(w.windowTitle(), u"Pellucar - Tessoran v1.0.0"_s);
        QCOMPARE(w.minimumSize(), QSize(800, 500));
        QVERIFY(find<QRadioButton>(u"mode1_radio"_s)->isChecked());
        QVERIFY(!find<QRadioButton>(u"mode2_radio"_s)->isChecked());
        for (const QString& name : {u"category_entry"_s, u"subcategory_entry"_s}) {
            QCOMPARE(find<QLineEdit>(name)->text(), QString());
            QVERIFY(find<QLineEdit>(name)->isEnabled());
        }
        QCOMPARE(find<QLineEdit>(u"remove_entry"_s)->text(), QString());
        QVERIFY(!find<QLineEdit>(u"remove_entry"_s)->isEnabled());
        QCOMPARE(find<QLineEdit>(u"base_entry"_s)->text(), u"2"_s);
        QVERIFY(!find<QLineEdit>(u"base_entry"_s)->isEnabled());
        QCOMPARE(find<QLineEdit>(u"start_entry"_s)->text(), u"1"_s);
        QCOMPARE(find<QLineEdit>(u"width_entry"_s)->text(), u"2"_s);
        QVERIFY(find<QCheckBox>(u"rename_folders_cb"_s)->isChecked());
        QVERIFY(find<QCheckBox>(u"rename_files_cb"_s)->isChecked());
        QCOMPARE(list_message(), u"No root folder selected."_s);
        QVERIFY(w.subfolder_list()->rows().isEmpty());
        QCOMPARE(log(), QString());
        QVERIFY(!w.log_text->isReadOnly());
        QCOMPARE(w.log_text->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(find<QLabel>(u"footer"_s)->text(),
                 u"Pellucar - Tessoran v1.0.0  \u2013  Cross-platform texture renaming utility"_s);
        // Tab moves through the sub-header buttons in reading order.
        auto next_tab_stop = [](QWidget* widget) {
            // Walks the focus chain until it reaches a widget that Tab would actually stop at: one
            // that accepts Tab focus and is visible and enabled.
            do {
                widget = widget->nextInFocusChain();
            } while (!((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled()));
            return widget;
        };
        // So Tab from Browse lands on Select all, and Tab from Select all lands on Select none.
        QCOMPARE(next_tab_stop(button(u"browse_btn"_s)), button(u"select_all_btn"_s));
        QCOMPARE(next_tab_stop(button(u"select_all_btn"_s)), button(u"select_none_btn"_s));
        QCOMPARE(unescape(find<QRadioButton>(u"mode2_radio"_s)->text()),
                 u"Group & number by existing folder names"_s);
    }

    void hints_on_exactly_twenty_five_controls_in_order()
    {
        auto& w = open_window();
        QStringList hinted;
        // Each hint must name its widget, wait 500 ms and carry text. Collecting the object names
        // in hints() order also fixes the order and the count of 25.
        for (const auto& tip : w.hints()) {
            hinted << tip->widget()->objectName();
            QCOMPARE(tip->delay(), 500);
            QVERIFY(!tip->text().isEmpty());
        }
        QCOMPARE(hinted, (QStringList{u"path_entry"_s,
                                      u"browse_btn"_s,
                                      u"sub_label"_s,
                                      u"preset_combo"_s,
                                      u"preset_save_btn"_s,
                                      u"preset_delete_btn"_s,
                                      u"mode1_radio"_s,
                                      u"category_entry"_s,
                                      u"subcategory_entry"_s,
                                      u"mode2_radio"_s,
                                      u"remove_entry"_s,
                                      u"base_entry"_s,
                                      u"start_entry"_s,
                                      u"width_entry"_s,
                                      u"rename_folders_cb"_s,
                                      u"rename_files_cb"_s,
                                      u"extended_detection_cb"_s,
                                      u"keep_library_files_cb"_s,
                                      u"map_names_combo"_s,
                                      u"preview_btn"_s,
                                      u"run_btn"_s,
                                      u"cleanup_btn"_s,
                                      u"organize_btn"_s,
                                      u"clear_btn"_s,
                                      u"undo_btn"_s}));
        // Qt's own tooltips stay off: a second hint would cover the first.
        const auto all = w.findChildren<QWidget*>();
        // Checked over every child widget: none may carry a Qt tooltip of its own.
        for (const QWidget* widget : all) {
            QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
        }
    }

    void group_mode_enabling()
    {
        open_window();
        auto* mode1 = find<QRadioButton>(u"mode1_radio"_s);
        auto* mode2 = find<QRadioButton>(u"mode2_radio"_s);
        auto* remove = find<QLineEdit>(u"remove_entry"_s);
        auto* base = find<QLineEdit>(u"base_entry"_s);

        // Group mode enables the remove and base fields. Typing in remove writes through to
        // remove_tokens_var at once, without a Return.
        QTest::mouseClick(mode2, Qt::LeftButton);
        QCOMPARE(m_window->naming_mode_var->get(), engine::MODE_GROUP_EXISTING);
        QVERIFY(remove->isEnabled() && base->isEnabled());
        QTest::keyClicks(remove, u"Tiles, Vol1"_s);
        QCOMPARE(m_window->remove_tokens_var->get(), u"Tiles, Vol1"_s);

        // Leaving group mode disables the fields but keeps the typed tokens and the base, so going
        // back to mode 2 finds them again.
        QTest::mouseClick(mode1, Qt::LeftButton);
        QVERIFY(!remove->isEnabled() && !base->isEnabled());
        QCOMPARE(remove->text(), u"Tiles, Vol1"_s);
        QCOMPARE(base->text(), u"2"_s);

        // The arrow keys move the selection and the rule follows.
        mode1->setFocus();
        // Down on the first radio moves the check to the second within the exclusive group, with
        // the same effect as clicking it.
        QTest::keyClick(mode1, Qt::Key_Down);
        QVERIFY(mode2->isChecked());
        QCOMPARE(m_window->naming_mode_var->get(), engine::MODE_GROUP_EXISTING);
        QVERIFY(remove->isEnabled());
        QTest::keyClick(mode2, Qt::Key_Up);
        QVERIFY(mode1->isChecked() && !remove->isEnabled());

        // Clicking the selected button again changes nothing visible.
        QTest::mouseClick(mode1, Qt::LeftButton);
        QVERIFY(mode1->isChecked() && !mode2->isChecked());
        QVERIFY(!remove->isEnabled());

        // A write from code moves the radio buttons and the rule follows.
        m_window->naming_mode_var->set(engine::MODE_GROUP_EXISTING);
        QVERIFY(mode2->isChecked() && !mode1->isChecked());
        QVERIFY(remove->isEnabled() && base->isEnabled());
        // Any value other than MODE_GROUP_EXISTING disables the group fields, even one that names
        // no mode at all.
        m_window->naming_mode_var->set(u"something else"_s);
        QVERIFY(!remove->isEnabled() && !base->isEnabled());
        // The labels and the category fields never follow the mode.
        QVERIFY(find<QLineEdit>(u"category_entry"_s)->isEnabled());
        QVERIFY(find<QLabel>(u"remove_label"_s)->isEnabled());
    }

    void checklist_messages_data()
    {
        QTest::addColumn<QStringList>("tree");
        // The columns are the files and folders to make, the root text to confirm, the expected
        // message, and the expected rows in "name"/"-name" form.
        QTest::addColumn<QString>("root"); // relative to the temporary folder; "<abs>" marks an absolute text
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("expected_rows");

        // A root of only spaces counts as no root and gets the same message as an empty field.
        QTest::newRow("only spaces") << QStringList() << u"<abs>   "_s << u"No root folder selected."_s
                                     << QStringList();
        QTest::newRow("missing folder")
            << QStringList() << u"missing"_s << u"Root folder does not exist or is not a directory."_s
            << QStringList();
        QTest::newRow("root is a file")
            << QStringList{u"file.txt"_s} << u"file.txt"_s
            << u"Root folder does not exist or is not a directory."_s << QStringList();
        // A folder holding only files lists no rows and says so.
        QTest::newRow("only files") << QStringList{u"lib/a.png"_s, u"lib/b.txt"_s} << u"lib"_s
                                    << u"No subfolders found in this root folder."_s << QStringList();
#if defined(Q_OS_WIN)
        // One folder takes both b and B; letter case is ignored in the order.
        QTest::newRow("sorted with letter case ignored, hidden ones too, all ticked")
            << QStringList{u"lib/b/"_s,      u"lib/A/"_s, u"lib/c/"_s,
                           u"lib/.cache/"_s, u"lib/B/"_s, u"lib/a.png"_s}
            << u"lib"_s << QString() << QStringList{u".cache"_s, u"A"_s, u"b"_s, u"c"_s};
#else
        // Code-point order puts '.' (0x2E) before capitals ('A' 0x41, 'B' 0x42) and capitals
        // before lower case ('b' 0x62, 'c' 0x63), giving .cache, A, B, b, c. The file a.png is
        // left out.
        QTest::newRow("sorted by code point, hidden ones too, all ticked")
            << QStringList{u"lib/b/"_s,      u"lib/A/"_s, u"lib/c/"_s,
                           u"lib/.cache/"_s, u"lib/B/"_s, u"lib/a.png"_s}
            << u"lib"_s << QString() << QStringList{u".cache"_s, u"A"_s, u"B"_s, u"b"_s, u"c"_s};
#endif
        // Spaces around the root are ignored when it is listed, and names with spaces and
        // ampersands are kept whole.
        QTest::newRow("spaces around the root are trimmed")
            << QStringList{u"lib/Rock & Stone/"_s} << u" lib "_s << QString()
            << QStringList{u"Rock & Stone"_s};
    }

    void checklist_messages()
    {
        QFETCH(QStringList, tree);
        QFETCH(QString, root);
        QFETCH(QString, message);
        QFETCH(QStringList, expected_rows);

        QTemporaryDir dir;
        // Paths ending in '/' are made as folders and the others as files, all relative to the
        // temporary folder.
        tests::make_tree(dir.path(), tree);
        open_window();
        QString text = root;
        if (root.startsWith(u"<abs>"_s)) {
            // "<abs>" marks a root used as it stands. mid(5) drops the five marker characters, so
            // "<abs>   " becomes three spaces.
            text = root.mid(5);
        } else {
            // Other roots get the temporary folder put in front of the trimmed name, with the
            // surrounding spaces kept. For " lib ", indexOf("lib") is 1, so the text is " " + dir
            // + "/lib" + " ".
            const QString trimmed = root.trimmed();
            text = root.left(root.indexOf(trimmed)) + dir.path() + u'/' + trimmed +
                   root.mid(root.indexOf(trimmed) + trimmed.size());
        }
        enter_root(text);
        QCOMPARE(list_message(), message);
        QCOMPARE(rows(), expected_rows);
        // The raw row count agrees with the rows helper, so no row is missing from the comparison.
        QCOMPARE(qsizetype(m_window->subfolder_list()->rows().rows().size()), expected_rows.size());
        // The query gives no value exactly when a message is shown.
        const engine::Path root_path(text.trimmed());
        QCOMPARE(m_window->selected_subfolders(root_path).has_value(), message.isEmpty());
        QCOMPARE(log(), QString());
        // Listing writes nothing to the log and asks no dialog.
        QVERIFY(dialogs::presets::take_records().isEmpty());
    }

    void checklist_links_followed()
    {
#if defined(Q_OS_WIN)
        QSKIP("QFile::link makes a shell shortcut on Windows: a file of its own, not a link the file system "
              "follows");
#endif
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"lib/real/"_s, u"file.txt"_s});
        // On Unix QFile::link makes symbolic links: one to a folder, one to a file, and one to a
        // path that does not exist.
        QVERIFY(QFile::link(dir.path() + u"/lib/real"_s, dir.path() + u"/lib/to_folder"_s));
        QVERIFY(QFile::link(dir.path() + u"/file.txt"_s, dir.path() + u"/lib/to_file"_s));
        QVERIFY(QFile::link(dir.path() + u"/gone"_s, dir.path() + u"/lib/broken"_s));
        open_window();
        enter_root(dir.path() + u"/lib"_s);
        // Only the real folder and the link to a folder become rows. The link to a file and the
        // dangling link do not.
        QCOMPARE(rows(), (QStringList{u"real"_s, u"to_folder"_s}));
    }

    void checklist_unreadable_root()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs a limit on open files");
#else
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"lib/a/"_s});
        open_window();
        auto* entry = find<QLineEdit>(u"path_entry"_s);
        // setText rather than enter_root puts the text in place before the limit is tightened, so
        // only the Return runs with no descriptor to spare.
        entry->setText(dir.path() + u"/lib"_s);
        {
            // No descriptor left to open the folder with: the listing fails
            // with the system's error even for a user who may read anything.
            const int lowest_free = dup(0);
            // dup returns the lowest free descriptor number. Closing it again leaves that number
            // free.
            QVERIFY(lowest_free >= 0);
            close(lowest_free);
            rlimit saved{};
            QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
            rlimit tight = saved;
            // A soft limit equal to that number forbids any descriptor at or above it, and none
            // below it is free, so the next open fails with EMFILE.
            tight.rlim_cur = rlim_t(lowest_free);
            QVERIFY(setrlimit(RLIMIT_NOFILE, &tight) == 0);
            QTest::keyClick(entry, Qt::Key_Return);
            // Restored straight after the key click, before anything else in the test or in QTest
            // needs to open a file.
            QVERIFY(setrlimit(RLIMIT_NOFILE, &saved) == 0);
        }
        // The message carries the system's text for EMFILE, converted from the local 8-bit
        // encoding that strerror uses.
        QCOMPARE(list_message(), u"Error listing subfolders: "_s + QString::fromLocal8Bit(strerror(EMFILE)));
        QVERIFY(m_window->subfolder_list()->rows().isEmpty());
        QVERIFY(!m_window->selected_subfolders(engine::Path(dir.path() + u"/lib"_s)).has_value());
#endif
    }

    void rebuild_triggers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("rebuilds");

        // Each row names one action and whether it must rebuild the checklist. The actions are
        // decoded in rebuild_triggers.
        QTest::newRow("Return in the root entry") << u"return"_s << true;
        QTest::newRow("focus leaves the root entry") << u"focus_out"_s << true;
        QTest::newRow("Browse chooses a folder") << u"browse"_s << true;
        QTest::newRow("Browse cancelled") << u"browse_cancel"_s << false;
        QTest::newRow("typing in the root entry") << u"type"_s << false;
        QTest::newRow("window loses focus") << u"window_focus_out"_s << false;
        QTest::newRow("Preview changes") << u"preview"_s << false;
        QTest::newRow("Cleanup folders") << u"cleanup"_s << false;
        QTest::newRow("Clear log") << u"clear"_s << false;
    }

    void rebuild_triggers()
    {
        QFETCH(QString, action);
        QFETCH(bool, rebuilds);

        QTemporaryDir dir;
        // The list is built from two folders and then wholly unticked. A rebuild therefore shows
        // both by Ash appearing and by every row being ticked again.
        tests::make_tree(dir.path(), {u"Oak/"_s, u"Pine/"_s});
        auto& w = open_window();
        w.activateWindow();
        // The focus-out rows need an active window for focus changes to take effect.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        enter_root(dir.path());
        button(u"select_none_btn"_s)->click();
        QCOMPARE(rows(), (QStringList{u"-Oak"_s, u"-Pine"_s}));
        // A folder made now shows only after a rebuild.
        tests::make_tree(dir.path(), {u"Ash/"_s});

        auto* entry = find<QLineEdit>(u"path_entry"_s);
        if (action == u"return") {
            QTest::keyClick(entry, Qt::Key_Return);
        } else if (action == u"focus_out") {
            entry->setFocus();
            // Focus can change through the event loop, so QTRY_VERIFY waits for each change.
            QTRY_VERIFY(entry->hasFocus());
            find<QLineEdit>(u"category_entry"_s)->setFocus();
            QTRY_VERIFY(!entry->hasFocus());
        } else if (action == u"browse" || action == u"browse_cancel") {
            if (action == u"browse") {
                // Without set_next_directory the browse dialog returns no folder, which is the
                // cancelled case.
                dialogs::presets::set_next_directory(dir.path());
            }
            button(u"browse_btn"_s)->click();
        } else if (action == u"type") {
            // Typing "/" changes the text without confirming it.
            QTest::keyClicks(entry, u"/"_s);
        } else if (action == u"window_focus_out") {
            entry->setFocus();
            // A focus-out whose reason is the window losing activation, sent straight to the
            // entry. It must not count as leaving the field.
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(entry, &out);
        } else {
            button(action == u"preview"   ? u"preview_btn"_s
                   : action == u"cleanup" ? u"cleanup_btn"_s
                                          : u"clear_btn"_s)
                ->click();
        }
        // After a rebuild Ash joins and every row is ticked again. Otherwise the old, unticked
        // list without Ash stays.
        const QStringList expected =
            rebuilds ? QStringList{u"Ash"_s, u"Oak"_s, u"Pine"_s} : QStringList{u"-Oak"_s, u"-Pine"_s};
        QCOMPARE(rows(), expected);
    }

    void select_all_and_none()
    {
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"a/"_s, u"b/"_s});
        auto& w = open_window();
        // With a message shown both do nothing.
        button(u"select_none_btn"_s)->click();
        button(u"select_all_btn"_s)->click();
        QCOMPARE(list_message(), u"No root folder selected."_s);

        enter_root(dir.path());
        // Clicking row 1's box unticks b, and selected_subfolders then lists only the full path of
        // a.
        click_row(1);
        QCOMPARE(rows(), (QStringList{u"a"_s, u"-b"_s}));
        QCOMPARE(*w.selected_subfolders(engine::Path(dir.path())),
                 QList<engine::Path>{engine::Path(dir.path() + u"/a"_s)});
        w.subfolder_list()->setCurrentIndex(w.subfolder_list()->rows().index(0));
        // Space on the current row toggles it, as a click on its box does.
        QTest::keyClick(w.subfolder_list(), Qt::Key_Space);
        QCOMPARE(rows(), (QStringList{u"-a"_s, u"-b"_s}));
        QVERIFY(w.selected_subfolders(engine::Path(dir.path()))->isEmpty());
        button(u"select_all_btn"_s)->click();
        // Select all followed by Select none leaves every row unticked: each sets all rows rather
        // than toggling them.
        button(u"select_none_btn"_s)->click();
        QCOMPARE(rows(), (QStringList{u"-a"_s, u"-b"_s}));
        QVERIFY(w.selected_subfolders(engine::Path(dir.path()))->isEmpty());
        button(u"select_all_btn"_s)->click();
        QCOMPARE(rows(), (QStringList{u"a"_s, u"b"_s}));
        // Rows of another root are never selected for this one.
        QVERIFY(w.selected_subfolders(engine::Path(dir.path() + u"/a"_s))->isEmpty());
    }

    // A rebuilt list is shown from its first row, wherever the old one stood.
    void rebuilt_list_starts_at_its_first_row_data()
    {
        // 30 rows still overflow the list, so the rebuilt list has a scroll range as well.
        QTest::addColumn<int>("next_rows"); // folders of the root entered next; 0: the same root
        QTest::newRow("the same root again") << 0;
        QTest::newRow("a root with fewer rows") << 30;
        QTest::newRow("a root with more rows") << 90;
    }

    void rebuilt_list_starts_at_its_first_row()
    {
        QFETCH(int, next_rows);
        auto make_root = [](QTemporaryDir& dir, int count) {
            QStringList folders;
            for (int i = 0; i < count; ++i) {
                // arg(i, 2, 10, '0') pads to two digits, Material_00 up to Material_89 at most.
                // Sorted order then matches numeric order, and Material_00 comes first.
                folders << u"Material_%1/"_s.arg(i, 2, 10, QLatin1Char('0'));
            }
            tests::make_tree(dir.path(), folders);
        };
        QTemporaryDir first;
        make_root(first, 60);
        QTemporaryDir next;
        make_root(next, next_rows);
        auto& w = open_window();
        enter_root(first.path());
        Checklist* list = w.subfolder_list();
        QScrollBar* bar = list->verticalScrollBar();
        // Waits until the 60 rows are laid out and overflow, then scrolls to the very bottom.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QCOMPARE(bar->value(), bar->maximum());

        // With 0 the first root is confirmed again, rebuilding the same 60 rows.
        enter_root(next_rows == 0 ? first.path() : next.path());
        // Once the new rows are laid out, the first one is at the top.
        QTRY_VERIFY(bar->maximum() > 0);
        // Once the new layout gives a scroll range, a short pause lets any queued scroll run, so
        // the check sees the final position.
        QTest::qWait(50);
        QCOMPARE(bar->value(), 0);
        QVERIFY(!list->rows().isEmpty());
        QCOMPARE(list->rows().rows().front().name().toString(), u"Material_00"_s);
        const QRect first_row = list->check_box_rect(0);
        // The first row's box top lies within the first row band of the viewport, between 0 and
        // one row height.
        QVERIFY2(first_row.top() >= 0 && first_row.top() < first_row.height(),
                 qPrintable(QString::number(first_row.top())));
    }

    void each_check_shows_its_box_and_logs_nothing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<Record>("box");

        const QString missing_text = u"Please choose a root folder first."_s;
        QTest::newRow("empty root") << u"root:"_s
                                    << Record{Record::Error, u"Missing root folder"_s, missing_text};
        QTest::newRow("root of spaces")
            << u"root:   "_s << Record{Record::Error, u"Missing root folder"_s, missing_text};
        QTest::newRow("root is a file") << u"root:file"_s
                                        << Record{Record::Error, u"Invalid root folder"_s,
                                                  u"The selected path is not a folder:\n<file>"_s};
        QTest::newRow("root does not exist") << u"root:missing"_s
                                             << Record{Record::Error, u"Invalid root folder"_s,
                                                       u"The selected path is not a folder:\n<missing>"_s};
        // The two setups that leave no usable row share this warning.
        const Record none_selected{
            Record::Warning, u"No subfolders selected"_s,
            u"No subfolders are selected for processing.\nUse the subfolder list in the "
            u"Root folder section to choose which ones to include."_s};
        QTest::newRow("no row ticked") << u"select_none"_s << none_selected;
        QTest::newRow("rows of another root") << u"other_root"_s << none_selected;
        QTest::newRow("both rename options off")
            << u"flags_off"_s
            << Record{Record::Warning, u"Nothing to do"_s,
                      u"Both 'rename subfolders' and 'rename files' are disabled.\n"
                      u"Enable at least one option before running."_s};
    }

    void each_check_shows_its_box_and_logs_nothing()
    {
        QFETCH(QString, setup);
        QFETCH(Record, box);

        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"lib/Oak/oak_nrm.png"_s, u"other/Pine/"_s, u"file.txt"_s});
        const QStringList before = tests::list_tree(dir.path());
        const QString file = dir.path() + u"/file.txt"_s;
        const QString missing = dir.path() + u"/missing"_s;
        // The placeholders become real paths with native separators, the form the boxes show.
        box.text.replace(u"<file>"_s, QDir::toNativeSeparators(file))
            .replace(u"<missing>"_s, QDir::toNativeSeparators(missing));

        // Each setup is checked in a new window, once for Preview (apply false) and once for Apply
        // changes (apply true).
        for (const bool apply : {false, true}) {
            auto& w = open_window();
            if (setup.startsWith(u"root:"_s)) {
                const QString root = setup.mid(5);
                // Written straight to the root variable. "file" and "missing" stand for the paths
                // above; anything else, empty or spaces, is used as it is.
                w.root_dir_var->set(root == u"file" ? file : root == u"missing" ? missing : root);
            } else {
                enter_root(dir.path() + u"/lib"_s);
                if (setup == u"select_none") {
                    button(u"select_none_btn"_s)->click();
                } else if (setup == u"other_root") {
                    // The rows stay those built for lib while the root now names other.
                    w.root_dir_var->set(dir.path() + u"/other"_s);
                } else if (setup == u"flags_off") {
                    // Both boxes start ticked, so one click each turns both rename options off.
                    QTest::mouseClick(find<QCheckBox>(u"rename_folders_cb"_s), Qt::LeftButton);
                    QTest::mouseClick(find<QCheckBox>(u"rename_files_cb"_s), Qt::LeftButton);
                    QVERIFY(!w.rename_folders_var->truth() && !w.rename_files_var->truth());
                }
            }
            QList<Record> expected{box};
            if (apply) {
                // Apply asks first. The Yes answer lets it go on to the check, so its question is
                // recorded before the check's box.
                dialogs::presets::set_next_answer(true);
                expected.prepend(
                    {Record::Question, commands::APPLY_QUESTION_TITLE, commands::APPLY_QUESTION_TEXT});
            }
            button(apply ? u"run_btn"_s : u"preview_btn"_s)->click();
            // Exactly the expected boxes are recorded, nothing is logged and nothing on disk
            // changes.
            QCOMPARE(dialogs::presets::take_records(), expected);
            QCOMPARE(log(), QString());
            QCOMPARE(tests::list_tree(dir.path()), before);
        }
    }

    void preview_worked_example()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u"/Wood"_s;
        // Each folder holds maps and one extra: a text file in one, a picture with no map word in
        // the other.
        tests::make_tree(root,
                         {u"oak planks/notes.txt"_s, u"oak planks/oak_albedo.jpg"_s,
                          u"oak planks/oak_nrm.png"_s, u"Pine/pine_preview.jpg"_s, u"Pine/pine_rough.PNG"_s});
        const QStringList before = tests::list_tree(root);
        open_window();
        enter_root(root);
        QTest::keyClicks(find<QLineEdit>(u"category_entry"_s), u"Wood"_s);
        QTest::keyClicks(find<QLineEdit>(u"subcategory_entry"_s), u"Planks"_s);
        QTest::mouseClick(button(u"preview_btn"_s), Qt::LeftButton);

        // Paths in the log use native separators.
        const QString shown = QDir::toNativeSeparators(root);
#if defined(Q_OS_WIN)
        // Letter case is ignored in the order: 'oak planks' comes before 'Pine'.
        const QStringList folders{u"[DRY RUN] Folder: 'oak planks' -> 'Wood_Planks_01'"_s,
                                  u"DRY RUN file: 'oak_albedo.jpg' -> 'Wood_Planks_01_basecolor.jpg'"_s,
                                  u"DRY RUN file: 'oak_nrm.png' -> 'Wood_Planks_01_normal.png'"_s,
                                  u"[DRY RUN] Folder: 'Pine' -> 'Wood_Planks_02'"_s,
                                  u"[SKIP] Could not detect map type for 'pine_preview.jpg'"_s,
                                  u"DRY RUN file: 'pine_rough.PNG' -> 'Wood_Planks_02_roughness.PNG'"_s};
#else
        // Pine sorts before 'oak planks' by code point ('P' 0x50 before 'o' 0x6F), so Pine takes
        // 01. pine_preview.jpg gets a skip line, pine_rough.PNG keeps its upper-case extension,
        // and notes.txt gets no line at all.
        const QStringList folders{u"[DRY RUN] Folder: 'Pine' -> 'Wood_Planks_01'"_s,
                                  u"[SKIP] Could not detect map type for 'pine_preview.jpg'"_s,
                                  u"DRY RUN file: 'pine_rough.PNG' -> 'Wood_Planks_01_roughness.PNG'"_s,
                                  u"[DRY RUN] Folder: 'oak planks' -> 'Wood_Planks_02'"_s,
                                  u"DRY RUN file: 'oak_albedo.jpg' -> 'Wood_Planks_02_basecolor.jpg'"_s,
                                  u"DRY RUN file: 'oak_nrm.png' -> 'Wood_Planks_02_normal.png'"_s};
#endif
        // The empty strings stand for blank lines: one after "Starting processing..." and one
        // after the completion line. With lines' final newline, the block also ends with a blank
        // line after Done.
        const QStringList block =
            QStringList{u"=== DRY RUN ==="_s,
                        u"Root folder: "_s + shown,
                        u"Naming mode: Use Category + Subcategory pattern"_s,
                        u"Base name pattern: Wood_Planks_XX"_s,
                        u"Starting processing..."_s,
                        QString(),
                        u"[INFO] Found 2 subfolder(s) in '"_s + shown + u"'."_s} +
            folders + QStringList{u"[INFO] Processing complete."_s, QString(), u"Done."_s, QString()};
        // The whole log matches line for line, the tree is untouched, and no dialog was asked.
        QCOMPARE(log(), lines(block));
        QCOMPARE(tests::list_tree(root), before);
        QVERIFY(dialogs::presets::take_records().isEmpty());

        // A second run follows the first; Clear log removes both.
        button(u"preview_btn"_s)->click();
        // The second block repeats the first exactly, numbering from 01 again.
        QCOMPARE(log(), lines(block + block));
        QTest::mouseClick(button(u"clear_btn"_s), Qt::LeftButton);
        QCOMPARE(log(), QString());
    }

    void extended_detection_is_remembered()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u"/Metal"_s;
        tests::make_tree(root, {u"Metal012/Metal012_1K-JPG_Color.jpg"_s});
        const QString settings = QDir::homePath() + u"/.pellucar_tessoran/settings.json"_s;
        // Removed so the box starts at its default, unticked.
        QFile::remove(settings);
        auto box = [&] { return find<QCheckBox>(u"extended_detection_cb"_s); };
        auto click_box = [&] {
            // Clicks 8 pixels in from the left edge at mid-height rather than at the widget's
            // centre.
            QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(8, box()->height() / 2));
        };

        open_window();
        QCOMPARE(unescape(box()->text()), u"Extended map detection"_s);
        QVERIFY(!box()->isChecked()); // standard detection by default
        enter_root(root);
        QTest::keyClicks(find<QLineEdit>(u"category_entry"_s), u"M"_s);
        button(u"preview_btn"_s)->click();
        // With standard detection this name becomes a metallic map. After the box is ticked, the
        // same file becomes base colour.
        QVERIFY(log().contains(u"DRY RUN file: 'Metal012_1K-JPG_Color.jpg' -> 'M_01_metallic.jpg'"_s));

        click_box();
        QVERIFY(box()->isChecked());
        QTest::mouseClick(button(u"clear_btn"_s), Qt::LeftButton);
        button(u"preview_btn"_s)->click();
        QVERIFY(log().contains(u"DRY RUN file: 'Metal012_1K-JPG_Color.jpg' -> 'M_01_basecolor.jpg'"_s));

        // The next window starts with the box as it was left.
        open_window();
        QVERIFY(box()->isChecked());
        click_box();
        open_window();
        QVERIFY(!box()->isChecked());
        // Removed again so later tests start with standard detection.
        QFile::remove(settings);
    }

    void apply_asks_first_then_renames_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("No changes nothing") << false;
        QTest::newRow("Yes renames") << true;
    }

    void apply_asks_first_then_renames()
    {
        QFETCH(bool, answer);
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"oak planks/oak_nrm.png"_s, u"Pine/pine_rough.PNG"_s});
        const QStringList before = tests::list_tree(dir.path());
        auto& w = open_window();
        enter_root(dir.path());
        // Set through the variables, which feed the same run as typing would.
        w.category_var->set(u"Wood"_s);
        w.subcategory_var->set(u"Planks"_s);
        dialogs::presets::set_next_answer(answer);
        button(u"run_btn"_s)->click();

        // Exactly one question is recorded, whatever the answer.
        QCOMPARE(dialogs::presets::take_records(),
                 (QList<Record>{{Record::Question, u"Apply changes"_s,
                                 u"Are you sure you want to apply the renaming changes?\n"
                                 u"This will rename folders and/or files on disk."_s}}));
        // With No, nothing is logged and nothing is renamed.
        if (!answer) {
            QCOMPARE(log(), QString());
            QCOMPARE(tests::list_tree(dir.path()), before);
            return;
        }
#if defined(Q_OS_WIN)
        // Letter case is ignored in the order: 'oak planks' comes first.
        QCOMPARE(tests::list_tree(dir.path()),
                 (QStringList{u"Wood_Planks_01/"_s, u"Wood_Planks_01/Wood_Planks_01_normal.png"_s,
                              u"Wood_Planks_02/"_s, u"Wood_Planks_02/Wood_Planks_02_roughness.PNG"_s}));
#else
        // Pine takes 01 by code-point order and 'oak planks' takes 02, each file carrying its
        // folder's new name.
        QCOMPARE(tests::list_tree(dir.path()),
                 (QStringList{u"Wood_Planks_01/"_s, u"Wood_Planks_01/Wood_Planks_01_roughness.PNG"_s,
                              u"Wood_Planks_02/"_s, u"Wood_Planks_02/Wood_Planks_02_normal.png"_s}));
#endif
        const QStringList logged = log().split(u'\n');
        QCOMPARE(logged.first(), u"=== APPLY CHANGES ==="_s);
#if defined(Q_OS_WIN)
        QVERIFY(logged.contains(u"[RENAME] Folder: 'Pine' -> 'Wood_Planks_02'"_s));
        QVERIFY(logged.contains(u"RENAME file: 'oak_nrm.png' -> 'Wood_Planks_01_normal.png'"_s));
        const QStringList old_rows{u"oak planks"_s, u"Pine"_s}; // letter case ignored in the order
#else
        QVERIFY(logged.contains(u"[RENAME] Folder: 'Pine' -> 'Wood_Planks_01'"_s));
        QVERIFY(logged.contains(u"RENAME file: 'oak_nrm.png' -> 'Wood_Planks_02_normal.png'"_s));
        const QStringList old_rows{u"Pine"_s, u"oak planks"_s};
#endif

        // The checklist still shows the old names, so a Preview now finds none of them.
        QCOMPARE(rows(), old_rows);
        button(u"clear_btn"_s)->click();
        button(u"preview_btn"_s)->click();
        // The ticked rows name folders that no longer exist, so Preview finds none to process.
        QVERIFY2(log().contains(u"\n[INFO] No selected subfolders to process.\n"_s), qPrintable(log()));
    }

    void fatal_failure_keeps_the_window_usable()
    {
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"Oak/"_s});
        auto& w = open_window();
        enter_root(dir.path());
        // A category containing '/' makes the preview fail part-way. The test checks only that the
        // run still ends cleanly.
        w.category_var->set(u"Wood/Floor"_s);
        button(u"preview_btn"_s)->click();
        const QStringList logged = log().split(u'\n');
        // The log ends "[FATAL] …\n\nDone.\n\n", which splits into …, FATAL, "", "Done.", "", "".
        // That puts the FATAL line fifth from the end.
        QVERIFY2(logged.size() > 4 &&
                     logged.at(logged.size() - 5).startsWith(u"[FATAL] An unexpected error occurred: "_s),
                 qPrintable(log()));
        QVERIFY(log().endsWith(u"\nDone.\n\n"_s));
        // The failed pass renamed nothing.
        QCOMPARE(tests::list_tree(dir.path()), QStringList{u"Oak/"_s});
    }

    void close_during_a_run_waits_for_its_end()
    {
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s, u"Pine/pine_rough.png"_s});
        auto& w = open_window();
        enter_root(dir.path());
        // The window manager's close request, arriving while the pass logs.
        QString log_at_close;
        CloseWatch watch;
        watch.on_close = [&] { log_at_close = log(); };
        w.installEventFilter(&watch);
        // singleShot(0) queues the close for a later turn of the event loop. The click starts the
        // preview first, and the window processes events while it logs.
        QTimer::singleShot(0, &w, [&] { w.close(); });
        button(u"preview_btn"_s)->click();
        // Right after the click the window still shows, so the close has not taken effect during
        // the pass.
        QVERIFY(w.isVisible());
        QTRY_VERIFY(!w.isVisible());
        // When the close event arrived, the log already ended with the pass's closing lines.
        QVERIFY2(log_at_close.endsWith(u"\nDone.\n\n"_s), qPrintable(log_at_close));
        // The close stored the window state that init removes before each test.
        QVERIFY(state::load_window_state().has_value());
    }

    // Organize folders: lists, asks, moves; the checklist shows the new
    // folders; Undo last run takes it back.
    void organize_button_organizes_and_undo_reverses()
    {
        QTemporaryDir dir(home_dir() + u"/library-XXXXXX"_s);
        // Two loose maps sit at the root, next to Oak, which has one map nested in Textures and
        // one directly inside.
        tests::make_tree(dir.path(), {u"Rock02_H.tga"_s, u"Rock02_N.tga"_s, u"Oak/Textures/oak_nrm.png"_s,
                                      u"Oak/oak_diff.png"_s});
        const QStringList before = tests::list_tree(dir.path());
        open_window();
        find<QCheckBox>(u"extended_detection_cb"_s)->setChecked(true);
        enter_root(dir.path());
        // Loose files are no rows; only Oak is listed.
        QCOMPARE(rows(), QStringList{u"Oak"_s});
        dialogs::presets::set_next_answer(true);
        button(u"organize_btn"_s)->click();
        const QList<Record> asked = dialogs::presets::take_records();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, u"Organize folders"_s);
        // 3 moves: Rock02_H and Rock02_N into the new Rock02, and Oak/Textures/oak_nrm.png up into
        // Oak. It also makes Rock02 and removes the emptied Textures.
        QVERIFY2(
            log().contains(u"[INFO][ORGANIZE] Completed. Moved 3 file(s), made 1 folder(s), removed 1 empty "
                           u"folder(s), 0 error(s)."_s),
            qPrintable(log()));
        QCOMPARE(tests::list_tree(dir.path()),
                 (QStringList{u"Oak/"_s, u"Oak/oak_diff.png"_s, u"Oak/oak_nrm.png"_s, u"Rock02/"_s,
                              u"Rock02/Rock02_H.tga"_s, u"Rock02/Rock02_N.tga"_s}));
        // The checklist is rebuilt after Organize and now lists Rock02.
        QCOMPARE(rows(), (QStringList{u"Oak"_s, u"Rock02"_s}));

        QVERIFY(button(u"undo_btn"_s)->isEnabled());
        dialogs::presets::set_next_answer(true);
        button(u"undo_btn"_s)->click();
        // The undo question names the Organize. Yes puts every file back, and the list returns to
        // Oak alone.
        QVERIFY(dialogs::presets::take_records().first().text.startsWith(u"Undo the last Organize on "_s));
        QCOMPARE(tests::list_tree(dir.path()), before);
        QCOMPARE(rows(), QStringList{u"Oak"_s});
        find<QCheckBox>(u"extended_detection_cb"_s)->setChecked(false); // remembered for the next test
    }

    // With extended detection the window reads the per-user map rules at each
    // run: a broken file shows where it is broken, and nothing runs.
    void broken_map_rules_stop_the_run()
    {
        QTemporaryDir dir(home_dir() + u"/library-XXXXXX"_s);
        tests::make_tree(dir.path(), {u"Oak/oak_klr.png"_s});
        QVERIFY(QDir().mkpath(state::config_dir()));
        QFile rules(state::map_rules_path());
        QVERIFY(rules.open(QIODevice::WriteOnly));
        // The JSON breaks on its second line, after the "\n": the words array is closed with '}'
        // instead of ']'.
        rules.write("{\"tessoran_rules\": 1,\n \"map_words\": {\"basecolor\": {\"words\": [\"klr\"}}}\n");
        rules.close();
        open_window();
        find<QCheckBox>(u"extended_detection_cb"_s)->setChecked(true);
        enter_root(dir.path());
        button(u"preview_btn"_s)->click();
        const QList<Record> boxes = dialogs::presets::take_records();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, u"Map rules"_s);
        // The single box titled Map rules names the broken line as ":2:".
        QVERIFY2(boxes.first().text.contains(u":2:"_s), qPrintable(boxes.first().text));
        // Nothing runs, so nothing is logged.
        QCOMPARE(log(), QString());

        // Mended, its words name the map.
        QVERIFY(rules.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncate replaces the whole file with the mended rules.
        rules.write(
            "{\"tessoran_rules\": 1, \"map_words\": {\"basecolor\": {\"abbreviations\": [\"klr\"]}}}");
        rules.close();
        // The rules are read again at this run, without a new window.
        button(u"preview_btn"_s)->click();
        QVERIFY2(log().contains(u"DRY RUN file: 'oak_klr.png' -> 'Oak_01_basecolor.png'"_s),
                 qPrintable(log()));
        QVERIFY(rules.remove());
        // Unticked again, since the box's state is remembered for later windows.
        find<QCheckBox>(u"extended_detection_cb"_s)->setChecked(false);
    }

    // "Keep licences and material files": remembered, and Cleanup keeps them.
    void keep_library_files_box()
    {
        QTemporaryDir dir(home_dir() + u"/library-XXXXXX"_s);
        tests::make_tree(
            dir.path(), {u"Oak/oak_diff.png"_s, u"Oak/LICENSE.txt"_s, u"Oak/Oak.mtlx"_s, u"Oak/notes.txt"_s});
        open_window();
        auto* keep = find<QCheckBox>(u"keep_library_files_cb"_s);
        QVERIFY(!keep->isChecked());
        QTest::mouseClick(keep, Qt::LeftButton);
        // The click stores the setting at once, before any run.
        QVERIFY(state::load_settings().keep_library_files);
        enter_root(dir.path());
        dialogs::presets::set_next_answer(true);
        button(u"cleanup_btn"_s)->click();
        // Only notes.txt is counted: LICENSE.txt and Oak.mtlx are kept, and oak_diff.png is an
        // image.
        QVERIFY(dialogs::presets::take_records().first().text.startsWith(u"Found 1 non-image file(s)"_s));
        QStringList kept{u"Oak/"_s, u"Oak/LICENSE.txt"_s, u"Oak/Oak.mtlx"_s, u"Oak/oak_diff.png"_s};
#if defined(Q_OS_WIN)
        // Wine has no Recycle Bin to take the notes; they stay, and only they.
        kept << u"Oak/notes.txt"_s;
        kept.sort();
#endif
        QCOMPARE(tests::list_tree(dir.path()), kept);
        // A new window starts with the box as it was left.
        m_window.reset();
        open_window();
        QVERIFY(find<QCheckBox>(u"keep_library_files_cb"_s)->isChecked());
        // Default-constructed settings are saved back, so later tests start with the box unticked.
        state::save_settings({});
    }

    // At the narrowest window every action button stays whole and in view:
    // the row wraps instead of widening the page.
    void action_buttons_fit_the_narrowest_window()
    {
        auto& w = open_window();
        // 800×500 is the minimum size checked in defaults_at_start.
        w.resize(800, 500);
        // Waits until the page's content is exactly as wide as its viewport, so nothing overflows
        // sideways.
        QTRY_COMPARE(w.page()->widget()->width(), w.page()->viewport()->width());
        const QRect page = w.page()->widget()->rect();
        for (const char* name :
             {"preview_btn", "run_btn", "cleanup_btn", "organize_btn", "clear_btn", "undo_btn"}) {
            QPushButton* b = button(QString::fromLatin1(name));
            // Each button's rectangle, in the page content's coordinates, must lie inside the
            // content and have its size-hint width: neither cut off nor squeezed.
            const QRect area(b->mapTo(w.page()->widget(), QPoint(0, 0)), b->size());
            QVERIFY2(page.contains(area), name);
            QCOMPARE(b->width(), b->sizeHint().width());
        }
    }

    void cleanup_moves_to_the_real_trash_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("No keeps everything") << false;
        QTest::newRow("Yes moves to the trash") << true;
    }

    void cleanup_moves_to_the_real_trash()
    {
        QFETCH(bool, answer);
#if defined(Q_OS_WIN)
        if (answer)
            QSKIP("where the freedesktop.org trash keeps items; test_native_names moves one to the Recycle "
                  "Bin");
#endif
        // Inside the private home, so the home trash is on the same file system.
        QTemporaryDir dir(home_dir() + u"/library-XXXXXX"_s);
        // The freedesktop.org home trash, with the moved items under files and their records under
        // info.
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s;
        const QString trash_files = trash + u"/files"_s;
        // Emptied first so only this test's items are found in it.
        QDir(trash).removeRecursively();
        // Non-image items in the variant folders are notes.txt, README (no extension),
        // map.jpg.bak, .png (a name that is only an extension) and the nested extras folder.
        // oak_albedo.PNG and pine_nrm.tif are images, and loose.txt lies in no variant folder.
        tests::make_tree(dir.path(), {u"Oak/oak_albedo.PNG"_s, u"Oak/notes.txt"_s, u"Oak/README"_s,
                                      u"Oak/extras/inner.png"_s, u"Pine/pine_nrm.tif"_s,
                                      u"Pine/map.jpg.bak"_s, u"Pine/.png"_s, u"loose.txt"_s});
        const QStringList before = tests::list_tree(dir.path());
        open_window();
        enter_root(dir.path());
        // A line already in the log shows that cleanup appends after what is there.
        m_window->log_text->append_line(u"earlier line"_s);
        dialogs::presets::set_next_answer(answer);
        button(u"cleanup_btn"_s)->click();

        const QString root = dir.path();
        const QStringList files{QDir::toNativeSeparators(root + u"/Oak/notes.txt"_s),
                                QDir::toNativeSeparators(root + u"/Oak/README"_s),
                                QDir::toNativeSeparators(root + u"/Pine/map.jpg.bak"_s),
                                QDir::toNativeSeparators(root + u"/Pine/.png"_s)};
        const QStringList logged = log().split(u'\n');
        QCOMPARE(logged.mid(0, 3), (QStringList{u"earlier line"_s, u"=== CLEANUP PREVIEW ==="_s,
                                                u"Root folder: "_s + QDir::toNativeSeparators(root)}));
        // The preview lists each folder's entries in the order the system gives them.
        QStringList preview = logged.mid(3, 5);
        QStringList expected_preview{u"[CLEANUP] BIN FOLDER: "_s +
                                     QDir::toNativeSeparators(root + u"/Oak/extras"_s)};
        for (const QString& f : files) {
            expected_preview << u"[CLEANUP] BIN FILE: "_s + f;
        }
        preview.sort();
        expected_preview.sort();
        QCOMPARE(preview, expected_preview);
        // The counts are the four files listed above and extras.
        QCOMPARE(dialogs::presets::take_records(),
                 (QList<Record>{
                     {Record::Question, u"Cleanup non-image files"_s,
                      u"Found 4 non-image file(s) and 1 nested folder(s) inside the variant folders.\n\n"
                      u"This will move ALL of these items to the system Recycle Bin / Trash.\n"
                      u"You can reverse this with Undo last run.\n\nDo you want to continue?"_s}}));
        if (!answer) {
            QCOMPARE(logged.mid(8),
                     (QStringList{u"[INFO][CLEANUP] Operation cancelled by user."_s, QString()}));
            QCOMPARE(tests::list_tree(root), before);
            return;
        }
        // Files go first, then folders; each lands in the trash.
        const QStringList moved = logged.mid(8, 5);
        QCOMPARE(moved.last(), u"[BINNED][CLEANUP] "_s + QDir::toNativeSeparators(root + u"/Oak/extras"_s));
        QStringList moved_files = moved.mid(0, 4);
        QStringList expected_files;
        for (const QString& f : files) {
            expected_files << u"[BINNED][CLEANUP] "_s + f;
        }
        moved_files.sort();
        expected_files.sort();
        QCOMPARE(moved_files, expected_files);
        QCOMPARE(logged.mid(13),
                 (QStringList{u"[INFO][CLEANUP] Completed. Sent 5 item(s) to the system bin, 0 error(s)."_s,
                              QString()}));
        QCOMPARE(tests::list_tree(root), (QStringList{u"Oak/"_s, u"Oak/oak_albedo.PNG"_s, u"Pine/"_s,
                                                      u"Pine/pine_nrm.tif"_s, u"loose.txt"_s}));
        // The trash holds the five names; extras went as a whole folder with its file inside.
        QStringList in_trash =
            QDir(trash_files).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        in_trash.sort();
        QCOMPARE(in_trash,
                 (QStringList{u".png"_s, u"README"_s, u"extras"_s, u"map.jpg.bak"_s, u"notes.txt"_s}));
        QVERIFY(QFile::exists(trash_files + u"/extras/inner.png"_s));
    }

    void cleanup_with_no_row_ticked_only_logs()
    {
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"Oak/notes.txt"_s});
        open_window();
        enter_root(dir.path());
        // With nothing ticked there are no variant folders: no question is asked, one line is
        // logged, and the file stays.
        button(u"select_none_btn"_s)->click();
        button(u"cleanup_btn"_s)->click();
        QVERIFY(dialogs::presets::take_records().isEmpty());
        QCOMPARE(log(), u"[INFO][CLEANUP] No variant subfolders found to clean.\n"_s);
        QVERIFY(QFile::exists(dir.path() + u"/Oak/notes.txt"_s));
    }

    // Renames `root`'s two variant folders and their images through the
    // window, answering Yes.
    void apply_wood_planks(const QString& root)
    {
        // Confirms the root, sets the category and subcategory, answers Yes and discards the
        // question record, so the caller's next take_records starts empty.
        enter_root(root);
        m_window->category_var->set(u"Wood"_s);
        m_window->subcategory_var->set(u"Planks"_s);
        dialogs::presets::set_next_answer(true);
        button(u"run_btn"_s)->click();
        dialogs::presets::take_records();
    }

    void undo_button_follows_the_root()
    {
        QTemporaryDir dir;
        QTemporaryDir other;
        tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s});
        tests::make_tree(other.path(), {u"Ash/"_s});
        open_window();
        auto* undo = button(u"undo_btn"_s);
        QCOMPARE(unescape(undo->text()), u"Undo last run"_s);
        QVERIFY(!undo->isEnabled());
        enter_root(dir.path());
        // Confirming a root with no recorded run keeps Undo disabled, and a Preview does not
        // enable it.
        QVERIFY2(!undo->isEnabled(), "no journaled run on this root");
        button(u"preview_btn"_s)->click();
        QVERIFY2(!undo->isEnabled(), "a Preview changes nothing");

        apply_wood_planks(dir.path());
        QVERIFY2(undo->isEnabled(), "the Apply can be undone");

        // Typing asks the journals once the typing pauses, not on each key.
        auto* entry = find<QLineEdit>(u"path_entry"_s);
        // Selecting all makes the typed text replace the field.
        entry->selectAll();
        QTest::keyClicks(entry, other.path());
        // Straight after typing, the state is still the old root's. The QTRY then waits for the
        // pause after which the journals are asked.
        QVERIFY(undo->isEnabled());
        QTRY_VERIFY2(!undo->isEnabled(), "another root without a run");
        entry->selectAll();
        // The same root with a trailing separator counts as the same root.
        QTest::keyClicks(entry, dir.path() + u"/"_s);
        QTRY_VERIFY2(undo->isEnabled(), "the same root, typed with a trailing separator");
        // A root that is not a folder, and an empty field.
        m_window->root_dir_var->set(dir.path() + u"/Wood_Planks_01/Wood_Planks_01_normal.png"_s);
        QTRY_VERIFY(!undo->isEnabled());
        m_window->root_dir_var->set(dir.path());
        QTRY_VERIFY(undo->isEnabled());
        // An empty field offers the newest run on any root: this one.
        entry->clear();
        // With the field empty, the hint names this root, since its run is the newest on any root.
        QTRY_VERIFY(undo_hint().contains(QDir::toNativeSeparators(dir.path())));
        QVERIFY(undo->isEnabled());
        // Following the root never asks a dialog.
        QVERIFY(dialogs::presets::take_records().isEmpty());
    }

    // The hint of "Undo last run".
    QString undo_hint()
    {
        // Finds the hint attached to the undo button and returns its text, or an empty string when
        // no hint is attached.
        for (const auto& hint : m_window->hints()) {
            if (hint->widget() == button(u"undo_btn"_s)) {
                return hint->text();
            }
        }
        return QString();
    }

    // After a restart the root field is empty: the newest run that can be
    // undone, on any root, is offered, and the question names its root.
    void undo_with_no_root_offers_the_newest_run()
    {
        QTemporaryDir older;
        QTemporaryDir newer;
        tests::make_tree(older.path(), {u"Oak/oak_nrm.png"_s, u"Pine/pine_rough.png"_s});
        tests::make_tree(newer.path(), {u"Ash/ash_nrm.png"_s});
        const QStringList newer_before = tests::list_tree(newer.path());
        open_window();
        QVERIFY2(!button(u"undo_btn"_s)->isEnabled(), "no run anywhere yet");
        QCOMPARE(undo_hint(),
                 u"Nothing to undo: no Apply, Cleanup or Organize is left to undo on any root folder."_s);
        // older runs first and newer second, so the run on newer is the newest.
        apply_wood_planks(older.path());
        apply_wood_planks(newer.path());
        const QStringList older_applied = tests::list_tree(older.path());

        // A new start: the root field is empty.
        open_window();
        auto* undo = button(u"undo_btn"_s);
        QVERIFY(m_window->root_dir_var->get().isEmpty());
        QVERIFY(undo->isEnabled());
        QCOMPARE(
            undo_hint(),
            u"No root folder is chosen: reverse the last Apply, Cleanup or Organize, made on %1. Names "
            u"change back, binned items return from the system Recycle Bin / Trash and moved files go back."_s
                .arg(QDir::toNativeSeparators(newer.path())));
        dialogs::presets::set_next_answer(true);
        undo->click();
        // "2 changes" are the Ash folder and ash_nrm.png. The older root's run, with its own
        // changes, is left alone.
        QCOMPARE(dialogs::presets::take_records(),
                 (QList<Record>{{Record::Question, u"Undo last run"_s,
                                 u"Undo the last Apply on %1? 2 changes will be reversed."_s.arg(
                                     QDir::toNativeSeparators(newer.path()))}}));
        QCOMPARE(tests::list_tree(newer.path()), newer_before);
        QCOMPARE(tests::list_tree(older.path()), older_applied);
        // The undo's log header names newer, even though the field is empty.
        QVERIFY(log().startsWith(
            u"=== UNDO ===\nRoot folder: %1\n"_s.arg(QDir::toNativeSeparators(newer.path()))));
        // The field stays empty, and the next newest run is offered next.
        QVERIFY(m_window->root_dir_var->get().isEmpty());
        QCOMPARE(list_message(), u"No root folder selected."_s);
        QVERIFY(undo->isEnabled());
        // The next newest run, older's, is offered now.
        QVERIFY(undo_hint().contains(QDir::toNativeSeparators(older.path())));
    }

    void undo_hint_says_why_it_is_disabled_data()
    {
        // "<dir>" is replaced by the temporary folder, which holds one empty subfolder.
        QTest::addColumn<QString>("root"); // <dir>: a library with no run
        QTest::addColumn<QString>("hint");
        QTest::newRow("a root without a run")
            << u"<dir>"_s
            << u"Nothing to undo: no Apply, Cleanup or Organize on this root folder is left to undo."_s;
        QTest::newRow("a root that is no folder")
            << u"<dir>/missing"_s
            << u"Nothing to undo: the root folder does not exist or is not a directory."_s;
    }

    void undo_hint_says_why_it_is_disabled()
    {
        QFETCH(QString, root);
        QFETCH(QString, hint);
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"Oak/"_s});
        open_window();
        enter_root(root.replace(u"<dir>"_s, dir.path()));
        QVERIFY(!button(u"undo_btn"_s)->isEnabled());
        QCOMPARE(undo_hint(), hint);
        // The hint shows over the disabled button.
        Tooltip* tip = nullptr;
        for (const auto& h : m_window->hints()) {
            if (h->widget() == button(u"undo_btn"_s)) {
                tip = h.get();
            }
        }
        QVERIFY(tip != nullptr);
        // The enter event is sent straight to the disabled button at local point (1, 1), with its
        // matching global point. The hint must appear even though the button is disabled.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), button(u"undo_btn"_s)->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(button(u"undo_btn"_s), &enter);
        // QTRY waits out the hint's delay until its window exists.
        QTRY_VERIFY(tip->tip_window() != nullptr);
        QCOMPARE(tip->tip_window()->findChild<QLabel*>()->text(), hint);
    }

    void undo_reverses_the_apply_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("No changes nothing") << false;
        QTest::newRow("Yes gives the old names back") << true;
    }

    void undo_reverses_the_apply()
    {
        QFETCH(bool, answer);
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"oak planks/oak_nrm.png"_s, u"Pine/pine_rough.PNG"_s});
        const QStringList before = tests::list_tree(dir.path());
        open_window();
        apply_wood_planks(dir.path());
        const QStringList applied = tests::list_tree(dir.path());
        // The apply changed the tree, so the undo has something to reverse.
        QVERIFY(applied != before);
        // The checklist shows the new names once the root is confirmed again.
        enter_root(dir.path());
        // Confirming the root again shows the new names, all ticked.
        QCOMPARE(rows(), (QStringList{u"Wood_Planks_01"_s, u"Wood_Planks_02"_s}));
        button(u"select_none_btn"_s)->click();
        // Unticking and clearing leave undo's own output alone in the log, and let the No case
        // show that the rows stay unticked.
        button(u"clear_btn"_s)->click();
        auto* undo = button(u"undo_btn"_s);
        QVERIFY(undo->isEnabled());

        dialogs::presets::set_next_answer(answer);
        undo->click();
        // "4 changes" are two folder renames and two file renames.
        QCOMPARE(dialogs::presets::take_records(),
                 (QList<Record>{{Record::Question, u"Undo last run"_s,
                                 u"Undo the last Apply on %1? 4 changes will be reversed."_s.arg(
                                     QDir::toNativeSeparators(dir.path()))}}));
        if (!answer) {
            QCOMPARE(log(), u"[INFO][UNDO] Operation cancelled by user.\n"_s);
            QCOMPARE(tests::list_tree(dir.path()), applied);
            QCOMPARE(rows(), (QStringList{u"-Wood_Planks_01"_s, u"-Wood_Planks_02"_s}));
            QVERIFY(undo->isEnabled());
            return;
        }
        QCOMPARE(tests::list_tree(dir.path()), before);
        // Each file keeps its content: it is the same file under its old name.
        QCOMPARE(tests::read_file(dir.path() + u"/Pine/pine_rough.PNG"_s), u"Pine/pine_rough.PNG"_s);

        QStringList logged = log().split(u'\n');
        QCOMPARE(logged.mid(0, 2),
                 (QStringList{u"=== UNDO ==="_s, u"Root folder: "_s + QDir::toNativeSeparators(dir.path())}));
        QVERIFY2(logged.at(2).startsWith(u"[INFO][UNDO] Undoing the Apply of "_s) &&
                     logged.at(2).endsWith(u": 4 change(s)."_s),
                 qPrintable(logged.at(2)));
        QCOMPARE(logged.mid(7),
                 (QStringList{u"[INFO][UNDO] Completed. Reversed 4 change(s), 0 error(s)."_s, QString()}));
        // Each folder's file comes back before the folder itself.
        const QStringList reversed = logged.mid(3, 4);
#if defined(Q_OS_WIN)
        const QString pine_number = u"02"_s, oak_number = u"01"_s; // letter case ignored in the order
#else
        // The same numbers the Apply gave, by code-point order: Pine 01 and 'oak planks' 02.
        const QString pine_number = u"01"_s, oak_number = u"02"_s;
#endif
        const QString pine_file =
            u"[UNDO] File: 'Wood_Planks_%1_roughness.PNG' -> 'pine_rough.PNG'"_s.arg(pine_number);
        const QString pine = u"[UNDO] Folder: 'Wood_Planks_%1' -> 'Pine'"_s.arg(pine_number);
        const QString oak_file =
            u"[UNDO] File: 'Wood_Planks_%1_normal.png' -> 'oak_nrm.png'"_s.arg(oak_number);
        const QString oak = u"[UNDO] Folder: 'Wood_Planks_%1' -> 'oak planks'"_s.arg(oak_number);
        QStringList sorted = reversed;
        sorted.sort();
        QStringList expected{pine_file, pine, oak_file, oak};
        expected.sort();
        QCOMPARE(sorted, expected);
        // Within each folder, the file is reversed before the folder, checked by position. Sorting
        // leaves the order between the two folders open.
        QVERIFY(reversed.indexOf(pine_file) < reversed.indexOf(pine));
        QVERIFY(reversed.indexOf(oak_file) < reversed.indexOf(oak));

        // The checklist was rebuilt: old names, every row ticked again.
#if defined(Q_OS_WIN)
        QCOMPARE(rows(), (QStringList{u"oak planks"_s, u"Pine"_s})); // letter case ignored in the order
#else
        // Rows are rebuilt from the old names and every one is ticked again.
        QCOMPARE(rows(), (QStringList{u"Pine"_s, u"oak planks"_s}));
#endif
        QVERIFY2(!undo->isEnabled(), "the run is undone");
        // A second click finds nothing left and asks nothing.
        button(u"clear_btn"_s)->click();
        // Forced on to reach the click handler. With nothing left it logs one line, asks nothing
        // and disables itself again.
        undo->setEnabled(true);
        undo->click();
        QVERIFY(dialogs::presets::take_records().isEmpty());
        QCOMPARE(log(),
                 u"[INFO][UNDO] Nothing to undo on '%1'.\n"_s.arg(QDir::toNativeSeparators(dir.path())));
        QCOMPARE(tests::list_tree(dir.path()), before);
        QVERIFY(!undo->isEnabled());
    }

    void undo_after_cleanup_restores_from_the_trash()
    {
        // Inside the private home, so the home trash is on the same file system.
        QTemporaryDir dir(home_dir() + u"/library-XXXXXX"_s);
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s;
        // Emptied first so the check at the end sees only this test's traces.
        QDir(trash).removeRecursively();
        tests::make_tree(dir.path(),
                         {u"Oak/oak_albedo.PNG"_s, u"Oak/notes.txt"_s, u"Oak/extras/inner.png"_s});
        const QStringList before = tests::list_tree(dir.path());
        open_window();
        enter_root(dir.path());
        auto* undo = button(u"undo_btn"_s);
        QVERIFY(!undo->isEnabled());
        dialogs::presets::set_next_answer(true);
        button(u"cleanup_btn"_s)->click();
        dialogs::presets::take_records();
        // A failed move leaves the items in place, checked before skipping.
        if (log().contains(u"[ERROR][CLEANUP] Failed to move"_s)) {
            // A system whose trash takes nothing (Wine has no Recycle Bin for Qt): the items stayed.
            QCOMPARE(tests::list_tree(dir.path()), before);
            QSKIP("the system's trash refused the items, which stayed where they were");
        }
        QCOMPARE(tests::list_tree(dir.path()), (QStringList{u"Oak/"_s, u"Oak/oak_albedo.PNG"_s}));
        QVERIFY(undo->isEnabled());

        button(u"clear_btn"_s)->click();
        dialogs::presets::set_next_answer(true);
        undo->click();
        // "2 items" are notes.txt and extras. This question shows the root as dir.path() itself.
        QCOMPARE(
            dialogs::presets::take_records(),
            (QList<Record>{{Record::Question, u"Undo last run"_s,
                            u"Undo the last Cleanup on %1? 2 items will be restored from the trash."_s.arg(
                                dir.path())}}));
        QCOMPARE(tests::list_tree(dir.path()), before);
        // The restored file keeps its content, its own relative path.
        QCOMPARE(tests::read_file(dir.path() + u"/Oak/extras/inner.png"_s), u"Oak/extras/inner.png"_s);
        const QStringList logged = log().split(u'\n');
        // Folders went to the trash after the files, so they come back first.
        QCOMPARE(logged.mid(3),
                 (QStringList{u"[UNDO][CLEANUP] Restored "_s + dir.path() + u"/Oak/extras"_s,
                              u"[UNDO][CLEANUP] Restored "_s + dir.path() + u"/Oak/notes.txt"_s,
                              u"[INFO][UNDO] Completed. Reversed 2 change(s), 0 error(s)."_s, QString()}));
        // Both the files and the info folders of the trash are left empty.
        QCOMPARE(QDir(trash + u"/files"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(QDir(trash + u"/info"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!undo->isEnabled());
    }

    void close_during_an_undo_waits_for_its_end()
    {
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"Oak/oak_nrm.png"_s, u"Pine/pine_rough.png"_s});
        auto& w = open_window();
        apply_wood_planks(dir.path());
        QString log_at_close;
        CloseWatch watch;
        watch.on_close = [&] { log_at_close = log(); };
        w.installEventFilter(&watch);
        QTimer::singleShot(0, &w, [&] { w.close(); });
        dialogs::presets::set_next_answer(true);
        // The undo starts before the queued close, as the preview does in
        // close_during_a_run_waits_for_its_end.
        button(u"undo_btn"_s)->click();
        QVERIFY(w.isVisible());
        QTRY_VERIFY(!w.isVisible());
        // When the close arrived, the undo had logged its completion line.
        QVERIFY2(log_at_close.endsWith(u"\n[INFO][UNDO] Completed. Reversed 4 change(s), 0 error(s).\n"_s),
                 qPrintable(log_at_close));
    }

    void log_appends_at_the_end_and_follows()
    {
        auto& w = open_window();
        w.resize(900, 600);
        // Enough lines to overflow the log vertically.
        for (int i = 0; i < 200; ++i) {
            w.log_text->append_line(u"line %1"_s.arg(i));
        }
        // The user's cursor and selection stand at the start.
        QTextCursor cursor = w.log_text->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        w.log_text->setTextCursor(cursor);
        // Pending work that is not user input runs before the append returns.
        bool idle_work_ran = false;
        // A queued call is posted before the append, and the append must have run it by the time
        // it returns.
        QMetaObject::invokeMethod(
            &w, [&] { idle_work_ran = true; }, Qt::QueuedConnection);
        // One call with an embedded newline adds two lines.
        w.log_text->append_line(u"two\nlines"_s);
        QVERIFY(idle_work_ran);
        QVERIFY(log().endsWith(u"line 199\ntwo\nlines\n"_s));
        QVERIFY(log().startsWith(u"line 0\n"_s));
        // The user's selection survives the append while the view follows to the bottom.
        QCOMPARE(w.log_text->textCursor().selectedText(), u"line"_s);
        // scrollbar_y is a separate bar kept in step with the log's own vertical bar.
        auto* bar_y = find<QScrollBar>(u"scrollbar_y"_s);
        QVERIFY(bar_y->maximum() > 0);
        QCOMPARE(w.log_text->verticalScrollBar()->value(), w.log_text->verticalScrollBar()->maximum());
        QCOMPARE(bar_y->value(), bar_y->maximum());

        // Long lines do not wrap; the bar below the box reaches their end.
        w.log_text->append_line(QString(600, u'x'));
        auto* bar_x = find<QScrollBar>(u"scrollbar_x"_s);
        QVERIFY(bar_x->maximum() > 0);
        // Moving bar_x to its end scrolls the log horizontally to its end.
        bar_x->setValue(bar_x->maximum());
        QCOMPARE(w.log_text->horizontalScrollBar()->value(), w.log_text->horizontalScrollBar()->maximum());
        // Moving the log's own bar moves bar_y as well, so the link works both ways.
        w.log_text->verticalScrollBar()->setValue(0);
        QCOMPARE(bar_y->value(), 0);
    }

    void page_scrolls_vertically_when_short()
    {
        auto& w = open_window();
        w.resize(800, 500);
        // At the minimum size the page overflows vertically and gets a scroll range.
        QTRY_VERIFY(w.page()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(w.page()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(w.page()->widget()->width(), w.page()->viewport()->width());
        // The checklist keeps a fixed height of 140 pixels.
        QCOMPARE(w.subfolder_list()->height(), 140);
    }

    void browse_starts_where_the_field_points_data()
    {
        QTest::addColumn<QString>("field"); // <dir> and <file> stand for real paths
        QTest::addColumn<bool>("at_field");

        QTest::newRow("empty field") << QString() << false;
        QTest::newRow("existing folder") << u"<dir>"_s << true;
        QTest::newRow("a file") << u"<file>"_s << false;
        QTest::newRow("nothing there") << u"<dir>/missing"_s << false;
#if defined(Q_OS_WIN)
        // Windows drops a space at the end of a path: the text names the folder.
        QTest::newRow("folder with a trailing space, tested untrimmed") << u"<dir> "_s << true;
#else
        // Elsewhere, "<dir> " names a different, missing path.
        QTest::newRow("folder with a trailing space, tested untrimmed") << u"<dir> "_s << false;
#endif
    }

    void browse_starts_where_the_field_points()
    {
        QFETCH(QString, field);
        QFETCH(bool, at_field);
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"a.txt"_s});
        field.replace(u"<dir>"_s, dir.path()).replace(u"<file>"_s, dir.path() + u"/a.txt"_s);
        auto& w = open_window();
        w.root_dir_var->set(field);
        // No folder is queued, so Browse ends as cancelled. The Directory record's text is the
        // folder it starts in: the field when it names an existing folder, otherwise the working
        // folder.
        button(u"browse_btn"_s)->click();
        QCOMPARE(dialogs::presets::take_records(), (QList<Record>{{Record::Directory, u"Select root folder"_s,
                                                                   at_field ? field : QDir::currentPath()}}));
        // Cancelled: nothing changes.
        QCOMPARE(w.root_dir_var->get(), field);
        QCOMPARE(find<QLineEdit>(u"path_entry"_s)->text(), field);
    }

    void browse_choice_replaces_the_field()
    {
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"Oak/"_s});
        auto& w = open_window();
        w.root_dir_var->set(u"elsewhere"_s);
        // The dialog returns this folder, which replaces "elsewhere" and is listed.
        dialogs::presets::set_next_directory(dir.path());
        button(u"browse_btn"_s)->click();
        QCOMPARE(find<QLineEdit>(u"path_entry"_s)->text(), dir.path());
        QCOMPARE(rows(), QStringList{u"Oak"_s});
    }

    void link_opens_the_website()
    {
        open_window();
        m_opened_urls.clear();
        QTest::mouseClick(find<QLabel>(u"link_label"_s), Qt::LeftButton);
        // The link label opens the website exactly once.
        QCOMPARE(m_opened_urls, QList<QUrl>{QUrl(APP_WEBSITE)});
        // Clicking the notice label opens nothing more.
        QTest::mouseClick(find<QLabel>(u"notice_label"_s), Qt::LeftButton);
        QCOMPARE(m_opened_urls.size(), 1);
    }

    void first_run_geometry()
    {
        auto& w = open_window();
        QCOMPARE(w.screen()->geometry().size(), QSize(SCREEN_W, SCREEN_H));
        // Centred: x = (1920 − 960) / 2 = 480 and y = (1080 − 810) / 2 = 135. Here 960 is half the
        // screen width and 810 three quarters of its height.
        QCOMPARE(w.window_geometry(), u"960x810+480+135"_s);
    }

    void restored_geometry_data()
    {
        QTest::addColumn<QList<qint64>>("stored");
        QTest::addColumn<QString>("expected");
        // Each row stores width, height, x and y. The row pushed back on screen gives 1920 − 1200
        // = 720 and 1080 − 700 = 380, the largest offsets that keep the window whole.
        QTest::newRow("fits") << QList<qint64>{1200, 700, 100, 50} << u"1200x700+100+50"_s;
        QTest::newRow("pushed back on screen")
            << QList<qint64>{1200, 700, 1000, 600} << u"1200x700+720+380"_s;
        // Negative offsets clamp to 0, too large a size shrinks to the screen at 0,0, and too
        // small a size grows to the 800×500 minimum while its offsets stay.
        QTest::newRow("negative offsets") << QList<qint64>{1200, 700, -1280, -20} << u"1200x700+0+0"_s;
        QTest::newRow("larger than the screen") << QList<qint64>{3000, 2000, 5, 5} << u"1920x1080+0+0"_s;
        QTest::newRow("below the minimum") << QList<qint64>{1, 1, 500, 300} << u"800x500+500+300"_s;
    }

    void restored_geometry()
    {
        QFETCH(QList<qint64>, stored);
        QFETCH(QString, expected);
        // Stored before the window is built, so the window starts from it.
        state::save_window_state(stored[0], stored[1], stored[2], stored[3]);
        auto& w = open_window();
        QCOMPARE(w.window_geometry(), expected);
    }

    void closing_stores_the_geometry()
    {
        auto& w = open_window();
        w.resize(1024, 640);
        w.move(-1500, 200);
        // processEvents applies the resize and move before the geometry is read.
        QCoreApplication::processEvents();
        const auto shown = window_geometry::parse(w.window_geometry());
        QVERIFY(shown.has_value());
        QCOMPARE(shown->width, 1024);
        // Most of the window is now off screen to the left.
        QVERIFY(shown->x < 0);
        QVERIFY(w.close());
        // The stored state is the shown geometry exactly, with the negative x included, so
        // clamping happens only when a window opens.
        const auto stored = state::load_window_state();
        QVERIFY(stored.has_value());
        QCOMPARE((QList<qint64>{stored->width, stored->height, stored->x, stored->y}),
                 (QList<qint64>{shown->width, shown->height, shown->x, shown->y}));

        // The next window comes back at that size, clamped onto the screen.
        m_window.reset();
        auto& next = open_window();
        // The next window keeps the size and y, and its x is clamped to 0.
        QCOMPARE(next.window_geometry(), u"1024x640+0+%1"_s.arg(shown->y));
    }

    // Chooses the item of a drop-down whose data is `value`, as a click would.
    void choose(QComboBox* combo, const QString& value)
    {
        const int index = combo->findData(value);
        QVERIFY2(index >= 0, qPrintable(value));
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice.
        // Emitting it here gives the window the signal a click would.
        Q_EMIT combo->activated(index);
    }

    void map_names_drop_down()
    {
        // Removed so the drop-down starts at its default.
        QFile::remove(state::_get_settings_path());
        QTemporaryDir dir;
        tests::make_tree(dir.path(), {u"Oak/oak_albedo.jpg"_s, u"Oak/oak_orm.png"_s});
        open_window();
        auto* combo = find<QComboBox>(u"map_names_combo"_s);
        QCOMPARE(combo->currentData().toString(), u"tessoran"_s);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemData(i).toString();
        }
        QCOMPARE(items, (QStringList{u"tessoran"_s, u"unreal"_s, u"unity"_s, u"godot"_s, u"gltf"_s}));
        choose(combo, u"unity"_s);
        QCOMPARE(m_window->map_names_var->get(), u"unity"_s);
        // The choice is stored in the settings at once, before any run.
        QCOMPARE(state::load_settings().map_names, u"unity"_s);
        enter_root(dir.path());
        m_window->category_var->set(u"Wood"_s);
        QTest::mouseClick(button(u"preview_btn"_s), Qt::LeftButton);
        QVERIFY2(log().contains(u"Map names: unity\n"_s), qPrintable(log()));
        // Under unity the albedo map is written as BaseMap.
        QVERIFY(log().contains(u"DRY RUN file: 'oak_albedo.jpg' -> 'Wood_01_BaseMap.jpg'\n"_s));
        // Remembered: the next window starts with it.
        m_window.reset();
        open_window();
        QCOMPARE(find<QComboBox>(u"map_names_combo"_s)->currentData().toString(), u"unity"_s);
        choose(find<QComboBox>(u"map_names_combo"_s), u"tessoran"_s);
        QCOMPARE(state::load_settings().map_names, u"tessoran"_s);
        // Removed so later tests start from default settings.
        QFile::remove(state::_get_settings_path());
    }

    void presets_save_choose_and_delete()
    {
        // Without a presets file the combo holds only its first entry.
        QFile::remove(state::presets_path());
        open_window();
        auto* combo = find<QComboBox>(u"preset_combo"_s);
        QCOMPARE(combo->count(), 1); // "(none)"
        QVERIFY(!button(u"preset_delete_btn"_s)->isEnabled());
        m_window->category_var->set(u"Metal"_s);
        m_window->naming_mode_var->set(engine::MODE_GROUP_EXISTING);
        m_window->remove_tokens_var->set(u"Vol1"_s);
        m_window->extended_detection_var->set(true);
        choose(find<QComboBox>(u"map_names_combo"_s), u"godot"_s);
        // The name typed into the text dialog has spaces around it, and it is saved trimmed.
        dialogs::presets::set_next_text(u"  Godot metals "_s);
        QTest::mouseClick(button(u"preset_save_btn"_s), Qt::LeftButton);
        QCOMPARE(dialogs::presets::take_records(),
                 (QList<Record>{{Record::Text, u"Save preset"_s, u"Name of the preset:"_s}}));
        const state::PresetsRead read = state::load_presets();
        QCOMPARE(read.presets.size(), 1);
        QCOMPARE(read.presets.front().name, u"Godot metals"_s);
        // The preset also stores the map names chosen when it was saved.
        QCOMPARE(read.presets.front().map_names, std::optional(u"godot"_s));
        QCOMPARE(combo->currentText(), u"Godot metals"_s);
        QVERIFY(button(u"preset_delete_btn"_s)->isEnabled());

        // The form changes; choosing the preset brings every value back.
        m_window->category_var->set(u"Wood"_s);
        m_window->naming_mode_var->set(engine::MODE_CATEGORY_SUBCATEGORY);
        m_window->extended_detection_var->set(false);
        choose(find<QComboBox>(u"map_names_combo"_s), u"gltf"_s);
        choose(combo, u"Godot metals"_s);
        QCOMPARE(find<QLineEdit>(u"category_entry"_s)->text(), u"Metal"_s);
        QVERIFY(find<QRadioButton>(u"mode2_radio"_s)->isChecked());
        QCOMPARE(find<QLineEdit>(u"remove_entry"_s)->text(), u"Vol1"_s);
        QVERIFY(find<QCheckBox>(u"extended_detection_cb"_s)->isChecked());
        QCOMPARE(find<QComboBox>(u"map_names_combo"_s)->currentData().toString(), u"godot"_s);

        // Delete asks; No keeps it, Yes removes it.
        QTest::mouseClick(button(u"preset_delete_btn"_s), Qt::LeftButton);
        QCOMPARE(state::load_presets().presets.size(), 1);
        dialogs::presets::set_next_answer(true);
        QTest::mouseClick(button(u"preset_delete_btn"_s), Qt::LeftButton);
        // Both clicks asked the same question; only the second was answered Yes.
        QCOMPARE(
            dialogs::presets::take_records(),
            (QList<Record>{{Record::Question, u"Delete preset"_s, u"Delete the preset 'Godot metals'?"_s},
                           {Record::Question, u"Delete preset"_s, u"Delete the preset 'Godot metals'?"_s}}));
        QVERIFY(state::load_presets().presets.isEmpty());
        QCOMPARE(combo->count(), 1);
        // The choices the preset made stay out of the tests after this one.
        QFile::remove(state::_get_settings_path());
    }

    void damaged_presets_file_is_reported_and_kept()
    {
        const QByteArray damaged = "{\"tessoran_presets\": 1, \"presets\": [}";
        QDir().mkpath(QFileInfo(state::presets_path()).absolutePath());
        QFile file(state::presets_path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        open_window();
        // Opening the window logs the file's path and the broken line ":1:".
        QVERIFY2(log().startsWith(u"Presets: "_s + state::presets_path() + u":1:"_s), qPrintable(log()));
        // None of the file's presets is offered.
        QCOMPARE(find<QComboBox>(u"preset_combo"_s)->count(), 1);
        // Saving refuses rather than write over what the file holds.
        dialogs::presets::set_next_text(u"New"_s);
        QTest::mouseClick(button(u"preset_save_btn"_s), Qt::LeftButton);
        const QList<Record> records = dialogs::presets::take_records();
        // Two records: the name prompt, then the error.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(1).kind, Record::Error);
        QVERIFY(records.at(1).text.startsWith(u"The preset was not saved: "_s + state::presets_path()));
        // The file's bytes are unchanged.
        QCOMPARE(tests::read_file(state::presets_path()).toUtf8(), damaged);
        QFile::remove(state::presets_path());
    }
};

int main(int argc, char** argv)
{
    // One full-HD offscreen screen, so the window's geometry matches a real desktop's.
    // Named relative to the working folder: the platform's options are split
    // at colons, which a Windows path starts with.
    QTemporaryDir config_dir(QDir::currentPath() + u"/screens-XXXXXX"_s);
    // config_dir lives until main returns, so the file exists for the application's whole life.
    const QString config = QDir::current().relativeFilePath(config_dir.filePath(u"screens.json"_s));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        // Ends with status 2, before any test runs, when the configuration cannot be written.
        return 2;
    }
    // One screen at 0,0 sized from SCREEN_W and SCREEN_H, with 96 dpi, 32 bits per pixel and a
    // device pixel ratio of 1.
    file.write(QStringLiteral(R"({"screens": [{"name": "main", "x": 0, "y": 0, "width": %1, "height": %2,
                                 "logicalDpi": 96, "logicalBpp": 32, "dpr": 1}]})")
                   .arg(SCREEN_W)
                   .arg(SCREEN_H)
                   .toUtf8());
    file.close();
    // Must be set before QApplication is constructed, because that is when the platform plugin and
    // its options are read. encodeName gives the path in the local 8-bit form.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));

    QApplication app(argc, argv);
    // The theme is applied before any window is built.
    theme::apply_dark_theme(app);
    TessoranAppTest test;
    // The command-line arguments reach qExec, so its usual options, such as naming single tests,
    // apply.
    return QTest::qExec(&test, argc, argv);
}

#include "test_tessoran_app.moc"
