/*
 * Builds and drives the main window of a texture-renaming tool: a scrolled page with the root
 * folder and its subfolder checklist, the naming options and presets, the action buttons and a
 * log. Each form field is bound to a BoundValue made in _create_variables, and _form_values
 * gathers them for the commands namespace, which does the work. Every action runs through
 * _run_command, which counts running commands, batches the log's drawing and replays a close
 * request held back during a run. Presets, remembered options and the window's geometry go through
 * the state namespace; the undo button follows the root field through a short timer.
 */
#include "app/tessoran_app.h"

#include "app/dialogs.h"
#include "app/disclaimer_gate.h"
#include "app/theme.h"
#include "app/wheel_routing.h"
#include "app/window_geometry.h"
#include "app/window_icon.h"
#include "commands/checklist.h"
#include "commands/map_rules_file.h"
#include "commands/organize.h"
#include "commands/undo.h"
#include "engine/path.h"
#include "state/presets.h"
#include "state/state_files.h"
#include "widgets/checklist.h"
#include "widgets/flow_layout.h"
#include "widgets/log_box.h"
#include "widgets/tooltip.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace {

// How long typing in the root field pauses before "Undo last run" asks the
// journals whether that root has a run to undo.
constexpr int UNDO_CHECK_DELAY_MS = 300;

// The hints of "Undo last run": what it would undo, or why it is disabled.
const QString UNDO_HINT =
    QStringLiteral("Reverse the last Apply, Cleanup or Organize on this root folder: names change back, "
                   "binned items return from the system Recycle Bin / Trash and moved files go back.");
// Its %1 is filled with the newest run's root by _update_undo_button.
const QString UNDO_HINT_NEWEST =
    QStringLiteral("No root folder is chosen: reverse the last Apply, Cleanup or Organize, made on %1. Names "
                   "change back, binned items return from the system Recycle Bin / Trash and moved files go "
                   "back.");
const QString UNDO_HINT_NOTHING_HERE =
    QStringLiteral("Nothing to undo: no Apply, Cleanup or Organize on this root folder is left to undo.");
const QString UNDO_HINT_NOTHING_ANYWHERE =
    QStringLiteral("Nothing to undo: no Apply, Cleanup or Organize is left to undo on any root folder.");
const QString UNDO_HINT_NOT_A_FOLDER =
    QStringLiteral("Nothing to undo: the root folder does not exist or is not a directory.");

