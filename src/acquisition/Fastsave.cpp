#include "acquisition/Fastsave.h"

#include "app/ConfigManager.h"
#include "acquisition/FastsaveRecovery.h"
#include "acquisition/FastsaveText.h"
#include "app/FixedWaits.h"
#include "app/ReplacementFile.h"
#include "app/Translation.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>

#include <chrono>

#include <unistd.h>

namespace {
// A folder of the per-frame layout takes this many files of one run.
constexpr int FilesPerFolder = 10000;
// The writer looks at an empty queue again after this long (a new frame wakes it sooner).
constexpr int IdleWaitMs = 200;
}

Fastsave::Fastsave(QObject *parent)
    : QThread(parent)
{
}

Fastsave::~Fastsave()
{
    setStop(true);
    wait();
    const std::lock_guard<std::mutex> lock(queueMutex);
    if (!queue.empty())
        qWarning() << "快速保存: 未写入的帧" << queue.size();
}

// ---- settings of the GUI thread -------------------------------------------------------------

void Fastsave::setLayout(int layout)
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    fileLayout = layout;
}

int Fastsave::layout() const
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    return fileLayout;
}

void Fastsave::setBasePath(const QString &path)
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    fileBasePath = path;
}

QString Fastsave::basePath() const
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    return fileBasePath;
}

void Fastsave::setStop(bool stop)
{
    stopFlag.store(stop);
    const std::lock_guard<std::mutex> lock(queueMutex);
    queueFilled.notify_all();
}

void Fastsave::setContinuousState(int state)
{
    continuousRunState.store(state);
    const std::lock_guard<std::mutex> lock(queueMutex);
    queueFilled.notify_all();
}

void Fastsave::setBackground(const QVector<double> &spectrum)
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    backgroundSpectrum = spectrum;
}

QVector<double> Fastsave::background() const
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    return backgroundSpectrum;
}

void Fastsave::setQuantityTitle(const QString &title)
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    quantityTitle = title;
}

QString Fastsave::quantityTitleOfFrames() const
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    return quantityTitle;
}

void Fastsave::setSubtractBackground(int on)
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    subtractFlag = on;
}

int Fastsave::subtractBackground() const
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    return subtractFlag;
}

void Fastsave::setAcquisitionAxes(const QVector<double> &wavelengths, const QVector<double> &ramanShifts,
                                  const QVector<double> &wavenumbers)
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    axisWavelengths = wavelengths;
    axisRamanShifts = ramanShifts;
    axisWavenumbers = wavenumbers;
}

void Fastsave::setQueueLimitBytes(qint64 bytes)
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    queueLimitBytes = bytes;
}

// ---- queue --------------------------------------------------------------------------------------

bool Fastsave::enqueue(qint64 stamp, QVector<double> spectrum)
{
    const qint64 bytes = qint64(spectrum.size()) * qint64(sizeof(double));
    {
        std::unique_lock<std::mutex> lock(queueMutex);
        if (queuedBytes + bytes <= queueLimitBytes) {
            queue.push_back(Entry{stamp, std::move(spectrum)});
            queuedBytes += bytes;
            peakQueued = std::max(peakQueued, int(queue.size()));
            if (writerIdle)
                queueFilled.notify_one();
            return true;
        }
    }
    refusedCount.fetch_add(1);
    if (!refusalShown.exchange(true))
        showTip(tr("快速保存缓存已满, 之后的帧未保存"), 3000);
    return false;
}

void Fastsave::clearQueue()
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    queue.clear();
    queuedBytes = 0;
    peakQueued = 0;
    // A new continuous run starts: its counts start here, before its first frame is queued.
    refusalShown.store(false);
    writtenCount.store(0);
    failedCount.store(0);
    refusedCount.store(0);
    zeroDroppedCount.store(0);
}

int Fastsave::queuedCount() const
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    return int(queue.size());
}

int Fastsave::peakQueuedCount() const
{
    const std::lock_guard<std::mutex> lock(queueMutex);
    return peakQueued;
}

Fastsave::RunCounts Fastsave::counts() const
{
    RunCounts c;
    c.written = writtenCount.load();
    c.failed = failedCount.load();
    c.refused = refusedCount.load();
    c.zeroDropped = zeroDroppedCount.load();
    return c;
}

// ---- the writer -------------------------------------------------------------------------------

