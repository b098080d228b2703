#include "MeasurementPipeline.h"

#include "AcquisitionChain.h"
#include "DforgFilter.h"
#include "KarlmanFilter.h"
#include "ModeGathering.h"
#include "RamanSpectrum.h"
#include "RatioGathering.h"
#include "ReferenceSlots.h"
#include "ScatterCorrectionRing.h"
#include "SignalQualityGate.h"
#include "Transmittance.h"
#include "WorkbenchCodes.h"
#include "YRounding.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cmath>

MeasurementPipelineHost::~MeasurementPipelineHost() = default;

namespace {
const char *const RecordTimeFormat = "yyyy-MM-dd hh:mm:ss";

// The texts keep the device panel's translation context, where the translations have them.
QString panelText(const char *text)
{
    return QCoreApplication::translate("DevicePanel", text);
}

// The slot keeps its values when they fit the spectrum, else takes the replacement.
inline void fitSlot(QVector<double> &slot, int n, const QVector<double> &replacement)
{
    if (slot.size() != n)
        slot = replacement;
}

// The later non-empty slot wins.
QVector<double> recordDarkOf(const QVector<double> &fallback, const QVector<double> &dark, const QVector<double> &whiteDark)
{
    QVector<double> out = fallback;
    if (!dark.isEmpty())
        out = dark;
    if (!whiteDark.isEmpty())
        out = whiteDark;
    return out;
}
} // namespace

MeasurementPipeline::MeasurementPipeline(ReferenceSlots &references, ModeGathering &gathering,
                                         MeasurementPipelineHost &host, QObject *parent)
    : QObject(parent)
    , refs(references)
    , gathering(gathering)
    , host(host)
    , scatterRing(std::make_unique<ScatterCorrectionRing>())
    , gate(std::make_unique<SignalQualityGate>())
{
}

MeasurementPipeline::~MeasurementPipeline() = default;

void MeasurementPipeline::setSettings(const ProcessingSettings &settings)
{
    if (settings != pending)
        pending = settings;
}

void MeasurementPipeline::setChainSettings(const ProcessingChainSettings &chain)
{
    if (chain != pending.chain)
        pending.chain = chain;
}

void MeasurementPipeline::setRunningMode(int mode)
{
    pending.runningMode = mode;
}

bool MeasurementPipeline::acceptFrame(const QVector<double> &wavelengths, QVector<double> &dark,
                                      const QVector<double> &spectrum)
{
    // The pipelines rely on one length for axis and spectrum: a payload that breaks it is dropped
    // like an empty one; a dark of another length counts as none.
    if (spectrum.isEmpty() || wavelengths.size() != spectrum.size())
        return false;
    if (dark.size() != spectrum.size())
        dark = QVector<double>(spectrum.size(), 0.0);
    return true;
}

int MeasurementPipeline::beginFrame()
{
    if (current != pending)
        current = pending;
    return current.runningMode;
}

void MeasurementPipeline::resetScatterRing()
{
    scatterRing->clear();
}

void MeasurementPipeline::applyLiveFilters(QVector<double> &spectrum)
{
    const LiveFilterSwitches &filters = current.filters;
    if (filters.kalman)
        spectrum = KarlmanFilter::instance()->update(spectrum);
    int n = 0;
    double wg = 0.0;
    if (filters.dforg && filters.dforgParameters(&n, &wg))
        DforgFilter::applyDforgFilter(spectrum, n, wg);
    if (filters.scatter)
        spectrum = scatterRing->add(spectrum, current.multipleScattering);
    if (current.rounding)
        applyYRounding(spectrum, current.roundingMode);
}

const MeasurementResult &MeasurementPipeline::finish(MeasurementResult::Status status)
{
    result.status = status;
    Q_EMIT measured(result);
    return result;
}

// ---- the mode quantities ---------------------------------------------------------------------------

QVector<double> MeasurementPipeline::transmittance(int code, const MeasurementFrame &frame,
                                                   const QVector<double> &sample, const QVector<double> &dark,
                                                   const QVector<double> &whiteDark, const QVector<double> &white)
{
    const bool concentration = code == 51;
    TransmittanceInput in;
    in.code = code;
    in.absorbance = concentration || frame.absorbance;
    in.wavelengths = frame.wavelengths;
    in.sample = sample;
    in.sampleDark = dark;
    in.whiteDark = whiteDark;
    in.white = white;
    in.standardX = concentration ? refs.concStandardX : refs.transStandardX;
    in.standardY = concentration ? refs.concStandardY : refs.transStandardY;
    in.sampleIntegrationUs = double(frame.integrationTimeUs);
    in.referenceIntegrationUs = double(refs.referenceIntegrationUs);
    const TransmittanceResult out = computeTransmittance(in);
    if (!out.ok) {
        result.standardRefused = true;
        return {};
    }
    // The standard mapped onto the pixels is kept: later spectra of the device skip the lookup.
    if (out.standardMapped)
        (concentration ? refs.concStandardY : refs.transStandardY) = out.mappedStandardY;
    if (in.absorbance) {
        result.absorbanceComputed = true;
        result.absorbanceValues = out.values;
    }
    return out.values;
}

