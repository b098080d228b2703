#include "measurement/MeasurementPipeline.h"

#include "processing/AcquisitionChain.h"
#include "processing/DforgFilter.h"
#include "processing/KarlmanFilter.h"
#include "app/MicrosecondsText.h"
#include "measurement/ModeGathering.h"
#include "measurement/RamanSpectrum.h"
#include "measurement/RatioGathering.h"
#include "measurement/RecordText.h"
#include "measurement/ReferenceSlots.h"
#include "processing/ScatterCorrectionRing.h"
#include "measurement/SignalQualityGate.h"
#include "measurement/Transmittance.h"
#include "records/RecordQuantity.h"
#include "processing/VectorToolbox.h"
#include "app/WorkbenchCodes.h"
#include "processing/YRounding.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cmath>

MeasurementPipelineHost::~MeasurementPipelineHost() = default;

// What the steps of a frame keep between frames besides the result.
struct PipelineBuffers
{
    TransmittanceResult transmittance;
    IrradianceResult irradiance;
    RamanSpectrum raman;
};

namespace {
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

// v empty, its buffer kept when it has it to itself.
void emptyValues(QVector<double> &v)
{
    if (v.isEmpty())
        return;
    if (v.isDetached())
        v.resize(0);
    else
        v = QVector<double>();
}

// The record's keys as strings, made once.
struct RecordKeyTexts
{
    QString name = RecordKey::Name, plotColor = RecordKey::PlotColor, id = RecordKey::Id,
            dataLength = RecordKey::DataLength, minVal = RecordKey::MinVal, maxVal = RecordKey::MaxVal,
            averageNumber = RecordKey::AverageNumber, intgrTime = RecordKey::IntgrTime,
            orgLength = RecordKey::OrgLength, preLength = RecordKey::PreLength,
            laserLength = RecordKey::LaserLength, laserLevel = RecordKey::LaserLevel,
            modifyDate = RecordKey::ModifyDate, createDate = RecordKey::CreateDate, offDark = RecordKey::OffDark,
            indexX = RecordKey::IndexX, indexY = RecordKey::IndexY, device = RecordKey::Device,
            yUnit = RecordKey::YUnit;
};

const RecordKeyTexts &keyTexts()
{
    static const RecordKeyTexts keys;
    return keys;
}

// The record's value under key, added (invalid) when the record has none.
QVariant &fieldOf(SpectrumRecord &record, const QString &key)
{
    auto it = record.find(key);
    if (it == record.end())
        it = record.insert(key, QVariant());
    return it.value();
}

// The text under key to write over: the one there when the field holds text.
QString &textFieldOf(SpectrumRecord &record, const QString &key)
{
    QVariant &v = fieldOf(record, key);
    if (v.userType() != QMetaType::QString) {
        QString text;
        text.reserve(24);
        v = text;
    }
    return *static_cast<QString *>(v.data());
}

void setTextField(SpectrumRecord &record, const QString &key, const QString &text)
{
    QString &field = textFieldOf(record, key);
    if (field != text)
        field = text;
}

template<typename T>
void setValueField(SpectrumRecord &record, const QString &key, const T &value)
{
    QVariant &v = fieldOf(record, key);
    if (v.userType() != qMetaTypeId<T>() || v.value<T>() != value)
        v.setValue(value);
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
    , kalman(std::make_unique<KarlmanFilter>())
    , gate(std::make_unique<SignalQualityGate>())
    , buffers(std::make_unique<PipelineBuffers>())
{
}

MeasurementPipeline::~MeasurementPipeline() = default;

bool FrameArrays::acceptFrame(const QVector<double> &wavelengths, QVector<double> &dark, const QVector<double> &spectrum)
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
    return processing.takePending();
}

void MeasurementPipeline::resetScatterRing()
{
    scatterRing->clear();
}

void MeasurementPipeline::applyLiveFilters(QVector<double> &spectrum)
{
    const LiveFilterSwitches &filters = processing.current().filters;
    if (filters.kalman)
        spectrum = kalman->update(spectrum);
    int n = 0;
    double wg = 0.0;
    if (filters.dforg && filters.dforgParameters(&n, &wg))
        DforgFilter::applyDforgFilter(spectrum, n, wg);
    if (filters.scatter)
        spectrum = scatterRing->add(spectrum, processing.current().multipleScattering);
    if (processing.current().rounding)
        applyYRounding(spectrum, processing.current().roundingMode);
}

const MeasurementResult &MeasurementPipeline::finish(MeasurementResult::Status status)
{
    result.status = status;
    if (status != MeasurementResult::Measured) {
        // Nothing measured: no arrays and no record, as for a fresh result; the buffers stay.
        for (auto member : SpectrumArraySet::members())
            emptyValues(result.arrays.*member);
        emptyValues(result.quantity);
        if (!result.record.isEmpty()) {
            spareRecord.swap(result.record);
            spareRamanRecord = recordIsRaman;
            result.record.clear();
        }
    }
    Q_EMIT measured(result);
    return result;
}

void MeasurementPipeline::resetResult()
{
    result.status = MeasurementResult::Dropped;
    result.raman = false;
    result.runningMode = 0;
    result.code = 0;
    result.followUp = MeasurementResult::FollowUp::None;
    result.newIntegrationUs = 0;
    result.followUpDetail = FollowUpDetail();
    result.tip = QString();
    result.tipMs = 0;
    result.standardRefused = false;
    result.absorbanceComputed = false;
    emptyValues(result.absorbanceValues);
    result.evenWindow = false;
    result.correctedLambdaText = QString();
    result.clippedPixels.clear();
    result.unmeasuredPixels.clear();
    result.clippingEnded = false;
    result.processedQuantity = 0;
    result.referenceRefused.clear();
    // The record put aside by a frame that measured nothing comes back for its buffers.
    if (result.record.isEmpty() && !spareRecord.isEmpty()) {
        result.record.swap(spareRecord);
        recordIsRaman = spareRamanRecord;
    }
}

int MeasurementPipeline::ratioWhiteCode(int mode)
{
    return mode == RUNNING_MODE_TRANSMISSION || mode == RUNNING_MODE_REFLECTION || mode == RUNNING_MODE_ABSORBANCE
                   || mode == RUNNING_MODE_CONCENTRATION
               ? mode + 2
               : 0;
}

const QVector<double> &MeasurementPipeline::zerosOf(int n)
{
    if (zeros.size() != n)
        zeros = QVector<double>(n, 0.0);
    return zeros;
}

// ---- the mode quantities ---------------------------------------------------------------------------

QVector<double> MeasurementPipeline::transmittance(int code, const MeasurementFrame &frame,
                                                   const QVector<double> &sample, const QVector<double> &dark,
                                                   const QVector<double> &whiteDark, const QVector<double> &white)
{
    QVector<double> out;
    // The white of the mode in force carries the time its ratio is normalised by.
    whiteCode = code == 51 ? RUNNING_MODE_CONCENTRATION + 2 : ratioWhiteCode(processing.pending().runningMode);
    transmittanceInto(out, code, frame, sample, dark, whiteDark, white);
    whiteCode = 0;
    return out;
}

void MeasurementPipeline::transmittanceInto(QVector<double> &values, int code, const MeasurementFrame &frame,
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
    in.referenceIntegrationUs = double(whiteCode ? refs.whiteIntegrationUs(whiteCode) : refs.referenceIntegrationUs);
    // The values are written straight into the caller's buffer.
    TransmittanceResult &out = buffers->transmittance;
    out.values.swap(values);
    computeTransmittanceInto(in, out);
    out.values.swap(values);
    if (!out.ok) {
        result.standardRefused = true;
        emptyValues(values);
        return;
    }
    // The standard mapped onto the pixels is kept: later spectra of the device skip the lookup.
    if (out.standardMapped) {
        (concentration ? refs.concStandardY : refs.transStandardY) = out.mappedStandardY;
        out.mappedStandardY = QVector<double>();
    }
    if (in.absorbance) {
        result.absorbanceComputed = true;
        assignValues(result.absorbanceValues, values);
    }
}

QVector<double> MeasurementPipeline::irradiance(const MeasurementFrame &frame, const QVector<double> &sample,
                                                const QVector<double> &dark, const QVector<double> &whiteDark)
{
    QVector<double> out;
    irradianceInto(out, frame, sample, dark, whiteDark);
    return out;
}

void MeasurementPipeline::irradianceInto(QVector<double> &values, const MeasurementFrame &frame,
                                         const QVector<double> &sample, const QVector<double> &dark,
                                         const QVector<double> &whiteDark)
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
    IrradianceResult &out = buffers->irradiance;
    out.values.swap(values);
    computeIrradianceInto(in, state, [this, &wavelengths] { return host.irradianceDevices(wavelengths); }, out);
    out.values.swap(values);