void Fastsave::run()
{
    xCaption = xAxisCaption();
    {
        const std::lock_guard<std::mutex> lock(queueMutex);
        runQuantityTitle = quantityTitle;
    }
    sequenceNumber = 1;
    filesInFolder = 0;
    failureShown = false;
    // A run of an earlier process that was killed beside this one's file is mended first.
    FastsaveRecovery::recoverFolder(QFileInfo(basePath()).absolutePath());

    while (!stopFlag.load()) {
        WriteJob job;
        if (takeOldest(&job)) {
            if (xValues.isEmpty())
                fillXAxis();
            if (job.layout != 0)
                appendToSingleFile(job);
            else
                writeSeparateFile(job);
            // A dropped frame keeps its number: row labels and file names show the gap.
            ++sequenceNumber;
        }
        const std::lock_guard<std::mutex> lock(queueMutex);
        if (continuousRunState.load() == 0 && queue.empty())
            break;
    }

    xValues.clear();
    singleFile.close();
    // Everything is closed: no later start has anything of this run to mend.
    removeRunMarker();
    qDebug() << "停止保存";
    const RunCounts c = counts();
    const qint64 lost = c.failed + c.refused + c.zeroDropped;
    if (lost > 0) {
        qWarning() << "快速保存: 写入" << c.written << "帧, 丢失" << lost << "帧 (写入失败" << c.failed
                   << ", 缓存已满" << c.refused << ", 数据不完整" << c.zeroDropped << ")";
        showTip(tr("快速保存: 写入%1帧, 丢失%2帧").arg(c.written).arg(lost), 3000);
    }
    Q_EMIT runEnded(c.written, lost);
    // QThread::wait orders the end of this thread only inside Qt, where the race checker cannot
    // see it; whoever waits takes this mutex afterwards (the destructor does), so everything this
    // run touched is ordered before the waiter goes on, e.g. frees the writer.
    const std::lock_guard<std::mutex> lock(queueMutex);
}

bool Fastsave::takeOldest(WriteJob *job)
{
    std::unique_lock<std::mutex> lock(queueMutex);
    if (queue.empty()) {
        // The end of the run is looked at by the caller at once; otherwise wait for a frame.
        if (continuousRunState.load() == 0 || stopFlag.load())
            return false;
        writerIdle = true;
        queueFilled.wait_for(lock, std::chrono::milliseconds(FixedWaits::ms(IdleWaitMs)));
        writerIdle = false;
        if (queue.empty())
            return false;
    }
    job->entry = std::move(queue.front());
    queue.pop_front();
    queuedBytes -= qint64(job->entry.spectrum.size()) * qint64(sizeof(double));
    job->background = backgroundSpectrum;
    job->subtract = subtractFlag == 1;
    job->layout = fileLayout;
    job->basePath = fileBasePath;
    return true;
}

QString Fastsave::xAxisCaption() const
{
    ConfigManager *settings = ConfigManager::getInstance();
    return FastsaveText::xAxisCaption(settings->getXAxisType(), Translation::interfaceLanguage());
}

void Fastsave::fillXAxis()
{
    const int type = ConfigManager::getInstance()->getXAxisType();
    const std::lock_guard<std::mutex> lock(queueMutex);
    switch (type) {
    case 0:
        xValues.resize(axisWavelengths.size());
        for (int i = 0; i < xValues.size(); ++i)
            xValues[i] = i + 1;
        break;
    case 2:
        xValues = axisRamanShifts;
        break;
    case 3:
        xValues = axisWavenumbers;
        break;
    default:
        xValues = axisWavelengths;
        break;
    }
    // Detached from the handed-over axis, so the next hand-over never shares it with this thread.
    xValues.detach();
}

