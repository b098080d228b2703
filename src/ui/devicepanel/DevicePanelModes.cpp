// The quantities of the measurement modes as the panel's slots forward them to the measurement
// pipeline (which computes them from the reference slots), with what the operator is told; and
// what the pipeline asks of the device side: a pending reference, the gathered spectrometers and
// the joins of spectrometers read in step.

#include "ui/devicepanel/DevicePanelModes.h"

#include "ui/devicepanel/DevicePanel.h"
#include "measurement/FrameConductor.h"
#include "measurement/MeasurementStack.h"

#include "app/ConfigManager.h"
#include "measurement/Irradiance.h"
#include "measurement/MeasurementPipeline.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/devicepanel/PanelFrameView.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "app/WorkbenchState.h"

MeasurementRecordHost::~MeasurementRecordHost() = default;

// Returns a plain instance of the base class, so a pointer can hold a host even where no real one
// exists, and callers need no null check. This works only while the class can be instantiated: a
// pure virtual method added to it would break this function. The four other none() functions below
// follow the same pattern.
MeasurementRecordHost *MeasurementRecordHost::none()
{
    // Built on the first call and kept until the program ends. Every caller gets the same object
    // and must not delete it.
    static MeasurementRecordHost host;
    return &host;
}

MeasurementViewHost::~MeasurementViewHost() = default;

MeasurementViewHost *MeasurementViewHost::none()
{
    static MeasurementViewHost host;
    return &host;
}

MeasurementSequenceHost::~MeasurementSequenceHost() = default;

MeasurementSequenceHost *MeasurementSequenceHost::none()
{
    static MeasurementSequenceHost host;
    return &host;
}

MeasurementScanHost::~MeasurementScanHost() = default;

MeasurementScanHost *MeasurementScanHost::none()
{
    static MeasurementScanHost host;
    return &host;
}

MeasurementCalibrationHost::~MeasurementCalibrationHost() = default;

MeasurementCalibrationHost *MeasurementCalibrationHost::none()
{
    static MeasurementCalibrationHost host;
    return &host;
}

// The description is made at the time of the call, so the compute and gather methods below each
// ask for a new one instead of keeping it.
MeasurementFrame DevicePanelModes::frameOf(const QVector<double> &wavelengths, const QVector<double> &spectrum) const
{
    return panel.measurementStack().conductor().describeFrame(wavelengths, {}, spectrum, 0, false);
}

QVector<double> DevicePanelModes::computeTransmittance(int code, QVector<double> wavelengths, QVector<double> sample,
                                                  QVector<double> sampleDark, QVector<double> whiteDark,
                                                  QVector<double> white)
{
    // The order matters: notices are cleared before the computation, and lastResult() is read
    // straight after it, before another computation can replace the result.
    panel.measurementStack().pipeline().clearNotices();
    const QVector<double> out =
        panel.measurementStack().pipeline().transmittance(code, frameOf(wavelengths, sample), sample, sampleDark, whiteDark, white);
    // The operator is told before the spectrum goes back, so the caller receives it, empty or not,
    // only after this call has returned.
    showResultNotices(panel, panel.measurementStack().pipeline().lastResult(), wavelengths);
    return out;
}

QVector<double> DevicePanelModes::computeIrradiance(QVector<double> wavelengths, QVector<double> sample,
                                               QVector<double> dark, QVector<double> whiteDark, QVector<double> white)
{
    // The white spectrum plays no part here; the pipeline works from the sample and the two darks.
    Q_UNUSED(white);
    panel.measurementStack().pipeline().clearNotices();
    const QVector<double> out = panel.measurementStack().pipeline().irradiance(frameOf(wavelengths, sample), sample, dark, whiteDark);
    showResultNotices(panel, panel.measurementStack().pipeline().lastResult(), wavelengths);
    return out;
}

// Differs from gatherAlignedRatioSpectrum only in the last flag given to the pipeline. Neither of
// the two clears notices or shows them, unlike the compute methods above.
QVector<double> DevicePanelModes::gatherRatioSpectrum(QVector<double> wavelengths, QVector<double> sample,
                                                 QVector<double> sampleDark, QVector<double> referenceDark,
                                                 QVector<double> reference)
{
    return panel.measurementStack().pipeline().ratio(frameOf(wavelengths, sample), sample, sampleDark, referenceDark, reference, false);
}

