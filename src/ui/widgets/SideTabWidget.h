#pragma once

#include <QTabBar>
#include <QTabWidget>

// The tab bar of a row of pages with more tabs than its width holds: it scrolls (its buttons at
// its end), and a tab it shows is shown whole. A tab cut by the bar's edge or by its scroll buttons
// ("Pe", "ords") is not drawn and takes no click; the buttons bring it into view, as choosing it
// does.
class SideTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit SideTabBar(QWidget *parent = nullptr);

    // Whether the tab at `index` stands whole inside the bar's shown part (and so is drawn).
    bool tabShownWhole(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Where the shown part of the bar ends: at its scroll buttons where they are shown.
    int shownRight() const;
};

// A tab widget whose bar is a SideTabBar, its titles whole (never elided) and scrolling.
class SideTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit SideTabWidget(QWidget *parent = nullptr);
};
