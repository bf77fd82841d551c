#pragma once

// A row of controls that wraps onto more lines when the width runs out, as
// text does: the window's action buttons fit its narrowest width without
// cutting any of them, and stand on one line where there is room.

#include <QLayout>
#include <QList>

class FlowLayout : public QLayout
{
public:
    // `horizontal`: the gap between two controls of a line; `vertical`: between lines.
    FlowLayout(QWidget* parent, int horizontal, int vertical);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (moving them only when `apply`); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_horizontal;
    int m_vertical;
};
