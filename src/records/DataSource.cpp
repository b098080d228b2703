/*
 * Keeps each spectrum's arrays and its record together in one list entry, so edits, moves and
 * removals cannot separate them. A new frame first lands in a separate last-acquisition buffer
 * through setLastAcquisition, may then receive its extra facts, and enters the list only when it
 * is committed, replacing the entry with the same id or being appended. Changes to the list update
 * the data first and then emit a signal, mostly carrying the record's id because positions shift.
 * Readers pass a data kind and an axis unit, where -1 defers to the workbench while it exists, and
 * out-of-range indices give empty results.
 */
#include "records/DataSource.h"

#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <algorithm>

namespace {
// Kinds 1 and 2 select the acquisition axes and their own intensities; any other resolved kind
// falls through to processed data, so 3 is needed by name only as the fallback without a
// workbench.
constexpr int rawKind = 1;
constexpr int darkSubtractedKind = 2;
constexpr int processedKind = 3;
} // namespace

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{
}

// Only a guarded pointer to the workbench is kept, without ownership. It turns null when the
// workbench is destroyed, so the readers must test it on every use.
DataSource::DataSource(const WorkbenchState &workbench, QObject *parent)
    : QObject(parent), workbench(&workbench)
{
}


namespace {
QUuid idOf(const SpectrumRecord &record)
{
    // A record without an id, or with one that does not convert, yields the null QUuid. Such
    // records therefore compare equal to each other in every id search.
    return record.value(RecordKey::Id).toUuid();
}
} // namespace

void DataSource::append(const QVector<double> &wavenumbers, const QVector<double> &processedWavenumbers,
                        const QVector<double> &wavelengths, const QVector<double> &ramanShifts,
                        const QVector<double> &darkSpectra, const QVector<double> &rawSpectra,
                        const QVector<double> &darkSubtractedSpectra, const QVector<double> &processedWavelengths,
                        const QVector<double> &processedRamanShifts, const QVector<double> &resampledDarkSpectra,
                        const QVector<double> &resampledSpectra, const QVector<double> &processedSpectra,
                        const SpectrumRecord &record)
{
    // All twelve arrays have the same type, so the compiler cannot catch a swapped pair: the order
    // here must follow the member order of SpectrumArraySet.
    append(SpectrumArraySet{wavenumbers, processedWavenumbers, wavelengths, ramanShifts, darkSpectra, rawSpectra,
                            darkSubtractedSpectra, processedWavelengths, processedRamanShifts, resampledDarkSpectra,
                            resampledSpectra, processedSpectra},
           record);
}

void DataSource::append(const SpectrumArraySet &arrays, const SpectrumRecord &record)
{
    // The vectors are implicitly shared, so storing them copies no samples until one side is
    // written to.
    entries.append(Entry{arrays, record});
    emit recordAppended(idOf(record));
}

void DataSource::setLastAcquisition(QVector<double> wavenumbers, QVector<double> processedWavenumbers,
                                    QVector<double> wavelengths, QVector<double> ramanShifts,
                                    QVector<double> darkSpectra, QVector<double> rawSpectra,
                                    QVector<double> darkSubtractedSpectra, QVector<double> processedWavelengths,
                                    QVector<double> processedRamanShifts, QVector<double> resampledDarkSpectra,
                                    QVector<double> resampledSpectra, QVector<double> processedSpectra,
                                    SpectrumRecord record)
{
    setLastAcquisition(SpectrumArraySet{wavenumbers, processedWavenumbers, wavelengths, ramanShifts, darkSpectra,
                                        rawSpectra, darkSubtractedSpectra, processedWavelengths, processedRamanShifts,
                                        resampledDarkSpectra, resampledSpectra, processedSpectra},
                       record);
}

