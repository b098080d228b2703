#pragma once

#include <QSplitter>

class QTabWidget;

// The window's row of side pages, plot and side pages. The sides get the width their shown pages
// need to show their controls whole, as long as the plot keeps half of the window (on a window
// wider than twice PlotLeastWidth, at least PlotLeastWidth); past that a side wanting no more than
// half of what is left stays whole and the other's page scrolls, or the two halve it. Room left
// over once both are whole goes first to a side whose table would break a title inside a word,
// then to a side whose box of names would shorten a name, then to the sides up to the widths their
// pages prefer (texts on one line, pictures at their full size), shared evenly. A width the
// operator sets by dragging a handle is kept.
class SidePagesSplitter : public QSplitter
{
    Q_OBJECT
public:
    // Half of the narrowest screen the window is made for (1366 px).
    static constexpr int PlotLeastWidth = 683;

    SidePagesSplitter(QTabWidget *left, QWidget *plot, QTabWidget *right, QWidget *parent = nullptr);

    // The widths of left, plot and right, `total` pixels in all in a row `rowWidth` wide (the
    // handles take the rest), whose sides need leftWanted and rightWanted to show their pages whole.
    static QList<int> fittedSizes(int total, int rowWidth, int leftWanted, int rightWanted);
    // The same, the sides growing from what they need towards what they prefer with the room the
    // plot's half of the row leaves (a preferred width below the needed one counts as the needed one).
    static QList<int> fittedSizes(int total, int rowWidth, int leftWanted, int rightWanted, int leftPreferred,
                                  int rightPreferred);
    // The same in three steps: the sides get what they need (as above), then the room past the
    // plot's least width goes to them up to the width their tables' titles need for every word
    // whole (wordsWhole), then, while the plot keeps half of the row, up to what they prefer.
    // Each array holds the left side's width, then the right's.
    static QList<int> fittedSizes(int total, int rowWidth, const int wanted[2], const int wordsWhole[2],
                                  const int preferred[2]);
    // The same with a step after the titles' words: what the plot's least width still leaves goes
    // to the sides up to the width their boxes of names need for every name whole (namesWhole).
    static QList<int> fittedSizes(int total, int rowWidth, const int wanted[2], const int wordsWhole[2],
                                  const int namesWhole[2], const int preferred[2]);
    // What a side needs to show its current page whole.
    static int wantedWidth(const QTabWidget *side);
    // What it needs for the titles of its page's tables too, each word whole in their smallest face.
    static int wordsWholeWidth(const QTabWidget *side);
    // What it needs for every name of its page's boxes of names whole too (a device's name beside
    // or under its label): a name the side cannot give that width is shortened, its whole in the tip.
    static int namesWholeWidth(const QTabWidget *side);
    // What a side's current page prefers: its texts on one line, its pictures at their full size.
    static int preferredWidth(const QTabWidget *side);

    // Lays the row out again by the rule above (until the operator has moved a handle).
    void fitSides();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QTabWidget *leftSide;
    QTabWidget *rightSide;
    bool setByOperator = false;
    bool fitting = false;
};
