/*
 * Names the files a run's spectra go to and drives the writer thread that stores externally
 * triggered frames. The names share one base path, made when first needed and kept until
 * beginFastSaveRun clears it, so that call separates one run's files from the next. startFastSave
 * takes its file from the same naming, then hands path, layout and axes to the writer before
 * starting it. The remaining methods pass the window's choices on to the writer.
 */
#include "measurement/FastSaveFiles.h"

#include "records/RecordQuantity.h"
#include "app/FileUtilities.h"

#include "acquisition/Fastsave.h"
#include "app/ConfigManager.h"
#include "app/WaitProcessingEvents.h"
#include "app/WorkbenchCodes.h"
#include "measurement/DeviceSessionHost.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>


FastSaveFiles::FastSaveFiles(DeviceSessionHost &host, std::function<int()> triggerMode)
    : fastSave(std::make_unique<Fastsave>()), host(host), triggerMode(std::move(triggerMode))
{
    // The writer stores the frames as they arrived (less the background when told): the raw
    // list's quantity, by the one table of what each writer writes.
    const int raw = RecordQuantity::RawList;
    fastSave->setQuantityTitle(RecordQuantity::followUpTitle(
        RecordQuantity::ofWritten(ListWriter::FastSave, SpectrumRecord(), raw)));
}

FastSaveFiles::~FastSaveFiles() = default;

bool FastSaveFiles::isFastSaveTrigger(int mode)
{
    return mode == TriggerExternal || mode == TriggerAsyncResetExternal || mode == TriggerHighSpeedExternal;
}

// Not a plain query: a call for a separate file uses up a number. With fastSaveNumber at 3 the
// name ends in "_3.csv" and the next call gives "_4.csv". The appended layout returns the same
// path for the whole run.
FastSaveFile FastSaveFiles::nextFastSaveFile(int layout, bool tellEmpty)
{
    FastSaveFile file;
    if (fastSaveRunBase().isEmpty()) {
        // Nothing is written rather than files in the root folder; told once per run.
        if (tellEmpty && !fastSavePathToldEmpty) {
            fastSavePathToldEmpty = true;
            host.inform(QCoreApplication::translate("DeviceSession", "快速保存路径为空"));
        }
        return file;
    }
    if (layout == 1) {
        file.path = withoutCsv(fastSaveBasePath) + ".csv";
        file.mode = 1;
    } else {
        file.path = withoutCsv(fastSaveBasePath) + '_' + QString::number(fastSaveNumber) + ".csv";
        fastSaveNumber += 1;
        file.mode = 0;
    }
    // Looked up at naming time, so in the appended layout it turns false once the run's file has
    // been created.
    file.header = !QFileInfo::exists(file.path);
    return file;
}

QString FastSaveFiles::fastSaveRunBase()
{
    if (fastSaveBasePath.isEmpty()) {
        const QString folder = ConfigManager::getInstance()->getFastSavePath();
        // Nothing is kept for an empty folder, so one set later in the run is picked up at the
        // next call.
        if (folder.isEmpty())
            return QString();
        fastSaveBasePath = QDir(folder).filePath(QDateTime::currentDateTime().toString("yyyy-MM-dd-hh-mm-ss") + ".csv");
    }
    return fastSaveBasePath;
}

void FastSaveFiles::startFastSave(int layout)
{
    const int mode = layout == 1 ? 1 : 0;
    // Must be read before nextFastSaveFile, which fills the base path.
    const bool baseWasEmpty = fastSaveBasePath.isEmpty();
    const FastSaveFile file = nextFastSaveFile(mode, true);
    if (file.path.isEmpty())
        return;
    // In the appended layout the writer is started only by the call that made the base path; a
    // later call just sets layout and path again. Separate files start it at each call.
    const bool startFlag = baseWasEmpty || mode == 0;
    if (!isFastSaveTrigger(triggerMode()))
        return;
    fastSave->setLayout(mode);
    fastSave->setBasePath(file.path);
    if (!startFlag)
        return;
    fastSave->setStop(false);
    waitProcessingEvents(100);
    handFastSaveAxes();
    fastSave->start(QThread::InheritPriority);
}

void FastSaveFiles::handFastSaveAxes()
{
    QVector<double> wavelengths, ramanShifts, wavenumbers;
    // Without known axes the writer is left as it is.
    if (host.acquisitionAxes(&wavelengths, &ramanShifts, &wavenumbers))
        fastSave->setAcquisitionAxes(wavelengths, ramanShifts, wavenumbers);
}

void FastSaveFiles::beginFastSaveRun()
{
    fastSaveBasePath.clear();
    fastSavePathToldEmpty = false;
}

void FastSaveFiles::tellEmptyFastSaveFolderAgain()
{
    fastSavePathToldEmpty = false;
}

void FastSaveFiles::setFastSaveState(int collectState)
{
    fastSave->setContinuousState(collectState);
}

void FastSaveFiles::clearFastSaveQueue()
{
    fastSave->clearQueue();
}

bool FastSaveFiles::fastSaveRunning() const
{
    return fastSave->isRunning();
}

int FastSaveFiles::fastSaveQueued() const
{
    return fastSave->queuedCount();
}

void FastSaveFiles::setFastSaveBackground(const QVector<double> &background)
{
    fastSave->setBackground(background);
}

void FastSaveFiles::setFastSaveSubtractBackground(int subtract)
{
    fastSave->setSubtractBackground(subtract);
}

QMetaObject::Connection FastSaveFiles::forwardFastSaveTips(QObject *context,
                                                           std::function<void(const QString &, int)> receiver)
{
    // The connection ends with context; the returned handle lets the caller end it sooner.
    return QObject::connect(fastSave.get(), &Fastsave::tipRequested, context, std::move(receiver));
}
