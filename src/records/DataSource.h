#pragma once

#include "records/PeakRecord.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVector>

#include <array>

class WorkbenchState;

// The store of every spectrum the record tree shows: records[i] and element i of each of the
// twelve lists belong together, and every operation keeps the thirteen lists the same length.
// Record 0 is the live acquisition once the main window has started. GUI thread only, no lock.
// Every change made through the member functions is signalled (below); code that writes the public
// lists directly signals nothing.
class DataSource : public QObject
{
    Q_OBJECT
public:
    // Without a workbench, kind -1 reads processed data.
    explicit DataSource(QObject *parent = nullptr);
    // Kind -1 reads the workbench's display mode (1 raw, 2 dark-subtracted, 3 processed) while the
    // workbench lives, processed data after.
    explicit DataSource(const WorkbenchState &workbench, QObject *parent = nullptr);

    // Appends the twelve arrays to their lists, then the record.
    void append(const QVector<double> &wavenumbers, const QVector<double> &processedWavenumbers,
                const QVector<double> &wavelengths, const QVector<double> &ramanShifts,
                const QVector<double> &darkSpectra, const QVector<double> &rawSpectra,
                const QVector<double> &darkSubtractedSpectra, const QVector<double> &processedWavelengths,
                const QVector<double> &processedRamanShifts, const QVector<double> &resampledDarkSpectra,
                const QVector<double> &resampledSpectra, const QVector<double> &processedSpectra,
                const SpectrumRecord &record);
    void append(const SpectrumArraySet &arrays, const SpectrumRecord &record);

    // Deep-copies the acquisition into lastArrays (whose vectors keep their capacity) and lastRecord.
    void setLastAcquisition(QVector<double> wavenumbers, QVector<double> processedWavenumbers,
                            QVector<double> wavelengths, QVector<double> ramanShifts,
                            QVector<double> darkSpectra, QVector<double> rawSpectra,
                            QVector<double> darkSubtractedSpectra, QVector<double> processedWavelengths,
                            QVector<double> processedRamanShifts, QVector<double> resampledDarkSpectra,
                            QVector<double> resampledSpectra, QVector<double> processedSpectra,
                            SpectrumRecord record);
    void setLastAcquisition(const SpectrumArraySet &arrays, const SpectrumRecord &record);

    // Puts the last acquisition in place of record 0; on an empty store it is appended, which
    // brings the live record back at index 0.
    void replaceFirstWithLastAcquisition();

    // ---- the live record (DataSourceLive.cpp) ----
    // The last acquisition becomes the live record: appended while the store holds no record of
    // its id (the first frame, or after the live record was removed; without an id, while the
    // store is empty), else put in place of record 0. Emits liveAcquisitionCommitted; answers
    // whether it was appended.
    bool commitLiveAcquisition();
    // The setting xaxis_type as getXAxisList reads it: read once, then followed through the
    // settings store's change signal instead of read for every call.
    int xAxisTypeInForce() const;

private:
    mutable int axisTypeCache = -1;
    mutable const QObject *axisTypeSource = nullptr;

public:

    // Removes record i and its arrays; ignored unless 0 <= i < length of resampledSpectra.
    void removeAt(int i);

    // Empties the store; the last acquisition stays.
    void clear();

    // Takes the edited copy of the records when it has the same length and differs.
    void setRecords(const QList<SpectrumRecord> &edited);

    // Index of the first record with this "id", -1 when none.
    int indexOfId(const QUuid &id) const;
    int count() const;

    // The x values of every record for the axis of the setting xaxis_type (0 pixel, 1 nm,
    // 2 Raman shift, 3 wavenumber): kinds 1 and 2 read the acquisition axes, others the processed
    // ones; pixel axes are built as 0 .. n-1. Kind -1 is the workbench's display mode.
    QList<QVector<double>> getXAxisList(int dataKind = -1) const;

    // The store's own list of intensities: rawSpectra for kind 1, darkSubtractedSpectra for 2,
    // processedSpectra otherwise. Kind -1 is the workbench's display mode.
    QList<QVector<double>> &getYDataList(int dataKind = -1);
    const QList<QVector<double>> &getYDataList(int dataKind = -1) const;

    // Ids of the points of a mapping group, in store order: with an empty row every record of the
    // group except one carrying the group's own id; otherwise the one at that row and column text.
    QList<QUuid> getGroupMemberIds(const QUuid &groupId, const QString &row, const QString &column) const;

    // Copies the arrays of every point of a mapping group into the caller's list, in store order.
    void collectGroupArrays(const QUuid &groupId, QList<SpectrumArraySet> *arrays) const;
    // The same for the points of the group at the position indices indexX, indexY.
    void collectGroupPointArrays(const QUuid &groupId, int indexX, int indexY, QList<SpectrumArraySet> *arrays) const;

    // The twelve arrays of record i (empty when i is outside the store).
    SpectrumArraySet arraysAt(int i) const;

    // The kind that -1 stands for (the display mode); any other kind as it is.
    int resolveKind(int dataKind) const;

    QList<SpectrumRecord> records;
    QList<QVector<double>> wavenumbers;
    QList<QVector<double>> processedWavenumbers;
    QList<QVector<double>> wavelengths;
    QList<QVector<double>> ramanShifts;
    QList<QVector<double>> darkSpectra;
    QList<QVector<double>> rawSpectra;
    QList<QVector<double>> darkSubtractedSpectra;
    QList<QVector<double>> processedWavelengths;
    QList<QVector<double>> processedRamanShifts;
    QList<QVector<double>> resampledDarkSpectra;
    QList<QVector<double>> resampledSpectra;
    QList<QVector<double>> processedSpectra;

    SpectrumArraySet lastArrays;
    SpectrumRecord lastRecord;

signals:
    // A record was appended (append, or the live record brought back into an empty store).
    void recordAppended(const QUuid &id);
    // The record with this id was removed (removeAt).
    void recordRemoved(const QUuid &id);
    // The record with this id holds new values: the live record replaced by the last acquisition,
    // or an edit taken by setRecords.
    void recordChanged(const QUuid &id);
    // Every record was removed (clear).
    void cleared();
    // The last acquisition was replaced (setLastAcquisition).
    void lastAcquisitionChanged();
    // The live record took the last acquisition (commitLiveAcquisition): appended as a new
    // record, or record 0 replaced in place.
    void liveAcquisitionCommitted(const QUuid &id, bool appended);

private:
    using ArrayList = QList<QVector<double>>;
    // The twelve lists in SpectrumArraySet order.
    static const std::array<ArrayList DataSource::*, SpectrumArraySet::memberCount> &lists();

    // The window's workbench; the store may outlive it.
    const QPointer<const WorkbenchState> workbench;
};
