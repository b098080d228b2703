/*
 * Answers the search and training panels from the window's pages, and passes their commands on to
 * it. Each query looks up its page at the moment of the call, so pages may arrive late or be
 * destroyed early: a null pointer gives a default answer or does nothing. After detach the
 * pointers are all null and the setters refuse new pages. The remote calls go straight to the
 * manager, which is held by reference.
 */
#include "ui/mainwindow/wiring/WindowSearchHost.h"

#include "ui/library/DatabasePanel.h"

#include "remote/RemoteManager.h"

#include "ui/processing/CollectSettingWidget.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/records/RecordPageHost.h"
#include "library/DbManager.h"
#include "library/RunningModeLibrary.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/wiring/DetectionCommand.h"
#include "ui/widgets/CollectControlsHost.h"
#include "ui/widgets/Toast.h"

#include <QTabWidget>

WindowSearchHost::WindowSearchHost(const RunningModeLibrary &libraries, RecordPageHost &records,
                                   CollectControlsHost &progress, DetectionCommand &commands, RemoteManager &remote,
                                   QWidget &toastParent)
    : libraries(&libraries), records(&records), progress(&progress), commands(&commands), toastParent(&toastParent),
      link(remote)
{
}

void WindowSearchHost::setDevicePanel(DevicePanel &panel)
{
    // records is set by the constructor and nulled only by detach, so it doubles as the attached
    // flag: a page handed over after detach is ignored instead of bringing the host back to life.
    if (records)
        device = &panel;
}

void WindowSearchHost::setProcessingPage(CollectSettingWidget &page)
{
    if (records)
        processing = &page;
}

void WindowSearchHost::setLibraryPanel(DatabasePanel &panel)
{
    if (records)
        libraryPanel = &panel;
}

// link is a reference and cannot be cleared here, so the remote manager must still exist for any
// remote query made after this call.
void WindowSearchHost::detach()
{
    libraries = nullptr;
    records = nullptr;
    progress = nullptr;
    commands = nullptr;
    toastParent = nullptr;
    device = nullptr;
    processing = nullptr;
    libraryPanel = nullptr;
}

QList<QVariantMap> WindowSearchHost::libraryRecords() const
{
    // The library of the running mode.
    DbManager *library = libraries ? libraries->runningModeLibrary() : nullptr;
    // An empty list means either that there is no library or that the library has no spectra.
    return library ? library->getAllSpectra() : QList<QVariantMap>();
}

int WindowSearchHost::currentRecordIndex() const
{
    DataSourcePanel *panel = records ? records->recordPanel() : nullptr;
    // Without a panel the answer is 0, which is also the index of the first record, so it does not
    // tell the caller that anything is selected.
    return panel ? panel->getCurrentIndex() : 0;
}

bool WindowSearchHost::rawSample(int index, QVector<double> *x, QVector<double> *y) const
{
    const DataSource *store = records ? records->recordStore() : nullptr;
    // Valid indexes run from 0 to count - 1: with 3 records, -1 and 3 are both refused. On refusal
    // x and y keep their old contents.
    if (!store || index < 0 || index >= store->count())
        return false;
    *x = store->arraysOf(index).ramanShifts;
    *y = store->arraysOf(index).darkSubtractedSpectra;
    return true;
}

SpectrumPlotter *WindowSearchHost::plotter() const
{
    // Borrowed from the record page and null after detach, so callers must test it at each use.
    return records ? &records->spectrumPlotter() : nullptr;
}

bool WindowSearchHost::displayedBaselineFree() const
{
    // Both boxes must be checked: a checked baseline box counts for nothing while automatic
    // processing is off.
    return processing && processing->isAutoProcessingChecked() && processing->isBaselineChecked();
}

QString WindowSearchHost::smoothLambdaText() const
{
    // The qualified name calls the base class's default directly; an unqualified call would come
    // back here and recurse without end.
    return processing ? processing->smoothLambdaText() : SearchProcessingHost::smoothLambdaText();
}

QString WindowSearchHost::smoothOrderText() const
{
    return processing ? processing->smoothOrderText() : SearchProcessingHost::smoothOrderText();
}

double WindowSearchHost::qualityGrade() const
{
    return device ? device->qualityGrade() : SearchDeviceHost::qualityGrade();
}

quint16 WindowSearchHost::laserPowerLevel() const
{
    // Without a panel the power level is 0, as is the integration time below; neither asks the
    // base class for a default.
    return device ? quint16(device->lightControls().laserPowerSetting()) : quint16(0);
}

quint64 WindowSearchHost::integrationTimeUs() const
{
    return device ? device->getIntegrationTimeUs() : quint64(0);
}

void WindowSearchHost::updateProgress(int value)
{
    if (progress)
        progress->updateProgress(value);
}

void WindowSearchHost::showLibraryResultsPage()
{
    if (libraryPanel)
        libraryPanel->showResultsPage();
}

void WindowSearchHost::showToast(const QString &text, int ms)
{
    if (toastParent)
        Toast::showTip(text, ms, toastParent);
}

bool WindowSearchHost::sample(QVector<double> *x, QVector<double> *y) const
{
    // The selected record as the plots show it: the x axis and the intensities of the display kind.
    DataSource *store = records ? records->recordStore() : nullptr;
    DataSourcePanel *panel = records ? records->recordPanel() : nullptr;
    if (!store || !panel)
        return false;
    const int index = panel->getCurrentIndex();
    const QVector<double> xs = store->xAxisAt(index);
    const QVector<double> ys = store->yDataAt(index);
    // A negative index means no record is selected. The sizes must match because x[i] is paired
    // with y[i]: 1024 axis values with 1000 intensities are refused, and the outputs stay
    // untouched.
    if (index < 0 || xs.isEmpty() || xs.size() != ys.size())
        return false;
    *x = xs;
    *y = ys;
    return true;
}

void WindowSearchHost::detection()
{
    if (commands)
        commands->detection();
}

bool WindowSearchHost::remoteIsClient() const
{
    return link.isClient();
}

bool WindowSearchHost::remoteIsServer() const
{
    return link.isServer();
}

bool WindowSearchHost::remoteIsConnected() const
{
    return link.isConnected();
}

bool WindowSearchHost::detectionSpectrum(unsigned algorithm, unsigned threshold, unsigned maxResults,
                                         unsigned tolerance, unsigned mixtureCount)
{
    return link.detectionSpectrum(algorithm, threshold, maxResults, tolerance, mixtureCount);
}
