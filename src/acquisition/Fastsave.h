#pragma once

#include "app/AppendFile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The writer of continuous frames: the acquisition thread appends every frame with its time
// stamp to a queue and never waits for the disk; this thread drains the queue in order and
// writes each frame as one CSV file in rolling time-named folders (layout 0) or as one row of a
// file that grows for the whole run (any other layout). It ends by itself once the window has
// marked the continuous run ended (continuous state 0) and the queue is empty.
//
// Nothing is lost silently: frames the queue bound refuses, frames whose file or folder could
// not be written and frames dropped for holding more than ten zeros are counted; the first
// failure of a run is shown once as a tip (tipRequested), and the run's losses are
// logged (and shown) when it ends.
class Fastsave : public QThread
{
    Q_OBJECT
public:
    explicit Fastsave(QObject *parent = nullptr);
    // Stops the writer and waits for it; what is still queued is reported as lost.
    ~Fastsave() override;

    // ---- set by the GUI thread --------------------------------------------------------------
    // 0: one file per frame; any other value: one file with a row per frame.
    void setLayout(int layout);
    int layout() const;
    // The file path of the run (its folder, base name and suffix name the files).
    void setBasePath(const QString &path);
    QString basePath() const;
    // Ends run() after the current pass (cleared before every start).
    void setStop(bool stop);
    bool stopRequested() const { return stopFlag.load(); }
    // 0 when no continuous acquisition runs; the window sets 2 at a start and 0 at the stop.
    void setContinuousState(int state);
    int continuousState() const { return continuousRunState.load(); }
    // The background written frames are reduced by while subtractBackground is 1.
    void setBackground(const QVector<double> &spectrum);
    QVector<double> background() const;
    void setSubtractBackground(int on);
    int subtractBackground() const;
    // The axes of the last acquisition (the GUI thread hands them over at the start and after
    // every commit): the x values are taken from them by the plots' x unit.
    void setAcquisitionAxes(const QVector<double> &wavelengths, const QVector<double> &ramanShifts,
                            const QVector<double> &wavenumbers);
    // What the written frames are, as the per-frame files head their values ("Count" unless told);
    // taken at the start of a run.
    void setQuantityTitle(const QString &title);
    QString quantityTitleOfFrames() const;
    // The most bytes of spectra the queue holds; frames beyond are refused and counted.
    void setQueueLimitBytes(qint64 bytes);
    static constexpr qint64 DefaultQueueLimitBytes = qint64(1) << 30;
    // The local time that names new output folders (set before start; tests step it).
    void setClock(std::function<QDateTime()> now) { clock = std::move(now); }

    // ---- queue --------------------------------------------------------------------------------
    // Producers: appends the stamp and the frame together; false when the bound refused it
    // (the frame is counted as lost).
    bool enqueue(qint64 stamp, QVector<double> spectrum);
    // Empties the queue and restarts the counts (a new continuous run starts).
    void clearQueue();
    // The frames waiting to be written.
    int queuedCount() const;
    // The longest the queue has been since the last clearQueue.
    int peakQueuedCount() const;

    // ---- what the writer did since the last clearQueue ----------------------------------------
    struct RunCounts
    {
        qint64 written = 0;     // files written (layout 0) or rows appended
        qint64 failed = 0;      // frames whose file or folder could not be written
        qint64 refused = 0;     // frames the queue bound refused
        qint64 zeroDropped = 0; // frames dropped for more than ten zeros
    };
    RunCounts counts() const;

    // Guards the queue, the background, the subtract flag, layout, base path and axes (a standard
    // mutex, so the race checker sees every wait on it).
    mutable std::mutex queueMutex;

Q_SIGNALS:
    // The run ended (after its last write), with what it did.
    void runEnded(qint64 written, qint64 lost);
    // A message for the operator (text, hold in ms), mostly emitted on the writer thread; the
    // window connects it to its toast, so it is queued to the GUI thread. Unconnected, the text
    // is only logged.
    void tipRequested(const QString &text, int ms);

protected:
    void run() override;

private:
    struct Entry
    {
        qint64 stamp = 0;
        QVector<double> spectrum;
    };
    // What a write needs besides the entry, copied under the lock with it.
    struct WriteJob
    {
        Entry entry;
        QVector<double> background;
        bool subtract = false;
        int layout = 1;
        QString basePath;
    };

    QString xAxisCaption() const;
    void fillXAxis();
    bool takeOldest(WriteJob *job);
    void appendToSingleFile(const WriteJob &job);
    void writeSeparateFile(const WriteJob &job);
    QString outputFolder(const QString &basePath);
    void reportFailure(const QString &what);
    void showTip(const QString &text, int ms);
    // Names a file or folder this run writes to in the run's marker, which a later start reads
    // when this run never ended; false when the marker could not take it.
    bool markWritten(const QString &path, const QString &basePath);
    void removeRunMarker();

    // Members of the writer thread.
    QVector<double> xValues;
    QString xCaption;
    QString runQuantityTitle;
    int sequenceNumber = 0;
    int filesInFolder = 0;
    QString currentOutputFolder;
    AppendFile singleFile;
    // The marker of this run and what it names so far (empty until the first write).
    QString runMarker;
    QStringList markedPaths;
    bool failureShown = false;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // Under queueMutex.
    int fileLayout = 1;
    QString fileBasePath;
    QVector<double> backgroundSpectrum;
    int subtractFlag = 0;
    QString quantityTitle = QStringLiteral("Count");
    QVector<double> axisWavelengths;
    QVector<double> axisRamanShifts;
    QVector<double> axisWavenumbers;
    std::deque<Entry> queue;
    qint64 queuedBytes = 0;
    qint64 queueLimitBytes = DefaultQueueLimitBytes;
    int peakQueued = 0;
    bool writerIdle = false;
    std::condition_variable queueFilled;

    std::atomic<int> continuousRunState{0};
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> refusalShown{false};
    std::atomic<qint64> writtenCount{0};
    std::atomic<qint64> failedCount{0};
    std::atomic<qint64> refusedCount{0};
    std::atomic<qint64> zeroDroppedCount{0};
};
