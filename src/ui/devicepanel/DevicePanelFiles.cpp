// The device panel's files: the automatic, periodic and time-series spectrum files, the
// continuous run's output folders, the start of the fast-save writer and the colour files.

#include "DevicePanel.h"

#include "AppendFile.h"
#include "ConfigManager.h"
#include "DeviceSession.h"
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
    return DeviceSession::isFastSaveTrigger(mode);
}

DevicePanel::FastSaveFile DevicePanel::nextFastSaveFile(bool tellEmpty)
{
    return deviceSession->nextFastSaveFile(saveFileMode && saveFileMode() == 1 ? 1 : 0, tellEmpty);
}

void DevicePanel::startFastSaveThread()
{
    deviceSession->startFastSave(saveFileMode && saveFileMode() == 1 ? 1 : 0);
}

void DevicePanel::handFastSaveAxes()
{
    deviceSession->handFastSaveAxes();
}

void DevicePanel::inform(const QString &text)
{
    Prompter::instance()->information(this, tr("错误"), text, QMessageBox::Ok);
}

bool DevicePanel::acquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                                  QVector<double> *wavenumbers) const
{
    if (!lastAcquisitionAxes)
        return false;
    lastAcquisitionAxes(wavelengths, ramanShifts, wavenumbers);
    return true;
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
