#pragma once

#include "records/PeakRecord.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVector>

class WorkbenchState;

// The store of every spectrum the record tree shows: one entry per record, holding the record and
// its twelve arrays, so that a record never loses or swaps its arrays. The live record is the
// record whose id is the last acquisition's (the main window's live record id, every frame
// repeats it); it is found by that id, never by its position. GUI thread only, no lock. Every change goes
// through a member function and is signalled (below); readers get const references.
class DataSource : public QObject
{
    Q_OBJECT
public:
    // Without a workbench, kind -1 reads processed data and the x axis is in nanometres.
    explicit DataSource(QObject *parent = nullptr);
    // Kind -1 reads the workbench's display mode (1 raw, 2 dark-subtracted, 3 processed), and the
    // x axis is the workbench's x-axis unit, while the workbench lives; processed data in
    // nanometres after.
    explicit DataSource(const WorkbenchState &workbench, QObject *parent = nullptr);

    // Appends the record with the twelve arrays.
    void append(const QVector<double> &wavenumbers, const QVector<double> &processedWavenumbers,
                const QVector<double> &wavelengths, const QVector<double> &ramanShifts,
                const QVector<double> &darkSpectra, const QVector<double> &rawSpectra,
                const QVector<double> &darkSubtractedSpectra, const QVector<double> &processedWavelengths,
                const QVector<double> &processedRamanShifts, const QVector<double> &resampledDarkSpectra,
                const QVector<double> &resampledSpectra, const QVector<double> &processedSpectra,
                const SpectrumRecord &record);
    void append(const SpectrumArraySet &arrays, const SpectrumRecord &record);

    // Deep-copies the acquisition into the last acquisition (whose vectors keep their capacity).
    void setLastAcquisition(QVector<double> wavenumbers, QVector<double> processedWavenumbers,
                            QVector<double> wavelengths, QVector<double> ramanShifts,
                            QVector<double> darkSpectra, QVector<double> rawSpectra,
                            QVector<double> darkSubtractedSpectra, QVector<double> processedWavelengths,
                            QVector<double> processedRamanShifts, QVector<double> resampledDarkSpectra,
                            QVector<double> resampledSpectra, QVector<double> processedSpectra,
                            SpectrumRecord record);
    void setLastAcquisition(const SpectrumArraySet &arrays, const SpectrumRecord &record);

    // What the last acquisition's frame tells beside its arrays: the pixels whose raw counts
    // reached the device's full scale, and the quantity its processed intensities hold (0 counts;
    // any other code names a quantity a running mode computed, so that a change can be seen).
    // lit: a light (a laser, an LED) shone on the frame, so it is no dark.
    // setLastAcquisition clears them; whoever hands a frame over sets them before the commit.
    void setLastAcquisitionFacts(const QVector<int> &clippedPixels, int quantity, bool lit = false);
    const QVector<int> &lastClippedPixels() const { return lastClipped; }
    int lastQuantity() const { return lastQuantityCode; }
    bool lastAcquisitionLit() const { return lastLit; }

    // Puts the last acquisition in place of the live record, at the live record's index whatever
    // was removed, imported or moved before it; while the store holds no record of its id it is
    // appended, which brings the live record back.
    void replaceFirstWithLastAcquisition();
    // Index of the live record (the first record with the last acquisition's id, a missing id
    // matching a record without one), -1 when none.
    int indexOfLive() const;
    // The record the live curve, the live views and the follow-up files read: the live record
    // where it stands, else (a store filled without a frame) the first record; -1 when empty.
    int liveIndex() const;

    // ---- the live record (DataSourceLive.cpp) ----
    // The last acquisition becomes the live record: appended while the store holds no record of
    // its id (the first frame, or after the live record was removed), else put in place of the
    // record of its id (replaceFirstWithLastAcquisition). Emits liveAcquisitionCommitted;
    // answers whether it was appended.
    bool commitLiveAcquisition();

    // Puts the record and its arrays in place of record i; ignored unless 0 <= i < count().
    void replaceAt(int i, const SpectrumArraySet &arrays, const SpectrumRecord &record);
    // Record i keeps its values and takes these arrays; ignored unless 0 <= i < count().
    void setArraysAt(int i, const SpectrumArraySet &arrays);
    // Record i takes these values and keeps its arrays; ignored unless 0 <= i < count().
    void setRecordAt(int i, const SpectrumRecord &record);

    // Moves record i (with its arrays) to index to; ignored unless both are inside the store and
    // differ.
    void move(int from, int to);

    // Removes record i and its arrays; ignored unless 0 <= i < count().
    void removeAt(int i);

    // Empties the store; the last acquisition stays.
    void clear();

    // Takes the edited copy of the records when it has the same length and differs.
    void setRecords(const QList<SpectrumRecord> &edited);

