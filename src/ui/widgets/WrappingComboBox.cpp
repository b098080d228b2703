#include "ui/widgets/WrappingComboBox.h"

#include "ui/widgets/TextWrapping.h"

#include <QAbstractItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

WrappingComboBox::WrappingComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // Narrower than its choice where it must be, and as tall as the choice's lines (as a label
    // that wraps).
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::ComboBox);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Another choice may take another number of lines, and choices added, renamed or taken away
    // another least width (the base keeps its own hints from the first showing).
    const auto resized = [this] {
        updateGeometry();
        update();
    };
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, resized);
    QAbstractItemModel *choices = model();
    connect(choices, &QAbstractItemModel::rowsInserted, this, resized);
    connect(choices, &QAbstractItemModel::rowsRemoved, this, resized);
    connect(choices, &QAbstractItemModel::dataChanged, this, resized);
    connect(choices, &QAbstractItemModel::modelReset, this, resized);
}

QString WrappingComboBox::shownChoice() const
{
    if (currentIndex() < 0 && !placeholderText().isEmpty())
        return placeholderText();
    return currentText();
}

bool WrappingComboBox::anyIcon() const
{
    for (int i = 0; i < count(); ++i)
        if (!itemIcon(i).isNull())
            return true;
    return false;
}

int WrappingComboBox::textRoom(int width) const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, width, QComboBox::sizeHint().height());
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style starts the choice a pixel inside the field, after its icon, and clips it at the
    // field's edge (the base's own width leaves its widest choice just that room).
    int room = field.width() - 1;
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + 4;
    return room;
}

QStringList WrappingComboBox::linesFor(const QString &text, int width) const
{
    const int room = textRoom(width);
    // On one line where it fits: the rounding of the line breaking never wraps a choice the
    // plain box shows whole.
    if (fontMetrics().horizontalAdvance(TextWrapping::withoutTrailingSpaces(text)) <= room)
        return {text};
    return TextWrapping::lines(text, font(), room);
}

QStringList WrappingComboBox::linesFor(int width) const
{
    return linesFor(shownChoice(), width);
}

QSize WrappingComboBox::sizeHint() const
{
    return QComboBox::sizeHint();
}

QSize WrappingComboBox::minimumSizeHint() const
{
    if (isEditable())
        return QComboBox::minimumSizeHint();
    // As narrow as the widest word of any choice (the operator may pick any), with the frame,
    // the arrow and the icon around it.
    const QSize one = QComboBox::sizeHint();
    int word = 0;
    for (int i = 0; i < count(); ++i)
        word = std::max(word, TextWrapping::leastWidth(itemText(i), font()));
    if (!placeholderText().isEmpty())
        word = std::max(word, TextWrapping::leastWidth(placeholderText(), font()));
    int around = one.width() - textRoom(one.width());
    if (anyIcon() && itemIcon(currentIndex()).isNull())
        around += iconSize().width() + 4;
    return QSize(std::min(one.width(), word + around), one.height());
}

bool WrappingComboBox::hasHeightForWidth() const
{
    return !isEditable();
}

int WrappingComboBox::heightForWidth(int width) const
{
    const int one = QComboBox::sizeHint().height();
    if (isEditable())
        return one;
    const int lines = linesFor(width).size();
    return one + std::max(0, lines - 1) * fontMetrics().lineSpacing();
}

void WrappingComboBox::paintEvent(QPaintEvent *event)
{
    const QStringList lines = isEditable() ? QStringList() : linesFor(width());
    if (lines.size() <= 1) {
        QComboBox::paintEvent(event);
        return;
    }
    // The base's drawing, the shown choice in its lines.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty())
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    QStringList drawn;
    for (const QString &line : lines)
        drawn << TextWrapping::withoutTrailingSpaces(line);
    option.currentText = drawn.join(QLatin1Char('\n'));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