void DataSource::setLastAcquisition(const SpectrumArraySet &arrays, const SpectrumRecord &record)
{
    // Walking the member list treats all arrays alike, and each may have its own length, including
    // zero.
    for (auto member : SpectrumArraySet::members()) {
        const QVector<double> &source = arrays.*member;
        QVector<double> &target = lastArrays.*member;
        // resize keeps the capacity (and detaches from any list still sharing the old data), so the
        // copy below writes into the store's own buffer instead of sharing the caller's.
        target.resize(source.size());
        std::copy(source.cbegin(), source.cend(), target.begin());
    }
    lastRecord = record;
    // The facts belong to the previous frame and are reset before the signal, so a listener never
    // sees them paired with the new arrays. Calling setLastAcquisitionFacts before
    // setLastAcquisition would therefore lose its values.
    lastClipped.clear();
    lastQuantityCode = 0;
    lastLit = false;
    emit lastAcquisitionChanged();
}

void DataSource::setLastAcquisitionFacts(const QVector<int> &clippedPixels, int quantity, bool lit)
{
    lastClipped = clippedPixels;
    lastQuantityCode = quantity;
    lastLit = lit;
}

void DataSource::replaceFirstWithLastAcquisition()
{
    // The live record is found by its id, wherever removals, imports and moves have put it: a
    // position would name whatever record lies there now.
    const int live = indexOfLive();
    // commitLiveAcquisition comes here only when the live record exists; this branch serves direct
    // callers, who then get recordAppended instead of recordChanged.
    if (live < 0) {
        append(lastArrays, lastRecord);
        return;
    }
    Entry &entry = entries[live];
    entry.arrays = lastArrays;
    entry.record = lastRecord;
    emit recordChanged(idOf(lastRecord));
}

int DataSource::indexOfLive() const
{
    // A frame without an id (no window made the live record) is the live record of the frames
    // without one: it replaces the record it left, and the store does not grow frame by frame.
    const QUuid id = idOf(lastRecord);
    // Ids are unique, so the record found there is the one; records without an id may be many,
    // and the first of them is searched.
    if (!id.isNull() && liveHint < entries.size() && idOf(entries[liveHint].record) == id)
        return liveHint;
    // The hint may be stale after a move or removal, which is harmless because the id at that
    // position is compared first. With hint 3 and an earlier record removed, the live record sits
    // at 2: the check at 3 fails, the search finds 2, and the hint becomes 2.
    const int found = indexOfId(id);
    if (found >= 0)
        liveHint = found;
    return found;
}

int DataSource::liveIndex() const
{
    const int live = indexOfLive();
    // Index 0 stands in when no record carries the live id, so callers that must tell the two
    // cases apart need indexOfLive.
    return live >= 0 ? live : (isEmpty() ? -1 : 0);
}

void DataSource::signalReplaced(const QUuid &previous, const QUuid &id)
{
    // Listeners that track records by id would otherwise keep an entry for an id that is gone.
    // Replacing A by B emits removed(A), then changed(B); an unchanged id emits only changed. The
    // entry must already hold its new values when this is called.
    if (previous != id)
        emit recordRemoved(previous);
    emit recordChanged(id);
}

void DataSource::replaceAt(int i, const SpectrumArraySet &arrays, const SpectrumRecord &record)
{
    if (i < 0 || i >= entries.size())
        return;
    Entry &entry = entries[i];
    // The old id is copied out before the assignment below overwrites the record it comes from.
    const QUuid previous = idOf(entry.record);
    entry.arrays = arrays;
    entry.record = record;
    signalReplaced(previous, idOf(record));
}

void DataSource::setArraysAt(int i, const SpectrumArraySet &arrays)
{
    if (i < 0 || i >= entries.size())
        return;
    // The record is untouched, so its id cannot change and a plain recordChanged is enough.
    entries[i].arrays = arrays;
    emit recordChanged(idOf(entries[i].record));
}

void DataSource::setRecordAt(int i, const SpectrumRecord &record)
{
    if (i < 0 || i >= entries.size())
        return;
    Entry &entry = entries[i];
    const QUuid previous = idOf(entry.record);
    entry.record = record;
    signalReplaced(previous, idOf(record));
}

void DataSource::move(int from, int to)
{
    if (from < 0 || from >= entries.size() || to < 0 || to >= entries.size() || from == to)
        return;
    entries.move(from, to);
    // The moved record is read at its destination: moving 0 to 2 in A, B, C gives B, C, A, and A
    // is now at index 2.
    emit recordMoved(idOf(entries[to].record), from, to);
}

