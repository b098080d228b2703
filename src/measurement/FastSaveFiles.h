#pragma once

#include <QMetaObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class DeviceSessionHost;
class Fastsave;
class QObject;

// The automatic file of the next spectrum of a run.
struct FastSaveFile
{
    QString path;
    int mode = 0;        // 0 separate file, 1 appended
    bool header = false; // the file does not exist yet
};

// The fast-save files of a run and the writer of fast-saved frames the acquisition thread feeds:
// the names of a run's files, made from the fast-save folder and the time at the run's first file,
// and the writer as the window drives it.
class FastSaveFiles
{
public:
    // triggerMode: the trigger mode in force, as the acquisition thread reads it.
    FastSaveFiles(DeviceSessionHost &host, std::function<int()> triggerMode);
    ~FastSaveFiles();
    FastSaveFiles(const FastSaveFiles &) = delete;
    FastSaveFiles &operator=(const FastSaveFiles &) = delete;

    // The writer the acquisition thread feeds.
    Fastsave *writer() const { return fastSave.get(); }

    // ---- the files of a run ------------------------------------------------------------------
    // The automatic file of the next spectrum: layout 1 one file a row per spectrum, else a
    // numbered file per spectrum, named after the run's base path (made from the fast-save folder
    // and the time at the run's first file). An empty path when the folder is not set (told once
    // per run when tellEmpty).
    FastSaveFile nextFastSaveFile(int layout, bool tellEmpty = true);
    // The run's base path, made from the fast-save folder and the time now when there is none yet;
    // empty while the folder is not set.
    QString fastSaveRunBase();
    // Names the file of an external-trigger run and starts the writer on it (its tips go out as
    // the writer's tipRequested); other trigger modes write no frames through it.
    void startFastSave(int layout);
    // The trigger modes whose runs the writer stores frame by frame (the external ones).
    static bool isFastSaveTrigger(int mode);
    // Hands the last acquisition's axes to the writer (at its start and after every commit).
    void handFastSaveAxes();
    // A new run: its files get a new base path, and an empty fast-save folder is told again.
    void beginFastSaveRun();
    // The empty fast-save folder is told again at the next file of the run.
    void tellEmptyFastSaveFolderAgain();
    // The running number of the run's next separate file.
    int fastSaveCounter() const { return fastSaveNumber; }

    // ---- the writer, as the window drives it ---------------------------------------------------
    // COLLECT_CONTINUOUS while a continuous run goes on, COLLECT_IDLE after it.
    void setFastSaveState(int collectState);
    void clearFastSaveQueue();
    bool fastSaveRunning() const;
    // Frames still queued for the writer.
    int fastSaveQueued() const;
    // The background the writer subtracts when told to (subtract: 1, or 0 to keep the raw frames).
    void setFastSaveBackground(const QVector<double> &background);
    void setFastSaveSubtractBackground(int subtract);
    // The writer's tips (text, milliseconds), queued to the receiver as long as context lives.
    QMetaObject::Connection forwardFastSaveTips(QObject *context, std::function<void(const QString &, int)> receiver);

private:
    // Tests reach the writer and the run's names through their probe (tests/common).
    friend class DeviceSessionProbe;

    // The writer of continuous frames the thread feeds while it runs.
    std::unique_ptr<Fastsave> fastSave;
    DeviceSessionHost &host;
    std::function<int()> triggerMode;
    // The run's base path (empty: none yet), the running number of its separate files, and
    // whether the empty fast-save folder was told this run.
    QString fastSaveBasePath;
    int fastSaveNumber = 0;
    bool fastSavePathToldEmpty = false;
};
