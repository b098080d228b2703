// The finished-spectrum path of the device panel: every spectrum of the acquisition thread or of
// a remote instance passes here on its way to the processing of the running mode.

#include "DevicePanel.h"

#include "CollectThread.h"
#include "ColorResult.h"
#include "ColourResultPanel.h"
#include "FrameColour.h"
#include "MeasurementPipeline.h"
#include "SignalQualityGate.h"
#include "PanelAcquisitionHost.h"
#include "RadiometryResultHook.h"
#include "Prompter.h"
#include "WaitingSpinner.h"
#include "WorkbenchState.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <cmath>

void DevicePanel::singleSpecFinished(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum,
                                     int code)
{
    // The controller gets the spectrum exactly as it arrived, before any filter.
    if (remote->serverConnected())
        remote->sendSpectrum(wavelengths, dark, spectrum);

    if (!frameInfoGroup->isHidden()) {
        const std::array<quint16, 2> numbers = deviceSession->frameNumbers();
        frameNumberLabel->setText(QString::number(numbers[0]));
        frameIntervalLabel->setText(QString::number(numbers[1]));
    }
    exports->addReadTime(deviceSession->lastReadTimeMs());

    deviceSession->setProcessingSpectrum(true);
    waitingSpinner->stop();
    if (code == CollectThread::TaskSingle)
        stopProgressTimer();

    if (!MeasurementPipeline::acceptFrame(wavelengths, dark, spectrum)) {
        deviceSession->setProcessingSpectrum(false);
        chrome->collectFinished();
        return;
    }

    // The settings the controls showed before this frame hold for all of it.
    refreshFrameSettings();
    const int mode = pipeline->beginFrame();
    pipeline->applyLiveFilters(spectrum);

    hubFrame = true;
    QVector<double> result;
    if (mode == RUNNING_MODE_RAMAN)
        processRamanSpectrum(wavelengths, dark, spectrum, code);
    else
        result = processSpectrum(wavelengths, dark, spectrum, code);
    hubFrame = false;
    if (mode != RUNNING_MODE_RAMAN) {
        const QuantityHandOver to = MeasurementPipeline::handOverOf(mode, wavelengths, result);
        if (to.colour) {
            ColourResultPanel &panel = exports->colourPanel();
            ColorResult colour;
            evaluateFrameColour(mode, wavelengths, result, panel, colour);
            colour.show(panel);
            saveColorCsv(wavelengths, result);
        }
        if (to.radiometry) {
            RadiometryResultHook *radiometry = radiometryHook ? radiometryHook : RadiometryResultHook::none();
            radiometry->sendResult(to.peakWavelength, radiometry->flux(result, wavelengths));
        }
    }

    // The end of an ultra-fast run: the period panel writes its file (the thread clears the flag
    // when the next run starts).
    if (deviceSession->superSpeedFinished() && periodPanel)
        periodPanel.saveHightCollectData();
}

void DevicePanel::refreshFrameSettings()
{
    ProcessingSettings next = pipeline->pendingSettings();
    next.filters = exports->liveFilterSwitches();
    next.roundingMode = 0;
    next.rounding = exports->yRounding(&next.roundingMode);
    pipeline->setSettings(next);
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
    if (!autoIntegrationCheck->isChecked())
        return true;
    pipeline->clearNotices();
    const bool proceed = pipeline->checkSignalQuality(spectrum, dark, getIntegrationTimeUs());
    publishQualityGrade();
    const MeasurementResult &result = pipeline->lastResult();
    showNotices(result, QVector<double>());
    if (!proceed)
        recollect(result);
    return proceed;
}

void DevicePanel::publishQualityGrade()
{
    // A saturated spectrum is dropped and acquired again; its grade 0 is still what the
    // operator must see.
    checkedQualityGrade = pipeline->qualityGate().lastGrade;
    lastQualityGrade = checkedQualityGrade;
    Q_EMIT qualityGraded(lastQualityGrade);
}

void DevicePanel::showClippingGrade(const MeasurementResult &result)
{
    // A frame clipped at full scale is graded 0 on the bar in every mode. The first clean frame
    // after it gives the bar back the check's grade (this frame's, where a check grades) or, in
    // a mode no check grades, the full bar it starts with: a 0 that nothing replaced would stay
    // on the bar and on every later search result.
    // The bar is told of changes only: the Raman check grades a clipped frame 0 itself.
    if (!result.clippedPixels.isEmpty()) {
        if (lastQualityGrade != 0.0) {
            lastQualityGrade = 0.0;
            Q_EMIT qualityGraded(lastQualityGrade);
        }
    } else if (result.clippingEnded && lastQualityGrade == 0.0) {
        lastQualityGrade = checkedQualityGrade;
        constexpr double FullGrade = 10.0; // the top of the grade scale, where the bar starts
        Q_EMIT qualityGraded(std::isnan(checkedQualityGrade) ? FullGrade : checkedQualityGrade);
    }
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
    showClippingGrade(result);
    if (!result.tip.isEmpty()) {
        chrome->showTip(result.tip, result.tipMs);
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
