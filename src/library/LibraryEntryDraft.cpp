/*
 * Turns the form, the measured arrays and the peak table into the one record a library stores. The
 * functions keep no state: peak positions are completed and rows dropped by separate calls, and
 * buildRecord takes the resulting peaks as given. It writes each stored array twice, as a
 * big-endian blob and as text, from the same source, so the two forms agree.
 */
#include "library/LibraryEntryDraft.h"

#include "library/DbSQLiteHelper.h"
#include "library/LibraryRecords.h"
#include "fileformats/VectorText.h"

#include <QStringList>

namespace {

// The overload follows the element type, because bytes are swapped in groups of 8 for doubles and
// of 4 for ints.
QByteArray storedBlob(const QVector<double> &values)
{
    return DbSQLiteHelper::swapDoubleBytes(LibraryRecords::arrayBytes(values));
}

QByteArray storedBlob(const QVector<int> &values)
{
    return DbSQLiteHelper::swapInt32Bytes(LibraryRecords::arrayBytes(values));
}

} // namespace

double LibraryEntryDraft::snapLaserWavelength(double nm)
{
    // Both bounds are exclusive: 784.6 becomes 785, while 780 and 790 pass through unchanged.
    if (nm > 780.0 && nm < 790.0)
        return 785.0;
    if (nm > 525.0 && nm < 535.0)
        return 532.0;
    return nm;
}

QString LibraryEntryDraft::remarks(const LibraryEntryForm &form)
{
    // The labels go through tr, so the stored text is in the interface language in use when the
    // record is built.
    return QStringList{form.flammable ? tr("可燃烧:是") : tr("可燃烧:否"),
                       form.photobleaching ? tr("光漂白:是") : tr("光漂白:否"),
                       tr("测试条件:") + form.testCondition, tr("拉曼特性:") + form.ramanProperty}
        .join(QLatin1Char(','));
}

QString LibraryEntryDraft::positionText(double value)
{
    return QString::number(value, 'f', 3);
}

QString LibraryEntryDraft::intensityText(double value)
{
    return QString::number(value, 'g', 6);
}

QVector<LibraryEntryPeak> LibraryEntryDraft::completePositions(QVector<LibraryEntryPeak> peaks,
                                                               const AxisConversion &convert)
{
    // Gathered first, so the conversion (which warns once when it has no excitation wavelength)
    // runs at most once per direction.
    QVector<int> needShift, needWavelength;
    // Each value list runs parallel to its index list, so result k belongs to peak needShift[k] or
    // needWavelength[k].
    QVector<double> wavelengths, shifts;
    for (int i = 0; i < peaks.size(); ++i) {
        // Zero means a missing position, and the shift is tested first. Of the peaks (shift 0,
        // wavelength 850), (1000, 0) and (0, 0), the first is queued for a shift, the second for a
        // wavelength and the third for neither.
        if (peaks[i].ramanShift != 0.0) {
            needWavelength << i;
            shifts << peaks[i].ramanShift;
        } else if (peaks[i].wavelength != 0.0) {
            needShift << i;
            wavelengths << peaks[i].wavelength;
        }
    }
    if (!needShift.isEmpty()) {
        const QVector<double> converted = convert(wavelengths, 2);
        // value(k) gives 0 when the conversion returns fewer values, so such a peak counts as
        // having no shift.
        for (int k = 0; k < needShift.size(); ++k)
            peaks[needShift[k]].ramanShift = converted.value(k);
    }
    if (!needWavelength.isEmpty()) {
        const QVector<double> converted = convert(shifts, 1);
        for (int k = 0; k < needWavelength.size(); ++k)
            peaks[needWavelength[k]].wavelength = converted.value(k);
    }
    return peaks;
}

QVector<int> LibraryEntryDraft::removalsKeeping(int rowCount, const QSet<int> &selectedRows)
{
    // The size so far is the number of rows already removed above this one. With 5 rows and rows 1
    // and 3 selected, rows 0, 2 and 4 give 0, 1, 2; removing at those positions in that order
    // leaves 1 and 3.
    QVector<int> removals;
    for (int row = 0; row < rowCount; ++row)
        if (!selectedRows.contains(row))
            removals << row - removals.size();
    return removals;
}

QVariantMap LibraryEntryDraft::buildRecord(const LibraryEntryForm &form, const LibraryEntrySpectrum &spectrum,
                                           const LibraryEntryPeaks &peaks, int categoryId,
                                           const QString &categoryName, double averaging, double laserWavelength,
                                           const QDateTime &modified, const QDateTime &created)
{
    const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    QVariantMap r;
    r["name"] = form.name;
    r["iupacname"] = form.chemicalName;
    r["cateid"] = categoryId;
    r["casno"] = form.casNumber;
    r["inchikey"] = QString();
    r["formula"] = form.formula;
    // Text that is no number counts 0.
    r["weight"] = form.weight.toDouble();
    r["average"] = averaging;
    r["laserlength"] = snapLaserWavelength(laserWavelength);
    r["laserlevel"] = form.laserLevel;
    r["intgrtime"] = form.integrationTime.toDouble();
    r["provider"] = QString();
    r["catename"] = categoryName;
    r["reserve1"] = remarks(form);
    // Lengths count elements, not bytes, and come from one array of each group; the arrays stored
    // beside it are expected to be equally long.
    r["orglength"] = spectrum.rawSpectrum.size();
    r["orgwavelength"] = storedBlob(spectrum.wavelengths);
    r["orgintensity"] = storedBlob(spectrum.rawSpectrum);
    r["prelength"] = spectrum.processedRamanShifts.size();
    r["prewavelength"] = storedBlob(spectrum.processedRamanShifts);
    r["preintensity"] = storedBlob(spectrum.processedSpectrum);
    r["peaklength"] = peaks.shifts.size();
    r["peakrshitidx"] = storedBlob(peaks.indices);
    r["peakintensity"] = storedBlob(peaks.intensities);
    r["peakshift"] = storedBlob(peaks.shifts);
    // The same arrays again as text, made from the host-order values and not from the swapped
    // blobs.
    r["wavelength"] = vectorDoubleToString(spectrum.wavelengths);
    r["intensity"] = vectorDoubleToString(spectrum.rawSpectrum);
    r["ramanshift"] = vectorDoubleToString(spectrum.processedRamanShifts);
    r["ramanspec"] = vectorDoubleToString(spectrum.processedSpectrum);
    r["peakindex"] = vectorIntToString(peaks.indices);
    r["peak_intensity"] = vectorDoubleToString(peaks.intensities);
    r["peak_shift"] = vectorDoubleToString(peaks.shifts);
    r["comment"] = QString();
    r["modifydate"] = modified.toString(timeFormat);
    r["createdate"] = created.toString(timeFormat);
    // An empty field is stored as empty text, not as NULL (which a null QString binds as).
    for (auto it = r.begin(); it != r.end(); ++it)
        if (it.value().userType() == QMetaType::QString && it.value().toString().isNull())
            it.value() = QString(QLatin1String(""));
    return r;
}
