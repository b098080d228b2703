#pragma once

#include "measurement/AcquisitionFollowUp.h"
#include "measurement/Irradiance.h"
#include "measurement/MeasurementPipelineHost.h"
#include "measurement/PipelineSettings.h"
#include "processing/ProcessingSettings.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVector>

#include <memory>

class KarlmanFilter;
class ReferenceSlots;
struct ReferenceTiming;
struct PipelineBuffers;
class ScatterCorrectionRing;
class SignalQualityGate;
struct ModeGathering;

// One finished frame and what the controls and the window showed when it arrived.
struct MeasurementFrame
{
    QVector<double> wavelengths; // nm
    QVector<double> dark;
    QVector<double> spectrum;
    int code = 0;                // the acquisition task (CollectTask)
    int collectState = 0;        // the window's acquisition state (COLLECT_*)
    quint64 integrationTimeUs = 0;
    int softAverage = 1;         // frames averaged, as the record states it
    // The frames really averaged into the spectrum (the device's times the program's), as the
    // references and notices state it; 0: not known, the record's count stands.
    int averages = 0;
    QUuid recordId;              // the id the live record carries
    QString device;              // the spectrometer the frame came from (its key)
    bool absorbance = false;     // the operations page asks for absorbance
    int displayMode = 3;         // how the plots show a spectrum (SpectrumDisplayMode)
    double radiationStart = 0.0; // the radiometric data range in nm (0: no bound)
    double radiationEnd = 0.0;

    // ---- Raman ----
    bool autoIntegration = false; // the signal-quality check runs
    quint64 gateIntegrationUs = 0; // the integration time the check judges the frame by
    double fullScale = 65536.0;
    int subsectionIntegralState = 0;
    double excitation = 0.0;      // nm
    QString laserLevel;           // the record's laser power text
    int scanIndexX = 0;
    int scanIndexY = 0;
    QVector<double> ambientBackground;
    QVector<double> axisTable;            // the X-axis calibration table (empty: none)
    QVector<double> intensityCalibration; // the device's intensity factors (empty: none)
    QVector<double> radiaCalibrationX;
    QVector<double> radiaCalibrationY;
    // The spectrometer's per-pixel wavelength offsets in nm; a frame of another pixel count is
    // measured without them (and told once per spectrometer and length), they stay as they are.
    QVector<double> wavelengthOffsets;
};

// What one frame produced and what is to follow it.
struct MeasurementResult
{
    enum Status {
        Dropped,   // the frame had nothing to measure (empty, axis and spectrum unpaired)
        Empty,     // the mode quantity was refused and the processed display has nothing to show
        Measured,  // arrays and record below
        Recollect, // the signal check asks for another frame before this one counts
    };
    using FollowUp = FrameFollowUp;

    Status status = Dropped;
    bool raman = false;
    int runningMode = 0;   // the mode the frame was measured in
    int code = 0;
    SpectrumArraySet arrays;
    SpectrumRecord record;
    // The mode quantity after the stitching and the spectrometer's dark, before the automatic
    // chain (empty for Raman and for a refused quantity).
    QVector<double> quantity;
    FollowUp followUp = FollowUp::None;
    quint64 newIntegrationUs = 0;
    // What the follow-up step decided besides its kind (the period run moved on, files written,
    // a kept spectrum's tree item).
    FollowUpDetail followUpDetail;

    // ---- what the operator is told ----
    QString tip;           // a short notice (tipMs long), empty for none
    int tipMs = 0;
    bool standardRefused = false; // the standard file does not fit the spectrometer
    // An absorbance was computed (the window is told these values).
    bool absorbanceComputed = false;
    QVector<double> absorbanceValues;
    // The Savitzky-Golay window was even: the spectrum was not smoothed and the λ field gets
    // this text.
    bool evenWindow = false;
    QString correctedLambdaText;
    // The pixels of the raw frame at the device's full scale: clipped, their counts lost.
    QVector<int> clippedPixels;
    // The pixels of the processed list whose values are no measurements (clipped, or the
    // mode's reference equal to its dark there), ascending; the record keeps them.
    QVector<int> unmeasuredPixels;
    // What the processed intensities hold: 0 counts (a reference frame, Raman, a mode without a
    // quantity); a quantity the running mode computed is twice its mode, plus one for absorbance.
    int processedQuantity = 0;
    // The first frame without clipped pixels after frames with them.
    bool clippingEnded = false;
    // The mode's reference gives no ratio (its white equals its dark): why, with every frame
    // that uses it.
    QString referenceRefused;
};

