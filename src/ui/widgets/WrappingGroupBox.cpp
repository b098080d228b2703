/*
 * Lets a group box break its title into lines where the box is too narrow for it. The number of
 * title lines at a width sets how far the frame and the contents move down, and the margins, the
 * size hints and the painting are all worked out from it. Changes of size, style or margins lead
 * to keepMargins(), which puts the taller top margin back after the base has set its own. Mouse
 * positions are translated before the base sees them, because its hit testing knows a title of one
 * line.
 */
#include "ui/widgets/WrappingGroupBox.h"

#include "ui/widgets/TextWrapping.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>

WrappingGroupBox::WrappingGroupBox(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
}

QRect WrappingGroupBox::firstLineRect() const
{
    // Taken from the style for the box's present size, without the shift of the frame, so the
    // further lines are placed by counting down from here.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
}

int WrappingGroupBox::titleRoom(int width) const
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // Measured on a rectangle of the asked width rather than the present one, so that a layout can
    // ask about widths the box does not have yet. With the label starting at 9 and a right inset
    // of 8, a width of 200 leaves 200 - 9 - 8 - 2 = 181 pixels.
    option.rect = QRect(0, 0, width, std::max(height(), 100));
    const QRect contents = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const int right = option.rect.right() - contents.right();
    // The style's label box is two pixels wider than its text.
    return width - firstLineRect().left() - right - 2;
}

QStringList WrappingGroupBox::titleLines(int width) const
{
    return TextWrapping::lines(TextWrapping::shownText(title()), font(), titleRoom(width));
}

int WrappingGroupBox::addedHeight(int width) const
{
    // The style already allows for one line: three lines at a spacing of 16 add 32 pixels.
    return (int(titleLines(width).size()) - 1) * fontMetrics().lineSpacing();
}

QMargins WrappingGroupBox::marginsFor(int width) const
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, width, std::max(height(), 100));
    const QRect contents = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    // Only the top grows with the title; the other three sides stay the style's insets.
    return QMargins(contents.left() - option.rect.left(), contents.top() - option.rect.top() + addedHeight(width),
                    option.rect.right() - contents.right(), option.rect.bottom() - contents.bottom());
}

void WrappingGroupBox::keepMargins()
{
    // Turns away the nested call that setContentsMargins() below causes through event().
    if (settingMargins)
        return;
    const QMargins wanted = marginsFor(width());
    if (contentsMargins() == wanted)
        return;
    // Setting them sends this box a resize and a contents change of its own.
    settingMargins = true;
    setContentsMargins(wanted);
    settingMargins = false;
}

QSize WrappingGroupBox::minimumSizeHint() const
{
    // The base's least size with the widest word in place of the whole title.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    const int word = TextWrapping::leastWidth(TextWrapping::shownText(title()), font());
    int titleWidth = word + metrics.horizontalAdvance(QLatin1Char(' '));
    int titleHeight = metrics.height();
    if (isCheckable()) {
        titleWidth += style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this)
                      + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
        titleHeight = std::max(titleHeight, style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this));
    }
    // Widened by whatever the title's room lacks: at a width of 80 with a room of 60, a word of 70
    // gives 70 + (80 - 60) = 90.
    QSize least = style()->sizeFromContents(QStyle::CT_GroupBox, &option, QSize(titleWidth, titleHeight), this);
    // Wide enough that the widest word has its room.
    least.setWidth(std::max(least.width(), word + (least.width() - titleRoom(least.width()))));
    least = least.expandedTo(QWidget::minimumSizeHint());
    // The height is asked for last, as the title may take several lines at this width.
    return QSize(least.width(), heightForWidth(least.width()));
}

QSize WrappingGroupBox::sizeHint() const
{
    // As wide as the title on one line, where the contents do not want more.
    const int width = std::max(QWidget::sizeHint().width(), QGroupBox::minimumSizeHint().width());
    return QSize(width, heightForWidth(width));
}

int WrappingGroupBox::heightForWidth(int width) const
{
    const QMargins margins = marginsFor(width);
    int inner = 0;
    if (QLayout *contents = layout()) {
        // The layout's figures leave out this widget's margins, so they come off the width here
        // and are added to the height at the end. A box narrower than its margins asks for a width
        // of 0, not a negative one.
        const int innerWidth = std::max(0, width - margins.left() - margins.right());
        inner = contents->hasHeightForWidth() ? contents->heightForWidth(innerWidth)
                                              : std::max(contents->sizeHint().height(), contents->minimumSize().height());
    }
    return inner + margins.top() + margins.bottom();
}