QVector<double> MeasurementPipeline::irradiance(const MeasurementFrame &frame, const QVector<double> &sample,
                                                const QVector<double> &dark, const QVector<double> &whiteDark)
{
    IrradianceInput in;
    in.wavelengths = frame.wavelengths;
    in.sample = sample;
    in.dark = dark;
    in.haveWhiteDark = !whiteDark.isEmpty();
    in.darkIntegrationTimes = gathering.darkIntegrationTimes;
    in.calibrationX = refs.radiaCalibrationX;
    in.rangeStart = frame.radiationStart;
    in.rangeEnd = frame.radiationEnd;

    IrradianceState state;
    state.calibrationY = refs.radiaCalibrationY;
    state.gatheringCaptured = gathering.gatheringDevicesCaptured;
    state.gathering.deviceCount = gathering.gatheredDeviceCount;
    state.gathering.ranges = gathering.gatheredDeviceRanges;
    state.gathering.integrationTimes = gathering.gatheredIntegrationTimes;
    state.gathering.subsectionStates = gathering.gatheredSubsectionStates;
    const QVector<double> &wavelengths = frame.wavelengths;
    const IrradianceResult out =
        computeIrradiance(in, state, [this, &wavelengths] { return host.irradianceDevices(wavelengths); });

    refs.radiaCalibrationY = state.calibrationY;
    gathering.gatheringDevicesCaptured = state.gatheringCaptured;
    gathering.gatheredDeviceCount = state.gathering.deviceCount;
    gathering.gatheredDeviceRanges = state.gathering.ranges;
    gathering.gatheredIntegrationTimes = state.gathering.integrationTimes;
    gathering.gatheredSubsectionStates = state.gathering.subsectionStates;

    if (out.status == IrradianceStatus::NoReferenceDark) {
        result.tip = panelText("辐射计算需要先保存暗光谱");
        result.tipMs = 500;
    } else if (out.status == IrradianceStatus::Computed) {
        // After an irradiance the ratio spectra of the other modes are joined by stitching.
        gathering.baseLineAlignment = true;
    }
    return out.values;
}

void MeasurementPipeline::captureRatioDevices(const QVector<double> &wavelengths)
{
    const DeviceGathering g = host.ratioDevices(wavelengths);
    gathering.gatheredDeviceCount = g.deviceCount;
    gathering.gatheredDeviceRanges = g.ranges;
    gathering.gatheredIntegrationTimes = g.integrationTimes;
}

QVector<double> MeasurementPipeline::referenceTimes() const
{
    // Before any reference was saved the white slot holds a spectrum of this acquisition (the
    // slots take the first spectrum), so its time is the sample's.
    return refs.referenceIntegrationTimes.isEmpty() ? gathering.gatheredIntegrationTimes
                                                    : refs.referenceIntegrationTimes;
}

QVector<double> MeasurementPipeline::ratio(const MeasurementFrame &frame, const QVector<double> &sample,
                                           const QVector<double> &dark, const QVector<double> &whiteDark,
                                           const QVector<double> &white, bool aligned)
{
    if (aligned) {
        // The aligned ratio takes the devices afresh for every spectrum.
        captureRatioDevices(frame.wavelengths);
        return gatherAlignedRatioSpectrum(RatioSpectra{frame.wavelengths, sample, dark, whiteDark, white},
                                          gathering.gatheredDeviceRanges, referenceTimes());
    }
    if (!gathering.gatheringDevicesCaptured) {
        captureRatioDevices(frame.wavelengths);
        gathering.gatheringDevicesCaptured = true;
    }
    return gatherRatioSpectrum(RatioSpectra{frame.wavelengths, sample, dark, whiteDark, white},
                               gathering.gatheredDeviceRanges, gathering.gatheredIntegrationTimes, referenceTimes());
}

