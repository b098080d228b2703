/*
 * Runs a dialog that shows a spectrometer's temperature on a repeating timer and reads or writes
 * its drift coefficient. The two radio buttons set the host's live-temperature switch and start or
 * stop the timer, whose ticks update both the host and the label. The coefficient buttons first
 * check that no acquisition is running, then talk to the device through the session's
 * spectrometers. The device key taken at construction serves the heading and the temperature,
 * while the coefficient buttons ask the host for the current key at each click.
 */
#include "ui/devices/CompensationDriftSetting.h"
#include "ui/widgets/DialogCloseButton.h"
#include "measurement/SessionSpectrometers.h"

#include "devices/spectrometer/CompensationDriftHost.h"
#include "app/FixedWaits.h"
#include "ui/widgets/Prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
// The nominal interval; FixedWaits::ms has the last word on it before the timer starts.
constexpr int kTemperaturePeriodMs = 1000;
}

// The host and the spectrometers are kept by reference, so both must outlive the dialog.
CompensationDriftSetting::CompensationDriftSetting(SessionSpectrometers &spectrometers, CompensationDriftHost &host, QWidget *parent)
    : QDialog(parent), host(host), key(host.currentDeviceKey()),
      spectrometers(spectrometers)
{
    setWindowTitle(tr("温漂控制"));
    auto *layout = new QVBoxLayout(this);

    auto *deviceRow = new QHBoxLayout;
    deviceRow->addWidget(new QLabel(tr("设备:"), this));
    deviceRow->addWidget(new QLabel(key, this));
    deviceRow->addStretch();
    layout->addLayout(deviceRow);

    auto *liveRow = new QHBoxLayout;
    liveRow->addWidget(new QLabel(tr("实时获取温度:"), this));
    // Both radio buttons have the dialog as parent, which makes Qt treat them as exclusive:
    // checking one unchecks the other.
    onRadio = new QRadioButton(tr("开"), this);
    offRadio = new QRadioButton(tr("关"), this);
    liveRow->addWidget(onRadio);
    liveRow->addWidget(offRadio);
    layout->addLayout(liveRow);

    temperatureLabel = new QLabel(this);
    layout->addWidget(temperatureLabel);

    auto *coefficientRow = new QHBoxLayout;
    coefficientRow->addWidget(new QLabel(tr("温漂系数;"), this));
    coefficientEdit = new QLineEdit(this);
    coefficientRow->addWidget(coefficientEdit);
    layout->addLayout(coefficientRow);

    auto *buttonRow = new QHBoxLayout;
    getButton = new QPushButton(tr("获取温漂系数"), this);
    setButton = new QPushButton(tr("设置温漂系数"), this);
    buttonRow->addWidget(getButton);
    buttonRow->addWidget(setButton);
    layout->addLayout(buttonRow);

    connect(getButton, &QPushButton::clicked, this, &CompensationDriftSetting::onGetCompensationCoefficient);
    connect(setButton, &QPushButton::clicked, this, &CompensationDriftSetting::onSetCompensationCoefficient);
    // The connection is to clicked, not toggled, because setChecked below emits toggled but not
    // clicked. With toggled, opening the dialog while the switch is on would start the timer by
    // itself.
    connect(onRadio, &QRadioButton::clicked, this, [this] {
        this->host.setLiveTemperatureEnabled(true);
        startTemperatureTimer();
    });
    connect(offRadio, &QRadioButton::clicked, this, [this] {
        this->host.setLiveTemperatureEnabled(false);
        stopTemperatureTimer();
    });

    // The switch outlives the dialog; it is shown, but the display starts only on a click.
    if (host.liveTemperatureEnabled())
        onRadio->setChecked(true);
    else
        offRadio->setChecked(true);
    addDialogCloseButton(this);
}

void CompensationDriftSetting::startTemperatureTimer()
{
    // A second click on "开" keeps one timer, not two.
    stopTemperatureTimer();
    // A coarse timer may drift by about 5 percent, so a 1000 ms interval fires after roughly 950
    // to 1050 ms, which is enough for a read-out.
    timerId = startTimer(FixedWaits::ms(kTemperaturePeriodMs), Qt::CoarseTimer);
}

void CompensationDriftSetting::stopTemperatureTimer()
{
    if (timerId != 0) {
        killTimer(timerId);
        // Zero stands for "no timer": it makes a repeated stop harmless and lets timerEvent turn
        // away a tick that arrives late.
        timerId = 0;
    }
}

void CompensationDriftSetting::timerEvent(QTimerEvent *event)
{
    // Ticks of other timers belong to the base class and must still reach it.
    if (timerId == 0 || event->timerId() != timerId) {
        QDialog::timerEvent(event);
        return;
    }
    float celsius = 0.0f;
    spectrometers.temperature(key, &celsius);
    // Six significant digits are shown, so 23.456789 reads as 23.4568.
    const QString text = tr("当前温度:%1℃").arg(QString::number(double(celsius), 'g', 6));
    host.showTemperature(celsius, text);
    temperatureLabel->setText(text);
}

bool CompensationDriftSetting::refusedWhileCollecting()
{
    // Returning true means the operator has already been told, so the caller just leaves. The
    // state is checked once per click, before the device is touched.
    if (!host.acquisitionRunning())
        return false;
    Prompter::instance()->information(this, tr("问题"), tr("正在采集光谱，请先停止采集后再进行操作"));
    return true;
}

void CompensationDriftSetting::onGetCompensationCoefficient()
{
    if (refusedWhileCollecting())
        return;
    coefficientEdit->clear();
    const double drift = spectrometers.temperatureDrift(host.currentDeviceKey());
    coefficientEdit->setText(QString::number(drift, 'g', 6));
}

void CompensationDriftSetting::onSetCompensationCoefficient()
{
    if (refusedWhileCollecting())
        return;
    bool ok = false;
    double drift = coefficientEdit->text().toDouble(&ok);
    if (!ok)
        drift = 0.0;
    const int code = spectrometers.writes().setTemperatureDrift(host.currentDeviceKey(), drift).code;
    // Zero is success; any other code is shown in brackets, such as [5] for 5, and the typed text
    // stays for another try.
    if (code != 0) {
        Prompter::instance()->warning(this, tr("温漂控制"), tr("参数设置失败[%1]").arg(code));
        return;
    }
    Prompter::instance()->information(this, tr("成功"), tr("参数设置成功！！！"));
}