    refs.radiaCalibrationY = state.calibrationY;
    gathering.gatheringDevicesCaptured = state.gatheringCaptured;
    gathering.gatheredDeviceCount = state.gathering.deviceCount;
    gathering.gatheredDeviceRanges = state.gathering.ranges;
    gathering.gatheredIntegrationTimes = state.gathering.integrationTimes;
    gathering.gatheredSubsectionStates = state.gathering.subsectionStates;

    if (out.status == IrradianceStatus::NoCalibration)
        tellOnce(panelText("未导入辐射定标文件，辐照度无法计算"), toldReference);
    else if (out.status == IrradianceStatus::Computed)
        tellOnce(QString(), toldReference);
    if (out.status == IrradianceStatus::NoReferenceDark) {
        result.tip = panelText("辐射计算需要先保存暗光谱");
        result.tipMs = 500;
    } else if (out.status == IrradianceStatus::Computed) {
        // After an irradiance the ratio spectra of the other modes are joined by stitching.
        gathering.baseLineAlignment = true;
    }
}

void MeasurementPipeline::tellOnce(const QString &notice, QString &told)
{
    // A continuous run would repeat the same notice with every frame: once per change.
    if (notice == told)
        return;
    told = notice;
    if (notice.isEmpty())
        return;
    // Two notices of one frame share the tip, one line each.
    result.tip = result.tip.isEmpty() ? notice : result.tip + QLatin1Char('\n') + notice;
    result.tipMs = std::max(result.tipMs, 3000);
}

