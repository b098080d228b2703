#pragma once

// The numbers the subsystems exchange: the acquisition thread, the main window,
// the device panel and the period panel all speak these. They live here, low in
// the tree, so no layer repeats a bare 7 or 21 because it may not include the
// layer that owns the word. Plain enums: the values travel through atomics and
// settings as ints.

// ---- what the workbench is collecting ---------------------------------------------------
// Written by the acquisition thread too, so the window keeps it in an atomic.
enum CollectState {
    COLLECT_IDLE = 0,
    COLLECT_SINGLE = 1,
    COLLECT_CONTINUOUS = 2,
    COLLECT_REFERENCE = 3,
    COLLECT_PERIODIC = 9,
    COLLECT_INTENSITY_SERIES = 10,
    COLLECT_PEAK_SERIES = 11,
    COLLECT_SCAN_POINT = 12,
};

// The time-sequence run the device panel keeps for both sequence dialogs.
enum SequenceRunState {
    SEQUENCE_RUNNING = 0,
    SEQUENCE_STOPPED = 2,
    SEQUENCE_PAUSED = 5,
};

// ---- running modes ----------------------------------------------------------------------------
// The running mode of the workbench (soft.ini "running_mode"). A mode's
// reference slots are numbered mode + 1 to mode + 3; -1 means "the current mode".
enum RUNNING_MODE {
    RUNNING_MODE_CURRENT = -1,
    RUNNING_MODE_SPECTROMETER = 0,
    RUNNING_MODE_RAMAN = 1,
    RUNNING_MODE_TRANSMISSION = 11,
    RUNNING_MODE_REFLECTION = 21,
    RUNNING_MODE_RADIOMETRY = 31,
    RUNNING_MODE_ABSORBANCE = 41,
    RUNNING_MODE_CONCENTRATION = 51,
    RUNNING_MODE_LASER_GAUGE = 61,
};

// The reference slots of a mode m: m + 1 the sample dark, m + 2 the white
// (bright) reference, m + 3 the dark of the white reference.
enum ReferenceSlot {
    REFERENCE_DARK = 1,
    REFERENCE_WHITE = 2,
    REFERENCE_WHITE_DARK = 3,
};

// The running-mode code that names a reference slot of a mode.
constexpr int referenceSubCode(RUNNING_MODE mode, ReferenceSlot slot)
{
    return int(mode) + int(slot);
}

// ---- acquisition tasks and the codes of the spectra they emit ---------------------------------
// The task the acquisition thread runs next (CollectThread::ETaskType names the same values).
enum CollectTask {
    CollectTaskScan = 0,
    CollectTaskSingle = 1,
    CollectTaskContinuous = 2,
    CollectTaskDark = 3,
    CollectTaskDarkNextFrame = 7,  // a request to a running loop: its next frame becomes the dark
    CollectTaskKeepAsRecord = 16,  // a spectrum that is also kept as a record of its own
    CollectTaskSuperSpeed = 17,
    CollectTaskRamanTriggerSequence = 21,
};

// The code a spectrum carries out of the acquisition thread besides the task codes
// of the one-shot procedures (1 single, 3 dark, 21 sequence).
enum SpectrumCode {
    SpectrumCodeFinal = 1,  // a single acquisition, or the last spectrum of a continuous run
    SpectrumCodeFrame = 2,  // a frame of a running continuous loop
};

// SpectrumDisplayMode: how the plots show a spectrum.
enum SpectrumDisplayMode {
    DISPLAY_RAW = 1,
    DISPLAY_DARK_SUBTRACTED = 2,
    DISPLAY_PROCESSED = 3,
};

// PlotPanelType: the property "poltPanelType" of each page of the plot tabs; the
// scale commands read it back to know what to rescale.
enum PlotPanelType {
    PLOT_PANEL_RAW = 0,
    PLOT_PANEL_DARK_SUBTRACTED = 1,
    PLOT_PANEL_PROCESSED = 2,
    PLOT_PANEL_EFFICIENCY = 3,
    PLOT_PANEL_TIME_SERIES = 5,
    PLOT_PANEL_NONLINEAR = 7,
};

// PlotScaleMode: how the spectrum plots choose their axis ranges.
enum PlotScaleMode {
    SCALE_MAXIMUM = 1,  // fixed intensity range, the whole x axis
    SCALE_FIT = 2,      // fitted to the data (or the stored ranges when autorange is off)
    SCALE_CUSTOM = 3,   // as fit, after the plot settings were edited
};

// XAxisUnit: soft.ini [Plot] xaxis_type, the unit of every spectrum plot's x axis.
enum XAxisUnit {
    XAXIS_PIXEL = 0,
    XAXIS_WAVELENGTH = 1,
    XAXIS_RAMAN_SHIFT = 2,
    XAXIS_WAVENUMBER = 3,
};

// MotorAxisType: soft.ini "motoraxistype", which stage the window offers and which
// back end the stage drives.
enum MotorAxisType {
    MOTOR_AXIS_NONE = 0,        // no stage
    MOTOR_AXIS_SINGLE = 1,      // X only, on the serial motor line
    MOTOR_AXIS_TWO = 2,         // X and Y, on the serial motor line
    MOTOR_AXIS_MICROSCOPE = 3,  // X, Y, Z on the motion controller over Ethernet
};