// The measurement path of one spectrometer below the widgets: every finished frame with its dark
// goes through the live filters, the quantity of the running mode from the reference slots (or
// the Raman quantity and its axes), the automatic chain and the record, and comes out as a
// MeasurementResult with the follow-up to run. The settings are a value: a new one is taken
// before the next frame, never inside one. No widgets, no settings store.
// A spectrum stored as the last acquisition without processing (the modbus path) and what its
// record states.
struct UnprocessedFrame
{
    QVector<double> x; // the axis, taken as wavelengths
    QVector<double> spectrum;
    int softAverage = 1;
    int laserLevel = 0;       // the power box's value
    int integrationValue = 0; // the integration box's value, in its unit
    int scanIndexX = 0;
    int scanIndexY = 0;
    QDateTime time;
};

// Where a mode quantity goes after the frame: the colour computation (a quantity that is not
// flat, outside the spectrometer and Raman modes) and, in radiometry, the result server with the
// wavelength of the quantity's first maximum.
struct QuantityHandOver
{
    bool colour = false;
    bool radiometry = false;
    double peakWavelength = 0.0;
};

// The steps on a frame's arrays that need no pipeline.
namespace FrameArrays {
// A frame the pipelines can take: axis and spectrum non-empty and of one length; a dark of
// another length becomes zeros.
bool acceptFrame(const QVector<double> &wavelengths, QVector<double> &dark, const QVector<double> &spectrum);

// The colour and radiometry hand-over of a mode quantity measured in a running mode.
QuantityHandOver handOverOf(int mode, const QVector<double> &wavelengths, const QVector<double> &quantity);
// The arrays and record of a spectrum stored unprocessed: wavenumbers 1e7/x, no dark.
MeasurementResult unprocessedAcquisition(const UnprocessedFrame &frame);
// The pixels at or above the full scale's last count (fullScale - 1), in order.
QVector<int> clippedPixelsOf(const QVector<double> &raw, double fullScale);
} // namespace FrameArrays

class MeasurementPipeline : public QObject
{
    Q_OBJECT
public:
    MeasurementPipeline(ReferenceSlots &references, ModeGathering &gathering, MeasurementPipelineHost &host,
                        QObject *parent = nullptr);
    ~MeasurementPipeline() override;

    // The processing settings for the next frame and those the last was measured with.
    PipelineSettings &settings() { return processing; }

    // The start of a frame: the new settings are taken. Returns the running mode in force.
    int beginFrame();
    // Kalman, Dforg and the scatter correction as switched, then the export rounding.
    void applyLiveFilters(QVector<double> &spectrum);
    // The Kalman filter the live spectra go through; the filter dialog tunes it and a new
    // acquisition clears it.
    KarlmanFilter &kalmanFilter() { return *kalman; }

    // The frame outside Raman mode; the result is also sent by measured().
    const MeasurementResult &measure(const MeasurementFrame &frame);
    // The frame in Raman mode; the result is also sent by measured().
    const MeasurementResult &measureRaman(const MeasurementFrame &frame);

    // ---- the steps, also on their own ----
    // The notices of the last frame or step (tip, refused standard, absorbance) are cleared.
    void clearNotices();
    const MeasurementResult &lastResult() const { return result; }
    // Transmittance (code 11) or absorbance (code 11 with frame.absorbance, code 51 always) with
    // the mode's standard; empty when the standard does not fit the pixels.
    QVector<double> transmittance(int code, const MeasurementFrame &frame, const QVector<double> &sample,
                                  const QVector<double> &dark, const QVector<double> &whiteDark,
                                  const QVector<double> &white);
    // Irradiance with the radiometric calibration; zeros (and a tip without a reference dark)
    // when it cannot be computed.
    QVector<double> irradiance(const MeasurementFrame &frame, const QVector<double> &sample,
                               const QVector<double> &dark, const QVector<double> &whiteDark);
    // The ratio in percent over the gathered spectrometers: time-normalised, or plain and
    // stitched (aligned, the devices taken afresh).
    QVector<double> ratio(const MeasurementFrame &frame, const QVector<double> &sample, const QVector<double> &dark,
                          const QVector<double> &whiteDark, const QVector<double> &white, bool aligned);
    // The signal check of the Raman path: false when the frame is dropped and another is to be
    // collected (the follow-up and the tip in lastResult()); may replace spectrum by a sum.
    bool checkSignalQuality(QVector<double> &spectrum, const QVector<double> &dark, quint64 integrationUs);

