#pragma once

#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

class DevicePanel;
class NoWheelComboBox;
class NoWheelSpinBox;
class QCheckBox;
class QLabel;
class QObject;
class QPushButton;

// The widgets the integration part binds, all the panel's children and made before it binds them.
struct IntegrationControls
{
    NoWheelSpinBox &integration;           // "积分时间:"
    NoWheelComboBox &integrationUnit;      // "us", "ms", "s", "min.", "h"
    QLabel &integrationUnitNote;           // beside the unit row
    NoWheelSpinBox &hardAverage;           // "平均次数:"
    NoWheelSpinBox &softAverage;           // not shown
    NoWheelSpinBox &boxcar;                // "像素平滑:"
    QCheckBox &subsectionIntegral;         // "累计积分:"
    QCheckBox &hardSubsection;             // "硬件" (hidden)
    NoWheelSpinBox &exposure;              // "检测器曝光时间(ms):"
    QCheckBox &autoDark;                   // "暗光谱基线校准:"
    QCheckBox &linearity;                  // "非线性校准:"
    QCheckBox &autoIntegration;            // "自动积分时间"
    NoWheelSpinBox &expectedIntensity;     // "期望最高强度" (hidden)
    NoWheelComboBox &spectrometers;        // the spectrometer selector
    QPushButton &clearFrameCount;          // "清除计数"
    QLabel &frameNumber;
    QLabel &frameInterval;
    NoWheelSpinBox &continueInterval;      // "连续采集间隔(ms):"
};

// The device panel's integration time and the acquisition settings beside it: the time in the
// spin box and unit row "积分时间:", its one path to the device, the averaging and pixel smoothing,
// the segmented and automatic integration, the continuous interval, the dark-baseline and
// linearity corrections and the frame counter. Its handlers run on the panel's widgets and hand
// what they chose to the device session.
class DevicePanelIntegration
{
public:
    // panel: its public commands and the widget the questions stand over; settingsShown: told
    // when the boxes changed without their signals (the frames take what they show).
    DevicePanelIntegration(DevicePanel &panel, std::function<void()> settingsShown)
        : panel(panel), settingsShown(std::move(settingsShown))
    {
    }

    // The widgets, once built (before any handler below runs on them).
    void bind(const IntegrationControls &controls);

    // Times above this are confirmed before an acquisition starts.
    static constexpr quint64 LongIntegrationUs = 10000000;
    // The time the widgets show before the device took one.
    static constexpr quint64 InitialIntegrationUs = 1000;

    // Connects the integration, segmented, correction and frame-counter widgets (once, when the
    // panel is built).
    void connectIntegrationControls();
    // Connects the averaging, smoothing and integration-time boxes (before the other parts' own).
    void connectSettingControls();
    // The one path of a time to the device, from the widgets (setIntegration) or a program
    // (setIntegrationTimeUS, showing it): refused beyond the device width, else sent; a time the
    // device took is the session's time in force, shown when asked, and the xenon timing follows.
    bool takeIntegrationTime(quint64 us, bool show);
    // The time through the device session with the stored segmented mode; false when refused.
    bool sendIntegrationTime(quint64 us);
    // The time in the widgets, in the operator's last unit where it is a whole number of it, else
    // in the largest whole unit, with the note beside the row (no slot runs).
    void showIntegrationTime(quint64 us);
    // The note beside the unit row: shown while the row is not the unit the operator chose.
    void showIntegrationUnitNote();
    // The smallest time the selected spectrometer integrates, as the device reported it when it
    // was selected (1 when it reported none).
    int minimumIntegrationUs() const;
    // One unit up when the shown value divides exactly (with the automatic unit switched on).
    void adaptIntegrationUnit();
    void setIntegrationUnitAutoAdjust(bool on);
    // The stored choice at start, taken without stepping the unit shown.
    void takeStoredUnitAutoAdjust(bool on);
    bool integrationUnitAutoAdjusts() const;
    // Before the operator's acquisition: a time above 10 s is confirmed once (through the
    // prompter); false when the operator declines. A time confirmed once is not asked again.
    bool confirmLongIntegration();
    // The unit the operator last typed a time in or chose in the unit row (-1: none yet).
    int chosenIntegrationUnit() const;
    // The integration spin box changed.
    void setIntegration();
    // A time below the device's minimum is refused and the minimum shown.
    void onIntegrationTimeEditingFinished();
    // Sets the integration controls enabled (periodic collection).
    void setIntegrationControlsEnabled(bool on);

    // The averaging in force ("avgcount", "avgcount_hard") and the width in the boxcar box
    // "像素平滑:" (0 before the box is built).
    int softwareAverageCount() const;
    int hardwareAverageCount() const;
    int boxcarWidth() const;
    // A value put into the averaging box as an operator would: its own slot applies it.
    void showHardwareAverage(int count);
    // The stored averaging at start, in the boxes before their slots are connected.
    void takeStoredAverages(int soft, int hard);
    // Each key's stored time, averaging and boxcar, from the last key to the first (which stays
    // current).
    void applyStoredDeviceSettings(const QStringList &keys);
    // The averaging box that changed (from: the software or the hardware one) and the boxcar box.
    void setAverage(const QObject *from);
    void setBoxcar();
    void averageModeChange(int index);
    // "累计积分:" or "硬件" (from) clicked: the time in force with the new segmented mode.
    void onSubsectionIntegralStateChanged(int checked, const QObject *from);
    // The segmented mode and slice in force with the device session in the boxes, the slice spin
    // box and the store (after the device refused others; no slot runs).
    void showSegmentedInForce();
    // Connected to no widget: the segmented box's state and slice as a remote peer sees them.
    void onSubsectionIntegralCheckBoxStateChanged(int state);
    void onSubsectionIntegralMaxSliceValueChanged(int ms);
    // "暗光谱基线校准:" and "非线性校准:" clicked.
    void onAutodarkingStateChanged(bool on);
    void onLinearityCorrectionStateChanged(bool on);

private:
    DevicePanel &panel;
    const std::function<void()> settingsShown;
    std::unique_ptr<const IntegrationControls> ui;
    // The averaging in force and how the unit row follows the time.
    struct State
    {
        // The settings "avgcount" and "avgcount_hard".
        int softAverageCount = 1;
        int hardAverageCount = 1;
        // Whether the unit moves up by itself. The time in force, the segmented mode and the
        // device's least time are the device's, read from the session.
        bool integrationUnitAutoAdjust = false;
        // The unit row the operator last typed in or chose (-1: none), and the time above 10 s
        // the operator confirmed last (0: none).
        int chosenUnit = -1;
        quint64 confirmedLongUs = 0;
    };
    State timing;
};
