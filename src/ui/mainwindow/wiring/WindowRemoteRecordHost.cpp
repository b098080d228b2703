/*
 * Lets a controller read spectra from the record store and work the selection on its page. The
 * store and the page are fetched from the records host on each call and not kept, and either may
 * be null. Without a window neither is fetched, so readers return empty data and the other
 * requests do nothing.
 */
#include "ui/mainwindow/wiring/WindowRemoteRecordHost.h"

#include "library/RunningModeLibrary.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/records/RecordStoreHost.h"

WindowRemoteRecordHost::WindowRemoteRecordHost(RecordStoreHost &records, const RunningModeLibrary &libraries,
                                               const QPointer<QWidget> &window)
    : records(records), libraries(libraries), window(window)
{
}

RemoteAcquisition WindowRemoteRecordHost::newestAcquisition() const
{
    RemoteAcquisition newest;
    DataSource *store = window ? records.recordStore() : nullptr;
    // An empty store has no record 0 to read, so the answer stays at its defaults.
    if (!store || store->count() == 0)
        return newest;
    // The shown axis comes from the store's list of axes, apart from the record's own arrays
    // below. The list is tested because first() must not be called on an empty one; shownAxis then
    // stays unset while the arrays are still filled in.
    const QList<QVector<double>> axes = store->getXAxisList();
    if (!axes.isEmpty())
        newest.shownAxis = axes.first();
    const SpectrumArraySet arrays = store->arraysAt(0);
    newest.wavelengths = arrays.wavelengths;
    newest.rawIntensity = arrays.rawSpectra;
    newest.ramanShift = arrays.processedRamanShifts;
    newest.processedIntensity = arrays.processedSpectra;
    return newest;
}

QVector<double> WindowRemoteRecordHost::lastProcessedSpectrum() const
{
    DataSource *store = window ? records.recordStore() : nullptr;
    return store ? store->lastAcquisitionArrays().processedSpectra : QVector<double>();
}

void WindowRemoteRecordHost::selectFirstRecordOnly()
{
    if (DataSourcePanel *page = window ? records.recordPanel() : nullptr)
        page->selectFirstOnly();
}

void WindowRemoteRecordHost::removeRecordsAsking()
{
    if (DataSourcePanel *page = window ? records.recordPanel() : nullptr)
        page->deleteAllSpectrum(false, true);
}

void WindowRemoteRecordHost::makeNewestScanCurrent()
{
    DataSource *store = window ? records.recordStore() : nullptr;
    // Both are needed: the names are read from the store, and the selection is made on the page.
    DataSourcePanel *page = window ? records.recordPanel() : nullptr;
    if (!store || !page)
        return;
    // A scan group's name carries its start time after the prefix.
    QString newest;
    for (int i = 0; i < store->count(); ++i) {
        const SpectrumRecord &record = store->recordAt(i);
        const QString name = record.value("name").toString();
        if (name.startsWith(QStringLiteral("显微图谱")))
            newest = name;
    }
    // If no record name has the prefix, the page keeps its current item.
    if (!newest.isEmpty())
        page->setCurrentItemByName(newest);
}

DbManager *WindowRemoteRecordHost::runningModeLibrary()
{
    return window ? libraries.runningModeLibrary() : nullptr;
}
