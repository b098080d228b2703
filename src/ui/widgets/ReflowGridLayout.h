#pragma once

#include <QLayout>
#include <QList>

// A row of controls that reflows into as many columns as its width holds, in the order they were
// added, row by row: a side page keeps two buttons side by side where there is room and stacks
// them where a translation makes them too wide. A row's last control takes the columns it leaves.
class ReflowGridLayout : public QLayout
{
public:
    explicit ReflowGridLayout(QWidget *parent = nullptr);
    ~ReflowGridLayout() override;

    // At most this many columns (the grid the controls were drawn for).
    void setMaximumColumns(int columns);
    // Packed to the left, each column as wide as the widest control, instead of sharing the width
    // (a row that ended in a stretch).
    void setPacked(bool packed);

    void addItem(QLayoutItem *item) override;
    // A cell holding a small layout of its own (a label and its field), taken over by this one.
    void addLayout(QLayout *layout);
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int columnsFor(int width) const;
    int arrange(const QRect &rect, bool place) const;
    int cellWidth() const;
    int leastCellWidth() const;
    int gap() const;

    QList<QLayoutItem *> items;
    int maximumColumns = 2;
    bool packed = false;
};
