// The device panel's files: the automatic, periodic and time-series spectrum files, the
// continuous run's output folders and the start of the fast-save writer.

#include "ui/devicepanel/DevicePanelFiles.h"

#include "measurement/FrameFollowUpRunner.h"

#include "ui/devicepanel/DevicePanel.h"
#include "measurement/FrameConductor.h"
#include "measurement/MeasurementStack.h"

#include "measurement/DeviceSession.h"
#include "measurement/MeasurementPipeline.h"
#include "ui/widgets/Prompter.h"
#include "app/WaitProcessingEvents.h"
#include "app/WorkbenchState.h"

DevicePanel::FastSaveFile DevicePanel::nextFastSaveFile(bool tellEmpty)
{
    return deviceSession->fastSave().nextFastSaveFile(stack->followUpRunner().choices().saveFileLayout == 1 ? 1 : 0,
                                                      tellEmpty);
}

void DevicePanelFiles::startFastSaveThread()
{
    panel.deviceSession->fastSave().startFastSave(panel.stack->followUpRunner().choices().saveFileLayout == 1 ? 1 : 0);
}

void DevicePanelFiles::handFastSaveAxes()
{
    panel.deviceSession->fastSave().handFastSaveAxes();
}

void DevicePanelFiles::setPeriodLayout(bool singleFile, int skip)
{
    FrameRun &run = panel.stack->conductor().run();
    run.periodSingleFile = singleFile ? 1 : 0;
    run.periodSkipCount = skip;
}

int DevicePanelFiles::periodSamplesToSkip() const
{
    return panel.stack->conductor().run().periodSkipCount;
}

void DevicePanelFiles::setScanSummaryFile(const QString &path)
{
    panel.stack->conductor().run().scanSummaryFile = path;
}

int DevicePanelFiles::failedFiles() const
{
    return panel.fileState.failedFileCount;
}

QString DevicePanelFiles::continuousOutputFolder() const
{
    return panel.fileState.outputFolder;
}

int DevicePanelFiles::sequenceRunState() const
{
    return panel.fileState.sequenceState;
}

void DevicePanelFiles::setSequenceRunState(int state)
{
    panel.fileState.sequenceState = state;
}

void DevicePanel::inform(const QString &text)
{
    Prompter::instance()->information(this, tr("错误"), text, QMessageBox::Ok);
}

bool DevicePanel::acquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                                  QVector<double> *wavenumbers) const
{
    return hosts.records->lastAcquisitionAxes(wavelengths, ramanShifts, wavenumbers);
}

bool DevicePanel::saveSpectrumCsv(int mode, QString path, bool header)
{
    SpectrumFileWriter &files = stack->pipeline().spectrumFiles();
    const bool written = files.write(mode, path, header, stack->conductor().liveList());
    fileState.lastRowTime = files.lastRowTime();
    return written;
}
