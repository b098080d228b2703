#include "records/DataSource.h"

#include "app/ConfigManager.h"
#include "app/WorkbenchState.h"

#include <algorithm>

namespace {
constexpr int rawKind = 1;
constexpr int darkSubtractedKind = 2;
constexpr int processedKind = 3;
} // namespace

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{
}

DataSource::DataSource(const WorkbenchState &workbench, QObject *parent)
    : QObject(parent), workbench(&workbench)
{
}


namespace {
QUuid idOf(const SpectrumRecord &record)
{
    return record.value(RecordKey::Id).toUuid();
}
} // namespace

const std::array<DataSource::ArrayList DataSource::*, SpectrumArraySet::memberCount> &DataSource::lists()
{
    static const std::array<ArrayList DataSource::*, SpectrumArraySet::memberCount> order = {
        &DataSource::wavenumbers,          &DataSource::processedWavenumbers,
        &DataSource::wavelengths,          &DataSource::ramanShifts,
        &DataSource::darkSpectra,          &DataSource::rawSpectra,
        &DataSource::darkSubtractedSpectra, &DataSource::processedWavelengths,
        &DataSource::processedRamanShifts, &DataSource::resampledDarkSpectra,
        &DataSource::resampledSpectra,     &DataSource::processedSpectra};
    return order;
}

void DataSource::append(const QVector<double> &wavenumbers, const QVector<double> &processedWavenumbers,
                        const QVector<double> &wavelengths, const QVector<double> &ramanShifts,
                        const QVector<double> &darkSpectra, const QVector<double> &rawSpectra,
                        const QVector<double> &darkSubtractedSpectra, const QVector<double> &processedWavelengths,
                        const QVector<double> &processedRamanShifts, const QVector<double> &resampledDarkSpectra,
                        const QVector<double> &resampledSpectra, const QVector<double> &processedSpectra,
                        const SpectrumRecord &record)
{
    append(SpectrumArraySet{wavenumbers, processedWavenumbers, wavelengths, ramanShifts, darkSpectra, rawSpectra,
                            darkSubtractedSpectra, processedWavelengths, processedRamanShifts, resampledDarkSpectra,
                            resampledSpectra, processedSpectra},
           record);
}

void DataSource::append(const SpectrumArraySet &arrays, const SpectrumRecord &record)
{
    for (int m = 0; m < SpectrumArraySet::memberCount; ++m)
        (this->*lists()[m]).append(arrays.*SpectrumArraySet::members()[m]);
    records.append(record);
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
    for (auto member : SpectrumArraySet::members()) {
        const QVector<double> &source = arrays.*member;
        QVector<double> &target = lastArrays.*member;
        // resize keeps the capacity (and detaches from any list still sharing the old data), so the
        // copy below writes into the store's own buffer instead of sharing the caller's.
        target.resize(source.size());
        std::copy(source.cbegin(), source.cend(), target.begin());
    }
    lastRecord = record;
    emit lastAcquisitionChanged();
}

void DataSource::replaceFirstWithLastAcquisition()
{
    if (records.isEmpty()) {
        append(lastArrays, lastRecord);
        return;
    }
    for (int m = 0; m < SpectrumArraySet::memberCount; ++m) {
        ArrayList &list = this->*lists()[m];
        if (list.isEmpty())
            list.append(lastArrays.*SpectrumArraySet::members()[m]);
        else
            list[0] = lastArrays.*SpectrumArraySet::members()[m];
    }
    const QUuid previous = idOf(records[0]);
    records[0] = lastRecord;
    const QUuid id = idOf(lastRecord);
    if (previous != id)
        emit recordRemoved(previous);
    emit recordChanged(id);
}

void DataSource::removeAt(int i)
{
    if (i < 0 || i >= resampledSpectra.size())
        return;
    QUuid id;
    if (i < records.size()) {
        id = idOf(records[i]);
        records.removeAt(i);
    }
    for (auto list : lists()) {
        if (i < (this->*list).size())
            (this->*list).removeAt(i);
    }
    emit recordRemoved(id);
}

void DataSource::clear()
{
    records.clear();
    for (auto list : lists())
        (this->*list).clear();
    emit cleared();
}

