// The finished-spectrum path of the device panel: every spectrum of the acquisition thread or of
// a remote instance passes here on its way to the processing of the running mode.

#include "DevicePanel.h"

#include "CollectThread.h"
#include "ColorResult.h"
#include "ConfigManager.h"
#include "DforgFilter.h"
#include "KarlmanFilter.h"
#include "PanelAcquisitionHost.h"
#include "RadiometryResultHook.h"
#include "ScatterCorrectionRing.h"
#include "SignalQualityGate.h"
#include "Toast.h"
#include "WaitingSpinner.h"
#include "YRounding.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>

#include <algorithm>
#include <vector>

void DevicePanel::singleSpecFinished(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum,
                                     int code)
{
    // The controller gets the spectrum exactly as it arrived, before any filter.
    if (remoteServerConnected && remoteServerConnected() && remoteSpectrumReply)
        remoteSpectrumReply(wavelengths, dark, spectrum);

    if (!frameInfoGroup->isHidden()) {
        frameNumberLabel->setText(QString::number(collectThread->frameNumbers[0].load()));
        frameIntervalLabel->setText(QString::number(collectThread->frameNumbers[1].load()));
    }
    if (addReadTime)
        addReadTime(collectThread->lastReadTimeMs.load());

    acquisitionHost->processingSpectrum.store(true);
    waitingSpinner->stop();
    if (code == CollectThread::TaskSingle)
        stopProgressTimer();

    // The pipelines rely on one length for axis and spectrum: a payload that breaks it is dropped
    // like an empty one; a dark of another length counts as none.
    if (spectrum.isEmpty() || wavelengths.size() != spectrum.size()) {
        acquisitionHost->processingSpectrum.store(false);
        if (windowCollectFinished)
            windowCollectFinished();
        return;
    }
    if (dark.size() != spectrum.size())
        dark = QVector<double>(spectrum.size(), 0.0);

    applyLiveFilters(spectrum);

    // The stored running mode decides, not the window's copy, which may hold a reference sub-code.
    const int mode = ConfigManager::getInstance()->getRunningMode();
    if (mode == RUNNING_MODE_RAMAN) {
        processRamanSpectrum(wavelengths, dark, spectrum, code);
    } else {
        const QVector<double> result = processSpectrum(wavelengths, dark, spectrum, code);
        if (mode != RUNNING_MODE_SPECTROMETER && !result.isEmpty()) {
            const auto range = std::minmax_element(result.constBegin(), result.constEnd());
            if (*range.first != *range.second) {
                ColorResult colour;
                const std::vector<double> weights(size_t(result.size()), 1.0);
                colour.compute(std::vector<double>(wavelengths.constBegin(), wavelengths.constEnd()),
                               std::vector<double>(result.constBegin(), result.constEnd()), weights);
                colour.show();
                saveColorCsv(wavelengths, result);
            }
            if (mode == RUNNING_MODE_RADIOMETRY && result.size() == wavelengths.size()) {
                RadiometryResultHook *radiometry = radiometryHook ? radiometryHook : RadiometryResultHook::none();
                const double flux = radiometry->flux(result, wavelengths);
                const int top = int(std::max_element(result.constBegin(), result.constEnd()) - result.constBegin());
                radiometry->sendResult(wavelengths[top], flux);
            }
        }
    }

    // The end of an ultra-fast run: the period panel writes its file (the thread clears the flag
    // when the next run starts).
    if (collectThread->superSpeedFinished.load() && periodPanel)
        QMetaObject::invokeMethod(periodPanel, "saveHightCollectData", Qt::AutoConnection);
}

void DevicePanel::applyLiveFilters(QVector<double> &spectrum)
{
    const LiveFilterSwitches filters = liveFilterSwitches ? liveFilterSwitches() : LiveFilterSwitches();
    if (filters.kalman)
        spectrum = KarlmanFilter::instance()->update(spectrum);
    int n = 0;
    double wg = 0.0;
    if (filters.dforg && filters.dforgParameters(&n, &wg))
        DforgFilter::applyDforgFilter(spectrum, n, wg);
    if (filters.scatter)
        spectrum = scatterRing->add(spectrum, ConfigManager::getInstance()->getMultipleScattering());
    int roundingMode = 0;
    if (exportYRounding && exportYRounding(&roundingMode))
        applyYRounding(spectrum, roundingMode);
}

bool DevicePanel::checkSignalQuality(QVector<double> &spectrum, QVector<double> &dark)
{
    if (!autoIntegrationCheck->isChecked())
        return true;
    const SignalQualityGate::Outcome out = qualityGate->check(spectrum, dark, getIntegrationTimeUs());
    auto tip = [this](const QString &text, int ms) {
        if (windowShowTip)
            windowShowTip(text, ms);
        else
            Toast::showTip(text, ms, nullptr);
    };
    switch (out.verdict) {
    case SignalQualityGate::GiveUp:
        tip(tr("信号太差,请检查探头。"), 1000);
        return true;
    case SignalQualityGate::TooStrong:
    case SignalQualityGate::TooWeak:
        tip(out.verdict == SignalQualityGate::TooStrong ? tr("信号太强, 降低积分时间。")
                                                        : tr("信号较差,增加积分时间重新采集。"),
            300);
        setIntegrationTimeUS(out.newIntegrationUs);
        if (!windowCollectState || windowCollectState() != COLLECT_CONTINUOUS)
            singleCollect(-1);
        acquisitionHost->processingSpectrum.store(false);
        return false;
    case SignalQualityGate::Summing:
        singleCollect(-1);
        acquisitionHost->processingSpectrum.store(false);
        return false;
    case SignalQualityGate::Pass:
    case SignalQualityGate::SumAccepted:
        break;
    }
    return true;
}