QVector<double> DevicePanelModes::gatherAlignedRatioSpectrum(QVector<double> wavelengths, QVector<double> sample,
                                                        QVector<double> sampleDark, QVector<double> referenceDark,
                                                        QVector<double> reference)
{
    return panel.measurementStack().pipeline().ratio(frameOf(wavelengths, sample), sample, sampleDark, referenceDark, reference, true);
}

// ---- what the pipeline asks of the device side ------------------------------------------------------

int DevicePanelModes::takePendingReference(const QVector<double> &spectrum)
{
    // A pending reference takes this spectrum; the mode goes back to its base.
    panel.referenceStore().saveReferenceSpectrum(panel.workbenchState().runningMode(), spectrum);
    // Read again after the save, because saving moves the mode back to its base; a value kept from
    // before would still name the pending mode.
    return panel.workbenchState().runningMode();
}

// Fills one entry per gathered spectrometer in each list. deviceCount stays the number listed,
// even when one alone is used: with three listed and SyncIndependent it is 3, while ranges, times
// and states hold one entry each.
DeviceGathering DevicePanelModes::irradianceDevices(const QVector<double> &wavelengths)
{
    DeviceGathering g;
    ConfigManager *settings = ConfigManager::getInstance();
    g.deviceCount = spectrometers->count();
    const bool sync = panel.session().spectrometers().connections().hasSynchronisedSet();
    // Working independently, the spectrum comes from the selected spectrometer alone, even when
    // several are listed and a synchronised set was built for them.
    if (g.deviceCount < 2 || !sync || settings->getSpecParallelMode() == SyncIndependent) {
        // An empty selector also ends up here, since its count of 0 is below 2, and the lists
        // still get one entry each.
        const QString key = spectrometers->currentText();
        g.ranges = {wavelengths};
        g.integrationTimes = {double(settings->getUsIntegration(key))};
        g.subsectionStates = {settings->getSubsectionIntegralState(key)};
    } else {
        // The ranges come from the synchronised set, the times and states from the selector's
        // rows. Entries with the same index describe the same spectrometer only while both keep
        // the same order.
        g.ranges = panel.session().spectrometers().connections().synchronisedRanges();
        for (int i = 0; i < spectrometers->count(); ++i) {
            const QString key = spectrometers->itemText(i);
            g.subsectionStates.append(settings->getSubsectionIntegralState(key));
            // The session's effective time is used here, whereas the single-spectrometer branch
            // takes the stored setting.
            g.integrationTimes.append(double(panel.session().spectrometers().effectiveIntegrationTimeUs(key)));
        }
    }
    return g;
}

// Unlike irradianceDevices, this has a case that gathers nothing: two spectrometers listed, a
// synchronising mode and no synchronised set give deviceCount 2 with empty ranges and times. The
// subsection states are not filled in either case.
DeviceGathering DevicePanelModes::ratioDevices(const QVector<double> &wavelengths)
{
    DeviceGathering g;
    g.deviceCount = spectrometers->count();
    ConfigManager *settings = ConfigManager::getInstance();
    const int parallelMode = settings->getSpecParallelMode();
    const bool sync = panel.session().spectrometers().connections().hasSynchronisedSet();
    if (g.deviceCount > 1 && parallelMode != SyncIndependent && sync) {
        g.ranges = panel.session().spectrometers().connections().synchronisedRanges();
        for (int i = 0; i < spectrometers->count(); ++i)
            g.integrationTimes.append(
                double(panel.session().spectrometers().effectiveIntegrationTimeUs(spectrometers->itemText(i))));
    } else if (g.deviceCount == 1 || parallelMode == SyncIndependent) {
        // One range with one time, for a lone spectrometer or for the selected one of several
        // working independently.
        g.ranges = {wavelengths};
        // The stored time is read as a signed 32-bit number, as the device takes it.
        g.integrationTimes.append(double(qint32(settings->getUsIntegration(spectrometers->currentText()))));
    }
    return g;
}

// Changes the spectrum in place, and leaves it as it is when the spectrometers work independently
// or baseline alignment is switched off. The mode is asked of the session's source here, while the
// two gathering methods read it from the settings.
void DevicePanelModes::joinSegments(QVector<double> &spectrum)
{
    // Several spectrometers read in step: the joins between them are evened out.
    if (panel.session().source().syncMode() == SyncIndependent || !ConfigManager::getInstance()->getBaseLineAlignment())
        return;
    panel.session().spectrometers().connections().spliceSynchronised(spectrum);
}
