#pragma once

#include <QPushButton>
#include <QStringList>

// A push button whose text breaks into lines where the button is narrower than the text: a side
// page keeps a long translation whole in the width it has. It stays an ordinary QPushButton
// (text(), its shortcut, focus, clicks and checking are the base's); only its sizes and the
// drawing of the text change. It prefers the width of its text on one line and can shrink to
// the widest word, getting taller (height for width) as its text takes more lines.
class WrappingPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit WrappingPushButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // The lines the text is drawn in on a button `width` pixels wide, and the room they have.
    QStringList linesFor(int width) const;
    int textRoom(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What the style puts around the text on each side, and the icon's share of the width.
    int padding() const;
};
