/*
 * Lets a push button's text wrap by answering the layout's size questions and the painting from
 * one line breaking. linesFor() breaks the shown text to the width left after padding();
 * heightForWidth() turns those lines into a height and paintEvent() draws the same lines, so the
 * room asked for fits what is drawn. Text that fits on one line is left to QPushButton in both.
 */
#include "ui/widgets/WrappingPushButton.h"

#include "ui/widgets/TextWrapping.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

WrappingPushButton::WrappingPushButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    // Narrower than its text where it must be, and as tall as its lines (as a label that wraps).
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::PushButton);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingPushButton::padding() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // A width well past any least width the style sets for a button.
    constexpr int wide = 1000;
    // The style is asked for the size around a 1000 pixel wide content, and what comes back beyond
    // that is its own share: 1024 would give 24.
    const QSize around =
        style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(wide, fontMetrics().height()), this);
    int extra = around.width() - wide;
    if (!icon().isNull())
        extra += iconSize().width() + 4;
    return std::max(0, extra);
}

int WrappingPushButton::textRoom(int width) const
{
    return width - padding();
}

QStringList WrappingPushButton::linesFor(int width) const
{
    return TextWrapping::lines(TextWrapping::shownText(text()), font(), textRoom(width));
}

QSize WrappingPushButton::sizeHint() const
{
    return QPushButton::sizeHint();
}

QSize WrappingPushButton::minimumSizeHint() const
{
    // The one-line hint caps the least width, so the minimum never exceeds the preferred width.
    const QSize one = QPushButton::sizeHint();
    const int least = TextWrapping::leastWidth(TextWrapping::shownText(text()), font()) + padding();
    return QSize(std::min(one.width(), least), one.height());
}

bool WrappingPushButton::hasHeightForWidth() const
{
    return true;
}

int WrappingPushButton::heightForWidth(int width) const
{
    const QStringList lines = linesFor(width);
    const QSize one = QPushButton::sizeHint();
    if (lines.size() <= 1)
        return one.height();
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    // The first line counts its full height and each further one a line spacing: height 16 and
    // spacing 19 give 16 + 2 * 19 = 54 for three lines.
    const int textHeight = metrics.height() + (lines.size() - 1) * metrics.lineSpacing();
    const QSize contents(TextWrapping::widestLine(lines, metrics), std::max(textHeight, icon().isNull() ? 0 : iconSize().height()));
    const int height = style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this).height();
    return std::max(one.height(), height);
}

void WrappingPushButton::paintEvent(QPaintEvent *event)
{
    const QStringList lines = linesFor(width());
    if (lines.size() <= 1) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the style option gets the broken text; text() stays as it was set.
    option.text = TextWrapping::drawnText(lines);
    painter.drawControl(QStyle::CE_PushButton, option);
}