    SignalQualityGate &qualityGate() { return *gate; }

    // ---- after the frame (MeasurementPipelineFollowUp.cpp) ----
    // What the follow-up asks of the pages and the files (none given: nothing written).
    void setFollowUpHosts(FollowUpHost &pages, SpectrumFileHost &files);
    // The follow-up of the last measured frame, once its record is the record store's newest:
    // the files of the run written and the next step decided (followUp and followUpDetail of
    // the result; None for a frame that was not measured). Also sent by followedUp().
    const MeasurementResult &followUp(const FollowUpRequest &request);
    // The writer of the spectrum files (the panel's automatic saving uses it too).
    SpectrumFileWriter &spectrumFiles() { return follow.files(); }
    void resetScatterRing();

Q_SIGNALS:
    void measured(const MeasurementResult &result);
    // The follow-up of the last measured frame was decided and its files written.
    void followedUp(const MeasurementResult &result);
    // A Raman frame passed the signal check and is about to be measured (the spectrum may be a
    // sum of weak frames).
    void ramanFrameAccepted(const QVector<double> &wavelengths, const QVector<double> &spectrum);

private:
    // The steps write into buffers the pipeline keeps (out's own when it has it to itself), so a
    // frame of a size met before allocates nothing; the value-returning steps above call these.
    void modeQuantityInto(QVector<double> &out, int mode, const MeasurementFrame &frame, const QVector<double> &sample,
                          bool *computed);
    void transmittanceInto(QVector<double> &out, int code, const MeasurementFrame &frame, const QVector<double> &sample,
                           const QVector<double> &dark, const QVector<double> &whiteDark,
                           const QVector<double> &white);
    void irradianceInto(QVector<double> &out, const MeasurementFrame &frame, const QVector<double> &sample,
                        const QVector<double> &dark, const QVector<double> &whiteDark);
    void ratioInto(QVector<double> &out, const MeasurementFrame &frame, const QVector<double> &sample,
                   const QVector<double> &dark, const QVector<double> &whiteDark, const QVector<double> &white,
                   bool aligned);
    QVector<double> referenceTimes() const;
    // The sample's time per gathered device for this frame (the frame's own for one device).
    const QVector<double> &currentSampleTimes(const MeasurementFrame &frame);
    // The white reference's sub-code of a ratio mode (13, 23, 43, 53); 0 for the other modes.
    static int ratioWhiteCode(int mode);
    void captureRatioDevices(const QVector<double> &wavelengths);
    // The frames averaged into the frame as its references and notices state them.
    static int averagesOf(const MeasurementFrame &frame);
    // Tells why the mode's reference cannot give a ratio: the tip once per change of the reason,
    // the refusal with every frame.
    void checkReference(int whiteCode, int pixels);
    void tellOnce(const QString &notice, QString &told);
    // Tells, once per mismatch, a dark taken at another time or averages than the frame.
    void checkDarkTiming(const ReferenceTiming &dark, const MeasurementFrame &frame);
    // Marks the clipped pixels of the raw frame and tells the integration time they clip at.
    void checkSaturation(const MeasurementFrame &frame);
    // The record's common fields written over the record the result keeps.
    void fillAcquiredRecord(const MeasurementFrame &frame, const QVector<double> &values, int originalLength);
    // The result's fields of the last frame reset; the arrays and the record keep their buffers.
    void resetResult();
    // Zeros of n values, kept.
    const QVector<double> &zerosOf(int n);
    const MeasurementResult &finish(MeasurementResult::Status status);

    ReferenceSlots &refs;
    ModeGathering &gathering;
    MeasurementPipelineHost &host;
    PipelineSettings processing;
    std::unique_ptr<ScatterCorrectionRing> scatterRing;
    std::unique_ptr<KarlmanFilter> kalman;
    std::unique_ptr<SignalQualityGate> gate;
    MeasurementResult result;
    AcquisitionFollowUp follow;

    // ---- kept between frames ----
    // The record of the last measured frame while a frame that measured nothing shows none.
    SpectrumRecord spareRecord;
    bool spareRamanRecord = false;
    bool recordIsRaman = false;
    QVector<double> zeros;
    QVector<double> grid;
    QVector<double> resampledRaw;
    QString recordName;
    // The white reference's sub-code of the mode being measured (0: the stored reference time).
    int whiteCode = 0;
    QVector<double> sampleTimes;
    QString toldReference, toldMismatch, toldSaturation, toldOffsets;
    bool lastFrameClipped = false;
    std::unique_ptr<PipelineBuffers> buffers;
};
