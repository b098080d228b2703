/*
 * Gives two calibration pages their access to the device panel and the record page. The intensity
 * host reads the selected record's shifts and dark-subtracted intensities, while the light host
 * sets the integration time, starts single acquisitions and reads back the raw intensities of the
 * last one. To tell whether a start was taken, the light host counts the record page's change
 * signals. Both work without a device panel and then give empty values, a fallback or a refusal.
 */
#include "ui/mainwindow/wiring/WindowRamanCalibrationHosts.h"

#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/records/RecordStoreHost.h"
#include "ui/widgets/AcquisitionCommands.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <algorithm>

WindowIntensityCalibrationHost::WindowIntensityCalibrationHost(DevicePanel *device, RecordStoreHost &records)
    : device(device), records(records)
{
}

QString WindowIntensityCalibrationHost::deviceKey() const
{
    return device ? device->selectedDeviceKey() : QString();
}

int WindowIntensityCalibrationHost::pixelCount(const QString &key) const
{
    // Without a panel the answer is a return code and not a count, so callers must check it before
    // sizing anything by it.
    return device ? device->session().spectrometers().pixelCount(key) : SpectrometerReturnCodes::NoDevice;
}

bool WindowIntensityCalibrationHost::selectedRecord(QVector<double> *shifts, QVector<double> *intensities) const
{
    DataSourcePanel *panel = records.recordPanel();
    DataSource *store = records.recordStore();
    // The outputs are written only once panel, store and selection are all there; on false the
    // caller's vectors are unchanged.
    if (!panel || !store)
        return false;
    // The panel's index is used directly as the store's index, and both arrays come from that one
    // record, so they describe the same spectrum.
    const int index = panel->getCurrentIndex();
    if (index < 0)
        return false;
    *shifts = store->arraysOf(index).ramanShifts;
    *intensities = store->arraysOf(index).darkSubtractedSpectra;
    return true;
}

void WindowIntensityCalibrationHost::forgetWavelengthOffsets()
{
    if (device)
        device->forgetWavelengthOffsets();
}

// Subscribes to the record page if there is one. The lambda holds this host's address and the
// connection has no receiver object to end it, so its handle is kept for the destructor. Without a
// record page the counter stays still, and a start is judged by the state and the session alone.
WindowLightCalibrationHost::WindowLightCalibrationHost(const WorkbenchState &state, DevicePanel *device,
                                                       RecordStoreHost &records, AcquisitionCommands &commands)
    : state(state), device(device), records(records), commands(commands)
{
    // Every acquisition the device panel finishes is committed to the record page.
    if (DataSourcePanel *panel = records.recordPanel())
        recordWatch = QObject::connect(panel, &DataSourcePanel::lastDataChange,
                                       [this] { ++recorded; });
}

WindowLightCalibrationHost::~WindowLightCalibrationHost()
{
    // After this no change signal can reach the counter of a destroyed host.
    QObject::disconnect(recordWatch);
}

QString WindowLightCalibrationHost::deviceKey() const
{
    return device ? device->selectedDeviceKey() : QString();
}

int WindowLightCalibrationHost::pixelCount() const
{
    return device ? device->session().spectrometers().pixelCount(deviceKey()) : SpectrometerReturnCodes::NoDevice;
}

QVector<double> WindowLightCalibrationHost::wavelengths() const
{
    QVector<double> out;
    if (device)
        device->session().spectrometers().wavelengths(deviceKey(), out);
    // Stays empty when there is no device panel.
    return out;
}

bool WindowLightCalibrationHost::setIntegrationTimeUs(uint32_t us)
{
    // Through the device panel's one path to the device: the session sends it and answers, a
    // refusal is told, and a time the device took becomes the time in force that the panel shows,
    // the settings keep and the next records and references carry.
    return device && device->integration().takeIntegrationTime(us, true);
}

qint64 WindowLightCalibrationHost::displayedIntegrationMs() const
{
    // Whole milliseconds, rounded down: 2500 us reads as 2.
    return device ? qint64(device->getIntegrationTimeUs() / 1000) : 0;
}

int WindowLightCalibrationHost::averageCount() const
{
    // One is the neutral count, so a time multiplied by it stays unchanged.
    if (!device)
        return 1;
    // The two kinds of averaging nest, so the counts multiply: 4 hardware and 5 software averages
    // make 20 exposures. A count of zero is taken as one.
    return std::max(1, device->integration().hardwareAverageCount())
           * std::max(1, device->integration().softwareAverageCount());
}

bool WindowLightCalibrationHost::startSingleAcquisition()
{
    if (!device)
        return false;
    // Taken before the command, because a short acquisition may be recorded by the time the
    // command returns. With 7 before and 8 after, the start counts as made even though the
    // workbench is idle again.
    const quint64 before = recorded;
    commands.singleCollect();
    // A refused start leaves the workbench idle; a started one is running, or already recorded.
    return recorded != before || state.collectState() != COLLECT_IDLE
           || device->session().status().acquisitionRunning();
}

QVector<double> WindowLightCalibrationHost::lastRawIntensities() const
{
    const DataSource *store = records.recordStore();
    // These are raw values from the last acquisition, whichever record is selected, whereas the
    // intensity host reads the dark-subtracted values of the selection.
    return store ? store->lastAcquisitionArrays().rawSpectra : QVector<double>();
}