void Fastsave::appendToSingleFile(const WriteJob &job)
{
    const QVector<double> &frame = job.entry.spectrum;
    if (FastsaveText::tooManyZeros(frame)) {
        zeroDroppedCount.fetch_add(1);
        return;
    }
    QByteArray text;
    if (sequenceNumber == 1)
        text = FastsaveText::singleFileHeader(xCaption, xValues);
    text += FastsaveText::singleFileRow(job.entry.stamp, sequenceNumber, frame, job.background, job.subtract);
    QString error;
    if (!singleFile.isOpen() || singleFile.path() != job.basePath) {
        markWritten(job.basePath, job.basePath);
        if (!singleFile.open(job.basePath, &error)) {
            reportFailure(error);
            return;
        }
        // A run killed in the middle of a row left it torn: this run's rows start on a line of their own.
        if (!singleFile.trimTornRow(&error))
            qWarning().noquote() << "fast save: the last row of the file could not be checked:" << error;
        else if (singleFile.trimmedBytes() > 0)
            qWarning().noquote() << "fast save: cut a torn last row of" << singleFile.trimmedBytes()
                                 << "bytes from" << job.basePath;
    }
    if (!singleFile.append(text, &error)) {
        reportFailure(error);
        // Opened afresh for the next row: the file may have been replaced meanwhile.
        singleFile.close();
        return;
    }
    writtenCount.fetch_add(1);
}

void Fastsave::writeSeparateFile(const WriteJob &job)
{
    const QVector<double> &frame = job.entry.spectrum;
    if (FastsaveText::tooManyZeros(frame)) {
        zeroDroppedCount.fetch_add(1);
        return;
    }
    const QByteArray text = FastsaveText::separateFileText(xCaption, xValues, frame, job.background, job.subtract,
                                                            runQuantityTitle);
    const QFileInfo info(job.basePath);
    if (info.completeBaseName().isEmpty() || info.suffix().isEmpty()) {
        failedCount.fetch_add(1);
        showTip(tr("保存文件名不正确"), 500);
        return;
    }
    const QString folder = outputFolder(job.basePath);
    if (folder.isEmpty()) {
        reportFailure(tr("无法创建文件夹: %1").arg(QFileInfo(job.basePath).absolutePath()));
        return;
    }
    // Named before its first temporary file, so a kill in the middle leaves nothing unknown.
    markWritten(folder, job.basePath);
    const QString name = FastsaveText::separateFileName(job.basePath, folder, sequenceNumber);
    std::string error;
    // Written under a temporary name and renamed: a file present is always complete.
    if (!ReplacementFile::writeWhole(QFile::encodeName(name).toStdString(), text.constData(), size_t(text.size()),
                                     &error)) {
        reportFailure(QString::fromStdString(error));
        return;
    }
    writtenCount.fetch_add(1);
}

QString Fastsave::outputFolder(const QString &basePath)
{
    const QString parent = QFileInfo(basePath).absolutePath();
    const bool keep = !currentOutputFolder.isEmpty() && filesInFolder < FilesPerFolder
                      && currentOutputFolder.startsWith(parent, Qt::CaseSensitive);
    if (!keep) {
        const QString folder = parent + '/' + clock().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        QDir().mkpath(parent);
        // A folder that could not be made is not used: the frame counts as lost instead.
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            qWarning() << "创建文件夹失败:" << folder;
            return QString();
        }
        qDebug() << "新建输出文件夹:" << folder;
        currentOutputFolder = folder;
        filesInFolder = 0;
    }
    ++filesInFolder;
    return currentOutputFolder;
}

bool Fastsave::markWritten(const QString &path, const QString &basePath)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (markedPaths.contains(absolute))
        return true;
    if (runMarker.isEmpty())
        runMarker = QDir(QFileInfo(basePath).absolutePath()).filePath(FastsaveRecovery::markerName(::getpid()));
    QString error;
    if (!AppendFile::appendWhole(runMarker, QFile::encodeName(absolute) + '\n', &error)) {
        // The rows and files are still written whole; only a kill would leave its remains.
        qWarning().noquote() << "fast save: the run's marker could not be written:" << error;
        return false;
    }
    markedPaths << absolute;
    return true;
}

void Fastsave::removeRunMarker()
{
    if (!runMarker.isEmpty() && QFileInfo::exists(runMarker) && !QFile::remove(runMarker))
        qWarning().noquote() << "fast save: the run's marker could not be removed:" << runMarker;
    runMarker.clear();
    markedPaths.clear();
}

void Fastsave::reportFailure(const QString &what)
{
    failedCount.fetch_add(1);
    qWarning() << "快速保存失败:" << what;
    if (failureShown)
        return;
    failureShown = true;
    showTip(tr("快速保存失败: %1").arg(what), 3000);
}

void Fastsave::showTip(const QString &text, int ms)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&Fastsave::tipRequested)))
        qDebug() << "tip not shown:" << text;
    emit tipRequested(text, ms);
}
