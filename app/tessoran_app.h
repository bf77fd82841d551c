#pragma once

// The program's one window: the root-folder panel with its subfolder
// checklist, the naming options, the action buttons and the Log / Preview box.

#include "app/bound_value.h"
#include "commands/commands.h"
#include "widgets/log_box.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QTimer;
class QVBoxLayout;
class QWidget;

class Tooltip;

// Icon, wheel routing and first-run notice.
class DisclaimerDialog;
namespace wheel {
class Router;
} // namespace wheel

inline const QString APP_NAME = QStringLiteral("Pellucar - Tessoran");
inline const QString APP_VERSION = QStringLiteral("1.0.0");
inline const QString APP_NOTICE = QStringLiteral(
    "Free texture-library renaming utility by Pellucar. Keep a backup before applying changes.");
inline const QString APP_WEBSITE = QStringLiteral("https://pellucar.github.io/tessoran/");

inline constexpr int MIN_W = 800;
inline constexpr int MIN_H = 500;

class TessoranApp : public QMainWindow
{
    Q_OBJECT

public:
    TessoranApp();
    ~TessoranApp() override;

    // The ten option values of the form. They start at their defaults on
    // every start and are never stored.
    std::unique_ptr<BoundValue> root_dir_var;
    std::unique_ptr<BoundValue> category_var;
    std::unique_ptr<BoundValue> subcategory_var;
    std::unique_ptr<BoundValue> start_index_var;
    std::unique_ptr<BoundValue> index_width_var;
    std::unique_ptr<BoundValue> naming_mode_var;
    std::unique_ptr<BoundValue> remove_tokens_var;
    std::unique_ptr<BoundValue> base_tokens_left_var;
    std::unique_ptr<BoundValue> rename_folders_var;
    std::unique_ptr<BoundValue> rename_files_var;
    std::unique_ptr<BoundValue> extended_detection_var;
    std::unique_ptr<BoundValue> keep_library_files_var;

    // The Log / Preview box.
    LogBox* log_text = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TessoranAppTest;

    // Shell.
    void _apply_initial_window_geometry();
    QString _window_geometry() const;
    void _save_window_geometry();
    void _on_app_close();

    // Form.
    void _create_variables();
    void _create_widgets();
    // The page and its panels, top to bottom; each returns its panel.
    QWidget* _create_page();
    QWidget* _create_header(QWidget* parent);
    QWidget* _create_root_panel(QWidget* parent);
    QWidget* _create_naming_panel(QWidget* parent);
    QWidget* _create_actions_row(QWidget* parent);
    QWidget* _create_log_panel(QWidget* parent);
    QWidget* _create_footer(QWidget* parent);
    void _add_hint(QWidget* control, const QString& text);
    void _update_group_mode_widgets();
    void _on_browse_root();
    void _on_open_website();

    // Subfolder checklist.
    void _refresh_subfolder_list();
    std::optional<QList<engine::Path>> _get_selected_subfolders(const engine::Path& root_path) const;
    void _on_select_all_subfolders();
    void _on_select_none_subfolders();
    void _set_all_subfolders(bool ticked);
    void _show_subfolder_message(const QString& text);

    // Runs and log.
    commands::FormValues _form_values() const;
    void _append_log(const QString& message);
    // Shows the lines the box holds back, before a message box opens.
    void _flush_log();
    void _clear_log();
    // Runs one command to its end. Input held back meanwhile is handled as
    // soon as it has returned, and a close request from code is carried out then.
    void _run_command(const std::function<void()>& command);
    void _run_renamer(bool apply_changes);
    void _on_preview();
    void _on_apply();
    void _on_clear_log();
    void _on_cleanup();
    void _on_organize();
    // Undo last run: reverses the newest Apply or Cleanup on the root, after
    // asking, and rebuilds the checklist, whose names it changed back.
    void _on_undo();
    // Enables "Undo last run" when the root in the field has a run to undo.
    void _update_undo_button();

    // Window icon (window_icon.cpp), wheel routing (wheel_routing.cpp) and
    // the first-run notice (disclaimer_gate.cpp).
    void _set_window_icon();
    void _bind_wheel_routing();
    void _show_disclaimer_if_needed();

    // ---- Icon, wheel routing and first-run notice: members of their own ----
    // (kept by window_icon.cpp, wheel_routing.cpp and disclaimer_gate.cpp)
    QImage _icon_image;

    // Applies the first usable icon files found in `dirs` (window_icon.cpp).
    void _apply_window_icon(const QStringList& dirs);

    // Wheel routing (wheel_routing.cpp): one application-wide filter hands
    // every vertical wheel turn to _on_global_mousewheel.
    void _setup_mousewheel_scrolling();
    // Moves the log box, the subfolder list area or the page by one wheel
    // event's `delta` (120 to a notch), by where the pointer is: over
    // `source`. Returns false, leaving the event to `source`, when `source`
    // belongs to another window (the first-run notice, a hint pop-up).
    bool _on_global_mousewheel(QWidget* source, int delta);
    static bool _widget_is_descendant(const QWidget* widget, const QWidget* ancestor);
    bool _mousewheel_binding_added = false;
    wheel::Router* _wheel_router = nullptr;

    // First-run notice (disclaimer_gate.cpp).
    void _open_disclaimer_dialog();
    void _on_disclaimer_accept();
    void _on_disclaimer_cancel();
    QPointer<DisclaimerDialog> _disclaimer_window;

    friend class DisclaimerGateTest;
    friend class WheelRoutingTest;
    friend class WindowIconTest;
    // ---- end of that block ----

    // The move-to-trash facility, found out once at start.
    std::unique_ptr<commands::Trash> _trash;

    // Page.
    QScrollArea* _main_scroll_frame = nullptr;
    QScrollArea* _subfolder_list_frame = nullptr;
    QVBoxLayout* _subfolder_list_layout = nullptr;
    QButtonGroup* _subfolder_rows = nullptr; // the rows, none exclusive
    QList<QPointer<QWidget>> _group_mode_widgets;
    std::vector<std::unique_ptr<Tooltip>> _tooltips;

    // The selection map: each row's full path as text with its tick, in row order.
    QList<QPair<QString, std::shared_ptr<BoundValue>>> _subfolder_vars;

    QLineEdit* _path_entry = nullptr;
    QPushButton* _undo_btn = nullptr;
    // Typing in the root field asks the journals once the typing pauses.
    QTimer* _undo_check = nullptr;
    QLabel* _link_label = nullptr;
    bool _tearing_down = false;
    int _commands_running = 0;
    bool _close_pending = false;
};
