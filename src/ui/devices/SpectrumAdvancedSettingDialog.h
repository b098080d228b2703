#pragma once

#include "devices/spectrometer/AdvancedDeviceSettings.h"
#include "app/SpectrumAdvancedSetting.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QMetaType>
#include <QString>

#include <functional>

// The record travels by value in a signal that tests and queued connections observe.
Q_DECLARE_METATYPE(SPECTRUM_ADVANCED_SETTING)

class SessionSpectrometers;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "光谱仪高级设置": the device-side settings of one spectrometer. The widgets edit a
// pending record; "应用" hands it to AdvancedDeviceSettings, which sends what
// differs from the loaded record. Averaging, binning and the clock reach the
// device at once.
class SpectrumAdvancedSettingDialog : public QDialog
{
    Q_OBJECT
public:
    SpectrumAdvancedSettingDialog(SessionSpectrometers &spectrometers, const QString &deviceKey, QWidget *parent = nullptr);

    const SPECTRUM_ADVANCED_SETTING &pendingSetting() const { return pending; }
    const SPECTRUM_ADVANCED_SETTING &loadedSetting() const { return settings.loaded(); }
    bool isModified() const { return modified; }
    const QString &deviceKey() const { return settings.deviceKey(); }
    // The local time the clock button sets the device to (tests fix it).
    void setLocalClock(std::function<QDateTime()> clock) { localClock = std::move(clock); }

private:
    // The controls; tests reach them through SpectrumAdvancedSettingDialogProbe.
    friend struct SpectrumAdvancedSettingDialogProbe;
    // Hardware, software, off for each processing mode; the gains from the lowest.
    QRadioButton *autobasingRadios[3] = {};
    QRadioButton *stretchRadios[3] = {};
    QRadioButton *boxcarRadios[3] = {};
    QRadioButton *analogGainRadios[4] = {};
    QRadioButton *balanceGainRadios[4] = {};
    QCheckBox *oddCheck = nullptr;
    QSpinBox *oddSpin = nullptr;
    QCheckBox *evenCheck = nullptr;
    QSpinBox *evenSpin = nullptr;
    QRadioButton *ttlRadio = nullptr;
    QRadioButton *rs232Radio = nullptr;
    QComboBox *portCombo = nullptr;
    QComboBox *baudCombo = nullptr;
    QCheckBox *leftMaskCheck = nullptr;
    QSpinBox *leftMaskSpin = nullptr;
    QCheckBox *rightMaskCheck = nullptr;
    QSpinBox *rightMaskSpin = nullptr;
    QRadioButton *laserOnRadio = nullptr;
    QRadioButton *laserOffRadio = nullptr;
    QSpinBox *laserClockSpin = nullptr;
    QRadioButton *slidingRadio = nullptr;
    QRadioButton *resamplingRadio = nullptr;
    QComboBox *pixelBinningCombo = nullptr;
    QComboBox *timeBinningCombo = nullptr;
    QLabel *clockLabel = nullptr;
    QPushButton *readClockButton = nullptr;
    QPushButton *setClockButton = nullptr;
    QCheckBox *hardwareSubDarkCheck = nullptr;
    QCheckBox *adjacentCellCheck = nullptr;
    QCheckBox *floatDataCheck = nullptr;
    QCheckBox *lowpassCheck = nullptr;
    QPushButton *readButton = nullptr;
    QPushButton *applyButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

signals:
    // A load from the device found its processing modes other than the loaded ones.
    void SettingApply(SPECTRUM_ADVANCED_SETTING setting);

public slots:
    void onPushBtnClicked(bool checked = false);
    void onRadioToggled(bool checked);
    void onComboBoxCurrentTextChanged(const QString &text);
    void onGetDeviceRTCFunc();
    void onSetDeviceRTCFunc();

private:
    QWidget *buildPage();
    void connectWidgets();
    void load(bool storedOnly);
    void showLoaded();
    void apply();
    void binningChanged(QComboBox *combo, bool pixel);
    QString itemTitle(AdvancedDeviceSettings::Item item) const;

    AdvancedDeviceSettings settings;
    SPECTRUM_ADVANCED_SETTING pending;
    bool modified = false;
    // What each radio button writes into the pending record when it is chosen.
    QHash<QRadioButton *, std::function<void()>> radioChoices;
    std::function<QDateTime()> localClock;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
