/*
 * Forwards each request to the page held for it and tests that page first, so a call made before
 * the page is handed in, or after it is destroyed, does nothing or gives an empty, false or null
 * answer. The sequence calls share one route: sequenceDialogOf() turns the collect state into a
 * dialog and the caller tests the result. The switches for enabling and showing an action go
 * through panelAction() in the same way, which finds the action by comparing translated texts.
 */
#include "ui/mainwindow/WindowPageLinks.h"

#include "ui/imaging/MicroscopeWidget.h"
#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "ui/timeseries/TimeSeriesSettingPanel.h"
#include "ui/timeseries/TimeSequenceDialog.h"
#include "app/WorkbenchCodes.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>

// Only a reference to the table is kept, so the table must outlive this object, and actions put
// into it after construction are seen by later lookups.
WindowPageLinks::WindowPageLinks(const ActionRows &actions) : actions(actions)
{
}

WindowPageLinks::~WindowPageLinks() = default;

// The pages handed in here and below are held by QPointer: they are not owned, a second call
// replaces the first, and the pointer turns null by itself when the page is destroyed.
void WindowPageLinks::setSequenceDialogs(SequenceIntensityDialog *intensity, SequenceXOffsetDialog *xOffset)
{
    intensityDialog = intensity;
    xOffsetDialog = xOffset;
}

void WindowPageLinks::setTimeSeriesPage(TimeSeriesSettingPanel *page)
{
    timeSeriesPage = page;
}

void WindowPageLinks::setStagePanel(MicroscopeWidget *panel)
{
    stagePanel = panel;
}

void WindowPageLinks::setEfficiencyPanel(CollectEfficiencyPanel *panel)
{
    efficiencyPanel = panel;
}

TimeSequenceDialog *WindowPageLinks::sequenceDialogOf(int collectState) const
{
    if (collectState == COLLECT_INTENSITY_SERIES)
        return intensityDialog.data();
    if (collectState == COLLECT_PEAK_SERIES)
        return xOffsetDialog.data();
    return nullptr;
}

QList<FollowUpFileText::TimedSeries> WindowPageLinks::sequenceSeries(int collectState) const
{
    QList<FollowUpFileText::TimedSeries> out;
    TimeSequenceDialog *dialog = sequenceDialogOf(collectState);
    // An unknown collect state and a dialog that is gone look the same to the caller: an empty
    // list.
    if (!dialog)
        return out;
    // The values set the number of entries. times.value(i) gives a default-constructed entry when
    // the times are shorter, so 3 values with 2 times still yield 3 pairs, the last with an empty
    // time part.
    for (int i = 0; i < dialog->series.values.size(); ++i)
        out.append({dialog->series.values[i], dialog->series.times.value(i)});
    return out;
}

bool WindowPageLinks::timeSeriesRecording() const
{
    const TimeSeriesSettingPanel *page = timeSeriesPage;
    return page && page->isRecording();
}

void WindowPageLinks::appendTimeSeriesSample()
{
    if (timeSeriesPage)
        timeSeriesPage->appendSample();
}

bool WindowPageLinks::sequenceAccumulates(int collectState) const
{
    const TimeSequenceDialog *dialog = sequenceDialogOf(collectState);
    return dialog && dialog->ultraFast();
}

bool WindowPageLinks::sequenceFirstSample(int collectState) const
{
    const TimeSequenceDialog *dialog = sequenceDialogOf(collectState);
    // The emptiness test must come before first(), which needs a non-empty list. Only the first
    // entry is measured: one sample in it gives true, none or two give false.
    return dialog && !dialog->series.values.isEmpty() && dialog->series.values.first().size() == 1;
}

void WindowPageLinks::scheduleNextSequenceSample(int collectState)
{
    if (TimeSequenceDialog *dialog = sequenceDialogOf(collectState))
        dialog->scheduleNextSample();
}

void WindowPageLinks::sampleSequenceSpectrum(int collectState)
{
    if (TimeSequenceDialog *dialog = sequenceDialogOf(collectState))
        dialog->sampleSpectrum();
}

ScanPointInfo WindowPageLinks::scanPoint() const
{
    ScanPointInfo point;
    const MicroscopeWidget *stage = stagePanel;
    // Without a stage panel the caller gets a default-constructed point, not an error.
    if (!stage)
        return point;
    point.indexX = stage->scanX();
    point.indexY = stage->scanY();
    point.scanName = stage->scanTime();
    point.groupId = stage->scanGroupId();
    point.groupItem = stage->scanGroupItem();
    point.folder = stage->scanFolder();
    return point;
}

void WindowPageLinks::hyperPointCollected()
{
    if (stagePanel)
        stagePanel->onHyperPointCollected();
}

void WindowPageLinks::addReadTime(double ms)
{
    if (efficiencyPanel)
        efficiencyPanel->addIndex(ms, true);
}

// The texts the device panel names these actions by are the window's own (its translation
// context), as they were when the window answered.
QAction *WindowPageLinks::panelAction(const QString &text) const
{
    // Texts are translated at each call and must match exactly, so the caller has to pass the text
    // as it reads in the current language. With no translation loaded, "单次" matches itself and
    // gives singleCollectAct. The result can also be null for a known text while its table entry
    // is unset.
    if (text == QCoreApplication::translate("MainWindow", "保存背景"))
        return action(WindowAction::darkCollectAct);
    if (text == QCoreApplication::translate("MainWindow", "保存明光谱"))
        return action(WindowAction::lightCollectAct);
    if (text == QCoreApplication::translate("MainWindow", "单次"))
        return action(WindowAction::singleCollectAct);
    if (text == QCoreApplication::translate("MainWindow", "复位"))
        return action(WindowAction::externalTriggerResetAct);
    if (text == QCoreApplication::translate("MainWindow", "串口光谱仪扫描"))
        return action(WindowAction::serialConnectAct);
    return nullptr;
}

void WindowPageLinks::setPanelActionEnabled(const QString &text, bool on)
{
    // The local name hides the member function action() inside this block.
    if (QAction *action = panelAction(text))
        action->setEnabled(on);
}

void WindowPageLinks::setPanelActionVisible(const QString &text, bool on)
{
    if (QAction *action = panelAction(text))
        action->setVisible(on);
}

void WindowPageLinks::setSerialScanActionText(const QString &text)
{
    // The entry is tested because the table may not hold this action yet.
    if (action(WindowAction::serialConnectAct))
        action(WindowAction::serialConnectAct)->setText(text);
}
