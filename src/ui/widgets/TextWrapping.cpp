#include "ui/widgets/TextWrapping.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <QVector>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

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

namespace {
bool isHan(QChar c)
{
    return c.script() == QChar::Script_Han;
}

// Whether a line may end inside a run of Chinese characters at each of its positions: between two
// words of the dictionary ("中心|波长"). Characters the dictionary leaves alone, one after another,
// are a word it does not know ("拉曼" of "拉曼|位移", "半峰宽"), and a lone character stays with
// its neighbour ("峰面积", "相似度"): no line starts or ends with a character torn from its word.
QVector<bool> hanWordBreaks(const QString &text)
{
    QVector<bool> breaks(text.size() + 1, false);
    UErrorCode status = U_ZERO_ERROR;
    static thread_local std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
    if (!words || U_FAILURE(status))
        return breaks;
    for (int runStart = 0; runStart < text.size();) {
        if (!isHan(text.at(runStart))) {
            ++runStart;
            continue;
        }
        int runEnd = runStart;
        while (runEnd < text.size() && isHan(text.at(runEnd)))
            ++runEnd;
        const QString run = text.mid(runStart, runEnd - runStart);
        const icu::UnicodeString unicode(reinterpret_cast<const UChar *>(run.utf16()), run.size());
        words->setText(unicode);
        // The run's words: the dictionary's, its lone characters in a row taken as one.
        QVector<int> ends;
        int last = 0;
        bool lastLone = false;
        for (int at = words->next(); at != icu::BreakIterator::DONE; at = words->next()) {
            const bool lone = at - last == 1;
            if (lone && lastLone && !ends.isEmpty())
                ends.back() = at;
            else
                ends << at;
            lastLone = lone;
            last = at;
        }
        // A word of one character joins the next (the one before, at the run's end).
        QVector<int> starts{0};
        for (int i = 0; i + 1 < ends.size(); ++i)
            starts << ends[i];
        QVector<int> kept;
        for (int i = 0; i < ends.size(); ++i) {
            const int length = ends[i] - starts[i];
            const bool lastWord = i + 1 == ends.size();
            if (length == 1 && !lastWord)
                continue; // its end is no break: it goes with the next word
            if (length == 1 && lastWord && !kept.isEmpty())
                kept.back() = ends[i];
            else
                kept << ends[i];
        }
        for (int i = 0; i + 1 < kept.size(); ++i)
            breaks[runStart + kept[i]] = true;
        runStart = runEnd;
    }
    return breaks;
}
} // namespace

QVector<int> breakPositions(const QString &text)
{
    QVector<int> out;
    QVector<bool> hanBreaks;
    bool hanChecked = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (int at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
        if (isHan(text.at(at - 1)) && isHan(text.at(at))) {
            if (!hanChecked) {
                hanBreaks = hanWordBreaks(text);
                hanChecked = true;
            }
            if (!hanBreaks.value(at))
                continue;
        }
        out << at;
    }
    return out;
}

QStringList lines(const QString &text, const QFont &font, int width)
{
    if (text.isEmpty())
        return {QString()};
    const QFontMetrics metrics(font);
    const int room = std::max(1, width);
    const auto fits = [&](const QString &piece) { return metrics.horizontalAdvance(withoutTrailingSpaces(piece)) <= room; };
    // The pieces between the places a line may end, filled into lines as a reader fills them.
    QStringList pieces;
    int start = 0;
    for (int at : breakPositions(text)) {
        pieces << text.mid(start, at - start);
        start = at;
    }
    pieces << text.mid(start);
    QStringList out;
    QString line;
    for (const QString &piece : pieces) {
        if (line.isEmpty() || fits(line + piece)) {
            line += piece;
        } else {
            out << line;
            line = piece;
        }
        // A word wider than the room alone is broken inside it, at the last character that fits.
        while (line.size() > 1 && !fits(line)) {
            int keep = line.size() - 1;
            while (keep > 1 && !fits(line.left(keep)))
                --keep;
            if (keep < line.size() && line.at(keep).isLowSurrogate())
                --keep;
            keep = std::max(1, keep);
            out << line.left(keep);
            line = line.mid(keep);
        }
    }
    out << line;
    return out;
}

int leastWidth(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    int start = 0;
    for (int at : breakPositions(text)) {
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