bool WrappingGroupBox::event(QEvent *event)
{
    // The base goes first, so that its one-line margins are in place before they are replaced.
    const bool done = QGroupBox::event(event);
    // The base sets its margins for a title on one line whenever its title, font or style changes.
    if (event->type() == QEvent::ContentsRectChange || event->type() == QEvent::Polish)
        keepMargins();
    return done;
}

void WrappingGroupBox::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    // Another width can break the title into another number of lines, and so needs another top
    // margin.
    keepMargins();
}

void WrappingGroupBox::paintEvent(QPaintEvent *event)
{
    const QStringList lines = titleLines(width());
    if (lines.size() <= 1) {
        QGroupBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);

    // The frame, moved down by the added lines, drawn as the style draws it under a one-line title.
    QStyleOptionGroupBox frame = option;
    frame.rect.setTop(option.rect.top() + addedHeight(width()));
    frame.text = lines.last();
    // With the frame bit alone left, the style draws neither its own title nor the check box here.
    frame.subControls &= QStyle::SC_GroupBoxFrame;
    painter.drawComplexControl(QStyle::CC_GroupBox, frame);

    if (isCheckable()) {
        // Uses the unmoved rectangle, which keeps the check box beside the first line.
        QStyleOptionGroupBox box = option;
        box.text = lines.first();
        box.subControls &= QStyle::SC_GroupBoxCheckBox;
        painter.drawComplexControl(QStyle::CC_GroupBox, box);
    }

    const QRect first = firstLineRect();
    const int pitch = fontMetrics().lineSpacing();
    // Grows to enclose the drawn lines, for the focus rectangle below.
    QRect block;
    for (int i = 0; i < lines.size(); ++i) {
        const QRect line(first.left(), first.top() + i * pitch, width() - first.left(), first.height());
        style()->drawItemText(&painter, line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, option.palette,
                              isEnabled(), TextWrapping::drawnText({lines.at(i)}), QPalette::WindowText);
        block |= QRect(line.topLeft(), QSize(TextWrapping::widestLine({lines.at(i)}, fontMetrics()) + 2, line.height()));
    }
    if (isCheckable() && hasFocus()) {
        QStyleOptionFocusRect focus;
        // Copies only the part both options share, such as state and palette; the rectangle is
        // then replaced by the title block.
        focus.QStyleOption::operator=(option);
        focus.rect = block;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

QPoint WrappingGroupBox::titlePoint(const QPoint &pos) const
{
    const QStringList lines = titleLines(width());
    if (lines.size() <= 1)
        return pos;
    const QRect first = firstLineRect();
    const int pitch = fontMetrics().lineSpacing();
    // Covers all the lines: three lines of height 16 at a spacing of 16 make a block 48 high, so a
    // click on the third line is passed on as one at the middle of the first, where the base finds
    // its title.
    const QRect block(first.left(), first.top(), TextWrapping::widestLine(lines, fontMetrics()) + 2,
                      first.height() + (lines.size() - 1) * pitch);
    if (block.contains(pos))
        return QPoint(first.left() + 1, first.center().y());
    // Beside the drawn title, within the base's one-line title box: the frame's, not the title's.
    if (first.contains(pos) || pos.y() < block.bottom())
        return QPoint(width() / 2, height() - 1);
    return pos;
}

namespace {
QMouseEvent movedEvent(const QMouseEvent *event, const QPoint &to)
{
    // Only the local position changes; the window and screen positions stay those of the real
    // event.
    return QMouseEvent(event->type(), QPointF(to), event->windowPos(), event->screenPos(), event->button(), event->buttons(),
                       event->modifiers());
}
} // namespace

void WrappingGroupBox::mousePressEvent(QMouseEvent *event)
{
    // Press, move and release go through the same translation, so a press on one title line and a
    // release on another both count as on the title for the base.
    QMouseEvent moved = movedEvent(event, titlePoint(event->pos()));
    QGroupBox::mousePressEvent(&moved);
    // The base accepts or ignores the copy, so its answer is carried back to the event that Qt
    // delivers.
    event->setAccepted(moved.isAccepted());
}

void WrappingGroupBox::mouseMoveEvent(QMouseEvent *event)
{
    QMouseEvent moved = movedEvent(event, titlePoint(event->pos()));
    QGroupBox::mouseMoveEvent(&moved);
    event->setAccepted(moved.isAccepted());
}

void WrappingGroupBox::mouseReleaseEvent(QMouseEvent *event)
{
    QMouseEvent moved = movedEvent(event, titlePoint(event->pos()));
    QGroupBox::mouseReleaseEvent(&moved);
    event->setAccepted(moved.isAccepted());
}
