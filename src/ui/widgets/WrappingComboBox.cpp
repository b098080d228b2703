#include "ui/widgets/WrappingComboBox.h"

#include "ui/widgets/TextWrapping.h"

#include <QAbstractItemModel>
#include <QFormLayout>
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
        updateNameTip();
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
    if (keptWhole)
        return {text};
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

void WrappingComboBox::setChoicesKeptWhole(bool whole)
{
    keptWhole = whole;
    // One line at any width: no height for width to ask the layout for.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(!whole);
    setSizePolicy(policy);
    updateGeometry();
    updateNameTip();
    update();
}

int WrappingComboBox::wholeChoicesWidth() const
{
    const QSize one = QComboBox::sizeHint();
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(TextWrapping::withoutTrailingSpaces(itemText(i))));
    int around = one.width() - textRoom(one.width());
    if (anyIcon() && itemIcon(currentIndex()).isNull())
        around += iconSize().width() + 4;
    return widest + around + besideLabelSpacing();
}

int WrappingComboBox::besideLabelSpacing() const
{
    // A form that puts a field under its label where the pair does not fit side by side judges
    // the pair by the label and the field's least width without the spacing between them, then
    // takes that spacing off the field: a name would lose those pixels.
    auto *form = parentWidget() ? qobject_cast<QFormLayout *>(parentWidget()->layout()) : nullptr;
    if (!form || form->rowWrapPolicy() != QFormLayout::WrapLongRows)
        return 0;
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::SpanningRole;
    form->getWidgetPosition(const_cast<WrappingComboBox *>(this), &row, &role);
    if (row < 0 || role != QFormLayout::FieldRole)
        return 0;
    const int spacing = form->horizontalSpacing();
    return spacing >= 0 ? spacing : style()->layoutSpacing(QSizePolicy::Label, QSizePolicy::LineEdit, Qt::Horizontal);
}

void WrappingComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    updateNameTip();
}

void WrappingComboBox::updateNameTip()
{
    const QString shown = shownChoice();
    const bool shortened = keptWhole && !isEditable()
                           && fontMetrics().horizontalAdvance(TextWrapping::withoutTrailingSpaces(shown)) > textRoom(width());
    if (shortened) {
        setToolTip(shown);
        tipIsName = true;
    } else if (tipIsName) {
        // Only the tip this box set goes: one its owner set stays.
        setToolTip(QString());
        tipIsName = false;
    }
}

QSize WrappingComboBox::sizeHint() const
{
    // The base measures its choices once, on its first showing: names listed after it (a device
    // scan) are asked room for here.
    if (keptWhole && !isEditable())
        return QComboBox::sizeHint().expandedTo(QSize(wholeChoicesWidth(), 0));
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
    const QFontMetrics metrics = fontMetrics();
    auto least = [&](const QString &text) {
        return keptWhole ? metrics.horizontalAdvance(TextWrapping::withoutTrailingSpaces(text))
                         : TextWrapping::leastWidth(text, font());
    };
    for (int i = 0; i < count(); ++i)
        word = std::max(word, least(itemText(i)));
    if (!placeholderText().isEmpty())
        word = std::max(word, least(placeholderText()));
    int around = one.width() - textRoom(one.width());
    if (anyIcon() && itemIcon(currentIndex()).isNull())
        around += iconSize().width() + 4;
    // A box of names prefers its widest name whole but takes no more than the base's least room
    // from its side: where the side cannot give more it shortens the name (its tip holds it).
    return QSize(std::min(one.width(), word + around), one.height());
}

bool WrappingComboBox::hasHeightForWidth() const
{
    return !isEditable() && !keptWhole;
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
    if (keptWhole && !isEditable()) {
        const QString shown = shownChoice();
        const int room = textRoom(width());
        if (fontMetrics().horizontalAdvance(TextWrapping::withoutTrailingSpaces(shown)) > room) {
            // Narrower than the name where the side cannot grow: shortened in its middle, so its
            // start and its end (a model and a serial number) stay, the whole of it in the tip.
            QStylePainter painter(this);
            painter.setPen(palette().color(QPalette::Text));
            QStyleOptionComboBox option;
            initStyleOption(&option);
            painter.drawComplexControl(QStyle::CC_ComboBox, option);
            option.currentText = fontMetrics().elidedText(shown, Qt::ElideMiddle, room);
            painter.drawControl(QStyle::CE_ComboBoxLabel, option);
            return;
        }
    }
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
