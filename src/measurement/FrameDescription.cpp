/*
 * Gathers everything a finished spectrum is measured with into one frame value, from the caller's
 * arrays, the stored choices, the workbench state and whichever linked parts are present. Frames
 * outside Raman mode leave describe early with the common fields. Raman frames go on to the
 * calibration columns, whose file paths are remembered between calls. The describing methods are
 * const, yet a Raman frame may refresh those remembered paths, which are mutable.
 */
#include "measurement/FrameDescription.h"

#include "app/AppPaths.h"
#include "app/CalibrationFolders.h"
#include "app/WorkbenchState.h"
#include "fileformats/NumberColumnCache.h"
#include "measurement/AcquisitionFollowUp.h"
#include "measurement/DeviceCorrections.h"
#include "measurement/DeviceSession.h"
#include "measurement/FrameLinks.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/ReferenceSlots.h"

#include <QDir>

// The state is kept by reference and read again for each frame, so it must outlive this object.
FrameDescription::FrameDescription(const WorkbenchState &state)
    : state(state), calibrationFiles(std::make_unique<NumberColumnCache>())
{
}

// Defined here because the unique_ptr needs the complete NumberColumnCache to delete it, and the
// header only declares that class.
FrameDescription::~FrameDescription() = default;

quint64 FrameDescription::integrationTimeInForceUs(DeviceSession *session)
{
    // A session reporting 0 is treated like no session: 0 gives 1000 µs, while 250 stays 250.
    const quint64 us = session ? session->integration().integrationTimeUs() : 0;
    return us != 0 ? us : InitialIntegrationUs;
}

MeasurementFrame FrameDescription::describe(const FrameLinks &links, const QVector<double> &wavelengths,
                                            const QVector<double> &dark, const QVector<double> &spectrum, int code,
                                            bool raman) const
{
    DeviceSession *session = links.session;
    MeasurementFrame frame;
    frame.wavelengths = wavelengths;
    frame.dark = dark;
    frame.spectrum = spectrum;
    frame.code = code;
    frame.collectState = state.collectState();
    frame.integrationTimeUs = integrationTimeInForceUs(session);
    frame.softAverage = choices.softAverage;
    frame.averages = choices.averages;
    // Without a session the full scale keeps the frame's own default.
    if (session)
        frame.fullScale = double(session->status().fullScaleCount());
    frame.recordId = choices.recordId;
    frame.device = choices.device;
    frame.absorbance = choices.absorbance;
    frame.displayMode = choices.displayMode;
    frame.radiationStart = choices.radiationStart;
    frame.radiationEnd = choices.radiationEnd;
    // For other modes the fields below stay at their defaults, so a step outside Raman mode cannot
    // rely on them.
    if (!raman)
        return frame;

    frame.autoIntegration = choices.autoIntegration;
    frame.gateIntegrationUs = choices.gateIntegrationUs;
    frame.subsectionIntegralState = session ? session->integration().segmentalMode() : 0;
    if (links.corrections)
        frame.ambientBackground = links.corrections->ambientBackground();
    frame.excitation = choices.excitation;
    frame.laserLevel = choices.laserLevel;
    if (links.scanPoints) {
        const FollowUpScanPoint point = links.scanPoints->scanPoint();
        frame.scanIndexX = point.indexX;
        frame.scanIndexY = point.indexY;
    }
    // This refers to the remembered member, not a copy, and a later call may rewrite it.
    const CalibrationPaths &files = calibrationPaths(state.selectedSpectrometer());
    // While an X-axis calibration waits for this spectrum it is measured on the uncalibrated axis.
    if (!choices.ramanCalibrationWaits)
        frame.axisTable = calibrationFiles->column(files.axisTable);
    // The intensity column is taken even while an X-axis calibration waits; only the axis table is
    // held back.
    frame.intensityCalibration = calibrationFiles->column(files.intensity);
    if (links.references) {
        frame.radiaCalibrationX = links.references->radiaCalibrationX;
        frame.radiaCalibrationY = links.references->radiaCalibrationY;
    }
    // The offsets are looked up under the choices' device key, whereas the file paths follow the
    // workbench state's selected spectrometer.
    if (links.corrections)
        frame.wavelengthOffsets = links.corrections->wavelengthOffsets(choices.device);
    return frame;
}

const FrameDescription::CalibrationPaths &FrameDescription::calibrationPaths(const QString &device) const
{
    // The program folder follows its setting; the paths are made again only when it or the
    // spectrometer changes, not for every frame.
    const QByteArray appDir = qgetenv("TARVEX_APP_DIR");
    // The known flag forces the first build, since an unset variable and an empty device name
    // would already equal the default members.
    if (!paths.known || paths.appDirSetting != appDir || paths.device != device) {
        paths.appDirSetting = appDir;
        paths.device = device;
        paths.axisTable = QDir(AppPaths::applicationDir()).filePath("newWave.txt");
        paths.intensity = ramanCalibrationFilePath(device);
        paths.known = true;
    }
    return paths;
}