QVector<double> MeasurementPipeline::modeQuantity(int mode, const MeasurementFrame &frame,
                                                  const QVector<double> &sample, bool *computed)
{
    *computed = true;
    ReferenceSlots &r = refs;
    switch (mode) {
    case RUNNING_MODE_TRANSMISSION:
        if (frame.absorbance)
            return transmittance(11, frame, sample, r.transDark, r.transWhiteDark, r.transWhite);
        return ratio(frame, sample, r.transDark, r.transWhiteDark, r.transWhite, gathering.baseLineAlignment);
    case RUNNING_MODE_REFLECTION:
        return ratio(frame, sample, r.reflexDark, r.reflexWhiteDark, r.reflexWhite, gathering.baseLineAlignment);
    case RUNNING_MODE_LASER_GAUGE:
        r.radiaDark = r.gaugeDark;
        return irradiance(frame, sample, r.radiaDark, r.radiaWhiteDark);
    case RUNNING_MODE_RADIOMETRY:
        return irradiance(frame, sample, r.radiaDark, r.radiaWhiteDark);
    case RUNNING_MODE_ABSORBANCE:
        return transmittance(11, frame, sample, r.absorbDark, r.absorbWhiteDark, r.absorbWhite);
    case RUNNING_MODE_CONCENTRATION:
        return transmittance(51, frame, sample, r.concDark, r.concWhiteDark, r.concWhite);
    default:
        *computed = false;
        return {};
    }
}

// ---- the record -----------------------------------------------------------------------------------------

SpectrumRecord MeasurementPipeline::acquiredRecord(const MeasurementFrame &frame, const QVector<double> &values,
                                                   int originalLength) const
{
    SpectrumRecord record;
    record[RecordKey::Name] = panelText("采集图谱");
    record[RecordKey::PlotColor] = QColor(0, 0, 255, 255);
    record[RecordKey::Id] = frame.recordId;
    record[RecordKey::DataLength] = QString::number(values.size());
    if (!values.isEmpty()) {
        const auto range = std::minmax_element(values.constBegin(), values.constEnd());
        record[RecordKey::MinVal] = QString::number(*range.first, 'g', 6);
        record[RecordKey::MaxVal] = QString::number(*range.second, 'g', 6);
    }
    record[RecordKey::AverageNumber] = QString::number(frame.softAverage);
    record[RecordKey::IntgrTime] = QString::number(double(frame.integrationTimeUs) / 1000.0, 'g', 6);
    record[RecordKey::OrgLength] = QString::number(originalLength);
    record[RecordKey::PreLength] = QString::number(values.size());
    return record;
}

// ---- outside Raman --------------------------------------------------------------------------------------

