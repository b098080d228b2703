#pragma once

#include <QVector>

class DbManager;

// The newest acquisition of the record store, as the library stores it.
struct RemoteAcquisition
{
    // The x values of the first record on the axis shown; empty: nothing acquired.
    QVector<double> shownAxis;
    QVector<double> wavelengths;        // the acquisition axis (nm)
    QVector<double> rawIntensity;
    QVector<double> ramanShift;         // the processed axis
    QVector<double> processedIntensity;
};

// The record store, its panel and the library of the running mode as a controller's requests
// reach them. Every member has a default that stands for "records absent": nothing acquired,
// nothing changes, no library.
class RemoteRecordHost
{
public:
    virtual ~RemoteRecordHost();

    virtual RemoteAcquisition newestAcquisition() const { return {}; }
    // The processed intensity of the last acquisition (empty: none).
    virtual QVector<double> lastProcessedSpectrum() const { return {}; }
    // Only the first record selected, ticked and drawn.
    virtual void selectFirstRecordOnly() {}
    // Every record removed after the operator's confirmation.
    virtual void removeRecordsAsking() {}
    // The newest microscope scan group becomes the current record.
    virtual void makeNewestScanCurrent() {}
    // The library of the running mode (none: no library).
    virtual DbManager *runningModeLibrary() { return nullptr; }

    // The host of absent records.
    static RemoteRecordHost *none();
};
