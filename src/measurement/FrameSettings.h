#pragma once

#include "processing/LiveFilterSwitches.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QVector>
#include <QtGlobal>

// The operator's choices a finished frame is measured with, held as a value: the device panel
// hands a new one when one of its controls changes (and when an acquisition starts), the frame
// conductor copies it into every frame. It holds no pointer: nothing measured writes back. What the models below the widgets know already (the window's
// acquisition and trigger modes, the session's integration time, full scale and segmented mode,
// the radiometric calibration) is read from those models, not kept here.
struct FrameSettings
{
    // ---- every frame ----
    int softAverage = 1;     // the program's averaging ("avgcount")
    // The frames really averaged in the run started last (the device's times the program's);
    // 0: not known, the record's count stands.
    int averages = 0;
    QString device;          // the selected spectrometer's key
    // The window's choices, set when they change (the measurement stack follows them): the
    // operations page shows absorbance, the filter dialog's switches, the export settings' y
    // rounding and its mode, how the plots show a spectrum, the live record's id, the
    // radiometric data range in nm (0: no bound) and whether a Raman X-axis calibration waits
    // for the frame (it is then measured on the uncalibrated axis).
    bool absorbance = false;
    LiveFilterSwitches filters;
    bool rounding = false;
    int roundingMode = 0;
    int displayMode = 3;
    QUuid recordId;
    double radiationStart = 0.0;
    double radiationEnd = 0.0;
    bool ramanCalibrationWaits = false;

    // ---- Raman ----
    bool autoIntegration = false;  // the signal-quality check runs
    quint64 gateIntegrationUs = 0; // the integration time the controls show
    double excitation = 0.0;       // nm, as the laser wavelength field reads
    QString laserLevel;            // the power box as the record states it
    // The ambient background and the wavelength offsets are the device's corrections, kept per
    // device by the measurement stack (DeviceCorrections), not here.
};

// The period run and the scan as the follow-up of every frame continues them: how the samples
// are filed, the samples still skipped and the time naming the run's files, and the file that
// collects a microscope scan's points. Set when a run starts; the follow-up moves it on.
struct FrameRun
{
    int periodSingleFile = 0;
    int periodSkipCount = 0;
    QDateTime periodStartTime;
    QString scanSummaryFile;
};
