/*
 * Turns a library record into the text of a file and puts that file on disk. localPoints() or
 * processedPoints() unpacks the stored arrays, csvText() formats them, and writeFile() stores the
 * bytes, while FileNames gives the records of one local export distinct paths. The only state kept
 * between calls is the set of names a FileNames object has handed out.
 */
#include "library/browser/LibraryExport.h"

#include "library/browser/LibraryPlotData.h"
#include "app/ReplacementFile.h"
#include "app/SafeNames.h"

#include <QFile>

#include <algorithm>
#include <string>

namespace LibraryExport {

QByteArray csvText(const QVector<double> &x, const QVector<double> &y, bool local)
{
    // QString::number is locale-independent: a point and 'g' with 6 digits, as Python's '%g'.
    QByteArray text;
    if (local)
        text += QString::fromUtf8("波长,强度\n").toUtf8();
    const int n = std::min(x.size(), y.size());
    for (int k = 0; k < n; ++k) {
        // Six significant digits: 0.1234567 is written as 0.123457 and 1234567 as 1.23457e+06.
        text += QString::number(x[k], 'g', 6).toLatin1();
        text += ',';
        text += QString::number(y[k], 'g', 6).toLatin1();
        text += '\n';
    }
    if (local)
        text += '\n';
    return text;
}

bool localPoints(const QVariantMap &record, QVector<double> *x, QVector<double> *y)
{
    int n = record.value("orglength").toInt();
    if (n >= 1) {
        *x = LibraryPlotData::doubles(record.value("orgwavelength").toByteArray(), n);
        *y = LibraryPlotData::doubles(record.value("orgintensity").toByteArray(), n);
        return true;
    }
    n = record.value("prelength").toInt();
    if (n < 1)
        return false;
    *x = LibraryPlotData::doubles(record.value("prewavelength").toByteArray(), n);
    *y = LibraryPlotData::doubles(record.value("preintensity").toByteArray(), n);
    return true;
}

void processedPoints(const QVariantMap &record, QVector<double> *x, QVector<double> *y)
{
    LibraryPlotData::processedCurve(record, x, y);
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    std::string why;
    const bool ok = ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), bytes.constData(),
                                                std::size_t(bytes.size()), &why);
    if (!ok && error)
        *error = QString::fromStdString(why);
    return ok;
}

// Only the names given out by this object are compared, not the files already in the folder. The
// safe names a, a and a-2 become a, a-2 and a-2-2, since the loop tests each candidate again.
QString FileNames::pathFor(const QString &recordName)
{
    const QString safe = sanitizeFileName(recordName);
    QString name = safe;
    for (int k = 2; m_taken.contains(name); ++k)
        name = safe + "-" + QString::number(k);
    m_taken.insert(name);
    return m_folder.filePath(name);
}

} // namespace LibraryExport