const MeasurementResult &MeasurementPipeline::measure(const MeasurementFrame &frame)
{
    beginFrame();
    result = MeasurementResult();
    result.code = frame.code;
    const QVector<double> &wavelengths = frame.wavelengths;
    const QVector<double> &spectrum = frame.spectrum;
    // Axis and spectrum pair pixel by pixel; anything else has nothing to measure.
    if (wavelengths.isEmpty() || spectrum.isEmpty() || wavelengths.size() != spectrum.size())
        return finish(MeasurementResult::Dropped);
    const int n = spectrum.size();
    const QVector<double> dark = frame.dark.size() == n ? frame.dark : QVector<double>(n, 0.0);

    QVector<double> working = spectrum;
    QVector<double> wavenumbers(n);
    for (int i = 0; i < n; ++i)
        wavenumbers[i] = 1e7 / wavelengths[i];
    QVector<double> wavenumberAxis = wavenumbers;
    QVector<double> axis = wavelengths;
    QVector<double> wavelengthCopy = wavelengths;
    QVector<double> darkCopy = dark;
    QVector<double> rawCopy = spectrum;

    // Every slot takes the pixel count of this spectrum: a missing white is this spectrum, a
    // missing dark zeros.
    ReferenceSlots &r = refs;
    for (QVector<double> *white : {&r.transWhite, &r.reflexWhite, &r.radiaWhite, &r.absorbWhite, &r.concWhite})
        fitSlot(*white, n, spectrum);
    QVector<double> zeros;
    for (QVector<double> *slot : {&r.transDark, &r.reflexDark, &r.radiaDark, &r.absorbDark, &r.concDark, &r.gaugeDark}) {
        if (slot->size() == n)
            continue;
        if (zeros.size() != n)
            zeros = QVector<double>(n, 0.0);
        *slot = zeros;
    }

    // A pending reference takes this spectrum; the mode goes back to its base.
    const int mode = host.takePendingReference(spectrum);
    result.runningMode = mode;

    bool computed = true;
    const QVector<double> quantity = modeQuantity(mode, frame, working, &computed);
    if (computed) {
        working = quantity;
        if (working.isEmpty() && frame.displayMode == 3)
            return finish(MeasurementResult::Empty);
    }

    // Several spectrometers read in step: the joins between them are evened out.
    if (working.size() == n)
        host.joinSegments(working);
    if (mode == RUNNING_MODE_SPECTROMETER) {
        for (int i = 0; i < wavelengthCopy.size() && i < working.size(); ++i)
            working[i] -= darkCopy[i];
    }
    result.quantity = working;

    // ---- the automatic chain ----
    AcquisitionChainOptions options;
    options.integerLimits = true;
    options.rounding = current.rounding;
    options.roundingMode = current.roundingMode;
    const AcquisitionChain chain(current.chain, options);
    if (chain.interpolates()) {
        const QVector<double> grid = chain.grid(axis);
        QVector<double> resampledSpectrum = spectrum;
        QList<QVector<double> *> series{&darkCopy, &wavelengthCopy, &wavenumberAxis, &resampledSpectrum};
        if (working.size() == n)
            series.append(&working);
        if (chain.resample(axis, grid, series)) {
            axis = grid;
            rawCopy = resampledSpectrum;
            for (int i = 0; i < rawCopy.size(); ++i)
                rawCopy[i] -= darkCopy[i];
        }
    } else if (!working.isEmpty() && std::isnan(working.constFirst())) {
        working[0] = 0.0;
    }
    const AcquisitionChainOutcome outcome = chain.applySteps(working, axis);
    result.evenWindow = outcome.evenWindow;
    result.correctedLambdaText = outcome.correctedLambdaText;

    // ---- the record ----
    const QString now = QDateTime::currentDateTime().toString(RecordTimeFormat);
    SpectrumRecord record = acquiredRecord(frame, rawCopy, n);
    record[RecordKey::LaserLength] = QStringLiteral("-");
    record[RecordKey::LaserLevel] = QStringLiteral("-");
    record[RecordKey::ModifyDate] = now;
    record[RecordKey::CreateDate] = now;

    QVector<double> recordDark = dark;
    QVector<double> darkSubtracted = spectrum;
    auto subtractSlot = [&](const QVector<double> &d, const QVector<double> &wd) {
        recordDark = recordDarkOf(recordDark, d, wd);
        if (!recordDark.isEmpty() && recordDark.size() == n)
            for (int i = 0; i < n; ++i)
                darkSubtracted[i] = spectrum[i] - recordDark[i];
    };
    switch (mode) {
    case RUNNING_MODE_SPECTROMETER:
    case RUNNING_MODE_TRANSMISSION:
        recordDark = recordDarkOf(recordDark, r.transDark, r.transWhiteDark);
        for (int i = 0; i < n; ++i)
            darkSubtracted[i] = spectrum[i] - dark[i];
        break;
    case RUNNING_MODE_REFLECTION:
        subtractSlot(r.reflexDark, r.reflexWhiteDark);
        break;
    case RUNNING_MODE_RADIOMETRY:
        subtractSlot(r.radiaDark, r.radiaWhiteDark);
        break;
    case RUNNING_MODE_ABSORBANCE:
        subtractSlot(r.absorbDark, r.absorbWhiteDark);
        break;
    case RUNNING_MODE_CONCENTRATION:
        subtractSlot(r.concDark, r.concWhiteDark);
        break;
    case RUNNING_MODE_LASER_GAUGE:
        subtractSlot(r.gaugeDark, r.gaugeWhiteDark);
        break;
    default:
        break;
    }

    SpectrumArraySet &arrays = result.arrays;
    arrays.wavenumbers = wavenumbers;
    arrays.processedWavenumbers = wavenumberAxis;
    arrays.wavelengths = wavelengths;
    arrays.ramanShifts = wavelengths; // no excitation outside Raman: the wavelengths stand in
    arrays.darkSpectra = recordDark;
    arrays.rawSpectra = spectrum;
    arrays.darkSubtractedSpectra = darkSubtracted;
    arrays.processedWavelengths = wavelengthCopy;
    arrays.processedRamanShifts = axis;
    arrays.resampledDarkSpectra = darkCopy;
    arrays.resampledSpectra = rawCopy;
    arrays.processedSpectra = working;
    result.record = record;

    if (frame.code == CollectTaskSingle && frame.collectState == COLLECT_PERIODIC)
        result.followUp = MeasurementResult::FollowUp::NextPeriodShot;
    return finish(MeasurementResult::Measured);
}

// ---- Raman ----------------------------------------------------------------------------------------------