QVector<int> FrameArrays::clippedPixelsOf(const QVector<double> &raw, double fullScale)
{
    QVector<int> out;
    if (fullScale <= 1.0)
        return out;
    const double top = fullScale - 1.0;
    for (int i = 0; i < raw.size(); ++i)
        if (raw[i] >= top)
            out.append(i);
    return out;
}

void MeasurementPipeline::checkSaturation(const MeasurementFrame &frame)
{
    result.clippedPixels = FrameArrays::clippedPixelsOf(frame.spectrum, frame.fullScale);
    result.clippingEnded = lastFrameClipped && result.clippedPixels.isEmpty();
    lastFrameClipped = !result.clippedPixels.isEmpty();
    // Once per integration time: a continuous run clips frame after frame.
    const QString notice = result.clippedPixels.isEmpty()
                               ? QString()
                               : panelText("光谱饱和：积分时间 %1 下有像素达到满量程，请降低积分时间")
                                     .arg(formatMicroseconds(qint64(frame.integrationTimeUs)));
    tellOnce(notice, toldSaturation);
}

void MeasurementPipeline::checkDarkTiming(const ReferenceTiming &dark, const MeasurementFrame &frame)
{
    tellOnce(referenceMismatchText(dark, frame.integrationTimeUs, averagesOf(frame)), toldMismatch);
}

int MeasurementPipeline::averagesOf(const MeasurementFrame &frame)
{
    return frame.averages > 0 ? frame.averages : frame.softAverage;
}

