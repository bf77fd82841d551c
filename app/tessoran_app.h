#pragma once

// The program's one window: the root-folder panel with its subfolder
// checklist, the naming options, the action buttons and the Log / Preview box.

#include "app/bound_value.h"
#include "commands/commands.h"
#include "widgets/log_box.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QWidget;

class Checklist;
class DisclaimerGate;
class Tooltip;
class WindowIcon;
namespace wheel {
class Routing;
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
    // The "Map names" drop-down: the scheme's name, remembered in settings.json.
    std::unique_ptr<BoundValue> map_names_var;

    // The Log / Preview box.
    LogBox* log_text = nullptr;

    // The subfolder checklist: its rows are the selection map, each row's
    // full path as text with its tick, in row order.
    Checklist* subfolder_list() const { return _subfolder_list_frame; }
    // The current selection for a run on `root_path`: nothing when the list
    // shows a message, else the ticked rows whose parent is `root_path`.
    std::optional<QList<engine::Path>> selected_subfolders(const engine::Path& root_path) const;

    // The page container, which scrolls when the window is short.
    QScrollArea* page() const { return _main_scroll_frame; }
    // The hints of the form's controls, in the order they were attached.
    const std::vector<std::unique_ptr<Tooltip>>& hints() const { return _tooltips; }
    // The window's size and its offset on its screen, "{w}x{h}+{x}+{y}".
    QString window_geometry() const;

    // The collaborators: the icon, the wheel routing and the first-run notice.
    WindowIcon& window_icon() const { return *_icon; }
    wheel::Routing& wheel_routing() const { return *_wheel_routing; }
    DisclaimerGate& disclaimer_gate() const { return *_disclaimer_gate; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shell.
    void _apply_initial_window_geometry();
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
    QWidget* _create_preset_row(QWidget* parent);
    QWidget* _create_actions_row(QWidget* parent);
    QWidget* _create_log_panel(QWidget* parent);
    QWidget* _create_footer(QWidget* parent);
    Tooltip* _add_hint(QWidget* control, const QString& text);
    void _update_group_mode_widgets();
    void _on_browse_root();
    void _on_open_website();

    // Presets: the drop-down lists them; choosing one fills the form.
    void _refresh_presets(const QString& chosen = QString());
    void _on_preset_chosen(int index);
    void _on_save_preset();
    void _on_delete_preset();

    // Subfolder checklist.
    void _refresh_subfolder_list();
    void _on_select_all_subfolders();
    void _on_select_none_subfolders();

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
    // With extended detection, makes the per-user map rules the words runs
    // read with; false (after an error box) when the rules file is broken.
    bool _read_map_rules(commands::Prompter& prompter);
    // Undo last run: reverses the newest Apply or Cleanup on the root, after
    // asking, and rebuilds the checklist, whose names it changed back. With
    // the root field empty, the newest run on any root.
    void _on_undo();
    // Enables "Undo last run" when there is a run it would undo, and says in
    // its hint which, or why there is none.
    void _update_undo_button();

    // The move-to-trash facility, found out once at start.
    std::unique_ptr<commands::Trash> _trash;

    // Icon, wheel routing and first-run notice.
    std::unique_ptr<WindowIcon> _icon;
    std::unique_ptr<wheel::Routing> _wheel_routing;
    std::unique_ptr<DisclaimerGate> _disclaimer_gate;

    // Page.
    QScrollArea* _main_scroll_frame = nullptr;
    Checklist* _subfolder_list_frame = nullptr;
    QList<QPointer<QWidget>> _group_mode_widgets;
    std::vector<std::unique_ptr<Tooltip>> _tooltips;

    QLineEdit* _path_entry = nullptr;
    QComboBox* _preset_combo = nullptr;
    QPushButton* _preset_delete_btn = nullptr;
    Tooltip* _preset_hint = nullptr;
    // The keep list of the preset last chosen, which Cleanup uses instead of
    // settings.json's.
    std::optional<QStringList> _preset_library_files;
    QPushButton* _undo_btn = nullptr;
    Tooltip* _undo_hint = nullptr;
    // Typing in the root field asks the journals once the typing pauses.
    QTimer* _undo_check = nullptr;
    QLabel* _link_label = nullptr;
    bool _tearing_down = false;
    int _commands_running = 0;
    bool _close_pending = false;
};
