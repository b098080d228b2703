#pragma once

#include "devices/spectrometer/DataSyncDevice.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class DataSyncRecvThread;
class SpectrometerManager;

// Several spectrometers covering neighbouring bands, read in the same cycle (one
// DataSyncRecvThread each) and joined into one spectrum on one combined axis.
// The device table is ordered by first wavelength; splice point k lies between
// device k and device k + 1, and each device gives the pixels between the splice
// point below it and the one above it (a pixel exactly at a splice point belongs
// to both neighbours).
class DataSyncManager
{
public:
    // One splice point per neighbouring pair is expected; missing or unusable
    // ones are fitted (see fitSplicePoints). A key without pixels or axis, or
    // whose axis length differs from its pixel count, is left out and logged.
    DataSyncManager(const QStringList &keys, const QVector<double> &splicePoints);
    ~DataSyncManager();
    DataSyncManager(const DataSyncManager &) = delete;
    DataSyncManager &operator=(const DataSyncManager &) = delete;

    // One cycle: every device reads once (the master 100 ms after the others) and
    // out receives, device by device, the values inside each range, lined up with
    // getWavelengths. When a device's read fails, or the devices do not answer
    // within their expected read time plus a margin, out is empty and the answer false.
    bool getSpectrum(QVector<double> &out);
    void getWavelengths(QVector<double> &out) const;
    // In table order: the order of the splice points and of the spliced sections.
    QStringList getDeviceKeys() const;
    QList<QVector<double>> getDeviceRanges() const;
    // The splice points as fitted.
    QVector<double> getSplicePoints() const;
    // Sections' lengths in table order.
    QVector<int> getUsedCounts() const;
    // The device of that key becomes the master; any other key leaves no master.
    void setMaster(const QString &key);
    QString getMaster() const;
    // The part of the cycle bound beyond the devices' own read time (nominal ms,
    // scaled like every fixed wait; 1000 by default): the bus and the thread
    // hand-overs. A caller that must see every cycle complete on a busy machine
    // gives more.
    void setCycleMargin(int nominalMs);

    // Evens out the steps at the joins of two or three devices, in place, on a
    // spectrum laid out as getSpectrum returns it.
    void spliceThree(QVector<double> &spectrum) const;

    // ---- the algorithms, open to tests ----
    // The step correction for sections of the given lengths on the combined axis X:
    //  two sections: both sides move by half the step d = L - R toward each other,
    //    section 0 ramping from 0 (index 0) to about -d/2 at the join, section 1 from
    //    +d/2 at the join to d/(2 u1) at its end, when 0.03f < |d| < 1000;
    //  three sections: section 0 ramps at the first join when |d1| > 0.03f, section 2
    //    at the second join when 0.03f < |d2| < 1000; section 1 never moves;
    //  any other count: unchanged.
    // L and R are joinAverage backward from the last index before the join and
    // forward from the first index after it.
    static void spliceThree(const QVector<int> &usedCounts, const QVector<double> &axis, QVector<double> &spectrum);
    // The mean of S from index a on in the direction (+1 or -1): at least 11 values
    // where the spectrum has them, more while their wavelengths lie within 5 nm of
    // X[a]. When X and S differ in length: S[a] (0 outside). A start outside S gives 0.
    static double joinAverage(const QVector<double> &X, const QVector<double> &S, int a, int direction);
    // Values below lower (when lower > 0) and above upper (when upper > 0) become 0.
    static void clipRange(QVector<double> &range, double lower, double upper);

private:
    void prepareDevices(const QStringList &keys);
    void fitSplicePoints();
    void buildSpliceRanges(const QStringList &keys);
    bool collectOnce();
    // How long a cycle may take: the slowest device's expected read time
    // (effective integration × software average × hardware average, twice for a
    // re-read frame), the master's delay and a margin.
    int cycleBoundMs() const;

    QVector<double> splicePoints;
    QVector<double> wavelengthAxis;
    QVector<DataSyncDevice> devices;
    // The standard mutex and condition variables (not Qt's) let the race checker
    // see the hand-overs between the cycle and the reading threads.
    std::mutex mutex;
    std::condition_variable condition;
    QMap<QString, DataSyncRecvThread *> threads;

    std::condition_variable finished;
    uint64_t cycle = 0;               // guarded by mutex
    std::atomic<int> cycleMarginMs;   // nominal
    std::mutex callerMutex;           // one cycle at a time, whoever calls
    SpectrometerManager *manager;
};
