#pragma once

#include "records/SpectrumRecord.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

// What a grid scan writes besides its points: the head record of the scan group, the scan file's
// name and header, and the folder of a scan run for a remote controller.
namespace GridScan {

// The group's head record: "name" = groupName (the translated "显微图谱") + scanTime, the laser
// level as text, the integration time in ms (µs / 1000), "groupid" and "id" both the group id.
SpectrumRecord groupRecord(const QString &groupName, const QString &scanTime, int laserLevel, quint64 integrationUs,
                           const QUuid &groupId);
// "<folder>/ALL_<scanTime>.mic".
QString scanFilePath(const QString &folder, const QString &scanTime);
// The four header lines, each ending "\n": "##ROW:" with the X count as typed, "##COLUMN:" with
// the Y count as typed, "##X_AXIS:RAMAN" for x-axis type 2 (else "##X_AXIS:WAVELENGTH"), "##BEGIN".
QString scanFileHeader(const QString &countXText, const QString &countYText, int xAxisType);
// A remote controller's scan gets a folder of its own below the program's "remoteScan" folder,
// named by its start; nothing already there is removed.
QString remoteScanFolder(const QString &applicationFolder, const QDateTime &start);

} // namespace GridScan
