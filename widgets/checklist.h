#pragma once

// A list of names with a tick each, drawn as a column of check boxes in the
// look of the window's other check boxes, or one message in their place.
// It knows nothing of folders: each row is a key, the name it shows and its
// tick, and whoever fills it decides what they mean.
//
// The rows are a model and the list only draws those in view, so a list of
// tens of thousands of rows costs little more than its texts. Each row stands
// where a QCheckBox with 8 pixels beside it and 2 above and below would stand,
// and is drawn by the style exactly as such a check box: a click on its box
// or its text ticks it, the space bar ticks the current row, and neither
// takes the keyboard focus from where it is.

#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <QStringView>

#include <vector>

class QCheckBox;
class QLabel;
class QStyleOptionButton;

class ChecklistModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Row
    {
        QString key;
        // Where the name begins in the key: the name is the key's tail.
        qsizetype name_start = 0;
        bool ticked = true;

        QStringView name() const { return QStringView(key).mid(name_start); }
    };

    // The row's key, besides its name (Qt::DisplayRole) and its tick
    // (Qt::CheckStateRole).
    static constexpr int KeyRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<Row>& rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.empty(); }

    // Replaces every row.
    void set_rows(std::vector<Row> rows);
    void set_ticked(int row, bool ticked);
    // Ticks or unticks every row at once.
    void set_all(bool ticked);

private:
    std::vector<Row> m_rows;
};

class Checklist : public QListView
{
    Q_OBJECT

public:
    explicit Checklist(QWidget* parent = nullptr);
    ~Checklist() override;

    ChecklistModel& rows() const { return *m_model; }

    // Shows these rows, in this order, from the first one on.
    void show_rows(std::vector<ChecklistModel::Row> rows);
    // Shows `text` alone, in the message font, and no rows.
    void show_message(const QString& text);
    // The message shown, or an empty text while rows are shown.
    QString message() const;
    // The font of the message; the rows take the list's own font.
    void set_message_font(const QFont& font);

    // Where row `row` draws its check box (box and text), in the viewport's
    // coordinates; an empty rectangle for a row that does not exist.
    QRect check_box_rect(int row) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Delegate;
    friend class Delegate;

    // The row whose check box is at `point` (viewport coordinates), or -1.
    int check_box_at(const QPoint& point) const;
    // How the style is asked to draw row `row`'s check box, with the row's
    // top-left corner at `item_top_left`.
    QStyleOptionButton button_option(int row, const QPoint& item_top_left) const;
    // Row height and the widest row, from the style and the font.
    void measure();
    void set_pressed(int row);
    void update_row(int row);

    ChecklistModel* m_model;
    Delegate* m_delegate;
    // Never shown: the check box the rows are drawn as, which takes the
    // window's style sheet as any check box of the window does.
    QCheckBox* m_prototype;
    QLabel* m_message;
    int m_pressed = -1;      // the row pressed with the mouse or the space bar
    bool m_down = false;     // m_pressed shows pressed: the pointer is over it, or the key holds it
    bool m_key_down = false; // the space bar holds m_pressed down
};
