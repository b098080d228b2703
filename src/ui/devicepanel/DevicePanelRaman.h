#pragma once

#include "measurement/RamanDeviceChoice.h"

#include <QString>
#include <QVector>

class DeviceChromeHost;
class DeviceSession;
class NoWheelComboBox;
class WorkbenchState;

// What the choice of the Raman spectrometer works on of the device panel: its spectrometer list
// and device session (both made after this part, so held where the panel keeps them), the running
// mode and the window's chrome the notice is shown on.
struct RamanChoicePanel
{
    NoWheelComboBox *const &spectrometers;
    DeviceSession *const &session;
    const WorkbenchState &workbench;
    DeviceChromeHost *const &chrome;
};

// The spectrometers the running modes measure with: the one Raman mode chooses by its range and
// excitation among the listed ones (told to the operator), the rows remembered for the Raman and
// reflection modes, and the operator's spectrometer given back on leaving Raman mode.
class DevicePanelRaman
{
public:
    explicit DevicePanelRaman(const RamanChoicePanel &panel) : panel(panel) {}

    // Every listed spectrometer's range and excitation.
    QVector<RamanDeviceRange> listedRamanRanges() const;
    // After a scan: the listed spectrometer Raman mode measures with, when it is not the selected one.
    void chooseRamanSpectrometer();
    // On entering Raman mode, before the remembered spectrometer is selected: what the operator is
    // told (the spectrometer chosen instead, or why Raman cannot be measured); the next frame's
    // view opens on the Stokes side.
    QString enterRamanMode();
    // The spectrometer remembered for a mode selected, Raman mode's told and followed.
    void selectSpectrometerOfMode(int mode);
    // After the spectrometer was selected for a mode: Raman mode notes the one it left for its
    // Raman spectrometer; another mode after it gives the operator's spectrometer back.
    void followRamanSpectrometer(int mode, int selectedBefore);
    // The spectrometer rows remembered for the Raman and reflection modes (-1: none).
    void setModeSpectrometerRows(int ramanRow, int reflectionRow);
    // Selects the spectrometer remembered for the Raman or reflection mode; 0 when it did.
    int selectModeSpectrometer();
    // Whether the next frame's view is to open on the Stokes side (set on entering Raman mode);
    // asking clears it, so only the first frame after entering does.
    bool takeStokesViewPending();

private:
    const RamanChoicePanel panel;
    // The spectrometer rows remembered for the Raman and reflection modes (-1: none).
    int ramanDeviceIndex = -1;
    int reflexDeviceIndex = -1;
    // The spectrometer the operator had before Raman mode selected its own (-1: none left).
    int spectrometerBeforeRaman = -1;
    int spectrometerOfRaman = -1;
    bool stokesViewPending = false;
};
