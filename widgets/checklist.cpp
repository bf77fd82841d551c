#include "widgets/checklist.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>

#include <algorithm>
#include <numeric>

namespace {

// Space beside a row's check box, and above and below it.
constexpr int ROW_MARGIN_X = 8;
constexpr int ROW_MARGIN_Y = 2;
// Space left of the message, and above it.
constexpr int MESSAGE_MARGIN_X = 8;
constexpr int MESSAGE_MARGIN_Y = 4;

// A check box's text shows '&' literally; a line break in a name would make
// one row taller than the others, so it shows as U+FFFD.
QString display_text(QStringView name)
{
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'&') {
            text += QStringLiteral("&&");
        } else if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            text += QChar::ReplacementCharacter;
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

// ---- The model ----

int ChecklistModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChecklistModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.name().toString();
    case Qt::CheckStateRole:
        return row.ticked ? Qt::Checked : Qt::Unchecked;
    case KeyRole:
        return row.key;
    default:
        return {};
    }
}

bool ChecklistModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return false;
    }
    set_ticked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags ChecklistModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

void ChecklistModel::set_rows(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ChecklistModel::set_ticked(int row, bool ticked)
{
    if (row < 0 || std::size_t(row) >= m_rows.size() || m_rows[std::size_t(row)].ticked == ticked) {
        return;
    }
    m_rows[std::size_t(row)].ticked = ticked;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::CheckStateRole});
}

void ChecklistModel::set_all(bool ticked)
{
    if (m_rows.empty()) {
        return;
    }
    for (Row& row : m_rows) {
        row.ticked = ticked;
    }
    Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::CheckStateRole});
}

// ---- The delegate: each row is the prototype check box, drawn in place ----

class Checklist::Delegate : public QAbstractItemDelegate
{
public:
    explicit Delegate(Checklist& list)
        : QAbstractItemDelegate(&list)
        , m_list(list)
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStyleOptionButton button = m_list.button_option(index.row(), option.rect.topLeft());
        if (button.rect.isEmpty()) {
            return;
        }
        m_list.m_prototype->style()->drawControl(QStyle::CE_CheckBox, &button, painter, m_list.m_prototype);
    }

    // Every row is as high as the others and as wide as the widest.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_size; }

    QSize m_size;

private:
    Checklist& m_list;
};

// ---- The list ----