// Outer space around a control: left, right, above, below.
struct Pad
{
    // Fields are in left, right, top, bottom order, unlike Qt's margins; a brace list {8, 8, 6, 2}
    // means 8 left, 8 right, 6 above and 2 below.
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// A button's or check box's text shows '&' literally.
QString literal(const QString& text)
{
    // A single "&" would mark the next letter as a keyboard shortcut and vanish: "Dust & Dirt"
    // becomes "Dust && Dirt", which shows as typed.
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Puts `widget` below the previous control of `column`. With `at_west` it
// keeps its own width at the left edge; otherwise it fills the width.
// `stretch` lets it take a share of spare height.
void stack(QVBoxLayout* column, QWidget* widget, Pad pad, bool at_west = false, int stretch = 0)
{
    auto* cell = new QHBoxLayout;
    // Qt's order is left, top, right, bottom, so the Pad members are passed out of their declared
    // order.
    cell->setContentsMargins(pad.left, pad.top, pad.right, pad.bottom);
    cell->setSpacing(0);
    if (at_west) {
        // Left alignment plus the trailing stretch keep the widget at its own width; the stretch
        // takes the rest of the row.
        cell->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignVCenter);
        cell->addStretch(1);
    } else {
        cell->addWidget(widget);
    }
    // The stretch factor applies to the whole cell, so only cells stacked with a non-zero stretch
    // grow with the column; in this window that is the log panel and the log's inner row.
    column->addLayout(cell, stretch);
}

// Puts `widget` next in a row, with `left` and `right` space beside it.
void line_up(QHBoxLayout* row, QWidget* widget, int left = 0, int right = 0, int stretch = 0)
{
    // Zero or negative spacing adds nothing.
    if (left > 0) {
        row->addSpacing(left);
    }
    row->addWidget(widget, stretch);
    if (right > 0) {
        row->addSpacing(right);
    }
}

QVBoxLayout* column_layout(QWidget* widget)
{
    // No margins or spacing, so every gap on the page comes from the Pad or spacing values given
    // to stack and line_up.
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout* row_layout(QWidget* widget)
{
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QFrame* make_panel(QWidget* parent, const QString& name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    // The "kind" property is a value a style sheet selector can match, as [kind="panel"];
    // make_row, make_entry, make_choice and make_button set it as well.
    panel->setProperty("kind", QStringLiteral("panel"));
    return panel;
}

QWidget* make_row(QWidget* parent, const QString& name)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    row->setProperty("kind", QStringLiteral("row"));
    return row;
}

QLabel* make_label(QWidget* parent, const QString& name, const QString& text, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text, so any "<" or "&" in the text shows as written rather than being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLineEdit*
make_entry(QWidget* parent, const QString& name, BoundValue& value, const QFont& font, int width = 0)
{
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(name);
    entry->setProperty("kind", QStringLiteral("entry"));
    entry->setFont(font);
    // Entries and choices share the 28-pixel height; a width of 0 leaves the width to the layout,
    // as for the root field.
    entry->setFixedHeight(28);
    if (width > 0) {
        entry->setFixedWidth(width);
    }
    value.bind(entry);
    return entry;
}

QComboBox* make_choice(QWidget* parent, const QString& name, const QFont& font, int width)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setProperty("kind", QStringLiteral("choice"));
    combo->setFont(font);
    combo->setFixedHeight(28);
    combo->setFixedWidth(width);
    return combo;
}

// The outlined button: accent text and border on the page colour.
QPushButton*
make_button(QWidget* parent, const QString& name, const QString& text, std::function<void()> command)
{
    auto* button = new QPushButton(literal(text), parent);
    button->setObjectName(name);
    button->setProperty("kind", QStringLiteral("outlined"));
    button->setFont(theme::base_font());
    button->setFixedHeight(26);
    button->setAutoDefault(false);
    // The clicked signal's checked flag is dropped; the command is moved into the slot, which
    // lives as long as the button.
    QObject::connect(button, &QPushButton::clicked, button, [command = std::move(command)] { command(); });
    return button;
}

// The window's boxes, opened only after the log box shows every line written
// so far, so that a question is answered with the whole list in view.
class LogShowingPrompter : public commands::Prompter
{
public:
    LogShowingPrompter(QWidget* parent, std::function<void()> show_log)
        : m_boxes(parent)
        , m_show_log(std::move(show_log))
    {}
    void show_error(const QString& title, const QString& text) override
    {
        m_show_log();
        m_boxes.show_error(title, text);
    }
    void show_warning(const QString& title, const QString& text) override
    {
        m_show_log();
        m_boxes.show_warning(title, text);
    }
    bool ask_yes_no(const QString& title, const QString& text) override
    {
        m_show_log();
        return m_boxes.ask_yes_no(title, text);
    }

private:
    // Does the showing itself; this class only adds the log flush before each call and passes the
    // yes/no answer back unchanged.
    dialogs::WindowPrompter m_boxes;
    std::function<void()> m_show_log;
};

} // namespace

TessoranApp::TessoranApp()
    : QMainWindow(nullptr)
    , _trash(std::make_unique<commands::SystemTrash>())
    , _icon(std::make_unique<WindowIcon>(*this))
{
    setWindowTitle(APP_NAME + QStringLiteral(" v") + APP_VERSION);
    _icon->set_window_icon();
    // Pending events other than user input are handled before the geometry is read and applied, so
    // no click or key reaches the window while it is half built.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    _apply_initial_window_geometry();
    setMinimumSize(MIN_W, MIN_H);
    // The page colour goes on the window's own palette and is filled in, so any area no child
    // covers shows the main background.
    QPalette background = palette();
    background.setColor(QPalette::Window, theme::colors::bg_main);
    setPalette(background);
    setAutoFillBackground(true);
    // The values come before the widgets, which bind to them as they are made; the wheel routing
    // needs the log, the checklist and the scroll area, which exist only once _create_widgets has
    // run.
    _create_variables();
    _create_widgets();
    _wheel_routing =
        std::make_unique<wheel::Routing>(*this, log_text, _subfolder_list_frame, _main_scroll_frame);
    _wheel_routing->setup();
    // The close request reaches _on_app_close through closeEvent.
    _disclaimer_gate = std::make_unique<DisclaimerGate>(*this, *_icon);
    // The notice appears a moment after the constructor returns and the event loop runs; tied to
    // this window, the timer does nothing if the window is already gone.
    QTimer::singleShot(100, this, [this] { _disclaimer_gate->show_if_needed(); });
}

// _tearing_down, set first, stops the focus-out rebuild, the checklist refresh and the undo check,
// which controls being destroyed could otherwise set off.
TessoranApp::~TessoranApp()
{
    // The controls go first, while the values they are bound to still exist,
    // and without rebuilding anything on their way out.
    _tearing_down = true;
    // Tooltips go before the controls they attach to.
    _tooltips.clear();
    _wheel_routing.reset();
    // Deleting the central widget destroys the whole page here, while the BoundValue members,
    // destroyed only after this body, still exist.
    delete takeCentralWidget();
}

// ---- Shell ----

void TessoranApp::_apply_initial_window_geometry()
{
    // A window not yet shown may report no screen; the primary screen stands in.
    QScreen* current = screen();
    if (current == nullptr) {
        current = QGuiApplication::primaryScreen();
    }
    if (current == nullptr || current->geometry().isEmpty()) {
        // Without a usable screen, Qt's default size and place are kept.
        return;
    }
    // With no stored state, initial_geometry has nothing to restore and works from the screen's
    // width and height and the minimum size alone.
    const std::optional<state::WindowState> stored = state::load_window_state();
    const QRect screen_rect = current->geometry();
    const auto g =
        window_geometry::initial_geometry(screen_rect.width(), screen_rect.height(), stored, MIN_W, MIN_H);
    // Offsets count from the screen's top-left corner; the size is the inner size.
    resize(static_cast<int>(g.width), static_cast<int>(g.height));
    // Offsets are relative to the screen: on a screen whose top-left is (1920, 0), an x of 100
    // puts the window at 2020.
    move(static_cast<int>(screen_rect.x() + g.x), static_cast<int>(screen_rect.y() + g.y));
}

QString TessoranApp::window_geometry() const
{
    // The position is the frame's outer corner while the size is the inner one, matching what
    // _apply_initial_window_geometry gives move and resize: a frame at (2020, 40) on a screen at
    // (1920, 0) stores x 100, y 40.
    QPoint origin = frameGeometry().topLeft();
    if (const QScreen* current = screen()) {
        origin -= current->geometry().topLeft();
    }
    // The text form is what _save_window_geometry parses back into numbers.
    return window_geometry::Geometry{width(), height(), origin.x(), origin.y()}.text();
}

void TessoranApp::_save_window_geometry()
{
    // Pending events other than input are handled first, so the frame position and size read below
    // are current.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const auto g = window_geometry::parse(window_geometry());
    // The geometry goes through its text form and back; a text that does not parse saves nothing.
    if (!g) {
        return;
    }
    // A geometry that cannot be stored is not: the window closes all the same.
    state::save_window_state(g->width, g->height, g->x, g->y);
}

void TessoranApp::_on_app_close()
{
    // Only the geometry is stored on close; the remembered options were saved as they changed,
    // through their observers.
    _save_window_geometry();
}

void TessoranApp::closeEvent(QCloseEvent* event)
{
    // The log keeps the window's idle work going during a pass, which also
    // lets the window manager's close request in; it waits for the pass.
    if (_commands_running > 0) {
        // _run_command closes the window once the last running command has ended.
        _close_pending = true;
        event->ignore();
        return;
    }
    _on_app_close();
    event->accept();
}

bool TessoranApp::eventFilter(QObject* watched, QEvent* event)
{
    // During teardown the entry's focus-out is ignored; the link click is handled in any state.
    if (!_tearing_down && watched == _path_entry && event->type() == QEvent::FocusOut) {
        // Leaving the entry for another control of the window rebuilds the
        // list; the window losing focus, or the entry's own context menu, does not.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            _refresh_subfolder_list();
        }
    } else if (watched == _link_label && event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        _on_open_website();
        // Returning true consumes the press, so the label sees nothing more of it; the entry's
        // focus-out is always passed on to QMainWindow.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Form ----

void TessoranApp::_create_variables()
{
    root_dir_var = std::make_unique<BoundValue>(QString());
    category_var = std::make_unique<BoundValue>(QString());
    subcategory_var = std::make_unique<BoundValue>(QString());
    // Numeric fields hold text: start index "1", index width "2" and two base tokens from the
    // left.
    start_index_var = std::make_unique<BoundValue>(QStringLiteral("1"));
    index_width_var = std::make_unique<BoundValue>(QStringLiteral("2"));
    naming_mode_var = std::make_unique<BoundValue>(engine::MODE_CATEGORY_SUBCATEGORY);
    remove_tokens_var = std::make_unique<BoundValue>(QString());
    base_tokens_left_var = std::make_unique<BoundValue>(QStringLiteral("2"));
    rename_folders_var = std::make_unique<BoundValue>(true);
    rename_files_var = std::make_unique<BoundValue>(true);
    // The detection mode is the one option remembered between sessions.
    const state::Settings settings = state::load_settings();
    extended_detection_var = std::make_unique<BoundValue>(settings.extended_detection);
    // Extended detection is stored through its own call; the other two read the settings afresh
    // and write them all back, so fields they do not change, such as library_files, are kept.
    extended_detection_var->set_observer(
        [this] { state::save_extended_detection(extended_detection_var->truth()); });
    keep_library_files_var = std::make_unique<BoundValue>(settings.keep_library_files);
    keep_library_files_var->set_observer([this] {
        state::Settings changed = state::load_settings();
        changed.keep_library_files = keep_library_files_var->truth();
        state::save_settings(changed);
    });
    map_names_var = std::make_unique<BoundValue>(settings.map_names);
    map_names_var->set_observer([this] {
        state::Settings changed = state::load_settings();
        changed.map_names = map_names_var->get();
        state::save_settings(changed);
    });

    // No widget exists yet: the null pointers and empty lists are what the null checks in
    // _append_log, _refresh_subfolder_list and _update_group_mode_widgets rely on until the form
    // is built.
    _tooltips.clear();
    _subfolder_list_frame = nullptr;
    _main_scroll_frame = nullptr;
    _group_mode_widgets.clear();
    log_text = nullptr;
}

void TessoranApp::_create_widgets()
{
    QWidget* main_frame = _create_page();
    auto* main_column = column_layout(main_frame);
    // The header gets 8 pixels below it and each panel 10; only the log panel, stacked with
    // stretch 1, takes spare height.
    stack(main_column, _create_header(main_frame), {0, 0, 0, 8});
    stack(main_column, _create_root_panel(main_frame), {0, 0, 0, 10});
    // The first fill: the root field is empty, so this shows its message.
    _refresh_subfolder_list();
    stack(main_column, _create_naming_panel(main_frame), {0, 0, 0, 10});
    // Group-mode enabling follows every write of the naming mode.
    naming_mode_var->set_observer([this] { _update_group_mode_widgets(); });
    // Run once by hand for the starting mode; the observer set just above only works because
    // _create_naming_panel has already filled _group_mode_widgets.
    _update_group_mode_widgets();
    stack(main_column, _create_actions_row(main_frame), {0, 0, 0, 10});
    stack(main_column, _create_log_panel(main_frame), {}, false, 1);
    // Filled once the log exists, where a damaged presets file is reported.
    _refresh_presets();
    stack(main_column, _create_footer(main_frame), {0, 0, 4, 0});
    // main_frame's parent is the page made in _create_page, with its 10-pixel border; the page
    // becomes the scroll area's widget here.
    _main_scroll_frame->setWidget(main_frame->parentWidget());
}

Tooltip* TessoranApp::_add_hint(QWidget* control, const QString& text)
{
    // The tooltips belong to _tooltips; each lives in its own allocation, so the returned pointer
    // stays valid as more are added, until the list is cleared.
    _tooltips.push_back(std::make_unique<Tooltip>(control, text));
    return _tooltips.back().get();
}

QWidget* TessoranApp::_create_page()
{
    _main_scroll_frame = new QScrollArea(this);
    _main_scroll_frame->setObjectName(QStringLiteral("_main_scroll_frame"));
    _main_scroll_frame->setFrameShape(QFrame::NoFrame);
    // The page is resized to the area's width, with no horizontal bar, and scrolls only
    // vertically, when the window is shorter than the page.
    _main_scroll_frame->setWidgetResizable(true);
    _main_scroll_frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _main_scroll_frame->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _main_scroll_frame->verticalScrollBar()->setObjectName(QStringLiteral("page_scrollbar"));
    setCentralWidget(_main_scroll_frame);
    // Set on the window, the style sheet reaches every control made later beneath it, including
    // those matched by their "kind" property.
    setStyleSheet(theme::window_style_sheet());

    // The page goes into the container once it is complete.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto* page_layout = column_layout(page);
    page_layout->setContentsMargins(10, 10, 10, 10);
    auto* main_frame = new QWidget(page);
    main_frame->setObjectName(QStringLiteral("main_frame"));
    page_layout->addWidget(main_frame);
    return main_frame;
}

QWidget* TessoranApp::_create_header(QWidget* parent)
{
    const QFont base = theme::base_font();
    auto* header_frame = make_row(parent, QStringLiteral("header_frame"));
    auto* header_column = column_layout(header_frame);
    auto* notice_label = make_label(header_frame, QStringLiteral("notice_label"), APP_NOTICE, base);
    stack(header_column, notice_label, {}, true);
    _link_label = make_label(header_frame, QStringLiteral("link_label"), APP_WEBSITE, base);
    QPalette link_palette = _link_label->palette();
    link_palette.setColor(QPalette::WindowText, theme::colors::accent);
    _link_label->setPalette(link_palette);
    _link_label->setCursor(Qt::PointingHandCursor);
    stack(header_column, _link_label, {}, true);
    // The label has no link behaviour of its own; the window's eventFilter turns a left press on
    // it into opening the website.
    _link_label->installEventFilter(this);
    return header_frame;
}

QWidget* TessoranApp::_create_root_panel(QWidget* parent)
{
    const QFont base = theme::base_font();
    auto* path_frame = make_panel(parent, QStringLiteral("path_frame"));
    auto* path_column = column_layout(path_frame);
    stack(path_column,
          make_label(path_frame, QStringLiteral("path_label"), QStringLiteral("Root folder"),
                     theme::header_font()),
          {8, 8, 6, 2}, true);

    auto* path_row = make_row(path_frame, QStringLiteral("path_row"));
    auto* path_row_layout = row_layout(path_row);
    _path_entry = make_entry(path_row, QStringLiteral("path_entry"), *root_dir_var, base);
    // Focus moving to another control (caught in eventFilter) and Return here both rebuild the
    // checklist for the typed root.
    _path_entry->installEventFilter(this);
    connect(_path_entry, &QLineEdit::returnPressed, this, &TessoranApp::_refresh_subfolder_list);
    // The entry takes the row's spare width, with 8 pixels before the Browse button.
    line_up(path_row_layout, _path_entry, 0, 8, 1);
    _add_hint(_path_entry,
              QStringLiteral("Folder that contains all variant subfolders (one material per subfolder)."));
    auto* browse_btn = make_button(path_row, QStringLiteral("browse_btn"), QStringLiteral("Browse..."),
                                   [this] { _on_browse_root(); });
    line_up(path_row_layout, browse_btn);
    _add_hint(browse_btn, QStringLiteral("Choose the root folder containing material subfolders."));
    stack(path_column, path_row, {8, 8, 0, 8});

    auto* subheader_row = make_row(path_frame, QStringLiteral("subheader_row"));
    auto* subheader_layout = row_layout(subheader_row);
    auto* sub_label =
        make_label(subheader_row, QStringLiteral("sub_label"), QStringLiteral("Subfolders to process"), base);
    line_up(subheader_layout, sub_label);
    _add_hint(sub_label,
              QStringLiteral("Choose which material subfolders to include. By default, all are selected."));
    subheader_layout->addStretch(1);
    // Packed from the right: "Select None" at the edge, "Select All" to its left.
    auto* select_none_btn =
        make_button(subheader_row, QStringLiteral("select_none_btn"), QStringLiteral("Select None"),
                    [this] { _on_select_none_subfolders(); });
    auto* select_all_btn = make_button(subheader_row, QStringLiteral("select_all_btn"),
                                       QStringLiteral("Select All"), [this] { _on_select_all_subfolders(); });
    line_up(subheader_layout, select_all_btn, 4, 0);
    line_up(subheader_layout, select_none_btn, 4, 0);
    // The keyboard follows the reading order.
    QWidget::setTabOrder(browse_btn, select_all_btn);
    QWidget::setTabOrder(select_all_btn, select_none_btn);
    stack(path_column, subheader_row, {8, 8, 0, 2});

    // Fixed at 140 pixels high whatever the number of subfolders; the rows scroll inside it.
    _subfolder_list_frame = new Checklist(path_frame);
    _subfolder_list_frame->setObjectName(QStringLiteral("_subfolder_list_frame"));
    _subfolder_list_frame->setFont(base);
    _subfolder_list_frame->set_message_font(theme::small_font());
    _subfolder_list_frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _subfolder_list_frame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _subfolder_list_frame->setFixedHeight(140);
    stack(path_column, _subfolder_list_frame, {8, 12, 0, 8});
    return path_frame;
}

QWidget* TessoranApp::_create_naming_panel(QWidget* parent)
{
    const QFont base = theme::base_font();
    const QFont small = theme::small_font();
    auto* options_frame = make_panel(parent, QStringLiteral("options_frame"));
    auto* options_column = column_layout(options_frame);
    stack(options_column, _create_preset_row(options_frame), {8, 8, 8, 2});
    stack(options_column,
          make_label(options_frame, QStringLiteral("options_label"), QStringLiteral("Naming mode"),
                     theme::header_font()),
          {8, 8, 6, 4}, true);

    auto* naming_frame = make_row(options_frame, QStringLiteral("naming_frame"));
    auto* naming_column = column_layout(naming_frame);
    auto* mode1_radio =
        new QRadioButton(literal(QStringLiteral("Use Category + Subcategory pattern")), naming_frame);
    mode1_radio->setObjectName(QStringLiteral("mode1_radio"));
    mode1_radio->setFont(base);
    // Both radio buttons bind to the one naming-mode value, each with the mode it stands for.
    naming_mode_var->bind(mode1_radio, engine::MODE_CATEGORY_SUBCATEGORY);
    stack(naming_column, mode1_radio, {}, true);
    _add_hint(mode1_radio, QStringLiteral("Classic pattern: Category_Subcategory_XX (e.g. Metal_Rusty_01)."));
    stack(naming_column,
          make_label(naming_frame, QStringLiteral("mode1_hint"),
                     QStringLiteral(
                         "Rename to Category_Subcategory_XX (e.g. Metal_Rusty_01, Metal_Rusty_02, etc..)."),
                     small),
          {28, 0, 0, 2}, true);

    auto* row1 = make_row(naming_frame, QStringLiteral("row1"));
    auto* row1_layout = row_layout(row1);
    line_up(row1_layout,
            make_label(row1, QStringLiteral("cat_label"), QStringLiteral("Category (first part):"), base));
    auto* category_entry = make_entry(row1, QStringLiteral("category_entry"), *category_var, base, 180);
    line_up(row1_layout, category_entry, 4, 16);
    _add_hint(category_entry,
              QStringLiteral("Main category, e.g. Metal, Wood, Fabric. Used as the first part of the name."));
    line_up(row1_layout, make_label(row1, QStringLiteral("subcat_label"),
                                    QStringLiteral("Subcategory (second part):"), base));
    auto* subcategory_entry =
        make_entry(row1, QStringLiteral("subcategory_entry"), *subcategory_var, base, 180);
    line_up(row1_layout, subcategory_entry, 4, 0);
    _add_hint(
        subcategory_entry,
        QStringLiteral("Subcategory or style, e.g. Rusty, Old, Suede. Used as the second part of the name."));
    row1_layout->addStretch(1);
    // Indented 28 pixels under its radio button, like the other rows that belong to a mode.
    stack(naming_column, row1, {28, 0, 0, 4});

    auto* mode2_radio =
        new QRadioButton(literal(QStringLiteral("Group & number by existing folder names")), naming_frame);
    mode2_radio->setObjectName(QStringLiteral("mode2_radio"));
    mode2_radio->setFont(base);
    naming_mode_var->bind(mode2_radio, engine::MODE_GROUP_EXISTING);
    stack(naming_column, mode2_radio, {0, 0, 4, 0}, true);
    _add_hint(mode2_radio,
              QStringLiteral(
                  "Group folders by cleaned versions of their current names and number within each group."));
    stack(naming_column,
          make_label(naming_frame, QStringLiteral("mode2_hint"),
                     QStringLiteral("Keep chosen words from current names and number per group "
                                    "(e.g. Wood_Oak_01, Metal_Corroded_02)."),
                     small),
          {28, 0, 0, 4}, true);

    auto* tokens_frame = make_row(naming_frame, QStringLiteral("tokens_frame"));
    auto* tokens_column = column_layout(tokens_frame);
    auto* tokens_row1 = make_row(tokens_frame, QStringLiteral("tokens_row1"));
    auto* tokens_row1_layout = row_layout(tokens_row1);
    line_up(tokens_row1_layout, make_label(tokens_row1, QStringLiteral("remove_label"),
                                           QStringLiteral("Remove tokens (comma-separated):"), base));
    auto* remove_entry =
        make_entry(tokens_row1, QStringLiteral("remove_entry"), *remove_tokens_var, small, 260);
    line_up(tokens_row1_layout, remove_entry, 4, 0);
    _add_hint(remove_entry, QStringLiteral("Words to strip from existing folder names before grouping.\n"
                                           "Comma-separated, case-insensitive (e.g. Tiles, Vol1, Vol2)."));
    tokens_row1_layout->addStretch(1);
    stack(tokens_column, tokens_row1, {0, 0, 0, 2});
    auto* tokens_row2 = make_row(tokens_frame, QStringLiteral("tokens_row2"));
    auto* tokens_row2_layout = row_layout(tokens_row2);
    line_up(tokens_row2_layout, make_label(tokens_row2, QStringLiteral("base_label"),
                                           QStringLiteral("Base tokens from left:"), base));
    auto* base_entry =
        make_entry(tokens_row2, QStringLiteral("base_entry"), *base_tokens_left_var, small, 60);
    line_up(tokens_row2_layout, base_entry, 4, 0);
    _add_hint(base_entry, QStringLiteral("How many cleaned tokens from the LEFT form the base name.\n"
                                         "Example: 2 \u21D2 Metal_Corroded, 3 \u21D2 Metal_Corroded_Large."));
    tokens_row2_layout->addStretch(1);
    stack(tokens_column, tokens_row2, {0, 0, 0, 2});
    // Only these two entries are switched by _update_group_mode_widgets, enabled in group mode and
    // disabled otherwise; the category and subcategory fields stay enabled in every mode.
    _group_mode_widgets = {remove_entry, base_entry};
    stack(naming_column, tokens_frame, {28, 0, 0, 4});
    stack(options_column, naming_frame, {8, 8, 0, 4});

    auto* row2 = make_row(options_frame, QStringLiteral("row2"));
    auto* row2_layout = row_layout(row2);
    line_up(row2_layout,
            make_label(row2, QStringLiteral("start_label"), QStringLiteral("Start index:"), base));
    auto* start_entry = make_entry(row2, QStringLiteral("start_entry"), *start_index_var, base, 70);
    line_up(row2_layout, start_entry, 4, 16);
    _add_hint(start_entry, QStringLiteral("Number to start counting subfolders from (1 \u2192 ..._01)."));
    line_up(row2_layout,
            make_label(row2, QStringLiteral("width_label"), QStringLiteral("Index width (digits):"), base));
    auto* width_entry = make_entry(row2, QStringLiteral("width_entry"), *index_width_var, base, 70);
    line_up(row2_layout, width_entry, 4, 0);
    _add_hint(width_entry, QStringLiteral("How many digits to pad the index with (2 \u2192 01, 02)."));
    row2_layout->addStretch(1);
    stack(options_column, row2, {8, 8, 4, 4});

    auto* row3 = make_row(options_frame, QStringLiteral("row3"));
    auto* row3_layout = row_layout(row3);
    auto* rename_folders_cb =
        new QCheckBox(literal(QStringLiteral("Rename subfolders using selected naming mode")), row3);
    rename_folders_cb->setObjectName(QStringLiteral("rename_folders_cb"));
    rename_folders_cb->setFont(base);
    rename_folders_var->bind(rename_folders_cb);
    line_up(row3_layout, rename_folders_cb, 0, 20);
    _add_hint(
        rename_folders_cb,
        QStringLiteral("If enabled, subfolder names will be rewritten using the selected naming mode."));
    auto* rename_files_cb =
        new QCheckBox(literal(QStringLiteral("Rename texture files inside each subfolder")), row3);
    rename_files_cb->setObjectName(QStringLiteral("rename_files_cb"));
    rename_files_cb->setFont(base);
    rename_files_var->bind(rename_files_cb);
    line_up(row3_layout, rename_files_cb);
    _add_hint(rename_files_cb,
              QStringLiteral("If enabled, texture files inside each subfolder will be renamed to match "
                             "the folder name and map type."));
    row3_layout->addStretch(1);
    stack(options_column, row3, {8, 8, 4, 4});

    auto* row4 = make_row(options_frame, QStringLiteral("row4"));
    auto* row4_layout = row_layout(row4);
    auto* extended_detection_cb = new QCheckBox(literal(QStringLiteral("Extended map detection")), row4);
    extended_detection_cb->setObjectName(QStringLiteral("extended_detection_cb"));
    extended_detection_cb->setFont(base);
    // Through the observers set in _create_variables, ticking this or the keep box, or choosing
    // map names, is remembered between sessions.
    extended_detection_var->bind(extended_detection_cb);
    line_up(row4_layout, extended_detection_cb, 0, 20);
    _add_hint(extended_detection_cb,
              QStringLiteral("Also recognise map names used by common texture sources: colour, diff, nor_gl, "
                             "1K/2K tokens, packed ORM/ARM maps\u2026"));
    auto* keep_library_files_cb =
        new QCheckBox(literal(QStringLiteral("Keep licences and material files")), row4);
    keep_library_files_cb->setObjectName(QStringLiteral("keep_library_files_cb"));
    keep_library_files_cb->setFont(base);
    keep_library_files_var->bind(keep_library_files_cb);
    line_up(row4_layout, keep_library_files_cb);
    _add_hint(
        keep_library_files_cb,
        QStringLiteral("Cleanup keeps licences and attributions, material and scene files (.mtlx, .usd, "
                       ".blend, .fbx\u2026) and metadata (.json) instead of moving them to the trash.\n"
                       "The list is library_files in settings.json in the .pellucar_tessoran folder."));
    row4_layout->addStretch(1);
    stack(options_column, row4, {8, 8, 4, 4});

    auto* row5 = make_row(options_frame, QStringLiteral("row5"));
    auto* row5_layout = row_layout(row5);
    line_up(row5_layout,
            make_label(row5, QStringLiteral("map_names_label"), QStringLiteral("Map names:"), base));
    auto* map_names_combo = make_choice(row5, QStringLiteral("map_names_combo"), base, 160);
    // Each item's text and data are the scheme's name; the list is filled before the combo is
    // bound.
    for (const QString& name : commands::scheme_names()) {
        map_names_combo->addItem(name, name);
    }
    map_names_var->bind(map_names_combo);
    line_up(row5_layout, map_names_combo, 4, 0);
    _add_hint(
        map_names_combo,
        QStringLiteral("How texture files are named: tessoran gives Folder_basecolor.png; unreal "
                       "T_Folder_BC.png, unity Folder_BaseMap.png, godot Folder_albedo.png, gltf "
                       "Folder_baseColor.png.\nA map the scheme has no word for (a packed map, a DirectX "
                       "normal) keeps its name. A studio's own schemes come from map_rules.json in the "
                       ".pellucar_tessoran folder."));
    row5_layout->addStretch(1);
    stack(options_column, row5, {8, 8, 4, 8});
    return options_frame;
}

QWidget* TessoranApp::_create_preset_row(QWidget* parent)
{
    const QFont base = theme::base_font();
    auto* preset_row = make_row(parent, QStringLiteral("preset_row"));
    auto* preset_layout = row_layout(preset_row);
    line_up(preset_layout,
            make_label(preset_row, QStringLiteral("preset_label"), QStringLiteral("Preset:"), base));
    _preset_combo = make_choice(preset_row, QStringLiteral("preset_combo"), base, 220);
    line_up(preset_layout, _preset_combo, 4, 8);
    // Starts empty; _refresh_presets sets its text, either the usual hint or the damaged-file
    // message.
    _preset_hint = _add_hint(_preset_combo, QString());
    // activated fires only on the user's choice, not when _refresh_presets sets the index, so
    // rebuilding the list never loads a preset into the form.
    connect(_preset_combo, &QComboBox::activated, this, &TessoranApp::_on_preset_chosen);
    auto* save_btn = make_button(preset_row, QStringLiteral("preset_save_btn"), QStringLiteral("Save\u2026"),
                                 [this] { _on_save_preset(); });
    line_up(preset_layout, save_btn, 0, 4);
    _add_hint(save_btn, QStringLiteral("Keep every value of the form below under a name, to choose it again "
                                       "here or to run it with tessoran-cli --preset NAME."));
    _preset_delete_btn = make_button(preset_row, QStringLiteral("preset_delete_btn"),
                                     QStringLiteral("Delete"), [this] { _on_delete_preset(); });
    line_up(preset_layout, _preset_delete_btn);
    _add_hint(_preset_delete_btn, QStringLiteral("Remove the chosen preset. Asks first."));
    preset_layout->addStretch(1);
    return preset_row;
}

QWidget* TessoranApp::_create_actions_row(QWidget* parent)
{
    auto* actions_frame = make_row(parent, QStringLiteral("actions_frame"));
    // Six buttons need more than the narrowest window's width: where they do
    // not fit, the last go onto a second line.
    auto* actions_layout = new FlowLayout(actions_frame, 12, 6);
    // Added in order Preview, Apply, Cleanup, Organize, Clear log, Undo; where the row is too
    // narrow the flow layout moves the last of them to the next line.
    auto* preview_btn = make_button(actions_frame, QStringLiteral("preview_btn"),
                                    QStringLiteral("Preview changes"), [this] { _on_preview(); });
    actions_layout->addWidget(preview_btn);
    _add_hint(preview_btn, QStringLiteral("Show what would be renamed without making changes."));
    auto* run_btn = make_button(actions_frame, QStringLiteral("run_btn"), QStringLiteral("Apply changes"),
                                [this] { _on_apply(); });
    actions_layout->addWidget(run_btn);
    _add_hint(run_btn, QStringLiteral("Apply the renaming operations using the current settings."));
    auto* cleanup_btn = make_button(actions_frame, QStringLiteral("cleanup_btn"),
                                    QStringLiteral("Cleanup folders"), [this] { _on_cleanup(); });
    actions_layout->addWidget(cleanup_btn);
    _add_hint(cleanup_btn,
              QStringLiteral("Move non-image files and nested subfolders in the variant folders to the "
                             "system Recycle Bin / Trash."));
    auto* organize_btn = make_button(actions_frame, QStringLiteral("organize_btn"),
                                     QStringLiteral("Organize folders"), [this] { _on_organize(); });
    actions_layout->addWidget(organize_btn);
    _add_hint(organize_btn,
              QStringLiteral("Put every material in a folder of its own directly under the root folder, with "
                             "its maps directly inside:\nflat folders of many materials are split, maps in "
                             "Textures/ or resolution folders move up. Asks first."));
    auto* clear_btn = make_button(actions_frame, QStringLiteral("clear_btn"), QStringLiteral("Clear log"),
                                  [this] { _on_clear_log(); });
    actions_layout->addWidget(clear_btn);
    _add_hint(clear_btn, QStringLiteral("Clear the log / preview output below."));
    _undo_btn = make_button(actions_frame, QStringLiteral("undo_btn"), QStringLiteral("Undo last run"),
                            [this] { _on_undo(); });
    actions_layout->addWidget(_undo_btn);
    // _update_undo_button replaces this hint with the text for the case that applies.
    _undo_hint = _add_hint(_undo_btn, UNDO_HINT);
    // The button follows the root field: once typing pauses, and at once
    // when the root is confirmed with Return.
    _undo_check = new QTimer(this);
    _undo_check->setSingleShot(true);
    _undo_check->setInterval(UNDO_CHECK_DELAY_MS);
    connect(_undo_check, &QTimer::timeout, this, &TessoranApp::_update_undo_button);
    // qOverload picks the argument-free start, so the 300 ms interval applies and each keystroke
    // restarts it: typing "D:/tex" letter by letter asks the journals once, 300 ms after the last
    // letter.
    connect(_path_entry, &QLineEdit::textChanged, _undo_check, qOverload<>(&QTimer::start));
    // Return checks at once; _update_undo_button stops the timer, so no second check follows.
    connect(_path_entry, &QLineEdit::returnPressed, this, &TessoranApp::_update_undo_button);
    // Sets the button and hint for the empty root at start.
    _update_undo_button();
    return actions_frame;
}

QWidget* TessoranApp::_create_log_panel(QWidget* parent)
{
    auto* log_frame = make_panel(parent, QStringLiteral("log_frame"));
    auto* log_column = column_layout(log_frame);
    stack(log_column,
          make_label(log_frame, QStringLiteral("log_label"), QStringLiteral("Log / Preview"),
                     theme::header_font()),
          {8, 8, 6, 0}, true);
    auto* log_inner = make_row(log_frame, QStringLiteral("log_inner"));
    auto* log_inner_layout = row_layout(log_inner);
    log_text = new LogBox(log_inner);
    log_text->setObjectName(QStringLiteral("log_text"));
    log_text->setFont(theme::log_font());
    log_text->setFrameShape(QFrame::NoFrame);
    log_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log_text->setMinimumHeight(15);
    log_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    line_up(log_inner_layout, log_text, 0, 0, 1);

    // The box's own bars stay hidden; these two stand beside and below it
    // and follow every change of its view.
    auto link_bar = [](QScrollBar* outer, QScrollBar* inner) {
        // Copies the inner bar's state, then keeps both in step: scrolling either moves the other,
        // and the exchange stops because setValue emits nothing when the value is unchanged.
        outer->setRange(inner->minimum(), inner->maximum());
        outer->setPageStep(inner->pageStep());
        outer->setSingleStep(inner->singleStep());
        outer->setValue(inner->value());
        QObject::connect(inner, &QScrollBar::rangeChanged, outer, [outer, inner](int min, int max) {
            // The page step changes with the view's size, so it is copied again with each range
            // change.
            outer->setRange(min, max);
            outer->setPageStep(inner->pageStep());
            outer->setSingleStep(inner->singleStep());
        });
        QObject::connect(inner, &QScrollBar::valueChanged, outer, &QScrollBar::setValue);
        QObject::connect(outer, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    };
    auto* scrollbar_y = new QScrollBar(Qt::Vertical, log_inner);
    scrollbar_y->setObjectName(QStringLiteral("scrollbar_y"));
    link_bar(scrollbar_y, log_text->verticalScrollBar());
    line_up(log_inner_layout, scrollbar_y, 2, 2);
    stack(log_column, log_inner, {8, 8, 2, 8}, false, 1);
    auto* scrollbar_x = new QScrollBar(Qt::Horizontal, log_frame);
    scrollbar_x->setObjectName(QStringLiteral("scrollbar_x"));
    link_bar(scrollbar_x, log_text->horizontalScrollBar());
    stack(log_column, scrollbar_x, {8, 8, 0, 6});
    // The box asks for little height of its own; the panel gives it a usable
    // share of the page, which scrolls when the window is short.
    log_frame->setMinimumHeight(220);
    return log_frame;
}

QWidget* TessoranApp::_create_footer(QWidget* parent)
{
    return make_label(
        parent, QStringLiteral("footer"),
        QStringLiteral("%1 v%2  \u2013  Cross-platform texture renaming utility").arg(APP_NAME, APP_VERSION),
        theme::base_font());
}

void TessoranApp::_update_group_mode_widgets()
{
    // Empty until the naming panel is built; a QPointer whose widget is gone is skipped.
    if (_group_mode_widgets.isEmpty()) {
        return;
    }
    const bool group_mode = naming_mode_var->get() == engine::MODE_GROUP_EXISTING;
    for (const QPointer<QWidget>& widget : std::as_const(_group_mode_widgets)) {
        if (widget != nullptr) {
            widget->setEnabled(group_mode);
        }
    }
}

void TessoranApp::_on_browse_root()
{
    // An empty root, or one that is no longer a directory, falls back to the working directory as
    // the dialog's starting place.
    QString initial = root_dir_var->get();
    if (initial.isEmpty()) {
        initial = QDir::currentPath();
    }
    if (!engine::Path(initial).is_dir()) {
        initial = QDir::currentPath();
    }
    const QString chosen = dialogs::choose_directory(this, initial, QStringLiteral("Select root folder"));
    // An empty result leaves the form as it was.
    if (chosen.isEmpty()) {
        return;
    }
    root_dir_var->set(chosen);
    // Setting the value from code passes through neither Return nor focus-out, so the checklist is
    // rebuilt here.
    _refresh_subfolder_list();
}

void TessoranApp::_on_open_website()
{
    // The website text is handed to the desktop as a URL to open.
    QDesktopServices::openUrl(QUrl(APP_WEBSITE));
}

// ---- Presets ----

namespace {

const QString PRESET_HINT =
    QStringLiteral("Fill the form below with the values of a saved preset: naming mode, category, "
                   "subcategory, numbers, tokens, the check boxes, map names and Cleanup's keep list.");

} // namespace

void TessoranApp::_refresh_presets(const QString& chosen)
{
    // Returns quietly until the preset row exists.
    if (_preset_combo == nullptr) {
        return;
    }
    const state::PresetsRead read = state::load_presets();
    // The combo is rebuilt from the file on every call; the first item, "(none)", carries empty
    // data, which the preset handlers read as no preset.
    _preset_combo->clear();
    // The first item stands for "no preset chosen".
    _preset_combo->addItem(QStringLiteral("(none)"), QString());
    for (const state::Preset& preset : read.presets) {
        _preset_combo->addItem(preset.name, preset.name);
    }
    // After saving "Wood", _refresh_presets("Wood") finds it, say at index 2, and selects it; a
    // name not found gives findData's -1, raised to 0 so "(none)" shows. Delete is enabled only
    // above index 0, that is for a real preset.
    const int index = chosen.isEmpty() ? 0 : std::max(0, _preset_combo->findData(chosen));
    _preset_combo->setCurrentIndex(index);
    _preset_delete_btn->setEnabled(index > 0);
    if (read.error) {
        // A damaged file is said, and the window goes on without its presets.
        _preset_hint->set_text(QStringLiteral("The presets file is damaged and was read as no presets: ") +
                               *read.error);
        _append_log(QStringLiteral("Presets: ") + *read.error);
    } else {
        _preset_hint->set_text(PRESET_HINT);
    }
}

void TessoranApp::_on_preset_chosen(int index)
{
    // Delete follows the choice; index 0, "(none)", carries empty data and leaves the form
    // untouched.
    _preset_delete_btn->setEnabled(index > 0);
    const QString name = _preset_combo->itemData(index).toString();
    if (name.isEmpty()) {
        return;
    }
    // The file is read afresh, so a preset is loaded as it is stored now, not as it was when the
    // list was built.
    const state::PresetsRead read = state::load_presets();
    const state::Preset* preset = state::find_preset(read.presets, name);
    // The preset may have been removed since the list was built; the error is shown and the list
    // reloaded, which sets the choice back to "(none)".
    if (preset == nullptr) {
        // The log-flushing prompter, so the error box appears with the log up to date.
        LogShowingPrompter prompter(this, [this] { _flush_log(); });
        prompter.show_error(QStringLiteral("Presets"),
                            read.error ? *read.error
                                       : QStringLiteral("The preset '%1' is no longer saved.").arg(name));
        _refresh_presets();
        return;
    }
    // Members a preset leaves out take the form's defaults.
    const commands::FormValues defaults;
    // Each write runs that value's observer: the naming mode enables or disables the group fields,
    // and detection, keep files and map names are stored as settings too.
    naming_mode_var->set(preset->naming_mode.value_or(defaults.naming_mode));
    category_var->set(preset->category.value_or(defaults.category));
    subcategory_var->set(preset->subcategory.value_or(defaults.subcategory));
    start_index_var->set(preset->start_index.value_or(defaults.start_index));
    index_width_var->set(preset->index_width.value_or(defaults.index_width));
    remove_tokens_var->set(preset->remove_tokens.value_or(defaults.remove_tokens));
    base_tokens_left_var->set(preset->base_tokens_left.value_or(defaults.base_tokens_left));
    rename_folders_var->set(preset->rename_folders.value_or(defaults.rename_folders));
    rename_files_var->set(preset->rename_files.value_or(defaults.rename_files));
    extended_detection_var->set(preset->extended_detection.value_or(defaults.extended_detection));
    map_names_var->set(preset->map_names.value_or(defaults.map_names));
    // The keep flag defaults to off rather than to a form default.
    keep_library_files_var->set(preset->keep_library_files.value_or(false));
    // Kept, with or without a value, for Cleanup and for the next save, where it takes the place
    // of the settings' list.
    _preset_library_files = preset->library_files;
}

void TessoranApp::_on_save_preset()
{
    // The chosen preset's name is offered as the default; "(none)" offers an empty field.
    const QString current = _preset_combo->currentData().toString();
    const std::optional<QString> typed = dialogs::ask_text(this, QStringLiteral("Save preset"),
                                                           QStringLiteral("Name of the preset:"), current);
    // Without a typed value nothing is saved.
    if (!typed) {
        return;
    }
    // Surrounding spaces are dropped; whether the name is acceptable is left to save_preset, whose
    // problem text is shown.
    const QString name = typed->trimmed();
    state::Preset preset;
    preset.name = name;
    // The saved values are those of _form_values plus the keep flag and list, which FormValues
    // does not carry; the root folder is not copied into the preset.
    const commands::FormValues form = _form_values();
    preset.naming_mode = form.naming_mode;
    preset.category = form.category;
    preset.subcategory = form.subcategory;
    preset.start_index = form.start_index;
    preset.index_width = form.index_width;
    preset.remove_tokens = form.remove_tokens;
    preset.base_tokens_left = form.base_tokens_left;
    preset.rename_folders = form.rename_folders;
    preset.rename_files = form.rename_files;
    preset.extended_detection = form.extended_detection;
    preset.map_names = form.map_names;
    preset.keep_library_files = keep_library_files_var->truth();
    // The list comes from the preset last chosen, else from the settings' library_files.
    preset.library_files = _preset_library_files.value_or(state::load_settings().library_files);
    if (const std::optional<QString> problem = state::save_preset(preset)) {
        dialogs::show_error(this, QStringLiteral("Save preset"),
                            QStringLiteral("The preset was not saved: ") + *problem);
        return;
    }
    // The list is reloaded with the saved preset chosen.
    _refresh_presets(name);
}

void TessoranApp::_on_delete_preset()
{
    const QString name = _preset_combo->currentData().toString();
    // Nothing to delete while "(none)" is chosen.
    if (name.isEmpty()) {
        return;
    }
    if (!dialogs::ask_yes_no(this, QStringLiteral("Delete preset"),
                             QStringLiteral("Delete the preset '%1'?").arg(name))) {
        return;
    }
    // A failed delete shows why and leaves the list as it was.
    if (const std::optional<QString> problem = state::delete_preset(name)) {
        dialogs::show_error(this, QStringLiteral("Delete preset"),
                            QStringLiteral("The preset was not deleted: ") + *problem);
        return;
    }
    // Reloaded with "(none)" chosen.
    _refresh_presets();
}

// ---- Subfolder checklist ----

void TessoranApp::_refresh_subfolder_list()
{
    if (_subfolder_list_frame == nullptr || _tearing_down) {
        return;
    }
    // The content is read from the root field's current text each time.
    commands::ChecklistContent content = commands::checklist_content(root_dir_var->get());
    // No rows: the checklist shows the message instead, as for an empty root field.
    if (content.rows.empty()) {
        _subfolder_list_frame->show_message(content.message);
        return;
    }
    std::vector<ChecklistModel::Row> rows;
    rows.reserve(content.rows.size());
    for (commands::ChecklistRow& row : content.rows) {
        // Every row starts ticked, so each rebuild selects all subfolders again and earlier
        // unticks are lost.
        rows.push_back({std::move(row.key), row.name_start, true});
    }
    _subfolder_list_frame->show_rows(std::move(rows));
}

std::optional<QList<engine::Path>> TessoranApp::selected_subfolders(const engine::Path& root_path) const
{
    QList<commands::SelectionRow> rows;
    // Before the checklist exists, an empty row list is handed on.
    if (_subfolder_list_frame != nullptr) {
        const auto& entries = _subfolder_list_frame->rows().rows();
        rows.reserve(qsizetype(entries.size()));
        for (const ChecklistModel::Row& row : entries) {
            // The key and tick of each row; commands::selected_subfolders decides the result from
            // these and root_path.
            rows.append({row.key, row.ticked});
        }
    }
    return commands::selected_subfolders(rows, root_path);
}

void TessoranApp::_on_select_all_subfolders()
{
    // Ticks every row of the checklist's model at once; Select None clears them all the same way.
    _subfolder_list_frame->rows().set_all(true);
}

void TessoranApp::_on_select_none_subfolders()
{
    _subfolder_list_frame->rows().set_all(false);
}

// ---- Runs and log ----

commands::FormValues TessoranApp::_form_values() const
{
    // Text fields are passed as typed; the check boxes as booleans through truth().
    commands::FormValues form;
    form.root_dir = root_dir_var->get();
    form.category = category_var->get();
    form.subcategory = subcategory_var->get();
    form.start_index = start_index_var->get();
    form.index_width = index_width_var->get();
    form.naming_mode = naming_mode_var->get();
    form.remove_tokens = remove_tokens_var->get();
    form.base_tokens_left = base_tokens_left_var->get();
    form.rename_folders = rename_folders_var->truth();
    form.rename_files = rename_files_var->truth();
    form.extended_detection = extended_detection_var->truth();
    form.map_names = map_names_var->get();
    return form;
}

void TessoranApp::_append_log(const QString& message)
{
    // The log helpers do nothing before the log box exists.
    if (log_text != nullptr) {
        log_text->append_line(message);
    }
}

void TessoranApp::_flush_log()
{
    if (log_text != nullptr) {
        // Used by the prompters before each box, so that every line written so far is visible
        // behind it.
        log_text->show_pending();
    }
}

void TessoranApp::_clear_log()
{
    if (log_text != nullptr) {
        log_text->clear_all();
    }
}

void TessoranApp::_run_command(const std::function<void()>& command)
{
    {
        // A count rather than a flag, so only the outermost command goes on past the block below.
        ++_commands_running;
        // The guard lowers the count also when the command throws.
        const auto done = qScopeGuard([this] { --_commands_running; });
        // The box shows new lines once per frame while the command runs, and
        // whatever is left before the handler returns, also after a failure.
        const LogBox::Batch batch(*log_text);
        command();
    }
    // The inner block has ended, so the count is already lowered and the log batch finished before
    // this check.
    if (_commands_running > 0) {
        return;
    }
    // Clicks, keys and close requests made during the command were held back
    // while the box redrew. The event loop would leave them waiting until the
    // next event arrives; it is woken now so that they are handled at once.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->wakeUp();
    }
    if (_close_pending) {
        _close_pending = false;
        // Queued, so close runs after this handler returns to the event loop; closeEvent then
        // finds no command running and saves the geometry.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// With extended detection off nothing is read, and any vocabulary set by an earlier run stays set;
// a false result stops the run before it starts.
bool TessoranApp::_read_map_rules(commands::Prompter& prompter)
{
    // Extended detection reads with the studio's own words of the per-user
    // rules file, read afresh for every run; a broken file is shown and the
    // run does not start.
    if (!extended_detection_var->truth())
        return true;
    const auto vocabulary = commands::vocabulary_for_run(std::nullopt, prompter);
    // No vocabulary: the prompter has already shown why, and the caller returns without running.
    if (!vocabulary)
        return false;
    // Set for the engine before the run begins, from the file as it is now.
    engine::set_active_map_vocabulary(*vocabulary);
    return true;
}

void TessoranApp::_run_renamer(bool apply_changes)
{
    _run_command([this, apply_changes] {
        // A new prompter for each run, flushing the log before each box.
        LogShowingPrompter prompter(this, [this] { _flush_log(); });
        if (!_read_map_rules(prompter))
            return;
        // The subfolder selection is asked for through the callback, once the command knows its
        // root.
        commands::run_renamer(
            _form_values(), apply_changes, prompter,
            [this](const engine::Path& root) { return selected_subfolders(root); },
            [this](const QString& line) { _append_log(line); });
    });
}

void TessoranApp::_on_preview()
{
    _run_renamer(false);
}

void TessoranApp::_on_apply()
{
    _run_command([this] {
        LogShowingPrompter prompter(this, [this] { _flush_log(); });
        if (!_read_map_rules(prompter))
            return;
        commands::run_apply(
            _form_values(), prompter, [this](const engine::Path& root) { return selected_subfolders(root); },
            [this](const QString& line) { _append_log(line); });
    });
    // Checked again after the run, which may have left a run to undo.
    _update_undo_button();
}

void TessoranApp::_on_clear_log()
{
    _clear_log();
}

void TessoranApp::_on_cleanup()
{
    _run_command([this] {
        LogShowingPrompter prompter(this, [this] { _flush_log(); });
        // Cleanup reads no map rules; its keep list is used only when keeping is on, taken from
        // the chosen preset, else from the settings.
        commands::CleanupOptions keep;
        keep.keep_library_files = keep_library_files_var->truth();
        if (keep.keep_library_files)
            keep.library_files = _preset_library_files.value_or(state::load_settings().library_files);
        commands::run_cleanup(
            root_dir_var->get(), prompter,
            [this](const engine::Path& root) { return selected_subfolders(root); }, *_trash,
            commands::text_sink([this](const QString& line) { _append_log(line); }), std::nullopt, 0, keep);
    });
    _update_undo_button();
}

void TessoranApp::_on_organize()
{
    _run_command([this] {
        LogShowingPrompter prompter(this, [this] { _flush_log(); });
        if (!_read_map_rules(prompter))
            return;
        // The detection level follows the check box, and when it is Extended the map rules were
        // read just above.
        const bool ran = commands::run_organize(
            root_dir_var->get(),
            extended_detection_var->truth() ? engine::Detection::Extended : engine::Detection::Standard,
            prompter, [this](const engine::Path& root) { return selected_subfolders(root); },
            commands::text_sink([this](const QString& line) { _append_log(line); }));
        // Its new folders show in the checklist.
        if (ran)
            _refresh_subfolder_list();
    });
    // As after Apply and Cleanup, the undo button is brought up to date.
    _update_undo_button();
}

void TessoranApp::_on_undo()
{
    _run_command([this] {
        LogShowingPrompter prompter(this, [this] { _flush_log(); });
        // With no root in the field, the newest run on any root: the question
        // names its root.
        QString root_text = root_dir_var->get();
        // A root typed only as spaces counts as empty.
        if (root_text.trimmed().isEmpty()) {
            if (const auto newest = commands::newest_undoable_run()) {
                // With no undoable run anywhere, root_text stays empty and run_undo is left to
                // report it.
                root_text = newest->root.text();
            }
        }
        const commands::UndoResult result = commands::run_undo(
            root_text, prompter, commands::text_sink([this](const QString& line) { _append_log(line); }));
        // Only a run that actually undid something rebuilds the checklist.
        if (result == commands::UndoResult::Ran) {
            _refresh_subfolder_list();
        }
    });
    _update_undo_button();
}

void TessoranApp::_update_undo_button()
{
    if (_undo_btn == nullptr || _tearing_down) {
        return;
    }
    // A pending delayed check is dropped, since this one is current.
    _undo_check->stop();
    const QString root_text = root_dir_var->get().trimmed();
    bool enabled = false;
    QString hint;
    // Three cases: an empty or all-spaces root offers the newest run on any root and names that
    // root in the hint; a root that does not exist or is not a directory stays disabled with its
    // own hint, without asking the journals; an existing folder is enabled only when the journals
    // hold a run for it.
    if (root_text.isEmpty()) {
        const auto newest = commands::newest_undoable_run();
        enabled = newest.has_value();
        // The hint names the newest run's root, for example "made on /data/textures".
        hint = enabled ? UNDO_HINT_NEWEST.arg(newest->root.text()) : UNDO_HINT_NOTHING_ANYWHERE;
    } else if (!engine::Path(root_text).is_dir()) {
        hint = UNDO_HINT_NOT_A_FOLDER;
    } else {
        // Asks the journals about this root only.
        enabled = commands::undoable_run(root_text).has_value();
        hint = enabled ? UNDO_HINT : UNDO_HINT_NOTHING_HERE;
    }
    _undo_btn->setEnabled(enabled);
    _undo_hint->set_text(hint);
}
