#pragma once

#include <QString>


class MultiChannelTECSettingWidget;
class QWidget;
class TECSettingsWidget;
class WorkbenchState;

// How the main window opens the two cooler windows: its commands call these
// with itself as parent. Questions go through the Prompter.
class SessionSpectrometers;

class TecWindows
{
public:
    // Refuses while acquiring ("请先停止采集。"), asks whether the spectrometer is
    // a cooled one and which kind of cooler to drive ("板载", "1040" or "取消"),
    // then shows a new TEC settings dialog for the key (may be empty) that
    // deletes itself when closed. nullptr when refused or cancelled.
    static TECSettingsWidget *openTecSettings(SessionSpectrometers &spectrometers, QWidget *mainWindow,
                                              const QString &spectrometerKey, bool acquiring);
    // Shows a new multi-channel TEC window as a top-level window owned by the
    // main window, deleted when closed; it pauses its refresh while state is not idle.
    static MultiChannelTECSettingWidget *openMultiChannelTecSettings(SessionSpectrometers &spectrometers, QWidget *mainWindow,
                                                                     const WorkbenchState *state);
};