Checklist::Checklist(QWidget* parent)
    : QListView(parent)
    , m_model(new ChecklistModel(this))
    , m_delegate(new Delegate(*this))
    , m_prototype(new QCheckBox(this))
    , m_message(new QLabel(viewport()))
{
    m_prototype->setObjectName(QStringLiteral("checklist_row"));
    m_prototype->hide();
    m_message->setObjectName(QStringLiteral("checklist_message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_message->hide();

    setModel(m_model);
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setDragEnabled(false);
    setAutoScroll(false);
    // A click ticks a row without taking the keyboard focus from where it is;
    // Tab reaches the list.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    measure();
}

Checklist::~Checklist() = default;

void Checklist::show_rows(std::vector<ChecklistModel::Row> rows)
{
    m_message->hide();
    m_message->clear();
    m_pressed = -1;
    m_key_down = false;
    m_model->set_rows(std::move(rows));
    measure();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void Checklist::show_message(const QString& text)
{
    m_pressed = -1;
    m_key_down = false;
    m_model->set_rows({});
    measure();
    m_message->setText(text);
    m_message->resize(m_message->sizeHint());
    m_message->move(MESSAGE_MARGIN_X, MESSAGE_MARGIN_Y);
    m_message->show();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

QString Checklist::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

void Checklist::set_message_font(const QFont& font)
{
    m_message->setFont(font);
    if (!m_message->isHidden()) {
        m_message->resize(m_message->sizeHint());
    }
}

QStyleOptionButton Checklist::button_option(int row, const QPoint& item_top_left) const
{
    QStyleOptionButton button;
    if (row < 0 || std::size_t(row) >= m_model->rows().size()) {
        return button;
    }
    const ChecklistModel::Row& entry = m_model->rows()[std::size_t(row)];
    m_prototype->setText(display_text(entry.name()));
    button.initFrom(m_prototype);
    button.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    button.state |= entry.ticked ? QStyle::State_On : QStyle::State_Off;
    if (row == m_pressed && m_down) {
        button.state |= QStyle::State_Sunken;
    }
    if (hasFocus() && currentIndex().row() == row) {
        button.state |= QStyle::State_HasFocus;
    }
    button.text = m_prototype->text();
    button.iconSize = m_prototype->iconSize();
    button.rect = QRect(item_top_left + QPoint(ROW_MARGIN_X, ROW_MARGIN_Y), m_prototype->sizeHint());
    return button;
}

QRect Checklist::check_box_rect(int row) const
{
    if (row < 0 || std::size_t(row) >= m_model->rows().size()) {
        return {};
    }
    return button_option(row, visualRect(m_model->index(row)).topLeft()).rect;
}

int Checklist::check_box_at(const QPoint& point) const
{
    const int row = indexAt(point).row();
    if (row < 0) {
        return -1;
    }
    return check_box_rect(row).contains(point) ? row : -1;
}

void Checklist::measure()
{
    m_prototype->ensurePolished();
    // The height does not depend on the text; the widest text sets the width.
    m_prototype->setText(QStringLiteral("X"));
    const int height = m_prototype->sizeHint().height();
    int width = 0;
    if (!m_model->rows().empty()) {
        // Laying out tens of thousands of names costs more than listing the
        // folders: each name is first measured as the sum of its characters'
        // own widths, and only the 16 widest by that measure are laid out for
        // their exact width (kerning and shaping change a width by a pixel or
        // two). A name with characters outside the table is always laid out.
        const QFontMetrics metrics = m_prototype->fontMetrics();
        QStyle* style = m_prototype->style();
        const auto exact = [&](QStringView name) {
            return style->itemTextRect(metrics, QRect(), Qt::TextShowMnemonic, false, display_text(name))
                .width();
        };
        std::vector<int> advance(0x3000, -1);
        const auto estimate = [&](QStringView name) {
            int sum = 0;
            for (const QChar c : name) {
                if (c.unicode() >= advance.size()) {
                    return -1;
                }
                int& a = advance[c.unicode()];
                if (a < 0) {
                    a = metrics.horizontalAdvance(c);
                }
                sum += a;
            }
            return sum;
        };
        QStringView widest;
        int widest_width = -1;
        const auto consider = [&](QStringView name) {
            const int w = exact(name);
            if (w > widest_width) {
                widest_width = w;
                widest = name;
            }
        };
        std::vector<int> estimates;
        estimates.reserve(m_model->rows().size());
        int widest_estimate = 0;
        for (const ChecklistModel::Row& row : m_model->rows()) {
            const int e = estimate(row.name());
            if (e < 0) {
                consider(row.name());
            }
            estimates.push_back(e);
            widest_estimate = std::max(widest_estimate, e);
        }
        // The names that come nearest the widest estimate, a few at most.
        std::vector<std::size_t> order(estimates.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        const std::size_t candidates = std::min<std::size_t>(order.size(), 16);
        std::partial_sort(order.begin(), order.begin() + qsizetype(candidates), order.end(),
                          [&](std::size_t a, std::size_t b) { return estimates[a] > estimates[b]; });
        for (std::size_t i = 0; i < candidates; ++i) {
            consider(m_model->rows()[order[i]].name());
        }
        // The check box's own size for the widest text: box, spacing, text.
        m_prototype->setText(display_text(widest));
        width = m_prototype->sizeHint().width();
    }
    m_delegate->m_size = QSize(width + 2 * ROW_MARGIN_X, height + 2 * ROW_MARGIN_Y);
    scheduleDelayedItemsLayout();
}

void Checklist::update_row(int row)
{
    if (row >= 0 && std::size_t(row) < m_model->rows().size()) {
        update(m_model->index(row));
    }
}

void Checklist::set_pressed(int row)
{
    const int before = m_pressed;
    m_pressed = row;
    m_down = row >= 0;
    update_row(before);
    update_row(row);
}

void Checklist::mousePressEvent(QMouseEvent* event)
{
    // Left to the rows: the list itself selects nothing and edits nothing.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int row = check_box_at(event->position().toPoint());
    if (row < 0) {
        event->ignore();
        return;
    }
    m_key_down = false;
    set_pressed(row);
}

void Checklist::mouseMoveEvent(QMouseEvent* event)
{
    // A pressed box shows pressed only while the pointer is over it.
    if (m_pressed >= 0 && !m_key_down) {
        const bool down = check_box_at(event->position().toPoint()) == m_pressed;
        if (down != m_down) {
            m_down = down;
            update_row(m_pressed);
        }
    }
    event->ignore();
}

void Checklist::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressed < 0 || m_key_down) {
        event->ignore();
        return;
    }
    const int row = m_pressed;
    set_pressed(-1);
    // As a check box: the release must come over the box that was pressed.
    if (check_box_at(event->position().toPoint()) == row) {
        m_model->set_ticked(row, !m_model->rows()[std::size_t(row)].ticked);
    }
}

void Checklist::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A check box takes the second press of a double click as a press.
    mousePressEvent(event);
}

void Checklist::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) {
        if (!event->isAutoRepeat() && currentIndex().isValid()) {
            m_key_down = true;
            set_pressed(currentIndex().row());
        }
        return;
    }
    QListView::keyPressEvent(event);
}

void Checklist::keyReleaseEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && !event->isAutoRepeat() &&
        m_key_down) {
        const int row = m_pressed;
        m_key_down = false;
        set_pressed(-1);
        if (row >= 0) {
            m_model->set_ticked(row, !m_model->rows()[std::size_t(row)].ticked);
        }
        return;
    }
    QListView::keyReleaseEvent(event);
}

void Checklist::focusOutEvent(QFocusEvent* event)
{
    if (m_key_down) {
        m_key_down = false;
        set_pressed(-1);
    }
    QListView::focusOutEvent(event);
}

void Checklist::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measure();
    }
}
