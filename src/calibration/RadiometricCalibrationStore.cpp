/*
 * Manages calibration folders on disk and turns their per-device files into one wavelength and
 * coefficient series. An import clears the loaded maps, reads a file for each device into them
 * and, if none failed, joins the maps' points at the splice bounds. The join works from those maps
 * alone, so it can be repeated with other bounds without reading the files again. Names are
 * checked against the directory before a folder is removed.
 */
#include "calibration/RadiometricCalibrationStore.h"
#include "app/RegularFileReading.h"

#include "app/ConfigManager.h"
#include "app/FileUtilities.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "calibration/TwoLampCalibration.h"
#include "app/WorkbenchCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The upper bound of the last device's points.
constexpr double UpperBoundNm = 3000.0;
// 64 MiB, the bound passed to the read so that an oversized file is not taken into memory whole.
constexpr qint64 CoefficientFileLimit = 64 * 1024 * 1024;

bool hasControlCharacter(const QString &name)
{
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// The entry named lies directly inside dir, also when a link would point elsewhere.
bool staysInside(const QString &dir, const QString &name)
{
    // The canonical path resolves links in dir itself, so both sides of the last comparison are in
    // the same form. It is empty when dir does not exist, and then no name is accepted.
    const QString base = QFileInfo(dir).canonicalFilePath();
    if (base.isEmpty())
        return false;
    // A link is refused before anything is resolved, because its canonical path would be that of
    // its target.
    const QFileInfo entry(QDir(dir).filePath(name));
    if (entry.isSymLink())
        return false;
    // An entry that does not exist yet has no canonical path, so a new name is compared by its
    // cleaned absolute path instead.
    if (!entry.exists())
        return QDir::cleanPath(entry.absolutePath()) == QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    return QFileInfo(entry.canonicalFilePath()).absolutePath() == base;
}
}

bool RadiometricCalibrationStore::isAcceptableName(const QString &name, const QString &dir)
{
    // The cheap checks on the text come first; the file system is asked only about names that pass
    // them.
    if (!isValidFileName(name) || name == "." || name == ".." || hasControlCharacter(name))
        return false;
    return staysInside(dir, name);
}

QStringList RadiometricCalibrationStore::listCalibrations(const QString &dir)
{
    const QDir folder(dir);
    if (!folder.exists())
        return {};
    return folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

bool RadiometricCalibrationStore::removeCalibration(const QString &dir, const QString &name)
{
    // Only a calibration folder itself goes, never the directory or anything beside it.
    if (!isAcceptableName(name, dir))
        return false;
    return removeDirectoryRecursively(QDir(dir).filePath(name));
}

bool RadiometricCalibrationStore::readCoefficientFile(const QString &path, QVector<double> &wavelengths,
                                                      QVector<double> &coefficients)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly))
        return false;
    // Numbers are ASCII: the lines are split as bytes, and read in the C locale.
    const QList<QByteArray> lines = readAtMost(file, CoefficientFileLimit).split('\n');
    // Starts at 1 to skip the header. Lines without exactly one comma, such as the empty piece
    // after a final newline, are passed over, so the two vectors grow together.
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const int comma = line.indexOf(',');
        if (comma < 0 || line.indexOf(',', comma + 1) >= 0)
            continue;
        // Trimming also removes the "\r" left by Windows line ends after the split at '\n'.
        wavelengths.append(line.left(comma).trimmed().toDouble());
        coefficients.append(line.mid(comma + 1).trimmed().toDouble());
    }
    return true;
}

RadiometricCalibrationStore::Joined
RadiometricCalibrationStore::joinLoadedCalibration(const QStringList &deviceKeys,
                                                   const QVector<double> &splicePoints) const
{
    Joined out;
    const int n = deviceKeys.size();
    // A single device ignores the splice points and the upper bound, so its points are kept to
    // both ends.
    if (n == 1) {
        out.wavelengths = loadedWavelengths.value(deviceKeys.first());
        out.coefficients = loadedCoefficients.value(deviceKeys.first());
        return out;
    }
    // n devices need n + 1 bounds, device g owning the range from bounds[g] to bounds[g + 1].
    // Splice points 200 and 600 for two devices give 200, 600, 3000: the first keeps points
    // between 200 and 600, the second those between 600 and 3000.
    QVector<double> bounds(n + 1);
    for (int i = 0; i < n; ++i)
        bounds[i] = splicePoints.value(i, 0.0);
    bounds[n] = UpperBoundNm;
    for (int g = 0; g < n; ++g) {
        const QVector<double> wl = loadedWavelengths.value(deviceKeys[g]);
        const QVector<double> co = loadedCoefficients.value(deviceKeys[g]);
        for (int j = 0; j < wl.size() && j < co.size(); ++j) {
            // Both comparisons are strict, so a point exactly on a bound belongs to neither
            // neighbour and no wavelength is taken twice at a splice.
            if (bounds[g] < wl[j] && wl[j] < bounds[g + 1]) {
                out.wavelengths.append(wl[j]);
                out.coefficients.append(co[j]);
            }
        }
    }
    return out;
}

QVector<double> RadiometricCalibrationStore::storedBounds(int deviceCount)
{
    QVector<double> points;
    ConfigManager *store = ConfigManager::getInstance();
    for (int i = 0; i < deviceCount; ++i)
        points.append(store->getSplicePoint(i));
    return points;
}

RadiometricCalibrationStore::ImportResult
RadiometricCalibrationStore::importCalibration(const QString &folder, const QStringList &deviceKeys,
                                               const QVector<double> &splicePoints)
{
    ImportResult result;
    // Cleared before the empty-list check, so points of an earlier import never survive, not even
    // when the outcome is NoDevices.
    loadedWavelengths.clear();
    loadedCoefficients.clear();
    if (deviceKeys.isEmpty())
        return result;
    QStringList missing;
    QStringList unreadable;
    // The loop goes on after a failure so that failedDevices can name each device concerned, not
    // just the first.
    for (const QString &key : deviceKeys) {
        const QString path = folder + '/' + TwoLampCalibration::coefficientFileName(key);
        if (!QFileInfo::exists(path)) {
            missing << key;
            continue;
        }
        // Fresh vectors for each device, since readCoefficientFile appends to what it is given.
        QVector<double> wl;
        QVector<double> co;
        if (!readCoefficientFile(path, wl, co)) {
            unreadable << key;
            continue;
        }
        loadedWavelengths.insert(key, wl);
        loadedCoefficients.insert(key, co);
    }
    // Missing files are reported ahead of unreadable ones; when both occur, failedDevices holds
    // only the missing devices.
    if (!missing.isEmpty()) {
        result.outcome = FileMissing;
        result.failedDevices = missing;
        return result;
    }
    if (!unreadable.isEmpty()) {
        // A calibration that covers only some devices would be installed as if it were whole.
        result.outcome = FileUnreadable;
        result.failedDevices = unreadable;
        return result;
    }
    result.outcome = Imported;
    result.joined = joinLoadedCalibration(deviceKeys, splicePoints);
    return result;
}

// Outside independent mode a built group is returned as it is, even if empty; a null group falls
// through to the selected device.
QStringList RadiometricCalibrationStore::devicesInUse(const QString &selectedDevice, const QStringList *synchronisedKeys)
{
    // Working independently, only the selected spectrometer measures; its calibration stands alone.
    if (ConfigManager::getInstance()->getSpecParallelMode() != SyncIndependent)
        if (synchronisedKeys)
            return *synchronisedKeys;
    if (selectedDevice.isEmpty())
        return {};
    return {selectedDevice};
}
