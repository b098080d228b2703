/*
 * Decides whether a list can be drawn under a plot's axis, converting its values where the two
 * forms allow it. ofView gives the quantity of a view, and drawnOn asks sameAxis before it tries a
 * conversion in place.
 */
#include "records/ShownQuantity.h"

#include "app/WorkbenchCodes.h"

#include <cmath>
#include <limits>

namespace ShownQuantity {

namespace {
using YUnit = SpectrumFileHeader::YUnit;

bool onIntensityAxis(const ListQuantity &q)
{
    return q.unit == YUnit::Counts || q.unit == YUnit::Intensity || (q.unit == YUnit::Arbitrary && q.word.isEmpty());
}
} // namespace

ListQuantity ofView(int dataKind, int runningMode, bool absorbance)
{
    if (dataKind == RecordQuantity::RawList || dataKind == RecordQuantity::DarkSubtractedList)
        return ListQuantity();
    return RecordQuantity::ofRunningMode(runningMode, absorbance);
}

bool sameAxis(const ListQuantity &a, const ListQuantity &b)
{
    // Settled before the units are compared, because counts and intensities differ in unit yet
    // share an axis.
    if (onIntensityAxis(a) || onIntensityAxis(b))
        return onIntensityAxis(a) && onIntensityAxis(b);
    if (a.unit != b.unit)
        return false;
    return a.word.compare(b.word, Qt::CaseInsensitive) == 0;
}

bool drawnOn(const ListQuantity &list, const ListQuantity &axis, QVector<double> &values)
{
    if (sameAxis(list, axis))
        return true;
    // A transmittance of 10 becomes absorbance 1, and below an absorbance of 2 becomes 1 %. When
    // false is returned the values are untouched.
    if (list.unit == YUnit::Transmittance && axis.unit == YUnit::Absorbance) {
        for (double &v : values)
            v = v > 0.0 ? -std::log10(v / 100.0) : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (list.unit == YUnit::Absorbance && axis.unit == YUnit::Transmittance) {
        for (double &v : values)
            v = 100.0 * std::pow(10.0, -v);
        return true;
    }
    return false;
}

bool hasRamanShifts(const SpectrumRecord &record)
{
    // A record without the key gives an empty text, which is not "-", and so counts as having
    // shifts.
    return record.value(RecordKey::LaserLength).toString().trimmed() != QLatin1String("-");
}

} // namespace ShownQuantity
