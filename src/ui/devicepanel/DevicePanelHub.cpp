// The device panel's side of the finished-spectrum path: the operator's choices handed to the
// measurement stack as values, the notices and the recollection the measurement asks for. The
// frames themselves go from the session (or a remote instance) to the stack, not through here.

#include "ui/devicepanel/DevicePanel.h"

#include "acquisition/CollectThread.h"
#include "measurement/FrameConductor.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/MeasurementStack.h"
#include "measurement/AcquisitionThreadHost.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

void DevicePanel::connectFrameSettings()
{
    const auto update = [this] { updateFrameSettings(); };
    connect(hiddenUi.softAverageSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, update);
    connect(spectrometerUi.deviceCombo, &QComboBox::currentTextChanged, this, update);
    connect(spectrometerUi.autoIntegrationCheck, &QCheckBox::toggled, this, update);
    connect(spectrometerUi.integrationSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, update);
    connect(spectrometerUi.integrationUnitCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, update);
    connect(laserUi.laserWavelengthEdit, &QLineEdit::textChanged, this, update);
    connect(laserUi.laserPowerSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, update);
    updateFrameSettings();
}

void DevicePanel::updateFrameSettings()
{
    FrameSettings settings = stack->conductor().description().settings();
    settings.softAverage = hiddenUi.softAverageSpin->value();
    // The averages the acquisition was started with, the device's and the program's.
    settings.averages = averagedFrames(lastConfiguration);
    settings.device = selectedDeviceKey();
    settings.autoIntegration = spectrometerUi.autoIntegrationCheck->isChecked();
    settings.gateIntegrationUs = getIntegrationTimeUs();
    settings.excitation = laserUi.laserWavelengthEdit->text().toDouble();
    settings.laserLevel = QString::number(laserUi.laserPowerSpin->value());
    stack->conductor().description().setSettings(settings);
}

MeasurementFrame DevicePanel::frameOf(const QVector<double> &wavelengths, const QVector<double> &dark,
                                      const QVector<double> &spectrum, int code)
{
    return stack->conductor().describeFrame(wavelengths, dark, spectrum, code, false);
}

QDateTime DevicePanel::periodStart() const
{
    return stack->conductor().run().periodStartTime;
}

void DevicePanel::setChainSettings(const ProcessingChainSettings &settings)
{
    stack->pipeline().settings().setChain(settings);
}

bool DevicePanel::checkSignalQuality(QVector<double> &spectrum, QVector<double> &dark)
{
    if (!spectrometerUi.autoIntegrationCheck->isChecked())
        return true;
    MeasurementPipeline &pipeline = stack->pipeline();
    pipeline.clearNotices();
    const bool proceed = pipeline.checkSignalQuality(spectrum, dark, getIntegrationTimeUs());
    stack->hub().publishQualityGrade();
    const MeasurementResult &result = pipeline.lastResult();
    showNotices(result, QVector<double>());
    if (!proceed)
        recollect(result);
    return proceed;
}

double DevicePanel::qualityGrade() const
{
    return stack->hub().qualityGrade();
}

void DevicePanel::recollect(const MeasurementResult &result)
{
    if (result.newIntegrationUs != 0) {
        setIntegrationTimeUS(result.newIntegrationUs);
        if (workbench.collectState() != COLLECT_CONTINUOUS)
            singleCollect(-1);
    } else {
        singleCollect(-1);
    }
    deviceSession->threadInputs().setProcessingSpectrum(false);
}

void DevicePanel::showNotices(const MeasurementResult &result, const QVector<double> &wavelengths)
{
    stack->hub().showClippingGrade(result);
    if (!result.referenceRefused.isEmpty())
        Q_EMIT measurementRefused(result.referenceRefused);
    if (!result.tip.isEmpty()) {
        hosts.chrome->showTip(result.tip, result.tipMs);
    }
    if (result.standardRefused)
        Prompter::instance()->information(this, tr("错误"), tr("【标准文件】 数组不满足当前光谱仪设定"));
    if (result.absorbanceComputed) {
        QVector<double> x = wavelengths;
        QVector<double> values = result.absorbanceValues;
        Q_EMIT absorbanceSignal(x, values);
    }
    if (result.evenWindow) {
        Prompter::instance()->information(this, tr("错误"), tr("平滑功能被跳过，因为 lambda 必须为奇数"));
        Q_EMIT smoothLambdaCorrected(result.correctedLambdaText);
    }
}