void DataSource::removeAt(int i)
{
    if (i < 0 || i >= entries.size())
        return;
    // The id must be taken before the removal, since afterwards index i names the next record or
    // nothing.
    const QUuid id = idOf(entries[i].record);
    entries.removeAt(i);
    emit recordRemoved(id);
}

void DataSource::clear()
{
    entries.clear();
    // One signal covers the whole store; no recordRemoved is sent for the individual records.
    emit cleared();
}

void DataSource::setRecords(const QList<SpectrumRecord> &edited)
{
    // Records are matched to arrays by position alone, so the edited list must keep the order of
    // recordList as well as its length.
    if (edited.size() != entries.size())
        return;
    // Indices are gathered first so that unchanged records cause neither a write nor a signal.
    QList<int> changed;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].record != edited[i])
            changed.append(i);
    }
    // Every record is in place before the first signal, as a listener may read any of them.
    for (int i : changed)
        entries[i].record = edited[i];
    for (int i : changed)
        emit recordChanged(idOf(entries[i].record));
}

int DataSource::indexOfId(const QUuid &id) const
{
    // A linear search that returns the first match; a null id finds the first record without an
    // id.
    for (int i = 0; i < entries.size(); ++i) {
        if (idOf(entries[i].record) == id)
            return i;
    }
    return -1;
}

int DataSource::count() const
{
    return entries.size();
}

const SpectrumRecord &DataSource::recordAt(int i) const
{
    // A static empty record gives the returned reference something to point at for a bad index.
    // References to real entries hold only until the store is changed.
    static const SpectrumRecord none;
    return i >= 0 && i < entries.size() ? entries[i].record : none;
}

QList<SpectrumRecord> DataSource::recordList() const
{
    QList<SpectrumRecord> records;
    records.reserve(entries.size());
    for (const Entry &entry : entries)
        records.append(entry.record);
    return records;
}

const SpectrumArraySet &DataSource::arraysOf(int i) const
{
    static const SpectrumArraySet none;
    return i >= 0 && i < entries.size() ? entries[i].arrays : none;
}

SpectrumArraySet DataSource::arraysAt(int i) const
{
    return arraysOf(i);
}

int DataSource::resolveKind(int dataKind) const
{
    if (dataKind != -1)
        return dataKind;
    return workbench ? workbench->displayMode() : processedKind;
}

int DataSource::xAxisType() const
{
    return workbench ? workbench->xAxisType() : int(XAXIS_WAVELENGTH);
}

int DataSource::resolveAxisType(int axisType) const
{
    return axisType == -1 ? xAxisType() : axisType;
}

bool DataSource::xAxisKnown(int axisType) const
{
    const int unit = resolveAxisType(axisType);
    // The range test relies on the four units having consecutive codes from pixel to wavenumber.
    return unit >= XAXIS_PIXEL && unit <= XAXIS_WAVENUMBER;
}

QVector<double> DataSource::pixelAxis(int n) const
{
    // The cache holds one length at a time, so records of alternating lengths rebuild it on each
    // call. For n = 4 it holds 0, 1, 2, 3.
    if (pixels.size() != n) {
        // A new vector, never a resize: earlier callers may still share the old one.
        QVector<double> indices(n);
        for (int i = 0; i < n; ++i)
            indices[i] = i;
        pixels = indices;
    }
    return pixels;
}

