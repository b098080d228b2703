#pragma once

#include <QStringList>
#include <QVector>

class QFont;
class QFontMetrics;
class QString;

// The line breaking of a control's text that Qt does not wrap on its own (a group box's title, a
// push button's text): where the lines break, and how narrow the text may get.
namespace TextWrapping {
// The text as it is drawn: a mnemonic's "&" is not shown, "&&" shows one.
QString shownText(const QString &text);
// The places where a line of `text` may end (positions of the text, each before the piece that
// starts the next line): after a space or a hyphen as the Unicode line breaking has them, never
// inside a Latin word or a unit such as "(cm-1)", and inside Chinese only between two words
// ("中心|波长", "拉曼|位移"), never inside a word ("半峰宽", "峰面积" stay whole).
QVector<int> breakPositions(const QString &text);
// The lines of `text` within `width` pixels in `font`: broken where a line may break (between words,
// Chinese words included), inside a word only where that word alone is wider. The lines
// joined give the text back; a line's trailing spaces may hang past the width.
QStringList lines(const QString &text, const QFont &font, int width);
// The width of the widest piece the text cannot break inside: no narrower, and no word is split.
int leastWidth(const QString &text, const QFont &font);
// The text without its trailing spaces (a line's hang past its room).
QString withoutTrailingSpaces(QString text);
// The widest of the lines, their trailing spaces not counted.
int widestLine(const QStringList &lines, const QFontMetrics &metrics);
// The lines joined for a style's drawing, a "&" in them kept as text.
QString drawnText(const QStringList &lines);
} // namespace TextWrapping
