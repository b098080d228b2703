#include "records/RecordQuantity.h"

#include "app/WorkbenchCodes.h"
#include "fileformats/DeclaredYUnit.h"

namespace RecordQuantity {

namespace {
using YUnit = SpectrumFileHeader::YUnit;

// Irradiance has no unit of its own among the file's words: it keeps its name.
const char *const irradianceWord = "IRRADIANCE";
} // namespace

QString measuredText(int runningMode, bool absorbance)
{
    const ListQuantity q = ofRunningMode(runningMode, absorbance);
    return q.word.isEmpty() ? DeclaredYUnit::recordText(q.unit) : q.word;
}

bool ofText(const QString &text, ListQuantity *quantity)
{
    const QString word = text.simplified();
    if (word.isEmpty())
        return false;
    ListQuantity q;
    if (!DeclaredYUnit::ofText(word, &q.unit)) {
        q.unit = YUnit::Arbitrary;
        q.word = word;
    }
    if (quantity)
        *quantity = q;
    return true;
}

ListQuantity ofRunningMode(int runningMode, bool absorbance)
{
    ListQuantity q;
    switch (runningMode) {
    case RUNNING_MODE_TRANSMISSION:
    case RUNNING_MODE_ABSORBANCE:
        q.unit = absorbance ? YUnit::Absorbance : YUnit::Transmittance;
        break;
    case RUNNING_MODE_CONCENTRATION:
        q.unit = YUnit::Absorbance;
        break;
    case RUNNING_MODE_REFLECTION:
        q.unit = YUnit::Reflectance;
        break;
    case RUNNING_MODE_RADIOMETRY:
    case RUNNING_MODE_LASER_GAUGE:
        q.unit = YUnit::Arbitrary;
        q.word = QString::fromLatin1(irradianceWord);
        break;
    default:
        // The spectrometer and Raman modes: the counts as the processing left them.
        q.unit = YUnit::Intensity;
        break;
    }
    return q;
}

ListQuantity ofList(const SpectrumRecord &record, int dataKind, const ListQuantity &unkept)
{
    const bool imported = !record.value(RecordKey::ImportedFilePath).toString().isEmpty();
    ListQuantity kept;
    const bool keeps = ofText(record.value(RecordKey::YUnit).toString(), &kept);
    if (imported)
        return keeps ? kept : unkept;
    if (dataKind == RawList || dataKind == DarkSubtractedList)
        return ListQuantity();
    return keeps ? kept : unkept;
}

} // namespace RecordQuantity
