// The device panel's files: the automatic, periodic and time-series spectrum files, the
// continuous run's output folders, the start of the fast-save writer and the colour files.

#include "DevicePanel.h"

#include "AppendFile.h"
#include "ConfigManager.h"
#include "MeasurementPipeline.h"
#include "Fastsave.h"
#include "PanelAcquisitionHost.h"
#include "Prompter.h"
#include "ReplacementFile.h"
#include "WaitProcessingEvents.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// A continuous run puts at most this many separate files into one folder.
constexpr int FilesPerOutputFolder = 100;

// The path with ".csv" removed from its file name (a folder named with ".csv" keeps its name).
QString withoutCsv(const QString &path)
{
    const int slash = path.lastIndexOf('/');
    QString name = path.mid(slash + 1);
    name.remove(QStringLiteral(".csv"));
    return path.left(slash + 1) + name;
}

}

bool DevicePanel::isFastSaveTrigger(int mode)
{
    return mode == TriggerExternal || mode == TriggerAsyncResetExternal || mode == TriggerHighSpeedExternal;
}

DevicePanel::FastSaveFile DevicePanel::nextFastSaveFile(bool tellEmpty)
{
    FastSaveFile file;
    if (fastSaveBasePath.isEmpty()) {
        const QString base = ConfigManager::getInstance()->getFastSavePath();
        if (base.isEmpty()) {
            // Nothing is written rather than files in the root folder; told once per run.
            if (tellEmpty && !fastSavePathToldEmpty) {
                fastSavePathToldEmpty = true;
                Prompter::instance()->information(this, tr("错误"), tr("快速保存路径为空"), QMessageBox::Ok);
            }
            return file;
        }
        fastSaveBasePath = QDir(base).filePath(QDateTime::currentDateTime().toString("yyyy-MM-dd-hh-mm-ss") + ".csv");
    }
    if (saveFileMode && saveFileMode() == 1) {
        file.path = withoutCsv(fastSaveBasePath) + ".csv";
        file.mode = 1;
    } else {
        file.path = withoutCsv(fastSaveBasePath) + '_' + QString::number(fastSaveCounter) + ".csv";
        fastSaveCounter += 1;
        file.mode = 0;
    }
    file.header = !QFileInfo::exists(file.path);
    return file;
}

void DevicePanel::startFastSaveThread()
{
    const int mode = saveFileMode && saveFileMode() == 1 ? 1 : 0;
    const bool baseWasEmpty = fastSaveBasePath.isEmpty();
    const FastSaveFile file = nextFastSaveFile(true);
    if (file.path.isEmpty())
        return;
    const bool startFlag = baseWasEmpty || mode == 0;
    if (!isFastSaveTrigger(acquisitionHost->triggerMode()))
        return;
    fastSave->setLayout(mode);
    fastSave->setBasePath(file.path);
    if (!startFlag)
        return;
    fastSave->setStop(false);
    waitProcessingEvents(100);
    fastSave->setTipTarget(window());
    handFastSaveAxes();
    fastSave->start(QThread::InheritPriority);
}

void DevicePanel::handFastSaveAxes()
{
    if (!lastAcquisitionAxes)
        return;
    QVector<double> wavelengths, ramanShifts, wavenumbers;
    lastAcquisitionAxes(&wavelengths, &ramanShifts, &wavenumbers);
    fastSave->setAcquisitionAxes(wavelengths, ramanShifts, wavenumbers);
}

QString DevicePanel::prepareOutputFolder(QString filePath)
{
    const QString base = QFileInfo(filePath).absolutePath();
    const bool keep = !outputFolder.isEmpty() && outputFolderFileCount < FilesPerOutputFolder
                      && outputFolder.startsWith(base, Qt::CaseSensitive);
    if (!keep) {
        QDir().mkpath(base);
        const QString folder = base + '/' + fileClock().toString("yyyy-MM-dd_HH-mm-ss");
        // A folder that could not be made is not used: the file counts as not written.
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            qWarning() << "创建文件夹失败:" << folder;
            return QString();
        }
        qDebug() << "新建输出文件夹:" << folder;
        outputFolder = folder;
        outputFolderFileCount = 0;
    }
    outputFolderFileCount += 1;
    return outputFolder;
}

bool DevicePanel::saveSpectrumCsv(int mode, QString path, bool header)
{
    SpectrumFileWriter &files = pipeline->spectrumFiles();
    const bool written = files.write(mode, path, header);
    lastRowTime = files.lastRowTime();
    return written;
}

void DevicePanel::saveColorCsv(const QVector<double> &wavelengths, const QVector<double> &result)
{
    // The colour panel already holds the result; the file is chosen by the collection state.
    Q_UNUSED(wavelengths);
    Q_UNUSED(result);
    saveColorCsv();
}

void DevicePanel::saveColorCsv()
{
    const int state = windowCollectState ? windowCollectState() : COLLECT_IDLE;
    QString path;
    int mode = 0;
    if (state == COLLECT_PERIODIC) {
        path = periodSavePath ? periodSavePath() : QString();
        if (path.isEmpty())
            return;
        if (periodSingleFile != 0) {
            path = withoutCsv(path) + "-color.csv";
            mode = periodSingleFile;
        } else {
            path = withoutCsv(path) + periodStartTime.toString("-dd-hh-mm-ss-color") + ".csv";
            mode = 0;
        }
    } else {
        if (!autoSaving || !autoSaving())
            return;
        if (fastSaveBasePath.isEmpty()) {
            const QString base = ConfigManager::getInstance()->getFastSavePath();
            if (base.isEmpty())
                return;
            fastSaveBasePath =
                QDir(base).filePath(QDateTime::currentDateTime().toString("yyyy-MM-dd-hh-mm-ss") + ".csv");
        }
        if (saveFileMode && saveFileMode() == 1) {
            path = withoutCsv(fastSaveBasePath) + "_color.csv";
            mode = 1;
        } else {
            // The number of the spectrum file just written.
            path = withoutCsv(fastSaveBasePath) + "_color_" + QString::number(fastSaveCounter - 1) + ".csv";
            mode = 0;
        }
    }
    writeColorCsv(mode, path);
}

bool DevicePanel::writeColorCsv(int mode, QString path)
{
    if (!colourResults)
        return false;
    return writeColorCsv(mode, path, colourResults());
}

bool DevicePanel::writeColorCsv(int mode, const QString &path, const QVariantMap &results)
{
    const int state = windowCollectState ? windowCollectState() : COLLECT_IDLE;
    const bool withTemperature = acquisitionHost->showDeviceTemperature();
    const double temperature = double(acquisitionHost->deviceTemperature());
    bool written = false;
    if (mode == 1) {
        const bool periodic = state == COLLECT_PERIODIC;
        QString text = QFileInfo::exists(path) ? QString() : PanelCsvText::colourHeader(results, periodic, withTemperature);
        const QString counter = periodic ? (periodCounterText ? periodCounterText() : QStringLiteral("")) : QString();
        text += PanelCsvText::colourRow(results, withTemperature, temperature, counter);
        written = AppendFile::appendWhole(path, text.toUtf8());
    } else {
        const QByteArray text = PanelCsvText::colourPerResult(results, withTemperature, temperature).toUtf8();
        written = ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), text.constData(),
                                              size_t(text.size()));
    }
    if (!written) {
        failedFileCount += 1;
        qWarning() << "保存颜色文件失败:" << path;
    }
    return written;
}
