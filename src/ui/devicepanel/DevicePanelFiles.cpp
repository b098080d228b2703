// The device panel's files: the automatic, periodic and time-series spectrum files, the
// continuous run's output folders, the start of the fast-save writer and the colour files.

#include "DevicePanel.h"

#include "ColourFileWriter.h"
#include "DeviceSession.h"
#include "MeasurementPipeline.h"
#include "Prompter.h"
#include "WaitProcessingEvents.h"
#include "WorkbenchState.h"

bool DevicePanel::isFastSaveTrigger(int mode)
{
    return DeviceSession::isFastSaveTrigger(mode);
}

DevicePanel::FastSaveFile DevicePanel::nextFastSaveFile(bool tellEmpty)
{
    return deviceSession->nextFastSaveFile(records->saveFileMode() == 1 ? 1 : 0, tellEmpty);
}

void DevicePanel::startFastSaveThread()
{
    deviceSession->startFastSave(records->saveFileMode() == 1 ? 1 : 0);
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
    return records->lastAcquisitionAxes(wavelengths, ramanShifts, wavenumbers);
}

QString DevicePanel::prepareOutputFolder(QString filePath)
{
    return SpectrumFileWriter::continuousFolder(filePath, outputFolder, outputFolderFileCount, fileClock);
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
    ColourFileState files;
    files.collectState = workbench.collectState();
    files.periodPath = files.collectState == COLLECT_PERIODIC ? period->savePath() : QString();
    files.periodSingleFile = periodSingleFile;
    files.periodStart = periodStartTime;
    files.autoSaving = records->autoSaving();
    files.fastSaveSingleFile = records->saveFileMode() == 1;
    files.fastSaveCounter = deviceSession->fastSaveCounter();
    files.fastSaveBase = [this] { return deviceSession->fastSaveRunBase(); };
    const ColourFilePlace place = ColourFileWriter::place(files);
    if (!place.path.isEmpty())
        writeColorCsv(place.mode, place.path);
}

bool DevicePanel::writeColorCsv(int mode, QString path)
{
    QVariantMap results;
    if (!exports->colourResults(&results))
        return false;
    return writeColorCsv(mode, path, results);
}

bool DevicePanel::writeColorCsv(int mode, const QString &path, const QVariantMap &results)
{
    ColourRowContext row;
    row.periodic = workbench.collectState() == COLLECT_PERIODIC;
    row.counter = row.periodic && mode == 1 ? period->counterText() : QStringLiteral("");
    row.withTemperature = deviceSession->showsDeviceTemperature();
    row.temperature = double(deviceSession->deviceTemperature());
    const bool written = ColourFileWriter::write(mode, path, results, row);
    if (!written)
        failedFileCount += 1;
    return written;
}
