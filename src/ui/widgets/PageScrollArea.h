#pragma once

#include <QScrollArea>

// The scroll area a side page's contents move into: as wide as the contents and a vertical
// scroll bar, so only the height scrolls, and only a few lines tall at least, so a page taller
// than the screen scrolls instead of making the window taller.
class PageScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit PageScrollArea(QWidget *parent = nullptr);

    // As narrow as a few characters: a side with little room scrolls sideways (the window's
    // splitter gives a side the whole width where there is room, see SidePagesSplitter).
    QSize minimumSizeHint() const override;
    // The width that shows the contents whole: their least width and room for the vertical bar.
    int wholeWidth() const;
    QSize sizeHint() const override;

    // Contents made after the area was placed (a page built on its first showing): they take the
    // area's place in the Tab key's order, right after it, and the page's texts and rows fit a
    // narrow side as scrollPageContents fits a page it scrolls, when it was asked to fit this one.
    void setPageWidget(QWidget *contents);

protected:
    // A change of the contents' layout changes this area's hints.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend void scrollPageContents(QWidget *page);
    int verticalBarWidth() const;
    void followContentsHeight();
    // Whether scrollPageContents fitted (or was asked to fit) this area's contents.
    bool contentsFitted = false;
};

// Moves the page's layout, with the widgets it holds, into a PageScrollArea that becomes the
// page's only content. The page keeps its identity (its tab, its object name, every child found
// under it); a tab widget without a layout of its own gets this for each of its pages. A page
// already scrolled, or one without a layout, is left as it is.
void scrollPageContents(QWidget *page);

// Puts the widgets the Tab key stops at among `stops` (in their order) right after `anchor`, all
// in anchor's window; the others stay where they are.
void placeAfterInTabOrder(QWidget *anchor, const QList<QWidget *> &stops);
