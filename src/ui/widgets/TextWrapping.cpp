#include "ui/widgets/TextWrapping.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace TextWrapping {
QString withoutTrailingSpaces(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QString shownText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                ++i;
            else
                continue;
        }
        shown += text.at(i);
    }
    return shown;
}

QStringList lines(const QString &text, const QFont &font, int width)
{
    if (text.isEmpty())
        return {QString()};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // QTextLayout keeps fractions of a pixel that QFontMetrics rounds: a word the metrics measure
    // as wide as the room fits it (half a pixel more), and a line the metrics find wider is taken
    // back to what does fit.
    const QFontMetrics metrics(font);
    const int room = std::max(1, width);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room + 0.5);
        QString piece = text.mid(line.textStart(), line.textLength());
        // Taken back to a whole character that fits where the rounding disagrees.
        while (piece.size() > 1 && metrics.horizontalAdvance(withoutTrailingSpaces(piece)) > room) {
            const int keep = piece.size() - 1;
            piece.truncate(keep);
            line.setNumColumns(keep);
        }
        out << piece;
    }
    layout.endLayout();
    return out;
}

int leastWidth(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int widest = 0;
    int start = 0;
    for (int at = breaks.toNextBoundary(); at > 0; at = breaks.toNextBoundary()) {
        widest = std::max(widest, metrics.horizontalAdvance(withoutTrailingSpaces(text.mid(start, at - start))));
        start = at;
    }
    if (start < text.size())
        widest = std::max(widest, metrics.horizontalAdvance(withoutTrailingSpaces(text.mid(start))));
    return widest;
}

int widestLine(const QStringList &lines, const QFontMetrics &metrics)
{
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(withoutTrailingSpaces(line)));
    return widest;
}

QString drawnText(const QStringList &lines)
{
    QStringList drawn;
    for (const QString &line : lines)
        drawn << withoutTrailingSpaces(line).replace(QLatin1Char('&'), QLatin1String("&&"));
    return drawn.join(QLatin1Char('\n'));
}
} // namespace TextWrapping
