/*
 * Formats per-pixel calibration lists as text, stores that text by replacing a whole file, and
 * parses such a file back into lists. On the way out, darkCalibrationText checks and formats,
 * writeDarkCalibrationTo makes the folder and replaces the file, and two thin wrappers feed it the
 * shared sweep results without a factor column. Those results are read without a lock, so the
 * wrappers must run after the sweep's worker has ended. On the way in, loadDarkCalibrationPath
 * fills four lists that have equal length.
 */
#include "acquisition/DarkCalibrationFile.h"
#include "app/RegularFileReading.h"

#include "app/AppPaths.h"
#include "app/ConfigManager.h"
#include "acquisition/DarkSweepResults.h"
#include "app/ReplacementFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <string>

namespace {
const QString kFileName = QStringLiteral("newdark.txt");

// %g with 6 significant digits, independent of the process locale.
void appendNumber(QByteArray &out, double v)
{
    // Six digits lose precision: 1234.5678 is stored as "1234.57", so a reloaded model can differ
    // slightly from the fitted one.
    out += QByteArray::number(v, 'g', 6);
}
} // namespace

int readDarkCalibrationPixelCount()
{
    QFile file(ConfigManager::getInstance()->getDeviceDir(QString()) + "/" + kFileName);
    if (!openRegularFile(file, QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QTextStream in(&file);
    in.setLocale(QLocale::c());
    int count = 0;
    in >> count;
    // An empty file or a first word that is not a number sets the status, which turns into 0. Text
    // after the number is not looked at: "2048 x" answers 2048 here, while loadDarkCalibrationPath
    // takes the whole line and gets 0.
    return in.status() == QTextStream::Ok ? count : 0;
}

QByteArray darkCalibrationText(const QVector<double> &slope, const QVector<double> &offset,
                               const QVector<double> &rSquared, const QVector<double> &factor, QString *error)
{
    const int n = slope.size();
    // The loop below indexes every list by the slope count, so the lengths must agree first. An
    // empty factor list is exempt because it selects the three-column form.
    if (offset.size() != n || rSquared.size() != n || (!factor.isEmpty() && factor.size() != n)) {
        if (error)
            *error = QStringLiteral("the calibration lists differ in length (%1 slopes, %2 offsets, %3 R², %4 factors)")
                         .arg(n).arg(offset.size()).arg(rSquared.size()).arg(factor.size());
        return QByteArray();
    }
    // With n = 0 the text is "0", not empty, so an empty result can only mean a length mismatch.
    // writeDarkCalibrationTo relies on this.
    QByteArray out = QByteArray::number(n);
    // An estimate of 12 bytes per number, not a limit: "-1.23457e-05" fills 12 before its
    // separator, and the array grows when needed.
    out.reserve(16 + n * (factor.isEmpty() ? 36 : 48));
    for (int i = 0; i < n; ++i) {
        out += '\n';
        // The column order must match the piece indexes in loadDarkCalibrationPath.
        appendNumber(out, slope[i]);
        out += ' ';
        appendNumber(out, offset[i]);
        out += ' ';
        appendNumber(out, rSquared[i]);
        if (!factor.isEmpty()) {
            out += ' ';
            appendNumber(out, factor[i]);
        }
    }
    return out;
}

bool writeDarkCalibrationTo(const QString &folder, const QVector<double> &slope, const QVector<double> &offset,
                            const QVector<double> &rSquared, const QVector<double> &factor, QString *error)
{
    const QByteArray text = darkCalibrationText(slope, offset, rSquared, factor, error);
    if (text.isEmpty())
        return false;
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    const QString path = QDir(folder).filePath(kFileName);
    std::string why;
    if (!ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), text.constData(), size_t(text.size()),
                                     &why)) {
        if (error)
            *error = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    return true;
}

bool writeDarkCalibrationFile(QString *error)
{
    const DarkSweepResults &r = darkSweepResults();
    return writeDarkCalibrationTo(ConfigManager::getInstance()->getDeviceDir(QString()), r.slopes, r.offsets,
                                  r.rSquared, QVector<double>(), error);
}

bool writeDarkCalibrationCopy(QString *error)
{
    const DarkSweepResults &r = darkSweepResults();
    return writeDarkCalibrationTo(AppPaths::applicationDir() + "/dark", r.slopes, r.offsets, r.rSquared,
                                  QVector<double>(), error);
}

QString darkCalibrationPath(const QString &key)
{
    return ConfigManager::getInstance()->getDeviceDir(key) + "/" + kFileName;
}

bool loadDarkCalibrationPath(const QString &path, int &pixelCount, QVector<double> &slope, QVector<double> &offset,
                             QVector<double> &rSquared, QVector<double> &factor)
{
    QFile file(path);
    // Both tests come before the lists are cleared, so a failed load leaves the caller's previous
    // model intact.
    if (!QFileInfo(path).isFile() || !openRegularFile(file, QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool ok = false;
    // The first line is consumed whatever it holds. If it is "0.5 100 0.99", the pixel count
    // becomes 0 and that row is not stored as a pixel.
    const int count = in.readLine().trimmed().toInt(&ok, 10);
    pixelCount = ok ? count : 0;
    slope.clear();
    offset.clear();
    rSquared.clear();
    factor.clear();

    // A piece that is not a number reads as 0 (toDouble answers 0 then).
    auto number = [](const QString &piece) { return piece.trimmed().toDouble(); };
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.contains(QLatin1Char(' ')))
            continue;
        // Every space counts as a separator: "1.5  200 0.99" with two spaces gives four pieces,
        // read as slope 1.5, offset 0, R² 200 and factor 0.99.
        const QStringList pieces = line.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        if (pieces.size() != 3 && pieces.size() != 4)
            continue;
        slope.append(number(pieces[0]));
        offset.append(number(pieces[1]));
        rSquared.append(number(pieces[2]));
        // The 1.0 keeps factor as long as the other lists, even when a file mixes rows of three
        // and four values.
        factor.append(pieces.size() == 4 ? number(pieces[3]) : 1.0);
    }
    return true;
}

bool loadDarkCalibrationFile(const QString &key, int &pixelCount, QVector<double> &slope, QVector<double> &offset,
                             QVector<double> &rSquared, QVector<double> &factor)
{
    return loadDarkCalibrationPath(darkCalibrationPath(key), pixelCount, slope, offset, rSquared, factor);
}
