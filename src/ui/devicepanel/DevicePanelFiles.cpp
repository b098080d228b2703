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

#include <QDebug>

// Only layout 1 is passed on as 1 and every other layout becomes 0. startFastSaveThread makes the
// same reduction, so the file named here and the writer work from one layout choice.
DevicePanel::FastSaveFile DevicePanel::nextFastSaveFile(bool tellEmpty)
{
    return deviceSession->fastSave().nextFastSaveFile(stack->followUpRunner().choices().saveFileLayout == 1 ? 1 : 0,
                                                      tellEmpty);
}

void DevicePanelFiles::startFastSaveThread()
{
    panel.session().fastSave().startFastSave(panel.measurementStack().followUpRunner().choices().saveFileLayout == 1 ? 1 : 0);
}

void DevicePanelFiles::handFastSaveAxes()
{
    panel.session().fastSave().handFastSaveAxes();
}

// Both values are kept in the conductor's run, not in this class's state, so periodSamplesToSkip
// reads back whatever count the run holds by then.
void DevicePanelFiles::setPeriodLayout(bool singleFile, int skip)
{
    FrameRun &run = panel.measurementStack().conductor().run();
    run.periodSingleFile = singleFile ? 1 : 0;
    run.periodSkipCount = skip;
}

int DevicePanelFiles::periodSamplesToSkip() const
{
    return panel.measurementStack().conductor().run().periodSkipCount;
}

void DevicePanelFiles::setScanSummaryFile(const QString &path)
{
    panel.measurementStack().conductor().run().scanSummaryFile = path;
}

int DevicePanelFiles::failedFiles() const
{
    return state.failedFileCount;
}

QString DevicePanelFiles::continuousOutputFolder() const
{
    return state.outputFolder;
}

int DevicePanelFiles::sequenceRunState() const
{
    return state.sequenceState;
}

void DevicePanelFiles::setSequenceRunState(int runState)
{
    state.sequenceState = runState;
}

void DevicePanel::inform(const QString &text)
{
    Prompter::instance()->information(this, tr("错误"), text, QMessageBox::Ok);
}

// The default record host answers false and leaves the three vectors untouched, so check the
// result before using them.
bool DevicePanel::acquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                                  QVector<double> *wavenumbers) const
{
    return hosts.records->lastAcquisitionAxes(wavelengths, ramanShifts, wavenumbers);
}

bool DevicePanel::saveSpectrumCsv(int mode, QString path, bool header)
{
    return files().writeSpectrumCsv(mode, path, header);
}

bool DevicePanelFiles::writeSpectrumCsv(int mode, const QString &path, bool header)
{
    MeasurementStack &stack = panel.measurementStack();
    SpectrumFileWriter &files = stack.pipeline().spectrumFiles();
    const bool written = files.write(mode, path, header, stack.conductor().liveList());
    // Taken over whether or not the write succeeded; the returned flag alone tells of success.
    state.lastRowTime = files.lastRowTime();
    return written;
}

// Only the "already told" flags start again. failedFileCount goes on counting across runs.
void DevicePanelFiles::beginRun()
{
    state.fileFailureTold = false;
    state.unmeasuredTold = false;
}

// The name and the count are cleared together because nextContinuousFolder hands on both: a count
// left from the last run would be applied to the new folder.
void DevicePanelFiles::beginContinuousFolders()
{
    state.outputFolderFileCount = 0;
    state.outputFolder.clear();
}

QString DevicePanelFiles::nextContinuousFolder(const QString &path)
{
    return SpectrumFileWriter::continuousFolder(path, state.outputFolder, state.outputFolderFileCount, state.fileClock);
}

// Counting and logging come before the check, so no failure is lost: three failures in one run add
// 3 to the count and write three log lines, but show one tip.
void DevicePanelFiles::fileFailed(const QString &why)
{
    state.failedFileCount += 1;
    qWarning() << "保存文件失败:" << why;
    if (state.fileFailureTold)
        return;
    state.fileFailureTold = true;
    panel.chromeHost().showTip(DevicePanel::tr("保存文件失败: %1").arg(why), 3000);
}

// Leaves fileFailureTold alone, so a spectrum file that fails later in the same run still gets its
// tip.
void DevicePanelFiles::colourFileFailed()
{
    state.failedFileCount += 1;
}

void DevicePanelFiles::unmeasuredWritten(int values)
{
    // Once per run: a continuous run writes frame after frame.
    if (state.unmeasuredTold)
        return;
    // The tip carries the number of the first call only; later calls of the run are not added up.
    state.unmeasuredTold = true;
    panel.chromeHost().showTip(DevicePanel::tr("%1 个值无法测量（参比等于暗光谱或像素饱和），文件中写作 NaN").arg(values), 3000);
}
