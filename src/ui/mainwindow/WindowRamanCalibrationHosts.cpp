/*
 * Answers the two calibration dialogs from the window's pages and from the shared
 * SpectrometerManager, which is addressed by the device panel's selected key. When a page is
 * absent, the answer falls back to an empty, zero, one or false value. The light calibration host
 * also counts the record page's lastDataChange signals, so a caller can tell a new acquisition
 * from an old one.
 */
#include "ui/mainwindow/WindowRamanCalibrationHosts.h"

#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <algorithm>

QString WindowIntensityCalibrationHost::deviceKey() const
{
    return window.devicePanel ? window.devicePanel->selectedDeviceKey() : QString();
}

int WindowIntensityCalibrationHost::pixelCount(const QString &key) const
{
    return SpectrometerManager::getInstance()->getFormattedSpectrumLength(key);
}

// False leaves both outputs untouched. Otherwise both pointers are written, so neither may be
// null; an index a list does not hold gives an empty vector, still with true.
bool WindowIntensityCalibrationHost::selectedRecord(QVector<double> *shifts, QVector<double> *intensities) const
{
    if (!window.dataSourcePanel || !window.dataSource)
        return false;
    const int index = window.dataSourcePanel->getCurrentIndex();
    if (index < 0)
        return false;
    *shifts = window.dataSource->ramanShifts.value(index);
    *intensities = window.dataSource->darkSubtractedSpectra.value(index);
    return true;
}

void WindowIntensityCalibrationHost::forgetWavelengthOffsets()
{
    if (window.devicePanel)
        window.devicePanel->forgetWavelengthOffsets();
}

WindowLightCalibrationHost::WindowLightCalibrationHost(MainWindow &window) : window(window)
{
    // Every acquisition the device panel finishes is committed to the record page.
    if (window.dataSourcePanel)
        recordWatch = QObject::connect(window.dataSourcePanel, &DataSourcePanel::lastDataChange,
                                       [this] { ++recorded; });
}

WindowLightCalibrationHost::~WindowLightCalibrationHost()
{
    // Qt has no receiver object to track for this connection and its lambda writes to this host,
    // so it must be cut here.
    QObject::disconnect(recordWatch);
}

QString WindowLightCalibrationHost::deviceKey() const
{
    return window.devicePanel ? window.devicePanel->selectedDeviceKey() : QString();
}

int WindowLightCalibrationHost::pixelCount() const
{
    return SpectrometerManager::getInstance()->getFormattedSpectrumLength(deviceKey());
}

QVector<double> WindowLightCalibrationHost::wavelengths() const
{
    QVector<double> out;
    SpectrometerManager::getInstance()->getWavelengths(deviceKey(), out);
    return out;
}

bool WindowLightCalibrationHost::setIntegrationTimeUs(uint32_t us)
{
    // 12: the device already runs at that time.
    const int answer = SpectrometerManager::getInstance()->setIntegrationTime(deviceKey(), us);
    return answer == 0 || answer == 12;
}

qint64 WindowLightCalibrationHost::displayedIntegrationMs() const
{
    // Whole milliseconds, fraction dropped: 2500 us gives 2.
    return window.devicePanel ? qint64(window.devicePanel->getIntegrationTimeUs() / 1000) : 0;
}

int WindowLightCalibrationHost::averageCount() const
{
    if (!window.devicePanel)
        return 1;
    // The averages multiply: 4 in hardware and 3 in software give 12. A count below 1 is taken as
    // 1.
    return std::max(1, window.devicePanel->hardwareAverageCount())
           * std::max(1, window.devicePanel->softwareAverageCount());
}

bool WindowLightCalibrationHost::startSingleAcquisition()
{
    if (!window.devicePanel)
        return false;
    // Taken before the command, because the acquisition may be recorded before singleCollect()
    // returns.
    const quint64 before = recorded;
    window.singleCollect();
    // A refused start leaves the workbench idle; a started one is running, or already recorded.
    return recorded != before || window.workbenchState().collectState() != COLLECT_IDLE
           || window.devicePanel->session().acquisitionRunning();
}

QVector<double> WindowLightCalibrationHost::lastRawIntensities() const
{
    return window.dataSource ? window.dataSource->lastArrays.rawSpectra : QVector<double>();
}
