#pragma once

#include <QVector>

class DeviceChromeHost;
class DevicePanel;
class WorkbenchState;

// The reference spectra as the device panel stores and loads them: a finished spectrum put in the
// reference slots of a sub-code, the white-board files of the selected spectrometer and the
// radiometric calibration imported from the program folder.
class DevicePanelReferences
{
public:
    // The panel's own commands and reference stores, the running mode a stored reference gives
    // back, and the window's chrome a stored reference is told on (installed after this part).
    DevicePanelReferences(DevicePanel &panel, WorkbenchState &workbench, DeviceChromeHost *const &chrome)
        : panel(panel), workbench(workbench), chrome(chrome)
    {
    }

    // Stores a finished spectrum in the reference slots of a sub-code (12 ... 62); after a stored
    // reference the window's running mode goes back to the stored one.
    void saveReferenceSpectrum(int code, QVector<double> spectrum);
    // The white-board files of the selected spectrometer (only with independent spectrometers).
    void loadReferenceFiles();
    void setWhiteboardSaveLocal(bool on);
    // Imports "calibrate.txt" of the program folder as the radiometric calibration.
    void importCalibration();

private:
    DevicePanel &panel;
    WorkbenchState &workbench;
    DeviceChromeHost *const &chrome;
};
