/*
 * Builds the texts and the head record that accompany a scan's points, from nothing but the
 * arguments, without touching the disk.
 */
#include "imaging/scan/GridScanFiles.h"

namespace GridScan {

SpectrumRecord groupRecord(const QString &groupName, const QString &scanTime, int laserLevel, quint64 integrationUs,
                           const QUuid &groupId)
{
    SpectrumRecord r;
    r[RecordKey::Name] = groupName + scanTime;
    r[RecordKey::LaserLevel] = QString::number(laserLevel);
    // Integer division drops the part below a millisecond, so 1500 µs is stored as "1" and 900 µs
    // as "0".
    r[RecordKey::IntgrTime] = QString::number(integrationUs / 1000);
    r[RecordKey::GroupId] = groupId;
    // The head record carries the group id as its own id too; HyperspectralMap::buildMap relies on
    // this equality to leave it out of the points.
    r[RecordKey::Id] = groupId;
    return r;
}

QString scanFilePath(const QString &folder, const QString &scanTime)
{
    return folder + QStringLiteral("/ALL_") + scanTime + QStringLiteral(".mic");
}

QString scanFileHeader(const QString &countXText, const QString &countYText, int xAxisType)
{
    return QStringLiteral("##ROW:") + countXText + QLatin1Char('\n') + QStringLiteral("##COLUMN:") + countYText
           + QLatin1Char('\n') + (xAxisType == 2 ? QStringLiteral("##X_AXIS:RAMAN") : QStringLiteral("##X_AXIS:WAVELENGTH"))
           + QLatin1Char('\n') + QStringLiteral("##BEGIN\n");
}

QString remoteScanFolder(const QString &applicationFolder, const QDateTime &start)
{
    return applicationFolder + QStringLiteral("/remoteScan/") + start.toString(QStringLiteral("yyyyMMdd-hhmmss"));
}

} // namespace GridScan
