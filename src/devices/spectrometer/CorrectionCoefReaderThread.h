#pragma once

#include "devices/spectrometer/DarkNoiseRecord.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <memory>
#include <mutex>

class StrayLightMatrix;

// Reads the correction data of the registered devices in the background: the
// stray-light matrix of each key from sl_map.csv in its device folder, and the
// dark-noise and linearity records from profile.db in the program's folder.
// The manager takes the matrices over when the thread finishes.
class CorrectionCoefReaderThread : public QThread
{
    Q_OBJECT
public:
    explicit CorrectionCoefReaderThread(QObject *parent = nullptr);
    ~CorrectionCoefReaderThread() override;

    // Hands the keys of the next run over. Answers true when a run in progress
    // will serve them; false when the caller must start the thread.
    bool requestRun(const QStringList &keys);

    // The matrices read so far by key (newest per key); read in the thread's
    // finished handler or after the thread ended.
    QMap<QString, std::shared_ptr<const StrayLightMatrix>> strayLightMaps() const;
    QVector<DarkNoiseRecord> darkNoiseRecordsFor(const QString &key) const;
    QVector<double> linearityBlockFor(const QString &key) const;

    // One sl_map.csv: a row per line, cells split at "," and read as C-locale
    // numbers; cells that are not numbers are logged and left out of their row.
    static StrayLightMatrix parseStrayLightMap(const QByteArray &text);

protected:
    void run() override;

private:
    void readStrayLightMap();
    void readProfileDb();

    mutable std::mutex mutex;
    QStringList pendingKeys;
    bool runPending = false;
    bool active = false;

    QStringList readerKeys;
    QMap<QString, std::shared_ptr<const StrayLightMatrix>> strayLightMapsRead;
    QMap<QString, QVector<DarkNoiseRecord>> darkNoiseRecords;
    QMap<QString, QVector<double>> linearityBlocks;
};