void MeasurementPipeline::clearNotices()
{
    result.tip.clear();
    result.tipMs = 0;
    result.standardRefused = false;
    result.absorbanceComputed = false;
    result.absorbanceValues.clear();
    result.followUp = MeasurementResult::FollowUp::None;
    result.newIntegrationUs = 0;
}

bool MeasurementPipeline::checkSignalQuality(QVector<double> &spectrum, const QVector<double> &dark,
                                             quint64 integrationUs)
{
    const SignalQualityGate::Outcome out = gate->check(spectrum, dark, integrationUs);
    switch (out.verdict) {
    case SignalQualityGate::GiveUp:
        result.tip = panelText("信号太差,请检查探头。");
        result.tipMs = 1000;
        return true;
    case SignalQualityGate::TooStrong:
    case SignalQualityGate::TooWeak:
        result.tip = out.verdict == SignalQualityGate::TooStrong ? panelText("信号太强, 降低积分时间。")
                                                                 : panelText("信号较差,增加积分时间重新采集。");
        result.tipMs = 300;
        result.followUp = MeasurementResult::FollowUp::Recollect;
        result.newIntegrationUs = out.newIntegrationUs;
        return false;
    case SignalQualityGate::Summing:
        result.followUp = MeasurementResult::FollowUp::Recollect;
        return false;
    case SignalQualityGate::Pass:
    case SignalQualityGate::SumAccepted:
        break;
    }
    return true;
}

const MeasurementResult &MeasurementPipeline::measureRaman(const MeasurementFrame &frame)
{
    beginFrame();
    result = MeasurementResult();
    result.raman = true;
    result.code = frame.code;
    result.runningMode = RUNNING_MODE_RAMAN;

    QVector<double> spectrum = frame.spectrum;
    QVector<double> dark = frame.dark;
    if (frame.autoIntegration && !checkSignalQuality(spectrum, dark, frame.gateIntegrationUs))
        return finish(MeasurementResult::Recollect);
    const QVector<double> &wavelengths = frame.wavelengths;
    if (wavelengths.isEmpty() || spectrum.isEmpty() || wavelengths.size() != spectrum.size())
        return finish(MeasurementResult::Dropped);
    Q_EMIT ramanFrameAccepted(wavelengths, spectrum);
    const int n = spectrum.size();
    if (dark.size() != n)
        dark = QVector<double>(n, 0.0);

    RamanSpectrumInput in;
    in.wavelengths = wavelengths;
    in.dark = dark;
    in.spectrum = spectrum;
    in.fullScale = frame.fullScale;
    in.subsectionIntegralState = frame.subsectionIntegralState;
    in.ambientBackground = frame.ambientBackground;
    in.excitation = frame.excitation;
    in.axisTable = frame.axisTable;
    in.intensityCalibration = frame.intensityCalibration;
    in.radiaCalibrationX = frame.radiaCalibrationX;
    in.radiaCalibrationY = frame.radiaCalibrationY;
    QVector<double> ownOffsets;
    RamanSpectrum raman = buildRamanSpectrum(in, frame.wavelengthOffsets ? *frame.wavelengthOffsets : ownOffsets);

    // ---- the automatic chain ----
    AcquisitionChainOptions options;
    options.integerLimits = false;
    options.baselineAllowed = true;
    options.rounding = current.rounding;
    options.roundingMode = current.roundingMode;
    const AcquisitionChain chain(current.chain, options);
    const AcquisitionChainOutcome outcome = runRamanChain(raman, spectrum, chain, current.xAxisType, in.excitation);
    result.evenWindow = outcome.evenWindow;
    result.correctedLambdaText = outcome.correctedLambdaText;

    // ---- the record ----
    result.arrays = raman.arrays;
    const QVector<double> &input = result.arrays.resampledSpectra;
    const QString now = QDateTime::currentDateTime().toString(RecordTimeFormat);
    SpectrumRecord record = acquiredRecord(frame, input, n);
    record[RecordKey::OffDark] = QVariant::fromValue(raman.offDark);
    record[RecordKey::LaserLength] = QString::number(in.excitation, 'g', 6);
    record[RecordKey::LaserLevel] = frame.laserLevel;
    record[RecordKey::ModifyDate] = now;
    record[RecordKey::CreateDate] = now;
    record[RecordKey::IndexX] = frame.scanIndexX;
    record[RecordKey::IndexY] = frame.scanIndexY;
    result.record = record;

    if (frame.code == CollectTaskSingle && frame.collectState == COLLECT_PERIODIC)
        result.followUp = MeasurementResult::FollowUp::NextPeriodShot;
    return finish(MeasurementResult::Measured);
}
