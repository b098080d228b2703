#include "ui/widgets/WrappingComboBox.h"

#include "ui/widgets/TextWrapping.h"

#include <QAbstractItemModel>
#include <QEvent>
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
    watchForm();
    // One line at any width: no height for width to ask the layout for.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(!whole);
    setSizePolicy(policy);
    updateGeometry();
    updateNameTip();
    update();
}

int WrappingComboBox::wholeNamesWidth() const
{
    return wholeChoicesWidth() - besideLabelSpacing();
}

int WrappingComboBox::wholeChoicesWidth() const
{
    const QSize one = QComboBox::sizeHint();
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(TextWrapping::withoutTrailingSpaces(itemText(i))));
    if (!placeholderText().isEmpty())
        widest = std::max(widest, fontMetrics().horizontalAdvance(TextWrapping::withoutTrailingSpaces(placeholderText())));
    int around = one.width() - textRoom(one.width());
    if (anyIcon() && itemIcon(currentIndex()).isNull())
        around += iconSize().width() + 4;
    return widest + around + besideLabelSpacing();
}

QFormLayout *WrappingComboBox::wrappingForm() const
{
    auto *form = parentWidget() ? qobject_cast<QFormLayout *>(parentWidget()->layout()) : nullptr;
    if (!form || form->rowWrapPolicy() != QFormLayout::WrapLongRows)
        return nullptr;
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::SpanningRole;
    form->getWidgetPosition(const_cast<WrappingComboBox *>(this), &row, &role);
    return row >= 0 && role == QFormLayout::FieldRole ? form : nullptr;
}

int WrappingComboBox::besideLabelSpacing() const
{
    // A form that puts a field under its label where the pair does not fit side by side judges
    // the pair by the label and the field's least width without the spacing between them, then
    // takes that spacing off the field: a name would lose those pixels.
    QFormLayout *form = wrappingForm();
    if (!form)
        return 0;
    const int spacing = form->horizontalSpacing();
    return spacing >= 0 ? spacing : style()->layoutSpacing(QSizePolicy::Label, QSizePolicy::LineEdit, Qt::Horizontal);
}

int WrappingComboBox::formFieldRoom() const
{
    QFormLayout *form = wrappingForm();
    if (!form)
        return 0;
    // The form is as wide as its widest label, its widest field with the spacing before it and
    // its widest row across; this box, the spacing before it counted too, takes no more.
    const int spacing = besideLabelSpacing();
    int widest = 0;
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
        const bool labelled = label && !label->isEmpty();
        for (const QFormLayout::ItemRole role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
            QLayoutItem *item = form->itemAt(row, role);
            // Another box of names takes its room from the others as this one does (and asking
            // it would ask this one again).
            auto *names = item ? qobject_cast<WrappingComboBox *>(item->widget()) : nullptr;
            if (!item || item->isEmpty() || item->widget() == this || (names && names->keptWhole))
                continue;
            widest = std::max(widest, item->minimumSize().width() + (role == QFormLayout::FieldRole && labelled ? spacing : 0));
        }
    }
    const int room = std::max(0, widest - spacing);
    // A page held wider than its forms' rows make it (a side page's least width) makes the form
    // that wide in any case. Where the whole name fits that width, the box asks for all of it:
    // the form then puts the box beside its label only with room for the whole name, and under
    // it otherwise, where the form's width holds the name. Asking less would have the form put
    // it beside its label, the name shortened, as soon as the box's lesser width fits there.
    const int whole = wholeChoicesWidth();
    if (whole > room && formWidthAtPageLeast(*form) >= whole)
        return whole;
    return room;
}

int WrappingComboBox::formWidthAtPageLeast(const QFormLayout &form) const
{
    const QWidget *formWidget = form.parentWidget();
    if (!formWidget)
        return 0;
    // From the widget's width: the form forgets its own geometry while it is laid out again.
    const QMargins margins = form.contentsMargins();
    const int formWidth = formWidget->contentsRect().width() - margins.left() - margins.right();
    if (formWidth <= 0)
        return 0;
    // What stands around the form now (margins, frames, a scroll bar) stands around it at the
    // page's least width as well.
    for (const QWidget *page = formWidget->parentWidget(); page; page = page->isWindow() ? nullptr : page->parentWidget()) {
        if (page->minimumWidth() > 0) {
            const int around = page->width() - formWidth;
            return page->width() >= page->minimumWidth() && around >= 0 ? page->minimumWidth() - around : 0;
        }
    }
    return 0;
}

void WrappingComboBox::watchForm()
{
    QObject *form = keptWhole ? parentWidget() : nullptr;
    if (form == watchedForm)
        return;
    if (watchedForm)
        watchedForm->removeEventFilter(this);
    watchedForm = form;
    lastFormRoom = -1;
    if (watchedForm)
        watchedForm->installEventFilter(this);
}

bool WrappingComboBox::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchForm();
    return QComboBox::event(event);
}

bool WrappingComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // A row of the form asked for another size: the form lays itself out again from its items'
    // sizes, and this box's own least width (kept by its layout item) is asked again only where
    // the room its last least width was measured with changed (asking always would ask again
    // at every request this box makes itself).
    // The form's width, at which a page's least width is judged, changes with a resize.
    if (watched == watchedForm && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) && keptWhole) {
        if (formFieldRoom() != lastFormRoom)
            updateGeometry();
    }
    return QComboBox::eventFilter(watched, event);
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
        if (shortenedAt != width()) {
            shortenedAt = width();
            Q_EMIT nameShortened();
        }
        return;
    }
    shortenedAt = -1;
    if (tipIsName) {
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
    const int narrowest = std::min(one.width(), word + around);
    // A box of names in a form is no narrower than its widest name, so the form puts it under
    // its label rather than beside it with less, up to the width the form's other rows take in
    // any case: a name never widens its page, and with it its side, past what the page needs
    // without it (the other side's table keeps its room). A longer name, or a box elsewhere, is
    // shortened where it gets less (its tip holds the name).
    if (keptWhole) {
        const int room = formFieldRoom();
        lastFormRoom = room;
        if (room > 0)
            return QSize(std::max(narrowest, std::min(wholeChoicesWidth(), room)), one.height());
    }
    return QSize(narrowest, one.height());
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
