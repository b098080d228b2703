#pragma once

#include <QGroupBox>
#include <QStringList>

// A group box whose title breaks into lines where the box is narrower than the title: a side page
// keeps a long translation whole in the width it has, the frame and the contents moving down by
// the lines added. It stays an ordinary QGroupBox (title(), checking, its shortcut and focus are
// the base's); only its sizes and the drawing of the title change. Its least width is the widest
// word of the title or its contents' least width, whichever is wider.
class WrappingGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit WrappingGroupBox(const QString &title, QWidget *parent = nullptr);

    // At least as tall as its title's lines at its least width; where its contents' height
    // follows their width the layouts around it ask those contents, with the margins it keeps
    // for its title's lines at the width it has.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

    // The lines the title is drawn in on a box `width` pixels wide, and the room they have.
    QStringList titleLines(int width) const;
    int titleRoom(int width) const;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The style's margins around the contents with the title on one line, the added lines' height
    // on top.
    QMargins marginsFor(int width) const;
    int addedHeight(int width) const;
    // Where the title's first line starts (after the check box of a checkable box).
    QRect firstLineRect() const;
    void keepMargins();
    // A press or release on any line of a wrapped title, moved to the first line, which the base
    // class knows as its title's.
    QPoint titlePoint(const QPoint &pos) const;

    bool settingMargins = false;
};