void MeasurementPipeline::checkReference(int code, int pixels)
{
    const ReferenceSlots &r = refs;
    switch (code) {
    case 13:
    case 23:
    case 43:
    case 53:
        break;
    default:
        return;
    }
    const ModeReferences &m = r.references(RUNNING_MODE(code - REFERENCE_WHITE));
    const int unusable = unusableReferencePixels(m.white, m.whiteDark, pixels);
    // The ratio of these pixels is a stand-in value: their values are not measurements.
    if (unusable < pixels)
        result.unmeasuredPixels = unusableReferenceIndices(m.white, m.whiteDark, pixels);
    // A white standing in for the one not yet saved is the first frame: against a dark saved
    // from that frame it gives no ratio, but what the operator is missing is the white.
    if (r.standInWhites.contains(code)) {
        tellOnce(panelText("尚未保存参比光谱，比值以采集的第一帧光谱为参比"), toldReference);
    } else if (unusable >= pixels) {
        result.referenceRefused = panelText("参比光谱与其暗光谱相同，无法计算比值：请将参比放入光路后重新保存参比光谱");
        tellOnce(result.referenceRefused, toldReference);
    }
    else if (unusable > 0)
        tellOnce(panelText("参比光谱有 %1 个像素等于暗光谱，这些像素的比值无法计算").arg(unusable), toldReference);
    else
        tellOnce(QString(), toldReference);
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
    const QVector<double> white = whiteCode ? refs.whiteDeviceTimes(whiteCode) : refs.referenceIntegrationTimes;
    return white.isEmpty() ? gathering.gatheredIntegrationTimes : white;
}

QVector<double> MeasurementPipeline::ratio(const MeasurementFrame &frame, const QVector<double> &sample,
                                           const QVector<double> &dark, const QVector<double> &whiteDark,
                                           const QVector<double> &white, bool aligned)
{
    QVector<double> out;
    whiteCode = ratioWhiteCode(processing.pending().runningMode);
    ratioInto(out, frame, sample, dark, whiteDark, white, aligned);
    whiteCode = 0;
    return out;
}

void MeasurementPipeline::ratioInto(QVector<double> &out, const MeasurementFrame &frame,
                                   const QVector<double> &sample, const QVector<double> &dark,
                                   const QVector<double> &whiteDark, const QVector<double> &white, bool aligned)
{
    if (aligned) {
        // The aligned ratio takes the devices afresh for every spectrum.
        captureRatioDevices(frame.wavelengths);
        // The frame's own time for one device; the devices just captured carry theirs.
        QVector<double> times = gathering.gatheredIntegrationTimes;
        if (gathering.gatheredDeviceRanges.size() == 1 && frame.integrationTimeUs != 0)
            times = {double(frame.integrationTimeUs)};
        out = gatherAlignedRatioSpectrum(RatioSpectra{frame.wavelengths, sample, dark, whiteDark, white},
                                         gathering.gatheredDeviceRanges, times, referenceTimes());
        return;
    }
    if (!gathering.gatheringDevicesCaptured) {
        captureRatioDevices(frame.wavelengths);
        gathering.gatheringDevicesCaptured = true;
    }
    // One spectrometer: the frame says its own time; the gathered time was read when the devices
    // were captured and goes stale when the operator changes the integration time.
    gatherRatioSpectrumInto(out, RatioSpectra{frame.wavelengths, sample, dark, whiteDark, white},
                            gathering.gatheredDeviceRanges, currentSampleTimes(frame), referenceTimes());
}

const QVector<double> &MeasurementPipeline::currentSampleTimes(const MeasurementFrame &frame)
{
    // The devices' times as they are now: the captured ones go stale when the operator changes a
    // time, and a ratio against them scales the sample by the old time over the new.
    const int devices = gathering.gatheredDeviceRanges.size();
    if (devices == 1 && frame.integrationTimeUs != 0) {
        // One spectrometer: the frame says its own time.
        sampleTimes = {double(frame.integrationTimeUs)};
        return sampleTimes;
    }
    if (devices > 1) {
        // Several read in step: each device's time in force, asked afresh for this frame.
        const QVector<double> now = host.ratioDevices(frame.wavelengths).integrationTimes;
        if (now.size() == devices) {
            sampleTimes = now;
            return sampleTimes;
        }
    }
    return gathering.gatheredIntegrationTimes;
}