    // Index of the first record with this "id", -1 when none.
    int indexOfId(const QUuid &id) const;
    int count() const;
    bool isEmpty() const { return count() == 0; }

    // Record i (an empty record when i is outside the store).
    const SpectrumRecord &recordAt(int i) const;
    // A copy of every record, in store order (what setRecords takes back once edited).
    QList<SpectrumRecord> recordList() const;
    // The twelve arrays of record i, without a copy (empty when i is outside the store).
    const SpectrumArraySet &arraysOf(int i) const;
    // The twelve arrays of record i (empty when i is outside the store).
    SpectrumArraySet arraysAt(int i) const;

    // The last acquisition (setLastAcquisition), whether or not the live record holds it yet.
    const SpectrumArraySet &lastAcquisitionArrays() const { return lastArrays; }
    const SpectrumRecord &lastAcquisitionRecord() const { return lastRecord; }

    // The x-axis unit (XAxisUnit: 0 pixel, 1 nm, 2 Raman shift, 3 wavenumber) that kind -1 of
    // the axis stands for: the workbench's while it lives, nanometres otherwise.
    int xAxisType() const;
    // Whether the store has axes for the unit (-1: xAxisType()); for any other every axis is empty.
    bool xAxisKnown(int axisType = -1) const;

    // The x values of record i on the axis of this unit: kinds 1 and 2 read the acquisition axes,
    // others the processed ones; a pixel axis is 0 .. n-1. Unit -1 is xAxisType(), kind -1 the
    // workbench's display mode. Empty when i is outside the store or the unit is unknown.
    QVector<double> xAxisAt(int i, int dataKind = -1, int axisType = -1) const;
    // The intensities of record i: raw for kind 1, dark-subtracted for 2, processed otherwise.
    const QVector<double> &yDataAt(int i, int dataKind = -1) const;

    // xAxisAt and yDataAt of every record, in store order.
    QList<QVector<double>> getXAxisList(int dataKind = -1, int axisType = -1) const;
    QList<QVector<double>> getYDataList(int dataKind = -1) const;

    // Ids of the points of a mapping group, in store order: with an empty row every record of the
    // group except one carrying the group's own id; otherwise the one at that row and column text.
    QList<QUuid> getGroupMemberIds(const QUuid &groupId, const QString &row, const QString &column) const;

    // Copies the arrays of every point of a mapping group into the caller's list, in store order.
    void collectGroupArrays(const QUuid &groupId, QList<SpectrumArraySet> *arrays) const;
    // The same for the points of the group at the position indices indexX, indexY.
    void collectGroupPointArrays(const QUuid &groupId, int indexX, int indexY, QList<SpectrumArraySet> *arrays) const;

    // The kind that -1 stands for (the display mode); any other kind as it is.
    int resolveKind(int dataKind) const;

signals:
    // A record was appended (append, or the live record brought back into an empty store).
    void recordAppended(const QUuid &id);
    // The record with this id was removed (removeAt), or replaced by one of another id.
    void recordRemoved(const QUuid &id);
    // The record with this id holds new values or arrays: the live record replaced by the last
    // acquisition, an edit taken by setRecords, replaceAt, setArraysAt or setRecordAt.
    void recordChanged(const QUuid &id);
    // The record with this id went from index from to index to (move).
    void recordMoved(const QUuid &id, int from, int to);
    // Every record was removed (clear).
    void cleared();
    // The last acquisition was replaced (setLastAcquisition).
    void lastAcquisitionChanged();
    // The live record took the last acquisition (commitLiveAcquisition): appended as a new
    // record, or the record of its id replaced in place.
    void liveAcquisitionCommitted(const QUuid &id, bool appended);

private:
    struct Entry
    {
        SpectrumArraySet arrays;
        SpectrumRecord record;
    };
    // The x-axis unit that -1 stands for (xAxisType()); any other unit as it is.
    int resolveAxisType(int axisType) const;
    // The pixel axis 0 .. n-1, shared between calls while n stays the same.
    QVector<double> pixelAxis(int n) const;
    // Signals an entry that took new values: recordRemoved for the id it had when the ids
    // differ, then recordChanged.
    void signalReplaced(const QUuid &previous, const QUuid &id);

    QList<Entry> entries;
    SpectrumArraySet lastArrays;
    SpectrumRecord lastRecord;
    QVector<int> lastClipped;
    int lastQuantityCode = 0;
    bool lastLit = false;
    // The last pixel axis handed out; a new one only when the length changes.
    mutable QVector<double> pixels;
    // Where the live record stood when last looked up: looked at first, as the plot, the views and
    // the follow-up ask for it several times a frame and it seldom moves.
    mutable int liveHint = 0;

    // The window's workbench; the store may outlive it.
    const QPointer<const WorkbenchState> workbench;
};
