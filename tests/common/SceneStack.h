#pragma once

#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "measurement/DeviceSession.h"
#include "measurement/FrameConductor.h"
#include "app/WorkbenchState.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/MeasurementStack.h"
#include "measurement/ModeGathering.h"
#include "measurement/ReferenceSpectra.h"
#include "TestSupport.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

// The shipped simulated scene as a measurement stack reads it, for tests that measure without a
// window.
namespace SceneStack {

// The operator's choices as a panel hands them: a changed copy in place of the conductor's.
inline void chooseFrameSettings(MeasurementStack &stack, const std::function<void(FrameSettings &)> &change)
{
    FrameSettings settings = stack.conductor().description().settings();
    change(settings);
    stack.conductor().description().setSettings(settings);
}

// The scene's first spectrometer listed by the session's own scan and selected for the stack's
// frames; its key (empty when the scan listed none).
inline QString selectFirstSpectrometer(MeasurementStack &stack)
{
    QStringList listed;
    bool scanned = false;
    QObject context;
    stack.session()->events().forwardScannedDevices(&context, [&](const QStringList &keys) {
        listed = keys;
        scanned = true;
    });
    if (!stack.session()->startScan())
        return QString();
    if (!TestSupport::waitFor([&] { return scanned && !stack.session()->status().acquisitionRunning(); }) || listed.isEmpty())
        return QString();
    stack.session()->threadSettings().setDeviceCount(listed.size());
    stack.session()->source().selectDevice(0, listed.first());
    ConfigManager::getInstance()->setCurrentDevice(listed.first());
    chooseFrameSettings(stack, [&listed](FrameSettings &s) { s.device = listed.first(); });
    return listed.first();
}

// The running mode set as the window sets it: on the workbench and in the pipeline's settings;
// each mode captures its spectrometers afresh.
inline void useMode(MeasurementStack &stack, WorkbenchState &state, int mode)
{
    state.setRunningMode(mode);
    ProcessingSettings settings = stack.pipeline().settings().pending();
    settings.runningMode = mode;
    stack.pipeline().settings().set(settings);
    stack.gathering() = ModeGathering();
}

// The references of the ratio and radiometric modes made from one frame s on x, taken at 20 ms as
// the sample: a dark d of the scene's level, a white w twice the sample's light, and the
// radiometric calibration cal(i) = 1e-3 (1 + slope i).
struct References
{
    QVector<double> d, w, cal;
};

inline References makeReferences(MeasurementStack &stack, const QVector<double> &x, const QVector<double> &s,
                                 double slope = 1e-4)
{
    References r;
    const int n = x.size();
    r.d = QVector<double>(n, 801.0);
    r.w.resize(n);
    r.cal.resize(n);
    for (int i = 0; i < n; ++i) {
        r.w[i] = r.d[i] + 2.0 * (s[i] - r.d[i]) + 50.0;
        r.cal[i] = 1e-3 * (1.0 + slope * i);
    }
    ReferenceSpectra &refs = stack.references();
    for (RUNNING_MODE mode : {RUNNING_MODE_TRANSMISSION, RUNNING_MODE_REFLECTION, RUNNING_MODE_RADIOMETRY,
                              RUNNING_MODE_ABSORBANCE, RUNNING_MODE_CONCENTRATION, RUNNING_MODE_LASER_GAUGE}) {
        ModeReferences &m = refs.references(mode);
        m.dark = r.d;
        m.whiteDark = r.d;
        if (mode != RUNNING_MODE_RADIOMETRY)
            m.white = r.w;
    }
    refs.radiaCalibrationX = x;
    refs.radiaCalibrationY = r.cal;
    refs.referenceIntegrationTimes = {20000.0};
    refs.referenceIntegrationUs = 20000;
    return r;
}

} // namespace SceneStack
