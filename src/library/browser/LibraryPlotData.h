#pragma once

#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"

#include <QByteArray>
#include <QColor>
#include <QVariantMap>
#include <QVector>

#include <functional>

// The numbers behind the library browser's plots and its copy of a library spectrum into the
// records. Library arrays are byte arrays of host-order doubles; a count larger than the bytes
// hold is padded with 0 and bytes are never read past their end.
namespace LibraryPlotData {

// The fixed excitation of the browser's plots: 785 nm, as the wavenumber 1e7 / 785 cm-1.
constexpr double excitationWavenumber = 10000000.0 / 785.0;

// count values of the bytes (all of them for count < 0), 0 where the bytes end first.
QVector<double> doubles(const QByteArray &bytes, int count = -1);

// The x and y one record is drawn with for the plots' x unit (0 pixel, 1 wavelength, 2 Raman
// shift, 3 wavenumber) from its processed arrays ("prewavelength"/"preintensity", shifts) or its
// measured ones ("orgwavelength"/"orgintensity", wavelengths); false when either comes out empty.
bool recordCurve(const QVariantMap &record, int axisType, bool processed, QVector<double> *x, QVector<double> *y);
// The processed arrays cut or padded to "prelength" values.
void processedCurve(const QVariantMap &record, QVector<double> *x, QVector<double> *y);
// The curve of a record in the network library's own keys ("ramanlength", "ramanshift",
// "ramanspec", "pixelnumber", "wavelength", "intensity").
void networkCurve(const QVariantMap &record, int axisType, QVector<double> *x, QVector<double> *y);
// The x axis range of a drawn curve: 10 beyond its first and last value.
void xRange(const QVector<double> &x, double *lower, double *upper);

// A library spectrum as a spectrum record: its processed arrays (Raman shifts x, intensities y,
// "prelength" values) as an imported Raman-shift file gets them: wavelengths λ = convert(x, 1),
// wavenumbers convert(λ, 3), the dark arrays zero. convert is the workbench's axis conversion
// (FileReaderManager::convertXAxis: 1 shift → wavelength, 3 wavelength ↔ wavenumber).
struct Transfer
{
    SpectrumArraySet arrays;
    SpectrumRecord record;
};
using AxisConversion = std::function<QVector<double>(const QVector<double> &, int)>;
Transfer transfer(const QVariantMap &library, const AxisConversion &convert, const QColor &colour);

} // namespace LibraryPlotData
