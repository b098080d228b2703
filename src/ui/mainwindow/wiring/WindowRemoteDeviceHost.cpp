/*
 * Passes a controller's settings to the device panel and the processing page, and reads back the
 * values those pages hold. Setters do nothing when the window or their page is gone, and readers
 * then give an empty or zero answer. The spectrometer readings all start from listedSource(),
 * which decides whether there is a session to ask. pixelCount() builds on it, and both the ready
 * test and the wavelength reading depend on that count.
 */
#include "ui/mainwindow/wiring/WindowRemoteDeviceHost.h"

#include "acquisition/CollectThread.h"
#include "measurement/DeviceSession.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/processing/CollectSettingWidget.h"

#include <climits>

WindowRemoteDeviceHost::WindowRemoteDeviceHost(const QPointer<DevicePanel> &devicePage,
                                               const QPointer<CollectSettingWidget> &processingPage,
                                               const QPointer<QWidget> &window)
    : devicePage(devicePage), processingPage(processingPage), window(window)
{
}

void WindowRemoteDeviceHost::setIntegrationTimeUs(quint64 us)
{
    if (window && devicePage)
        devicePage->setIntegrationTimeUS(us);
}

void WindowRemoteDeviceHost::setLaserPower(int power)
{
    if (window && devicePage)
        devicePage->remoteControls().setLaserPowerSetting(power);
}

void WindowRemoteDeviceHost::pressLaserButton(int mode)
{
    if (window && devicePage)
        devicePage->remoteControls().pressLaserSwitch(mode);
}

void WindowRemoteDeviceHost::setHardwareAverage(int count)
{
    if (window && devicePage)
        devicePage->remoteControls().setHardwareAverageSetting(count);
}

void WindowRemoteDeviceHost::setSoftwareAverage(int count)
{
    if (window && devicePage)
        devicePage->remoteControls().setSoftwareAverageSetting(count);
}

void WindowRemoteDeviceHost::setBoxcar(int width)
{
    if (window && devicePage)
        devicePage->remoteControls().setBoxcarSetting(width);
}

void WindowRemoteDeviceHost::switchLamp(bool open)
{
    if (window && devicePage)
        devicePage->remoteControls().toggleTungstenLamp(open);
}

void WindowRemoteDeviceHost::setSegmentedIntegration(bool open, uint slice)
{
    // The slice is unsigned but the panel takes an int, so it is capped first: 3000000000 becomes
    // 2147483647 instead of turning negative in the cast.
    if (window && devicePage)
        devicePage->remoteControls().setSegmentedIntegrationSetting(open, int(qMin<uint>(slice, uint(INT_MAX))));
}

QString WindowRemoteDeviceHost::laserWavelengthText() const
{
    return window && devicePage ? devicePage->laserWavelengthText() : QString();
}

// The window and panel tests come first because the later ones dereference the panel. A session
// without a thread counts as no source, since the callers go on to ask its acquisition source for
// readings. The pointer refers to the panel's own session: use it at once and do not keep it.
DeviceSession *WindowRemoteDeviceHost::listedSource() const
{
    if (!window || !devicePage || devicePage->listedDeviceCount() == 0
        || devicePage->selectedDeviceKey().isEmpty() || !devicePage->session().hasThread())
        return nullptr;
    return &devicePage->session();
}

// Gives 0 both for no source and for a negative count from the SDK, so callers need a single test,
// greater than zero. The panel can be dereferenced here without another check because
// listedSource() returns null when it is missing.
int WindowRemoteDeviceHost::pixelCount() const
{
    DeviceSession *source = listedSource();
    if (!source)
        return 0;
    // A spectrometer the SDK opened: its formatted length. The simulated and the serial
    // spectrometer are not the SDK's: they are asked through the acquisition's own reading, so
    // the count is the length of the spectra it delivers.
    if (source->source().sourceKind() == CollectThread::SourceSdk)
        return qMax(0, source->spectrometers().pixelCount(devicePage->selectedDeviceKey()));
    return source->source().sourceWavelengths().size();
}

bool WindowRemoteDeviceHost::spectrometerReady() const
{
    return pixelCount() > 0;
}

QVector<double> WindowRemoteDeviceHost::readWavelengths()
{
    DeviceSession *source = listedSource();
    // The count is tested besides the source, so an SDK spectrometer whose formatted length is 0
    // yields an empty list and the wavelengths are not asked for. This keeps the answer in step
    // with spectrometerReady().
    if (!source || pixelCount() <= 0)
        return {};
    return source->source().sourceWavelengths();
}

void WindowRemoteDeviceHost::applyPrehandling(const RemotePrehandling &s)
{
    if (window && processingPage)
        processingPage->setChainControls(s.interpEnable, s.interpBegin, s.interpEnd, s.baselineEnable,
                                                       s.baselineLamda, s.baselineOrder, s.smoothEnable,
                                                       s.smoothLamda, s.smoothOrder);
}

// The two pages are read independently: if one is missing, its fields keep the defaults of
// RemoteSettingSources while the other's are still filled in. Without a window, both halves stay
// at their defaults.
RemoteSettingSources WindowRemoteDeviceHost::settingSources() const
{
    RemoteSettingSources s;
    if (!window)
        return s;
    if (const DevicePanel *panel = devicePage) {
        s.integrationTimeUs = panel->getIntegrationTimeUs();
        // The mode is read once so that both flags describe the same moment. 2 sets only the auto
        // flag, 1 only the open flag, and any other value leaves both false.
        const int laser = panel->remoteControls().laserButtonMode();
        s.laserAutoOn = laser == 2;
        s.laserOpenOn = laser == 1;
        s.laserPower = panel->getLaserPower();
        s.softwareAverageText = panel->remoteControls().softwareAverageText();
        s.hardwareAverageText = panel->remoteControls().hardwareAverageText();
        s.boxcarText = panel->remoteControls().boxcarText();
    }
    if (const CollectSettingWidget *processing = processingPage) {
        // Switches and orders come from this one snapshot of the chain, while the range and lambda
        // values are taken as the text standing in the page's fields.
        const ProcessingChainSettings chain = processing->processingSettings();
        s.autoProcessing = chain.autoProcess;
        s.interpGroupOn = chain.interpolate;
        s.interpBeginText = processing->interpStartText();
        s.interpEndText = processing->interpEndText();
        s.baselineGroupOn = chain.baseline;
        s.baselineLambdaText = processing->baselineLambdaText();
        s.baselineOrder = chain.baselineOrder;
        s.smoothGroupOn = chain.smooth;
        s.smoothLambdaText = processing->smoothLambdaText();
        s.smoothOrder = chain.smoothOrder;
    }
    return s;
}
