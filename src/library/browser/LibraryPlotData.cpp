/*
 * Turns the byte arrays stored in library records into curves for plotting, export and transfer.
 * The stored arrays are all read through doubles(), which settles their length; the curve
 * functions choose the record's keys and, where axisType is given, the x axis. Nothing is kept
 * between calls, and the pointers for results must not be null. transfer() fills a complete array
 * set and record from the one processed curve.
 */
#include "library/browser/LibraryPlotData.h"

#include <QString>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace LibraryPlotData {

// A negative count takes all whole values; otherwise the result has exactly count values, cut
// short or filled up with zeros. 20 bytes hold 2 doubles: count 4 gives those and two zeros, count
// 1 only the first.
QVector<double> doubles(const QByteArray &bytes, int count)
{
    const int available = bytes.size() / int(sizeof(double));
    const int n = count < 0 ? available : count;
    QVector<double> out(n, 0.0);
    const int copied = std::min(n, available);
    if (copied > 0)
        std::memcpy(out.data(), bytes.constData(), std::size_t(copied) * sizeof(double));
    return out;
}

namespace {

QVector<double> indexAxis(int n)
{
    QVector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = i;
    return x;
}

} // namespace

bool recordCurve(const QVariantMap &record, int axisType, bool processed, QVector<double> *x, QVector<double> *y)
{
    const QVector<double> storedX = doubles(record.value(processed ? "prewavelength" : "orgwavelength").toByteArray());
    QVector<double> intensity = doubles(record.value(processed ? "preintensity" : "orgintensity").toByteArray());
    // Setting 3 draws as 1 for the processed arrays and as the index for the measured ones.
    const bool fromStored = axisType == 1 || axisType == 2 || (axisType == 3 && processed);
    QVector<double> outX;
    if (fromStored) {
        const int n = std::min(storedX.size(), intensity.size());
        intensity.resize(n);
        outX.resize(n);
        for (int i = 0; i < n; ++i) {
            // The processed x is a Raman shift and the measured x a wavelength, so each is
            // converted only when the other is asked for. With an excitation wavenumber of, say,
            // 12500, a shift of 2500 gives 10000000 / 10000 = 1000, and a wavelength of 1000 gives
            // 12500 - 10000 = 2500 back.
            const double v = storedX[i];
            if (axisType == 2)
                outX[i] = processed ? v : excitationWavenumber - 10000000.0 / v;
            else
                outX[i] = processed ? 10000000.0 / (excitationWavenumber - v) : v;
        }
    } else {
        outX = indexAxis(intensity.size());
    }
    *x = outX;
    *y = intensity;
    return !x->isEmpty() && !y->isEmpty();
}

void processedCurve(const QVariantMap &record, QVector<double> *x, QVector<double> *y)
{
    // The floor of 0 is needed because doubles() takes a negative count as a request for all
    // values.
    const int n = std::max(0, record.value("prelength").toInt());
    *x = doubles(record.value("prewavelength").toByteArray(), n);
    *y = doubles(record.value("preintensity").toByteArray(), n);
}

void networkCurve(const QVariantMap &record, int axisType, QVector<double> *x, QVector<double> *y)
{
    if (axisType == 2) {
        const int n = std::max(0, record.value("ramanlength").toInt());
        *x = doubles(record.value("ramanshift").toByteArray(), n);
        *y = doubles(record.value("ramanspec").toByteArray(), n);
        return;
    }
    const int n = std::max(0, record.value("pixelnumber").toInt());
    *y = doubles(record.value("intensity").toByteArray(), n);
    *x = axisType == 1 || axisType == 3 ? doubles(record.value("wavelength").toByteArray(), n) : indexAxis(n);
}

// Takes the two ends of the array as its extremes, so x has to be in rising order: 400 to 900
// gives 390 to 910.
void xRange(const QVector<double> &x, double *lower, double *upper)
{
    *lower = x.isEmpty() ? 0.0 : x.first() - 10.0;
    *upper = x.isEmpty() ? 0.0 : x.last() + 10.0;
}

Transfer transfer(const QVariantMap &library, const AxisConversion &convert, const QColor &colour)
{
    QVector<double> x, y;
    processedCurve(library, &x, &y);
    const QVector<double> z(x.size(), 0.0);
    // The second conversion works on the result of the first, so their order is fixed. Without a
    // converter both axes are zeros, as many as x has values.
    const QVector<double> wavelengths = convert ? convert(x, 1) : QVector<double>(x.size(), 0.0);
    const QVector<double> wavenumbers = convert ? convert(wavelengths, 3) : QVector<double>(x.size(), 0.0);

    Transfer t;
    SpectrumArraySet &a = t.arrays;
    a.wavenumbers = wavenumbers;
    a.processedWavenumbers = wavenumbers;
    a.wavelengths = wavelengths;
    a.ramanShifts = x;
    // Zeros take the place of a dark spectrum, which keeps raw minus dark equal to the
    // dark-subtracted curve.
    a.darkSpectra = z;
    a.rawSpectra = y;
    a.darkSubtractedSpectra = y;
    a.processedWavelengths = wavelengths;
    a.processedRamanShifts = x;
    a.resampledDarkSpectra = z;
    a.resampledSpectra = y;
    a.processedSpectra = y;

    SpectrumRecord &r = t.record;
    r[RecordKey::ImportedFilePath] = QString();
    r[RecordKey::Name] = library.value("name").toString();
    r[RecordKey::PlotColor] = colour;
    r[RecordKey::Id] = QUuid::createUuid();
    r[RecordKey::AverageNumber] = QStringLiteral("0");
    for (const char *key : {RecordKey::LaserLength, RecordKey::LaserLevel, RecordKey::IntgrTime, RecordKey::ModifyDate,
                            RecordKey::CreateDate, RecordKey::Version})
        r[QString::fromLatin1(key)] = QString();
    r[RecordKey::OffDark] = QVariant::fromValue(y);
    return t;
}

} // namespace LibraryPlotData
