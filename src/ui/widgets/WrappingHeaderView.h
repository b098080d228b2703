#pragma once

#include <QHeaderView>
#include <QStringList>

class QTableView;
class QTimer;

// The column titles of a table on a side page: the columns share the table's width, each no
// narrower than its cells and the widest word of its title, its title breaking into lines where
// the column is narrower than it (the header getting taller). Where the table has room for every
// title on one line the columns are as wide as their titles and cells, as before; where even the
// widest words do not fit, the titles take the table cells' narrow face and smaller sizes of it
// (down to the cells' size), and only below that does a title break inside a word, the columns no
// narrower than their cells; only where the cells alone are wider than the table does it scroll.
// A line of a title ends where the text's line-breaking rules let it: after a space, between two
// Han characters (each a word of its own), never inside a Latin word or a unit such as "(cm-1)". The operator does
// not size these columns, unless the table lets them (setOperatorSizes): then the columns are fitted
// until the operator drags one, and again when the table's columns change.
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
    // Whether the cells' texts break into lines too (the table's word wrap, its rows as tall as
    // they need): a column then gets as narrow as the widest word of its cells.
    void setCellsWrap(bool wrap);
    // The columns whose cells give up their ends (an ellipsis, the whole text in the cell's tip)
    // rather than the table scrolling, where their widest words need more than the table has.
    void setElidedSections(const QList<int> &sections);
    // Whether the operator may drag the columns' widths; a dragged width is kept.
    void setOperatorSizes(bool allowed);
    bool operatorSized() const { return sizedByOperator; }

    // The width the columns need for their cells and for every word of their titles whole: a
    // narrower table breaks a title inside a word or scrolls (the window's sides give their pages
    // this much where they have the room). Told when it changes.
    int wholeWidth() const;
    // The width below which the columns no longer hold their cells and the table scrolls sideways.
    int leastWidth() const;
    // The width the columns need for their cells and every word of their titles whole in the
    // titles' smallest face: narrower, a title breaks inside a word.
    int wordsWholeWidth() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void wholeWidthChanged();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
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
    int cellsFloor(int section) const;
    // The width of the column's cells on one line, as the table answers it.
    int cellsOneLine(int section) const;
    void cellsChanged();
    void fit();
    // The titles' font for the table's width: the table's own, or a smaller size of it where the
    // titles' widest words need more than the width.
    void fitTitleFont();
    // The width the columns need for their cells and every title's widest word, at the font now.
    int wordsWidth() const;
    // The smallest face the titles take to fit (see fitTitleFont).
    QFont smallestTitleFont() const;
    void fitLater();
    void fitShownRows(QTableView *table);
    void fitAllRows();

    bool fitting = false;
    bool cellsWrap = false;
    bool operatorSizes = false;
    bool sizedByOperator = false;
    // A width that changes while the operator holds a button on the header is theirs.
    bool operatorHolds = false;
    // The widest word of each column's cells, measured once after the cells change (a library
    // holds thousands of rows, and the columns are fitted again on every resize).
    mutable QList<int> cellWords;
    mutable bool cellWordsKnown = false;
    mutable QList<int> cellWidths;
    mutable bool cellWidthsKnown = false;
    bool rowsFitted = false;
    // Past this many rows a change of width fits the rows in view at once and the others once
    // the width has held still for rowsRestMs; a list this short is fitted whole in a few ms.
    static constexpr int rowsFittedAtOnce = 200;
    static constexpr int rowsRestMs = 150;
    QTimer *allRowsLater = nullptr;
    bool fitQueued = false;
    bool fills = false;
    bool titlesShrunk = false;
    bool settingFont = false;
    int ownWholeWidth = 0;
    QList<int> elided;
    qint64 lastWholeWidth = -1;
};
