#pragma once

#include <QComboBox>
#include <QStringList>

class QFormLayout;

// A drop-down box whose shown choice breaks into lines where the box is narrower than that choice:
// a side page keeps a long translation whole in the width it has. It stays an ordinary QComboBox
// (its items, currentText(), its signals, keys and list are the base's; the list it opens shows
// every choice whole on one line); only its sizes and the drawing of the shown choice change. It
// prefers the base's width and can shrink to the widest word of its choices, getting taller
// (height for width) as its shown choice takes more lines. An editable box keeps its line edit
// and the base's sizes.
class WrappingComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit WrappingComboBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // The lines `text` is drawn in on a box `width` pixels wide (the shown choice where no text is
    // given), and the room they have.
    QStringList linesFor(int width) const;
    // A box of names (devices, ports) keeps every choice on one line: a name broken in two reads
    // as two names. It asks for its widest name's width; in a form that wraps its long rows it is
    // no narrower than that name either, as far as the form's other rows (or the least width of
    // the page it stands in) make the form wide, so the form puts it under its label rather than
    // give it less. Where it gets less all the same (a name longer than that, another layout), it
    // shows the name shortened in its middle with the whole name in its tip.
    void setChoicesKeptWhole(bool whole);
    bool choicesKeptWhole() const { return keptWhole; }
    // The width this box shows every choice whole at, beside its label or under it (its
    // placeholder too, where none is chosen): what its side grows towards for its names.
    int wholeNamesWidth() const;
    QStringList linesFor(const QString &text, int width) const;
    int textRoom(int width) const;

Q_SIGNALS:
    // A box of names shows its choice shortened at its width now (after a resize or another
    // choice): whatever gives it its width may give it more.
    void nameShortened();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The text the box shows: its choice, or the placeholder where none is chosen.
    QString shownChoice() const;
    bool anyIcon() const;
    // A name kept on one line that its box, held narrower than it, shows shortened: the whole
    // name in the box's tip.
    void updateNameTip();
    // The form this box is a field of, where the form wraps its long rows.
    QFormLayout *wrappingForm() const;
    int besideLabelSpacing() const;
    // The widest this box may be in its form without making the form wider than its other rows,
    // or the least width of the page it stands in, make it anyway (0 outside such a form).
    int formFieldRoom() const;
    // The width `form` has where the page it stands in is at its own least width (0 where no
    // page above it has one, or before the form was laid out).
    int formWidthAtPageLeast(const QFormLayout &form) const;
    // The width that shows every choice of a box of names whole (and its placeholder, where none
    // is chosen), with the spacing its form takes off it beside its label.
    int wholeChoicesWidth() const;
    // A box of names watches the widget its form lays out: another row that gets wider or
    // narrower (a language change, a row shown) changes the room this box may take.
    void watchForm();

    bool keptWhole = false;
    bool tipIsName = false;
    // The width the choice was last shown shortened at (-1: shown whole).
    int shortenedAt = -1;
    QObject *watchedForm = nullptr;
    // The room the form's other rows left this box when its least width was last measured.
    mutable int lastFormRoom = -1;
};