void MeasurementPipeline::modeQuantityInto(QVector<double> &out, int mode, const MeasurementFrame &frame,
                                           const QVector<double> &sample, bool *computed)
{
    *computed = true;
    ReferenceSlots &r = refs;
    // The white of the mode's ratio: its time normalises the sample's.
    whiteCode = ratioWhiteCode(mode);
    ModeReferences &m = r.references(RUNNING_MODE(mode));
    switch (mode) {
    case RUNNING_MODE_TRANSMISSION:
        if (frame.absorbance)
            return transmittanceInto(out, 11, frame, sample, m.dark, m.whiteDark, m.white);
        return ratioInto(out, frame, sample, m.dark, m.whiteDark, m.white, gathering.baseLineAlignment);
    case RUNNING_MODE_REFLECTION:
        return ratioInto(out, frame, sample, m.dark, m.whiteDark, m.white, gathering.baseLineAlignment);
    case RUNNING_MODE_LASER_GAUGE: {
        // The gauge reads its power through the radiometry slots, with its own dark.
        ModeReferences &radia = r.references(RUNNING_MODE_RADIOMETRY);
        radia.dark = m.dark;
        return irradianceInto(out, frame, sample, radia.dark, radia.whiteDark);
    }
    case RUNNING_MODE_RADIOMETRY:
        return irradianceInto(out, frame, sample, m.dark, m.whiteDark);
    case RUNNING_MODE_ABSORBANCE:
        return transmittanceInto(out, 11, frame, sample, m.dark, m.whiteDark, m.white);
    case RUNNING_MODE_CONCENTRATION:
        return transmittanceInto(out, 51, frame, sample, m.dark, m.whiteDark, m.white);
    default:
        *computed = false;
        emptyValues(out);
        return;
    }
}

// ---- the record -----------------------------------------------------------------------------------------

void MeasurementPipeline::fillAcquiredRecord(const MeasurementFrame &frame, const QVector<double> &values,
                                             int originalLength)
{
    const RecordKeyTexts &k = keyTexts();
    SpectrumRecord &record = result.record;
    // The translation is taken once: the program installs its translator before any panel.
    if (recordName.isNull())
        recordName = panelText("采集图谱");
    setTextField(record, k.name, recordName);
    setValueField(record, k.plotColor, QColor(0, 0, 255, 255));
    setValueField(record, k.id, frame.recordId);
    writeRecordInteger(textFieldOf(record, k.dataLength), values.size());
    if (!values.isEmpty()) {
        const auto range = std::minmax_element(values.constBegin(), values.constEnd());
        writeRecordNumber(textFieldOf(record, k.minVal), *range.first);
        writeRecordNumber(textFieldOf(record, k.maxVal), *range.second);
    } else {
        record.remove(k.minVal);
        record.remove(k.maxVal);
    }
    writeRecordInteger(textFieldOf(record, k.averageNumber), frame.softAverage);
    // An export says which instrument measured it.
    if (!frame.device.isEmpty())
        setTextField(record, k.device, frame.device);
    writeRecordNumber(textFieldOf(record, k.intgrTime), double(frame.integrationTimeUs) / 1000.0);
    writeRecordInteger(textFieldOf(record, k.orgLength), originalLength);
    writeRecordInteger(textFieldOf(record, k.preLength), values.size());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    writeRecordTime(textFieldOf(record, k.modifyDate), now);
    writeRecordTime(textFieldOf(record, k.createDate), now);
}

// ---- outside Raman --------------------------------------------------------------------------------------