QVector<double> DataSource::xAxisAt(int i, int dataKind, int axisType) const
{
    if (i < 0 || i >= entries.size())
        return QVector<double>();
    const SpectrumArraySet &arrays = entries[i].arrays;
    const int kind = resolveKind(dataKind);
    // This split must agree with yDataAt: raw and dark-subtracted intensities belong to the
    // acquisition axes, processed ones to the processed axes, which may differ in length.
    const bool acquisitionAxes = kind == rawKind || kind == darkSubtractedKind;
    switch (resolveAxisType(axisType)) {
    case XAXIS_PIXEL:
        // The pixel count comes from the matching wavelength array, so a record without
        // wavelengths gets an empty pixel axis even if it has intensities.
        return pixelAxis((acquisitionAxes ? arrays.wavelengths : arrays.processedWavelengths).size());
    case XAXIS_WAVELENGTH:
        return acquisitionAxes ? arrays.wavelengths : arrays.processedWavelengths;
    case XAXIS_RAMAN_SHIFT:
        return acquisitionAxes ? arrays.ramanShifts : arrays.processedRamanShifts;
    case XAXIS_WAVENUMBER:
        return acquisitionAxes ? arrays.wavenumbers : arrays.processedWavenumbers;
    default:
        return QVector<double>();
    }
}

const QVector<double> &DataSource::yDataAt(int i, int dataKind) const
{
    // For a bad index this is the static empty set, so the reference returned below stays valid.
    const SpectrumArraySet &arrays = arraysOf(i);
    switch (resolveKind(dataKind)) {
    case rawKind:
        return arrays.rawSpectra;
    case darkSubtractedKind:
        return arrays.darkSubtractedSpectra;
    default:
        return arrays.processedSpectra;
    }
}

QList<QVector<double>> DataSource::getXAxisList(int dataKind, int axisType) const
{
    const int unit = resolveAxisType(axisType);
    // An unknown unit gives an empty list, not one empty axis per record, so the result is then
    // shorter than that of getYDataList.
    if (!xAxisKnown(unit))
        return QList<QVector<double>>();
    QList<QVector<double>> axes;
    axes.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        axes.append(xAxisAt(i, dataKind, unit));
    return axes;
}

QList<QVector<double>> DataSource::getYDataList(int dataKind) const
{
    QList<QVector<double>> intensities;
    intensities.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        intensities.append(yDataAt(i, dataKind));
    return intensities;
}

QList<QUuid> DataSource::getGroupMemberIds(const QUuid &groupId, const QString &row, const QString &column) const
{
    QList<QUuid> members;
    for (const Entry &entry : entries) {
        const SpectrumRecord &record = entry.record;
        const QString recordRow = record.value(RecordKey::Row).toString();
        const QString recordColumn = record.value(RecordKey::Column).toString();
        const QUuid recordGroup = record.value(RecordKey::GroupId).toUuid();
        const QUuid recordId = record.value(RecordKey::Id).toUuid();
        bool member = false;
        // An empty row means the whole group, and column is then ignored. The contains test keeps
        // ungrouped records out, because a missing group id reads as null and would equal a null
        // groupId. With a row given, both texts must match exactly, so "1" does not match "01".
        if (row.isEmpty())
            member = record.contains(RecordKey::GroupId) && recordGroup == groupId && recordId != groupId;
        else
            member = recordRow == row && recordColumn == column && recordGroup == groupId;
        if (member)
            members.append(recordId);
    }
    return members;
}

void DataSource::collectGroupArrays(const QUuid &groupId, QList<SpectrumArraySet> *arrays) const
{
    // Matches are added after whatever the caller's list already holds, and the pointer must not
    // be null. Unlike getGroupMemberIds, a record carrying the group's own id is included.
    for (const Entry &entry : entries) {
        if (entry.record.contains(RecordKey::GroupId) && entry.record.value(RecordKey::GroupId).toUuid() == groupId)
            arrays->append(entry.arrays);
    }
}

void DataSource::collectGroupPointArrays(const QUuid &groupId, int indexX, int indexY, QList<SpectrumArraySet> *arrays) const
{
    for (const Entry &entry : entries) {
        const SpectrumRecord &record = entry.record;
        // The presence of both indices is tested because a missing value converts to 0 and would
        // pass for a point at index 0. Several records at the same point are all collected.
        if (record.contains(RecordKey::GroupId) && record.value(RecordKey::GroupId).toUuid() == groupId
            && record.contains(RecordKey::IndexX)
            && record.contains(RecordKey::IndexY) && record.value(RecordKey::IndexX).toInt() == indexX
            && record.value(RecordKey::IndexY).toInt() == indexY)
            arrays->append(entry.arrays);
    }
}
