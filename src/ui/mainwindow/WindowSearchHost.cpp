/*
 * Answers the search and training panels by forwarding each question to the main window, one of
 * its pages or the remote link. Nothing is cached: calls that need the window test its pointer,
 * and the page behind it where there is one, at the moment of the call, so a detached host or a
 * page not made yet gives a neutral value. The remote calls use only the link, so detach() does
 * not change their answers.
 */
#include "ui/mainwindow/WindowSearchHost.h"

#include "remote/RemoteManager.h"

#include "ui/processing/CollectSettingWidget.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/library/DatabasePanel.h"
#include "library/DbManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "remote/RemoteManager.h"
#include "ui/widgets/Toast.h"

// Neither argument is owned. The window may be null, but the remote manager is held by reference
// and must outlive this host.
WindowSearchHost::WindowSearchHost(MainWindow *window, RemoteManager &remote)
    : window(window), link(remote)
{
}

QList<QVariantMap> WindowSearchHost::libraryRecords() const
{
    // The library of the running mode.
    DbManager *library = window ? window->dbManager(2) : nullptr;
    return library ? library->getAllSpectra() : QList<QVariantMap>();
}

// Without the panel the answer is 0, which is also the index of the first record, so callers can't
// read it as "nothing selected".
int WindowSearchHost::currentRecordIndex() const
{
    return window && window->dataSourcePanel ? window->dataSourcePanel->getCurrentIndex() : 0;
}

bool WindowSearchHost::rawSample(int index, QVector<double> *x, QVector<double> *y) const
{
    const DataSource *records = window ? window->dataSource : nullptr;
    // The two lists are indexed separately, so both sizes count: with 3 shift lists and 2 spectra,
    // index 2 is refused. On false the outputs stay untouched.
    if (!records || index < 0 || index >= records->ramanShifts.size()
        || index >= records->darkSubtractedSpectra.size())
        return false;
    *x = records->ramanShifts[index];
    *y = records->darkSubtractedSpectra[index];
    return true;
}

SpectrumPlotter *WindowSearchHost::plotter() const
{
    // Asking for the plotter can make it, so the null answer after detach() has to come before the
    // window is reached.
    return window ? &window->recordLinks().spectrumPlotter() : nullptr;
}

bool WindowSearchHost::displayedBaselineFree() const
{
    const CollectSettingWidget *processing = window ? window->collectSettingWidget : nullptr;
    // Both boxes are needed: a ticked baseline counts for nothing while automatic processing is
    // off.
    return processing && processing->isAutoProcessingChecked() && processing->isBaselineChecked();
}

QString WindowSearchHost::smoothLambdaText() const
{
    const CollectSettingWidget *processing = window ? window->collectSettingWidget : nullptr;
    // The qualified name calls the base class's default directly; unqualified, the virtual call
    // would come back here without end.
    return processing ? processing->smoothLambdaText() : SearchProcessingHost::smoothLambdaText();
}

QString WindowSearchHost::smoothOrderText() const
{
    const CollectSettingWidget *processing = window ? window->collectSettingWidget : nullptr;
    return processing ? processing->smoothOrderText() : SearchProcessingHost::smoothOrderText();
}

double WindowSearchHost::qualityGrade() const
{
    return window && window->devicePanel ? window->devicePanel->qualityGrade() : SearchDeviceHost::qualityGrade();
}

quint16 WindowSearchHost::laserPowerLevel() const
{
    return window && window->devicePanel ? quint16(window->devicePanel->laserPowerSetting()) : quint16(0);
}

quint64 WindowSearchHost::integrationTimeUs() const
{
    return window && window->devicePanel ? window->devicePanel->getIntegrationTimeUs() : quint64(0);
}

void WindowSearchHost::updateProgress(int value)
{
    if (window)
        window->updateProgress(value);
}

void WindowSearchHost::showLibraryResultsPage()
{
    // The results page is taken to be the last one, index 3 of 4, so a page added after it would
    // be shown instead.
    if (window && window->databasePanel)
        window->databasePanel->setCurrentIndex(window->databasePanel->count() - 1);
}

void WindowSearchHost::showToast(const QString &text, int ms)
{
    if (window)
        Toast::showTip(text, ms, window);
}

bool WindowSearchHost::sample(QVector<double> *x, QVector<double> *y) const
{
    // The selected record as the plots show it: the x axis and the intensities of the display kind.
    if (!window || !window->dataSource || !window->dataSourcePanel)
        return false;
    const int index = window->dataSourcePanel->getCurrentIndex();
    // value() gives an empty vector for an index out of range, so the index can be checked after
    // the lookups.
    const QVector<double> xs = window->dataSource->getXAxisList(-1).value(index);
    const QVector<double> ys = window->dataSource->getYDataList(-1).value(index);
    // Points are paired by position, so 1024 x values with 1023 intensities are refused and the
    // outputs stay as they were.
    if (index < 0 || xs.isEmpty() || xs.size() != ys.size())
        return false;
    *x = xs;
    *y = ys;
    return true;
}

void WindowSearchHost::detection()
{
    if (window)
        window->detection();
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
    // All five parameters are unsigned, so the compiler would not notice two of them swapped; keep
    // their order.
    return link.detectionSpectrum(algorithm, threshold, maxResults, tolerance, mixtureCount);
}
