#include "ui/devicepanel/PanelFollowUpHost.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "measurement/FrameConductor.h"
#include "measurement/FrameFollowUpRunner.h"
#include "measurement/MeasurementStack.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/Toast.h"
#include "app/WorkbenchState.h"

#include <QDebug>

namespace {
const MeasurementHosts &hostsOf(const DevicePanel &panel)
{
    return panel.measurementHosts();
}
}

PanelFollowUpHost::PanelFollowUpHost(DevicePanel &panel)
    : panel(panel)
{
}

QString PanelFollowUpHost::periodSavePath() const
{
    return hostsOf(panel).sequences->periodSavePath();
}

int PanelFollowUpHost::periodRunCounter() const
{
    return hostsOf(panel).sequences->periodRunCounter();
}

bool PanelFollowUpHost::sequenceAccumulates(int state) const
{
    return hostsOf(panel).sequences->sequenceAccumulates(state);
}

void PanelFollowUpHost::sampleSequenceSpectrum(int state)
{
    hostsOf(panel).sequences->sampleSequenceSpectrum(state);
}

bool PanelFollowUpHost::sequenceFirstSample(int state) const
{
    return hostsOf(panel).sequences->sequenceFirstSample(state);
}

FollowUpScanPoint PanelFollowUpHost::scanPoint() const
{
    const ScanPointInfo info = hostsOf(panel).scan->scanPoint();
    FollowUpScanPoint point;
    point.indexX = info.indexX;
    point.indexY = info.indexY;
    point.scanName = info.scanName;
    point.groupId = info.groupId;
    point.folder = info.folder;
    return point;
}

QVariant PanelFollowUpHost::nextPlotColor()
{
    return ConfigManager::getInstance()->nextPlotColor(-1);
}

void PanelFollowUpHost::addScanPointRecord(const SpectrumArraySet &arrays, const SpectrumRecord &record, bool first)
{
    const MeasurementHosts &hosts = hostsOf(panel);
    if (DataSource *store = hosts.records->recordStore())
        store->append(arrays, record);
    DataSourcePanel *recordPanel = hosts.records->recordPanel();
    QTreeWidgetItem *group = hosts.scan->scanPoint().groupItem;
    if (first && recordPanel && group)
        recordPanel->addDataItem(group, record, Qt::Checked, "1", "1");
}

int PanelFollowUpHost::collectState() const
{
    return panel.workbenchState().collectState();
}

QString PanelFollowUpHost::periodCounterText() const
{
    return panel.periodHost().counterText();
}

QList<FollowUpFileText::TimedSeries> PanelFollowUpHost::timeSeries(int collectState) const
{
    return panel.exportHost().timeSeries(collectState);
}

QString PanelFollowUpHost::continuousOutputFolder(const QString &path)
{
    // At most 100 files each: the folder of the next separate file of a continuous run (empty
    // when it could not be made).
    DevicePanel::FileState &files = panel.fileState;
    return SpectrumFileWriter::continuousFolder(path, files.outputFolder, files.outputFolderFileCount, files.fileClock);
}

void PanelFollowUpHost::badFileName()
{
    Prompter::instance()->information(&panel, DevicePanel::tr("错误"), DevicePanel::tr("周期保存文件名不正确"),
                                      QMessageBox::Ok);
}

void PanelFollowUpHost::fileFailed(const QString &why)
{
    panel.fileState.failedFileCount += 1;
    qWarning() << "保存文件失败:" << why;
    if (panel.fileState.fileFailureTold)
        return;
    panel.fileState.fileFailureTold = true;
    const QString text = DevicePanel::tr("保存文件失败: %1").arg(why);
    panel.chromeHost().showTip(text, 3000);
}

void PanelFollowUpHost::fileWritten()
{
    panel.recordHost().countSavedFrame();
}

void PanelFollowUpHost::unmeasuredWritten(int values)
{
    // Once per run: a continuous run writes frame after frame.
    if (panel.fileState.unmeasuredTold)
        return;
    panel.fileState.unmeasuredTold = true;
    panel.chromeHost().showTip(DevicePanel::tr("%1 个值无法测量（参比等于暗光谱或像素饱和），文件中写作 NaN").arg(values), 3000);
}

void PanelFollowUpHost::answerController(const QVector<double> &wavelengths, const QVector<double> &dark,
                                         const QVector<double> &spectrum)
{
    DeviceRemoteHost &remote = panel.remoteHost();
    if (remote.serverConnected())
        remote.sendSpectrum(wavelengths, dark, spectrum);
}

ColourResultPanel &PanelFollowUpHost::colourPanel()
{
    return panel.exportHost().colourPanel();
}

bool PanelFollowUpHost::colourResults(QVariantMap *results)
{
    return panel.exportHost().colourResults(results);
}

ColourFileState PanelFollowUpHost::colourFileState()
{
    ColourFileState files;
    files.collectState = panel.workbench.collectState();
    files.periodPath = files.collectState == COLLECT_PERIODIC ? panel.hosts.period->savePath() : QString();
    const FrameRun &run = panel.stack->conductor().run();
    files.periodSingleFile = run.periodSingleFile;
    files.periodStart = run.periodStartTime;
    // The record page's saving choices as the runner holds them, beside the spectrum files.
    const FollowUpChoices &saving = panel.stack->followUpRunner().choices();
    files.autoSaving = saving.autoSaving;
    files.fastSaveSingleFile = saving.saveFileLayout == 1;
    files.fastSaveCounter = panel.deviceSession->fastSave().fastSaveCounter();
    DeviceSession *session = panel.deviceSession;
    files.fastSaveBase = [session] { return session->fastSave().fastSaveRunBase(); };
    return files;
}

ColourRowContext PanelFollowUpHost::colourRowContext(int mode)
{
    ColourRowContext row;
    row.periodic = panel.workbench.collectState() == COLLECT_PERIODIC;
    row.counter = row.periodic && mode == 1 ? panel.hosts.period->counterText() : QStringLiteral("");
    row.withTemperature = panel.deviceSession->threadInputs().showsDeviceTemperature();
    row.temperature = double(panel.deviceSession->threadInputs().deviceTemperature());
    return row;
}

void PanelFollowUpHost::colourFileFailed()
{
    panel.fileState.failedFileCount += 1;
}

bool PanelFollowUpHost::superSpeedFinished() const
{
    return panel.deviceSession->status().superSpeedFinished();
}

void PanelFollowUpHost::showQualityGrade(double grade)
{
    Q_EMIT panel.qualityGraded(grade);
}
