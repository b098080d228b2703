/*
 * Decides what quantity the numbers of a record's list stand for, and gives writers the live
 * record together with that answer. writtenKind picks the list for a writer, ofList reads the
 * record's metadata for that list, and followUpTitle can turn the result into a title. liveList
 * follows the first two steps for record 0 and adds the values and the unmeasured pixels. What
 * lasts between calls is kept in the record's map.
 */
#include "records/RecordQuantity.h"

#include "app/WorkbenchCodes.h"
#include "app/XRangeCrop.h"
#include "fileformats/DeclaredYUnit.h"
#include "records/DataSource.h"

#include <cmath>
#include <limits>

namespace RecordQuantity {

namespace {
using YUnit = SpectrumFileHeader::YUnit;

// Irradiance has no unit of its own among the file's words: it keeps its name.
const char *const irradianceWord = "IRRADIANCE";
} // namespace

QString measuredText(int runningMode, bool absorbance)
{
    const ListQuantity q = ofRunningMode(runningMode, absorbance);
    // The word goes first: irradiance is an arbitrary unit plus a word, and the unit's text alone
    // would lose it.
    return q.word.isEmpty() ? DeclaredYUnit::recordText(q.unit) : q.word;
}

bool ofText(const QString &text, ListQuantity *quantity)
{
    // Trims the ends and collapses inner spaces, so "  Log   (1/R) " is kept as "Log (1/R)" and a
    // blank text names nothing.
    const QString word = text.simplified();
    if (word.isEmpty())
        return false;
    ListQuantity q;
    if (!DeclaredYUnit::ofText(word, &q.unit)) {
        // Has to be set here, as a default ListQuantity means counts.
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
        // The flag plays no part here: absorbance = false still gives absorbance.
        q.unit = YUnit::Absorbance;
        break;
    case RUNNING_MODE_REFLECTION:
        q.unit = YUnit::Reflectance;
        break;
    case RUNNING_MODE_RADIOMETRY:
    case RUNNING_MODE_LASER_GAUGE:
        q.unit = YUnit::Arbitrary;
        // followUpTitle recognises irradiance by comparing with this same constant.
        q.word = QString::fromLatin1(irradianceWord);
        break;
    default:
        // The spectrometer and Raman modes: the counts as the processing left them.
        q.unit = YUnit::Intensity;
        break;
    }
    return q;
}

const QVector<ListWriter> &listWriters()
{
    // Built once, on the first call. The compiler does not check it against the enum, so a new
    // writer has to be entered by hand.
    static const QVector<ListWriter> writers{
        ListWriter::RecordPage, ListWriter::ScanGroup, ListWriter::Automatic, ListWriter::Continuous,    ListWriter::Period,
        ListWriter::TimeSequence, ListWriter::ScanPoint, ListWriter::FastSave, ListWriter::SuperSpeed,
        ListWriter::ColourSide, ListWriter::LibraryExport, ListWriter::RemoteReply,
    };
    return writers;
}

const char *writerName(ListWriter writer)
{
    switch (writer) {
    case ListWriter::RecordPage:
        return "record-page";
    case ListWriter::ScanGroup:
        return "scan-group";
    case ListWriter::Automatic:
        return "automatic";
    case ListWriter::Continuous:
        return "continuous";
    case ListWriter::Period:
        return "period";
    case ListWriter::TimeSequence:
        return "time-sequence";
    case ListWriter::ScanPoint:
        return "scan-point";
    case ListWriter::FastSave:
        return "fast-save";
    case ListWriter::SuperSpeed:
        return "super-speed";
    case ListWriter::ColourSide:
        return "colour-side";
    case ListWriter::LibraryExport:
        return "library-export";
    case ListWriter::RemoteReply:
        return "remote-reply";
    }
    return "unknown";
}

int writtenKind(ListWriter writer, int displayKind)
{
    switch (writer) {
    case ListWriter::FastSave:
    case ListWriter::SuperSpeed:
    case ListWriter::RemoteReply:
        return RawList;
    case ListWriter::ColourSide:
        return ProcessedList;
    case ListWriter::LibraryExport:
        return -1;
    default:
        // Folds every kind other than 1 and 2 into processed, so 0 or -1 gives 3.
        return displayKind == RawList || displayKind == DarkSubtractedList ? displayKind : ProcessedList;
    }
}

ListQuantity asRead()
{
    ListQuantity q;
    q.unit = YUnit::Arbitrary;
    return q;
}

ListQuantity ofWritten(ListWriter writer, const SpectrumRecord &record, int displayKind)
{
    const int kind = writtenKind(writer, displayKind);
    // The -1 must stop here: ofList takes any kind but raw and dark-subtracted as processed and
    // would answer with the record's quantity.
    if (kind < 0)
        return asRead();
    return ofList(record, kind, ListQuantity());
}

WrittenList liveList(const DataSource &store, bool clip, double clipStart, double clipEnd)
{
    WrittenList list;
    if (store.isEmpty())
        return list;
    // One kind is settled first and used for x, y, quantity and marks alike, so that they describe
    // the same list.
    const int kind = writtenKind(ListWriter::Automatic, store.resolveKind(-1));
    list.present = true;
    list.xAxisType = store.xAxisType();
    list.x = store.xAxisAt(0, kind);
    list.y = store.yDataAt(0, kind);
    // A live record that keeps no quantity was stored without processing: its lists are counts.
    list.quantity = ofList(store.recordAt(0), kind, ListQuantity());
    // Cropped lists lose the pixel numbering: the marks go with the values first.
    const QVector<int> unmeasured = unmeasuredOf(store.recordAt(0), kind);
    if (clip && !unmeasured.isEmpty()) {
        // The marks travel through the crop as NaN values, on a copy of x because the real x is
        // still to be cropped below. What is NaN afterwards gives the new indices: if the crop
        // drops the first point, a mark on pixel 2 comes out as index 1.
        QVector<double> marked = markedValues(list.y, unmeasured);
        QVector<double> x = list.x;
        cropToXRange(x, marked, clipStart, clipEnd, x, marked);
        for (int i = 0; i < marked.size(); ++i)
            if (std::isnan(marked[i]))
                list.unmeasured.append(i);
    } else if (list.y.size() == list.x.size()) {
        // Uncropped pixel numbers hold as they are, but only if x and y pair up point by point;
        // with unequal lengths no pixel is marked.
        list.unmeasured = unmeasured;
    }
    if (clip)
        cropToXRange(list.x, list.y, clipStart, clipEnd, list.x, list.y);
    return list;
}

QVector<int> unmeasuredOf(const SpectrumRecord &record, int dataKind)
{
    QVector<int> pixels;
    if (dataKind == RawList || dataKind == DarkSubtractedList)
        return pixels;
    const QVariantList kept = record.value(RecordKey::Unmeasured).toList();
    pixels.reserve(kept.size());
    for (const QVariant &v : kept)
        pixels.append(v.toInt());
    return pixels;
}

void keepUnmeasured(SpectrumRecord &record, const QVector<int> &pixels)
{
    if (pixels.isEmpty()) {
        // Removing the key also clears marks left by an earlier call on the same record.
        record.remove(RecordKey::Unmeasured);
        return;
    }
    QVariantList kept;
    kept.reserve(pixels.size());
    for (int p : pixels)
        kept.append(p);
    record[RecordKey::Unmeasured] = kept;
}

QVector<double> markedValues(const QVector<double> &y, const QVector<int> &unmeasured)
{
    QVector<double> out = y;
    for (int p : unmeasured)
        if (p >= 0 && p < out.size())
            out[p] = std::numeric_limits<double>::quiet_NaN();
    return out;
}

QString followUpTitle(const ListQuantity &quantity)
{
    // Words come with the arbitrary unit, so testing the unit first would title them all
    // "Arbitrary Units".
    if (!quantity.word.isEmpty())
        return quantity.word == QLatin1String(irradianceWord) ? QStringLiteral("Irradiance") : quantity.word;
    switch (quantity.unit) {
    case YUnit::Counts:
    case YUnit::Intensity:
        return QStringLiteral("Count");
    case YUnit::Transmittance:
        return QStringLiteral("Transmittance(%)");
    case YUnit::Reflectance:
        return QStringLiteral("Reflectance(%)");
    case YUnit::Absorbance:
        return QStringLiteral("Absorbance");
    case YUnit::Arbitrary:
        break;
    }
    return QStringLiteral("Arbitrary Units");
}

ListQuantity ofList(const SpectrumRecord &record, int dataKind, const ListQuantity &unkept)
{
    const bool imported = !record.value(RecordKey::ImportedFilePath).toString().isEmpty();
    ListQuantity kept;
    const bool keeps = ofText(record.value(RecordKey::YUnit).toString(), &kept);
    // A file that named no quantity is as read in every mode: the running mode says nothing of it.
    if (imported)
        return keeps ? kept : asRead();
    if (dataKind == RawList || dataKind == DarkSubtractedList)
        return ListQuantity();
    return keeps ? kept : unkept;
}

} // namespace RecordQuantity
