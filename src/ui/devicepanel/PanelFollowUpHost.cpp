/*
 * Answers three host interfaces by passing each question or event on to the device panel: the
 * follow-ups of a stored frame, the spectrum files and the measurement hub. The object keeps
 * nothing but the panel reference, so an answer reflects the panel at the moment of the call. Page
 * questions go through the panel's measurement hosts, whereas file, period, export and session
 * matters go to the panel's own helpers. The longer methods gather several such sources into one
 * plain struct for the caller.
 */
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
#include "app/WorkbenchState.h"


namespace {
// Callers use the host pointers without a null check. That relies on an absent page being
// represented by its none() host, so a null pointer must not be installed here.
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
    // The tree's group item is left out of the copy; addScanPointRecord asks the scan host for it
    // directly. The indexes pass unchanged, so columns still count from 0 and rows from 1.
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
    // The record is appended for every point, but the tree gets an item only for the first one,
    // and only when both the panel and the group exist. Three calls with first set on the opening
    // one give three appends and one item.
    if (first && recordPanel && group)
        recordPanel->addDataItem(group, record, Qt::Checked, "1", "1");
}

int PanelFollowUpHost::collectState() const
{
    return panel.workbenchState().collectState();
}

QString PanelFollowUpHost::periodCounterText() const
{
    // This text comes from the panel's period host, while periodRunCounter asks the sequence host.
    return panel.periodHost().counterText();
}

QList<FollowUpFileText::TimedSeries> PanelFollowUpHost::timeSeries(int collectState) const
{
    // The state is the caller's argument and is not read again from the workbench.
    return panel.exportHost().timeSeries(collectState);
}

QString PanelFollowUpHost::continuousOutputFolder(const QString &path)
{
    return panel.files().nextContinuousFolder(path);
}

void PanelFollowUpHost::badFileName()
{
    Prompter::instance()->information(&panel, DevicePanel::tr("错误"), DevicePanel::tr("周期保存文件名不正确"),
                                      QMessageBox::Ok);
}

void PanelFollowUpHost::fileFailed(const QString &why)
{
    panel.files().fileFailed(why);
}

void PanelFollowUpHost::fileWritten()
{
    panel.recordHost().countSavedFrame();
}

void PanelFollowUpHost::unmeasuredWritten(int values)
{
    panel.files().unmeasuredWritten(values);
}

void PanelFollowUpHost::answerController(const QVector<double> &wavelengths, const QVector<double> &dark,
                                         const QVector<double> &spectrum)
{
    DeviceRemoteHost &remote = panel.remoteHost();
    // Without a connected server the spectrum is dropped here, not kept for later.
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
    files.collectState = panel.workbenchState().collectState();
    // The path is chosen from the state stored just above, not from a second read, so the two
    // fields agree. Outside periodic collection it stays empty.
    files.periodPath = files.collectState == COLLECT_PERIODIC ? panel.periodHost().savePath() : QString();
    const FrameRun &run = panel.measurementStack().conductor().run();
    files.periodSingleFile = run.periodSingleFile;
    files.periodStart = run.periodStartTime;
    // The record page's saving choices as the runner holds them, beside the spectrum files.
    const FollowUpChoices &saving = panel.measurementStack().followUpRunner().choices();
    files.autoSaving = saving.autoSaving;
    // Layout 1 alone means a single file; any other value gives false.
    files.fastSaveSingleFile = saving.saveFileLayout == 1;
    DeviceSession *session = &panel.session();
    files.fastSaveCounter = session->fastSave().fastSaveCounter();
    // The counter above is a number fixed now, but the base is looked up each time the function is
    // called. It captures the session pointer rather than this object, so it must not be called
    // after the session is gone.
    files.fastSaveBase = [session] { return session->fastSave().fastSaveRunBase(); };
    return files;
}

ColourRowContext PanelFollowUpHost::colourRowContext(int mode)
{
    ColourRowContext row;
    row.periodic = panel.workbenchState().collectState() == COLLECT_PERIODIC;
    // The counter text is filled only for mode 1 during periodic collection; mode 1 in another
    // state, or another mode while periodic, gets an empty string.
    row.counter = row.periodic && mode == 1 ? panel.periodHost().counterText() : QStringLiteral("");
    row.withTemperature = panel.session().threadInputs().showsDeviceTemperature();
    // The temperature is filled in whatever the flag above says, so a reader has to look at
    // withTemperature first.
    row.temperature = double(panel.session().threadInputs().deviceTemperature());
    return row;
}

void PanelFollowUpHost::colourFileFailed()
{
    panel.files().colourFileFailed();
}

bool PanelFollowUpHost::superSpeedFinished() const
{
    return panel.session().status().superSpeedFinished();
}

void PanelFollowUpHost::showQualityGrade(double grade)
{
    // Raised as the panel's own signal, so listeners connect to the panel and need not know this
    // object.
    Q_EMIT panel.qualityGraded(grade);
}
