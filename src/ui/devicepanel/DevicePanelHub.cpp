// The finished-spectrum path of the device panel: every spectrum of the acquisition thread or of
// a remote instance passes here on its way to the processing of the running mode.

#include "ui/devicepanel/DevicePanel.h"

#include "acquisition/CollectThread.h"
#include "measurement/FrameConductor.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/PanelAcquisitionHost.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchState.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <cmath>

void DevicePanel::singleSpecFinished(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum,
                                     int code)
{
    conductor->takeFrame(std::move(wavelengths), std::move(dark), std::move(spectrum), code);
}

void DevicePanel::refreshFrameSettings()
{
    conductor->refreshSettings();
}

void DevicePanel::applyLiveFilters(QVector<double> &spectrum)
{
    refreshFrameSettings();
    pipeline->beginFrame();
    pipeline->applyLiveFilters(spectrum);
}

void DevicePanel::setChainSettings(const ProcessingChainSettings &settings)
{
    pipeline->setChainSettings(settings);
}

bool DevicePanel::checkSignalQuality(QVector<double> &spectrum, QVector<double> &dark)
{
    if (!spectrometerUi.autoIntegrationCheck->isChecked())
        return true;
    pipeline->clearNotices();
    const bool proceed = pipeline->checkSignalQuality(spectrum, dark, getIntegrationTimeUs());
    hub->publishQualityGrade();
    const MeasurementResult &result = pipeline->lastResult();
    showNotices(result, QVector<double>());
    if (!proceed)
        recollect(result);
    return proceed;
}

double DevicePanel::qualityGrade() const
{
    return hub->qualityGrade();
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
    deviceSession->setProcessingSpectrum(false);
}

void DevicePanel::showNotices(const MeasurementResult &result, const QVector<double> &wavelengths)
{
    hub->showClippingGrade(result);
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
