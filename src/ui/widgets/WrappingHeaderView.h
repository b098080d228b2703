#pragma once

#include <QHeaderView>
#include <QStringList>

class QTableView;

// The column titles of a table on a side page: the columns share the table's width, each no
// narrower than its cells and the widest word of its title, its title breaking into lines where
// the column is narrower than it (the header getting taller). Where the table has room for every
// title on one line the columns are as wide as their titles and cells, as before; where even the
// widest words do not fit, a title also breaks inside a word, the columns no narrower than their
// cells; only where the cells alone are wider than the table does it scroll. The operator does
// not size these columns.
class WrappingHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit WrappingHeaderView(QWidget *parent = nullptr);

    // Puts a wrapping header on the table in place of its own (the titles stay the model's).
    static WrappingHeaderView *install(QTableView *table);

    // The lines the title of `section` is drawn in at its size now, and the room they have.
    QStringList titleLines(int section) const;
    int titleRoom(int section) const;
    // The column widths for a header `width` pixels wide, shown sections only (hidden ones 0).
    QList<int> fittedSizes(int width) const;
    // Whether the columns share what the table has past their one-line titles and cells, evenly,
    // so that they fill its width (as stretched columns do); off, they stay at those widths.
    void setFillsWidth(bool fills);
    bool fillsWidth() const { return fills; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QString titleOf(int section) const;
    int padding(int section) const;
    // The widths a column wants (its title on one line) and needs for every word of its title whole.
    int wantedSize(int section) const;
    int leastSize(int section) const;
    // The width below which its cells would be cut: where even the widest words of the titles do
    // not fit, a column may get this narrow, its title breaking inside a word.
    int floorSize(int section) const;
    void fit();
    void fitLater();

    bool fitting = false;
    bool fitQueued = false;
    bool fills = false;
};