// The state of the period panel's frame store for ultra-fast collection; any
// value other than idle and running ends a loop that stores frames.
enum BatchState {
    BatchIdle = 0,
    BatchRunning = 1,
    BatchEnded = 2,
};

// ---- trigger modes ----------------------------------------------------------------------------
// The trigger mode the device panel hands to the acquisition thread and the devices.
// The "flash" variants are the same mode with the xenon-flash box ticked.
enum TriggerMode {
    TriggerNormal = 0,
    TriggerNormalFlash = 1,
    TriggerExternal = 2,
    TriggerExternalFlash = 3,
    TriggerHighSpeed = 4,
    TriggerHighSpeedFlash = 5,
    TriggerAsyncResetExternal = 6,
    TriggerAsyncResetExternalFlash = 7,
    TriggerHighSpeedExternal = 8,
    TriggerHighSpeedExternalFlash = 9,
    TriggerDeviceDelayed = 15,  // offered by no panel; a device mode that takes the CCD delay
};

// Frames arrive on an outside trigger.
constexpr bool isExternalTriggerMode(int mode)
{
    return mode == TriggerExternal || mode == TriggerExternalFlash || mode == TriggerAsyncResetExternal
        || mode == TriggerAsyncResetExternalFlash || mode == TriggerHighSpeedExternal;
}

// The device takes the CCD delay in this mode.
constexpr bool usesCcdDelay(int mode)
{
    return isExternalTriggerMode(mode) || mode == TriggerDeviceDelayed;
}

// A network device reads blocks of frames in this mode.
constexpr bool isHighSpeedTriggerMode(int mode)
{
    return mode == TriggerHighSpeed || mode == TriggerHighSpeedExternal;
}

// ---- light sources ------------------------------------------------------------------------------
// LaserInterface: the soft.ini setting "laser", the light source an acquisition switches.
enum LaserInterface {
    LaserInterfaceOnBoard = 0,       // the laser inside the spectrometer
    LaserInterfaceUsb = 1,           // the USB laser library
    LaserInterfaceSerialPort = 2,    // a laser on a serial port
    LaserInterfaceUsbToSerial = 3,   // the USB-to-serial laser
    LaserInterfaceManual = 4,        // switched by the operator; no device
    LaserInterfaceTriggerFired = 6,  // fired through the spectrometer's trigger mode
    LaserInterfaceLed = 7,           // the spectrometer's LED light source
};

// ---- shutter -----------------------------------------------------------------------------------------
// The output that drives the shutter of a dark read.
enum ShutterOutput {
    ShutterNone = 0,
    ShutterGpio1 = 1,
    ShutterGpio2 = 2,
    ShutterPwm1 = 3,
    ShutterPwm2 = 4,
    ShutterExternalSerial = 5,  // a shutter on its own serial line; no output of the spectrometer
};

// ---- spectrometer reading ---------------------------------------------------------------------------
// SyncMode: how several spectrometers are read ("specparallelmode").
enum SyncMode {
    SyncSequential = 0,   // one after another
    SyncFirstMaster = 1,  // the first device triggers the others
    SyncAllSlaves = 2,    // every device waits for an outside trigger
    SyncIndependent = 3,  // each device by itself
    SyncMultiDevice = 4,  // "多台设备采集": several devices collected together
};

// ---- coolers ----------------------------------------------------------------------------------------
// The kind of cooler the TEC settings dialog drives, chosen by the operator when it opens.
enum TECType {
    TEC_TYPE_ONBOARD = 1,      // "板载": the TEC modules on the spectrometer's own board
    TEC_TYPE_CONTROLLER = 2,   // "1040": one controller with a single set point
};

// ---- spectrum import ------------------------------------------------------------------------------
// What the x column of an imported JCAMP-DX, CSV, TXT or SPC file holds
// (FileReaderManager::importSpectrumFiles); any other value is read as wavelength.
enum ImportAxisKind {
    ImportAxisWavelength = 1,
    ImportAxisRamanShift = 2,
    ImportAxisWavenumber = 3,
};

// ---- the motorised stage ----------------------------------------------------------------------
// Results of the stage operations besides 0 (done or accepted) and the motion
// controller's own non-zero codes.
enum StageResult {
    StageOk = 0,
    StageBadAxis = -1,          // an axis (or homing choice) the stage does not have
    StageConnectFailed = -1,    // the motion controller could not be reached
    StageBadDirection = -2,     // a jog direction other than 0 forward, 1 reverse
    StageBadDistanceAxis = -6,  // a millimetre move on an axis above 2
    StageLimitRefused = -7,     // the target lies beyond the stored maximum Z or the travel
    StageMoveFailed = -8,       // the move did not finish, or the drive's position could not be read
    StageNoAnswer = -9,         // the line is open, but no motor answers on it: nothing was sent
    StageNotHomed = -10,        // the axis controller has no zero yet (power-on or failed homing)
    StageNoStage = -11,         // no stage kind is chosen
};
