#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>

// The texts and choices of the add-to-library form, as typed.
struct LibraryEntryForm
{
    QString name;
    QString chemicalName;
    QString casNumber;
    QString formula;
    QString weight;
    QString integrationTime;
    QString laserLevel;
    QString testCondition;
    QString ramanProperty;
    // The boxes "易燃烧" and "光漂白" on "是".
    bool flammable = false;
    bool photobleaching = false;
};

// The ten arrays of the record that becomes the entry (elements 3 to 12 of its array set).
struct LibraryEntrySpectrum
{
    QVector<double> wavelengths;            // acquisition axis in nm: stored
    QVector<double> ramanShifts;            // acquisition axis in cm-1: drawn with the raw spectrum
    QVector<double> darkSpectrum;           // kept, not used
    QVector<double> rawSpectrum;            // drawn and stored
    QVector<double> darkSubtractedSpectrum; // kept, not used
    QVector<double> processedWavelengths;   // peak search x unless the plots show Raman shifts
    QVector<double> processedRamanShifts;   // drawn, stored, peak search x on Raman-shift plots
    QVector<double> resampledDarkSpectrum;  // kept, not used
    QVector<double> resampledSpectrum;      // kept, not used
    QVector<double> processedSpectrum;      // drawn, searched for peaks, stored
};

// One peak as the table shows it, with its sample index in the processed arrays.
struct LibraryEntryPeak
{
    double ramanShift = 0.0;
    double wavelength = 0.0;
    double intensity = 0.0;
    int index = 0;
};

// The peaks the entry is stored with: one value per table row, top to bottom.
struct LibraryEntryPeaks
{
    QVector<double> shifts;
    QVector<double> intensities;
    QVector<int> indices;
};

// How a measured spectrum becomes a new library entry: the peak table's positions and texts, and
// the record handed to the library. Nothing here reaches a library; the form's text checks are
// the shared ones of the input dialogs (LogWidget), made by the dialog.
class LibraryEntryDraft
{
    Q_DECLARE_TR_FUNCTIONS(LibraryEntryDraft)

public:
    // The usual excitation lines: strictly between 780 and 790 nm → 785, between 525 and 535 → 532.
    static double snapLaserWavelength(double nm);

    // "可燃烧:否,光漂白:否,测试条件:<text>,拉曼特性:<text>" with "是" for a box on "是".
    static QString remarks(const LibraryEntryForm &form);

    // The table texts: positions in fixed point with three decimals, intensities with six
    // significant digits.
    static QString positionText(double value);
    static QString intensityText(double value);

    // convert(values, 2) turns wavelengths into Raman shifts, convert(values, 1) Raman shifts into
    // wavelengths, with the excitation wavelength of the workbench.
    using AxisConversion = std::function<QVector<double>(const QVector<double> &, int)>;
    // The positions a peak finder left out, completed for Raman mode: a peak with a wavelength but
    // no shift gets its shift; a peak with a shift gets the wavelength of that shift (in place of
    // any it had); a peak with neither stays at 0. The conversion is asked only when needed.
    static QVector<LibraryEntryPeak> completePositions(QVector<LibraryEntryPeak> peaks, const AxisConversion &convert);

    // The rows to remove, in order, so that only the selected rows of a table of rowCount rows
    // stay: every unselected row in ascending order, each position already moved up by the
    // removals before it.
    static QVector<int> removalsKeeping(int rowCount, const QSet<int> &selectedRows);

    // The record for the library: the form, the category, the peaks, the device panel's averaging
    // count and excitation wavelength (snapped), the two times, the arrays as stored blobs
    // (big-endian) and as text lists for the network library.
    static QVariantMap buildRecord(const LibraryEntryForm &form, const LibraryEntrySpectrum &spectrum,
                                   const LibraryEntryPeaks &peaks, int categoryId, const QString &categoryName,
                                   double averaging, double laserWavelength, const QDateTime &modified,
                                   const QDateTime &created);
};