const MeasurementResult &MeasurementPipeline::measure(const MeasurementFrame &frame)
{
    beginFrame();
    resetResult();
    result.code = frame.code;
    const QVector<double> &wavelengths = frame.wavelengths;
    const QVector<double> &spectrum = frame.spectrum;
    // Axis and spectrum pair pixel by pixel; anything else has nothing to measure.
    if (wavelengths.isEmpty() || spectrum.isEmpty() || wavelengths.size() != spectrum.size())
        return finish(MeasurementResult::Dropped);
    const int n = spectrum.size();
    const QVector<double> &dark = frame.dark.size() == n ? frame.dark : zerosOf(n);

    // The arrays of the result are the working buffers: each written whole below.
    SpectrumArraySet &arrays = result.arrays;
    QVector<double> &wavenumbers = arrays.wavenumbers;
    wavenumbers.resize(n);
    for (int i = 0; i < n; ++i)
        wavenumbers[i] = 1e7 / wavelengths[i];
    QVector<double> &wavenumberAxis = arrays.processedWavenumbers;
    QVector<double> &axis = arrays.processedRamanShifts;
    QVector<double> &wavelengthCopy = arrays.processedWavelengths;
    QVector<double> &darkCopy = arrays.resampledDarkSpectra;
    QVector<double> &rawCopy = arrays.resampledSpectra;
    QVector<double> &working = arrays.processedSpectra;
    assignValues(wavenumberAxis, wavenumbers);
    assignValues(axis, wavelengths);
    assignValues(wavelengthCopy, wavelengths);
    assignValues(darkCopy, dark);
    assignValues(rawCopy, spectrum);

    // Every slot takes the pixel count of this spectrum: a missing white is this spectrum, a
    // missing dark zeros.
    ReferenceSlots &r = refs;
    for (RUNNING_MODE m : ReferenceSlots::referenceModes()) {
        ModeReferences &held = r.references(m);
        // The laser gauge has no white of its own.
        if (m != RUNNING_MODE_LASER_GAUGE) {
            if (held.white.size() != n)
                r.standInWhites.insert(int(m) + REFERENCE_WHITE);
            fitSlot(held.white, n, spectrum);
        }
        if (held.dark.size() != n)
            held.dark = zerosOf(n);
    }

    // A pending reference takes this spectrum, with the time and averages it was taken at; the
    // mode goes back to its base.
    r.currentFrame = ReferenceTiming();
    r.currentFrame.integrationUs = frame.integrationTimeUs;
    r.currentFrame.averages = averagesOf(frame);
    const int mode = host.takePendingReference(spectrum);
    result.runningMode = mode;

    bool computed = true;
    modeQuantityInto(working, mode, frame, spectrum, &computed);
    if (computed) {
        result.processedQuantity = 2 * mode + (frame.absorbance && mode == RUNNING_MODE_TRANSMISSION ? 1 : 0);
        if (working.isEmpty() && frame.displayMode == 3)
            return finish(MeasurementResult::Empty);
    } else {
        assignValues(working, spectrum);
    }

    checkSaturation(frame);
    if (whiteCode != 0)
        checkReference(whiteCode, n);
    checkDarkTiming(mode >= RUNNING_MODE_TRANSMISSION ? refs.timingOf(mode + 1) : refs.backgroundTiming, frame);

    // Several spectrometers read in step: the joins between them are evened out.
    if (working.size() == n)
        host.joinSegments(working);
    if (mode == RUNNING_MODE_SPECTROMETER) {
        for (int i = 0; i < wavelengthCopy.size() && i < working.size(); ++i)
            working[i] -= darkCopy[i];
    }
    assignValues(result.quantity, working);

    // ---- the automatic chain ----
    AcquisitionChainOptions options;
    options.integerLimits = true;
    options.rounding = processing.current().rounding;
    options.roundingMode = processing.current().roundingMode;
    const AcquisitionChain chain(processing.current().chain, options);
    if (chain.interpolates()) {
        chain.gridInto(wavelengths, grid);
        assignValues(resampledRaw, spectrum);
        QVector<double> *series[] = {&darkCopy, &wavelengthCopy, &wavenumberAxis, &resampledRaw, &working};
        // The quantity joins the resampling when it has a value per pixel.
        if (chain.resample(wavelengths, grid, series, working.size() == n ? 5 : 4)) {
            assignValues(axis, grid);
            assignValues(rawCopy, resampledRaw);
            for (int i = 0; i < rawCopy.size(); ++i)
                rawCopy[i] -= darkCopy[i];
        }
    } else if (!working.isEmpty() && std::isnan(working.constFirst())) {
        working[0] = 0.0;
    }
    const AcquisitionChainOutcome outcome = chain.applySteps(working, axis);
    // The processed values that are no measurements (a clipped count, a reference equal to its
    // dark), while the list keeps the pixels of the frame; the record says which.
    if (working.size() == n) {
        QVector<int> &unmeasured = result.unmeasuredPixels;
        unmeasured += result.clippedPixels;
        std::sort(unmeasured.begin(), unmeasured.end());
        unmeasured.erase(std::unique(unmeasured.begin(), unmeasured.end()), unmeasured.end());
    } else {
        result.unmeasuredPixels.clear();
    }
    result.evenWindow = outcome.evenWindow;
    result.correctedLambdaText = outcome.correctedLambdaText;

    // ---- the record ----
    if (recordIsRaman) {
        const RecordKeyTexts &k = keyTexts();
        result.record.remove(k.offDark);
        result.record.remove(k.indexX);
        result.record.remove(k.indexY);
        recordIsRaman = false;
    }
    fillAcquiredRecord(frame, rawCopy, n);
    // The record says what its processed list holds, so that its files name it whatever the
    // display shows later.
    setTextField(result.record, keyTexts().yUnit,
                 RecordQuantity::measuredText(computed ? mode : int(RUNNING_MODE_SPECTROMETER), frame.absorbance));
    RecordQuantity::keepUnmeasured(result.record, result.unmeasuredPixels);
    static const QString none = QStringLiteral("-");
    setTextField(result.record, keyTexts().laserLength, none);
    setTextField(result.record, keyTexts().laserLevel, none);

    QVector<double> recordDark = dark;
    QVector<double> &darkSubtracted = arrays.darkSubtractedSpectra;
    assignValues(darkSubtracted, spectrum);
    auto subtractSlot = [&](const QVector<double> &d, const QVector<double> &wd) {
        recordDark = recordDarkOf(recordDark, d, wd);
        // Read through a const view: the dark shares a reference slot's values.
        const QVector<double> &subtracted = recordDark;
        if (!subtracted.isEmpty() && subtracted.size() == n)
            for (int i = 0; i < n; ++i)
                darkSubtracted[i] = spectrum[i] - subtracted[i];
    };
    switch (mode) {
    case RUNNING_MODE_SPECTROMETER:
    case RUNNING_MODE_TRANSMISSION: {
        const ModeReferences &trans = r.references(RUNNING_MODE_TRANSMISSION);
        recordDark = recordDarkOf(recordDark, trans.dark, trans.whiteDark);
        for (int i = 0; i < n; ++i)
            darkSubtracted[i] = spectrum[i] - dark[i];
        break;
    }
    case RUNNING_MODE_REFLECTION:
    case RUNNING_MODE_RADIOMETRY:
    case RUNNING_MODE_ABSORBANCE:
    case RUNNING_MODE_CONCENTRATION:
    case RUNNING_MODE_LASER_GAUGE: {
        const ModeReferences &m = r.references(RUNNING_MODE(mode));
        subtractSlot(m.dark, m.whiteDark);
        break;
    }
    default:
        break;
    }

    // The arrays that hold the frame's own values share them.
    arrays.wavelengths = wavelengths;
    arrays.ramanShifts = wavelengths; // no excitation outside Raman: the wavelengths stand in
    arrays.darkSpectra = recordDark;
    arrays.rawSpectra = spectrum;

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
    // The quality check grades a clipped frame itself; the last frame's mark is not its news.
    result.clippedPixels.clear();
    result.unmeasuredPixels.clear();
    result.clippingEnded = false;
    result.referenceRefused.clear();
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
    resetResult();
    result.raman = true;
    result.code = frame.code;
    result.runningMode = RUNNING_MODE_RAMAN;

    QVector<double> spectrum = frame.spectrum;
    QVector<double> dark = frame.dark;
    refs.currentFrame = ReferenceTiming();
    refs.currentFrame.integrationUs = frame.integrationTimeUs;
    refs.currentFrame.averages = averagesOf(frame);
    checkSaturation(frame);
    if (!dark.isEmpty())
        checkDarkTiming(refs.backgroundTiming, frame);
    if (frame.autoIntegration && !checkSignalQuality(spectrum, dark, frame.gateIntegrationUs))
        return finish(MeasurementResult::Recollect);
    const QVector<double> &wavelengths = frame.wavelengths;
    if (wavelengths.isEmpty() || spectrum.isEmpty() || wavelengths.size() != spectrum.size())
        return finish(MeasurementResult::Dropped);
    Q_EMIT ramanFrameAccepted(wavelengths, spectrum);
    const int n = spectrum.size();
    if (dark.size() != n)
        dark = zerosOf(n);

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
    // The spectrum is built in the result's own arrays (lent to the Raman buffers meanwhile).
    RamanSpectrum &raman = buffers->raman;
    std::swap(raman.arrays, result.arrays);
    buildRamanSpectrumInto(in, frame.wavelengthOffsets, raman);
    // Offsets of another spectrometer's length are not this frame's: measured without them,
    // told once (until frames fit the offsets again), and kept for the frames they fit.
    const int offsetCount = frame.wavelengthOffsets.size();
    tellOnce(offsetCount != 0 && offsetCount != n
                 ? panelText("波长偏移表（%1 个值）与光谱像素数（%2）不符，本光谱不加波长偏移。")
                       .arg(offsetCount)
                       .arg(n)
                 : QString(),
             toldOffsets);

    // ---- the automatic chain ----
    AcquisitionChainOptions options;
    options.integerLimits = false;
    options.baselineAllowed = true;
    options.rounding = processing.current().rounding;
    options.roundingMode = processing.current().roundingMode;
    const AcquisitionChain chain(processing.current().chain, options);
    const AcquisitionChainOutcome outcome = runRamanChain(raman, spectrum, chain, processing.current().xAxisType, in.excitation);
    result.evenWindow = outcome.evenWindow;
    result.correctedLambdaText = outcome.correctedLambdaText;
    std::swap(raman.arrays, result.arrays);
    emptyValues(result.quantity);

    // ---- the record ----
    const QVector<double> &input = result.arrays.resampledSpectra;
    const RecordKeyTexts &k = keyTexts();
    fillAcquiredRecord(frame, input, n);
    setTextField(result.record, keyTexts().yUnit, RecordQuantity::measuredText(RUNNING_MODE_RAMAN, false));
    RecordQuantity::keepUnmeasured(result.record, {});
    {
        QVariant &v = fieldOf(result.record, k.offDark);
        if (v.userType() != qMetaTypeId<QVector<double>>())
            v = QVariant::fromValue(QVector<double>());
        assignValues(*static_cast<QVector<double> *>(v.data()), raman.offDark);
    }
    writeRecordNumber(textFieldOf(result.record, k.laserLength), in.excitation);
    setTextField(result.record, k.laserLevel, frame.laserLevel);
    setValueField(result.record, k.indexX, frame.scanIndexX);
    setValueField(result.record, k.indexY, frame.scanIndexY);
    recordIsRaman = true;

    if (frame.code == CollectTaskSingle && frame.collectState == COLLECT_PERIODIC)
        result.followUp = MeasurementResult::FollowUp::NextPeriodShot;
    return finish(MeasurementResult::Measured);
}