void DataSource::setRecords(const QList<SpectrumRecord> &edited)
{
    if (edited.size() != records.size() || edited == records)
        return;
    const QList<SpectrumRecord> before = records;
    records = edited;
    for (int i = 0; i < records.size(); ++i) {
        if (records[i] != before[i])
            emit recordChanged(idOf(records[i]));
    }
}

int DataSource::indexOfId(const QUuid &id) const
{
    for (int i = 0; i < records.size(); ++i) {
        if (records[i].value(RecordKey::Id).toUuid() == id)
            return i;
    }
    return -1;
}

int DataSource::count() const
{
    return records.size();
}

int DataSource::resolveKind(int dataKind) const
{
    if (dataKind != -1)
        return dataKind;
    return workbench ? workbench->displayMode() : processedKind;
}

QList<QVector<double>> DataSource::getXAxisList(int dataKind) const
{
    const int axisType = xAxisTypeInForce();
    const int kind = resolveKind(dataKind);
    const bool acquisitionAxes = kind == rawKind || kind == darkSubtractedKind;
    switch (axisType) {
    case 0: {
        const ArrayList &lengths = acquisitionAxes ? wavelengths : processedWavelengths;
        ArrayList pixels;
        pixels.reserve(lengths.size());
        for (const QVector<double> &axis : lengths) {
            QVector<double> indices(axis.size());
            for (int i = 0; i < indices.size(); ++i)
                indices[i] = i;
            pixels.append(indices);
        }
        return pixels;
    }
    case 1:
        return acquisitionAxes ? wavelengths : processedWavelengths;
    case 2:
        return acquisitionAxes ? ramanShifts : processedRamanShifts;
    case 3:
        return acquisitionAxes ? wavenumbers : processedWavenumbers;
    default:
        return ArrayList();
    }
}

QList<QVector<double>> &DataSource::getYDataList(int dataKind)
{
    return const_cast<QList<QVector<double>> &>(static_cast<const DataSource *>(this)->getYDataList(dataKind));
}

const QList<QVector<double>> &DataSource::getYDataList(int dataKind) const
{
    switch (resolveKind(dataKind)) {
    case rawKind:
        return rawSpectra;
    case darkSubtractedKind:
        return darkSubtractedSpectra;
    default:
        return processedSpectra;
    }
}

QList<QUuid> DataSource::getGroupMemberIds(const QUuid &groupId, const QString &row, const QString &column) const
{
    QList<QUuid> members;
    for (const SpectrumRecord &record : records) {
        const QString recordRow = record.value(RecordKey::Row).toString();
        const QString recordColumn = record.value(RecordKey::Column).toString();
        const QUuid recordGroup = record.value(RecordKey::GroupId).toUuid();
        const QUuid recordId = record.value(RecordKey::Id).toUuid();
        bool member = false;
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
    for (int i = 0; i < records.size(); ++i) {
        if (records[i].contains(RecordKey::GroupId) && records[i].value(RecordKey::GroupId).toUuid() == groupId)
            arrays->append(arraysAt(i));
    }
}

void DataSource::collectGroupPointArrays(const QUuid &groupId, int indexX, int indexY, QList<SpectrumArraySet> *arrays) const
{
    for (int i = 0; i < records.size(); ++i) {
        const SpectrumRecord &record = records[i];
        if (record.contains(RecordKey::GroupId) && record.value(RecordKey::GroupId).toUuid() == groupId
            && record.contains(RecordKey::IndexX)
            && record.contains(RecordKey::IndexY) && record.value(RecordKey::IndexX).toInt() == indexX
            && record.value(RecordKey::IndexY).toInt() == indexY)
            arrays->append(arraysAt(i));
    }
}

SpectrumArraySet DataSource::arraysAt(int i) const
{
    SpectrumArraySet arrays;
    for (int m = 0; m < SpectrumArraySet::memberCount; ++m) {
        const ArrayList &list = this->*lists()[m];
        if (i >= 0 && i < list.size())
            arrays.*SpectrumArraySet::members()[m] = list[i];
    }
    return arrays;
}
