/*
 * Builds the text and names of the frame files from the values passed in, without touching the
 * disk or keeping state. The one-file layout takes singleFileHeader once and a singleFileRow per
 * frame, while separateFileText makes the whole file of one frame, named by separateFileName. Both
 * layouts ask subtracts whether to take off the background, so they treat one of the wrong length
 * alike.
 */
#include "acquisition/FastsaveText.h"

#include "app/AppendFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace FastsaveText {

QString xAxisCaption(int xAxisType, int language)
{
    const bool english = language == 3;
    switch (xAxisType) {
    case 0:
        return english ? QStringLiteral("Pixel") : QCoreApplication::translate("Fastsave", "像素");
    case 2:
        return english ? QStringLiteral("Raman Shift") : QCoreApplication::translate("Fastsave", "拉曼位移");
    case 3:
        return english ? QStringLiteral("Wavenumber") : QCoreApplication::translate("Fastsave", "波数");
    default:
        return english ? QStringLiteral("Wavelength") : QCoreApplication::translate("Fastsave", "波长");
    }
}

bool tooManyZeros(const QVector<double> &frame)
{
    int zeros = 0;
    for (double v : frame)
        if (v == 0.0 && ++zeros > 10)
            return true;
    return false;
}

bool subtracts(const QVector<double> &frame, const QVector<double> &background, bool subtract)
{
    // The length check also keeps the callers' background[k] within bounds; with a background of
    // another length the raw values are written.
    return subtract && background.size() == frame.size();
}

QByteArray singleFileHeader(const QString &caption, const QVector<double> &x)
{
    QByteArray out = caption.toUtf8();
    out.reserve(out.size() + 12 * x.size() + 2);
    out.append(',');
    for (double v : x) {
        appendGeneral6(out, v);
        out.append(',');
    }
    out.append('\n');
    return out;
}

QByteArray singleFileRow(qint64 stampMs, int sequence, const QVector<double> &frame,
                         const QVector<double> &background, bool subtract)
{
    // A stamp at 13:05:09 local time with sequence 7 opens the row with 13:05:09_7 and a comma.
    QByteArray out = QDateTime::fromMSecsSinceEpoch(stampMs).toString(QStringLiteral("hh:mm:ss_")).toLatin1();
    out.reserve(out.size() + 12 * frame.size() + 16);
    out.append(QByteArray::number(sequence));
    out.append(',');
    const bool minus = subtracts(frame, background, subtract);
    for (int k = 0; k < frame.size(); ++k) {
        appendGeneral6(out, minus ? frame[k] - background[k] : frame[k]);
        out.append(',');
    }
    out.append('\n');
    return out;
}

QByteArray separateFileText(const QString &caption, const QVector<double> &x, const QVector<double> &frame,
                            const QVector<double> &background, bool subtract, const QString &quantity)
{
    QByteArray out = caption.toUtf8();
    // The shorter length bounds both lookups: with 3 x values and 5 pixels, 3 lines are written.
    const int n = std::min(x.size(), frame.size());
    out.reserve(out.size() + 24 * n + 8);
    out.append(',');
    out.append(quantity.toUtf8());
    out.append('\n');
    const bool minus = subtracts(frame, background, subtract);
    for (int k = 0; k < n; ++k) {
        appendGeneral6(out, x[k]);
        out.append(',');
        appendGeneral6(out, minus ? frame[k] - background[k] : frame[k]);
        out.append('\n');
    }
    return out;
}

QString separateFileName(const QString &basePath, const QString &folder, int sequence)
{
    const QFileInfo info(basePath);
    // Only the last dot splits off the suffix, so base path run.a.csv with sequence 3 gives
    // run.a_3.csv.
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    if (base.isEmpty() || suffix.isEmpty())
        return QString();
    // Joined piece by piece: a "%" in a folder name must not be taken for a place holder.
    return folder + '/' + base + '_' + QString::number(sequence) + '.' + suffix;
}

} // namespace FastsaveText
