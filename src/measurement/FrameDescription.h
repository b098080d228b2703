#pragma once

#include "measurement/FrameSettings.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <memory>

class DeviceSession;
class NumberColumnCache;
class WorkbenchState;
struct FrameLinks;
struct MeasurementFrame;

// A finished frame described from values as it arrives: the operator's choices (replaced whole by
// whoever shows the controls), the workbench state, and what the conductor is attached to (the
// session's integration time, full scale and segmented mode, the reference slots, the scan point,
// the spectrometer's corrections). Raman frames also read the program folder's X-axis table and
// the spectrometer's intensity calibration, read again only when either file's place changes.
class FrameDescription
{
public:
    explicit FrameDescription(const WorkbenchState &state);
    ~FrameDescription();
    FrameDescription(const FrameDescription &) = delete;
    FrameDescription &operator=(const FrameDescription &) = delete;

    // The operator's choices, replaced whole (the next frame is measured with them).
    void setSettings(const FrameSettings &settings) { choices = settings; }
    const FrameSettings &settings() const { return choices; }

    // The frame as the values describe it; raman adds the fields the Raman measurement reads
    // (the signal check, the excitation, the calibrations, the scan point).
    MeasurementFrame describe(const FrameLinks &links, const QVector<double> &wavelengths, const QVector<double> &dark,
                              const QVector<double> &spectrum, int code, bool raman) const;
    // The integration time in force: the session's, or the controls' first time before the
    // device took any (or without a session).
    static quint64 integrationTimeInForceUs(DeviceSession *session);

    // Before the device took any time the controls' first time stands.
    static constexpr quint64 InitialIntegrationUs = 1000;

private:
    // The X-axis table of the program folder and the spectrometer's intensity calibration, made
    // again only when the program folder's setting or the spectrometer changes.
    struct CalibrationPaths
    {
        bool known = false;
        QByteArray appDirSetting;
        QString device;
        QString axisTable;
        QString intensity;
    };
    const CalibrationPaths &calibrationPaths(const QString &device) const;

    const WorkbenchState &state;
    FrameSettings choices;
    std::unique_ptr<NumberColumnCache> calibrationFiles;
    mutable CalibrationPaths paths;
};
