#pragma once

#include <QString>
#include <QVector>

#include <functional>

class SpectrometerManager;

// The intensity non-linearity calibration of one spectrometer: integration-time sweeps over a
// deuterium lamp (the pixels below a split wavelength) and a tungsten lamp (the rest) record the
// counts of every pixel at every step; for every pixel an order-7 polynomial then maps measured
// counts to the counts of a detector whose response is constant, and the polynomials are checked
// on the recorded steps. Qt Core only: the calibration page binds it.
class NonlinearCalibration
{
public:
    enum Lamp { Deuterium, Tungsten };

    // How a sweep ended.
    enum SweepEnd {
        Refused,            // parameters not usable: nothing changed
        DeuteriumCollected, // rows of the deuterium part recorded
        TungstenCollected,  // rows complete
        Recollect,          // rows kept, but they are not what the sweep should have left
        NoDevice,           // no pixel count or axis could be read: nothing changed
    };

    struct SweepParameters
    {
        double splitNm = 0.0;
        double startMs = 0.0;
        double endMs = 0.0;
        double stepMs = 0.0;
        int average = 0;
    };

    // The coefficients of a fitted polynomial, and of the identity a pixel gets when its fit has no
    // unique solution.
    static constexpr int Order = 7;
    static constexpr int CoefficientCount = Order + 1;

    // Counts strictly between these bounds are trusted; others lie in the dark floor or near
    // saturation.
    static constexpr double MinimumCounts = 1000.0;
    static constexpr double MaximumCounts = 54000.0;
    static bool countsValid(double v) { return v > MinimumCounts && v < MaximumCounts; }

    // The settling time after a new integration time, before a spectrum is read (nominal ms).
    static constexpr int SettleMs = 100;

    // ---- collection ---------------------------------------------------------------------------
    int pixelCount = 0;
    QVector<double> integrationTimes;
    QVector<double> wavelengths;
    int mergedStepCount = -1;
    QVector<QVector<double>> stepIntensities;
    QVector<QVector<double>> stepTimes;
    QVector<QVector<double>> stepWavelengths;

    // ---- fit and verification -----------------------------------------------------------------
    QVector<QVector<double>> coefficients; // per pixel c0 … c7
    QVector<double> meanRates;
    QVector<QVector<double>> pointRates;
    QVector<QVector<double>> pointIntensities;
    QVector<QVector<double>> uncorrectedRatios;
    QVector<QVector<double>> correctedRatios;
    QVector<QVector<double>> correctedIntensities;
    QVector<QVector<double>> uncorrectedRatiosByStep;
    QVector<QVector<double>> correctedRatiosByStep;
    // Per pixel, in percent; filled by verify().
    QVector<double> uncorrectedLinearities;
    QVector<double> correctedLinearities;
    // Pixels that got the identity polynomial in the last calibrate().
    int identityPixels = 0;
    // Pixels whose fit failed its own verification in the last calibrate() (the corrected
    // linearity not finite or below the uncorrected one): they keep the identity, uncorrected.
    QVector<int> rejectedPixels;
    // How far below the uncorrected linearity (percentage points) a fit's may come out by rounding
    // alone and still be kept.
    static constexpr double VerificationSlackPercent = 1e-6;

    // ---- steps ----------------------------------------------------------------------------------
    // Whether a sweep may start: start before end, a positive step and an averaging count.
    static bool parametersValid(const SweepParameters &parameters);
    // start, start + step, … while not beyond end, by repeated addition (so rounding decides
    // whether a last value equal to end is reached).
    static QVector<double> stepList(double startMs, double endMs, double stepMs);
    // The pixel whose wavelength is nearest (the lower index on a tie); 0 for fewer than two values.
    static int splitIndex(const QVector<double> &wavelengths, double splitNm);

    // ---- a sweep, in parts (the device sweep below runs them) ---------------------------------
    // Reads the sweep's frame: times, pixel count and axis given, rows prepared for the lamp.
    void beginSweep(Lamp lamp, const SweepParameters &parameters, int pixels, const QVector<double> &axis);
    // Records step i from the spectrum; only the first `answered` values were read (the rest of
    // the lamp's pixels count as invalid).
    void recordStep(int step, const QVector<double> &spectrum, int answered);
    // Completes the rows as the lamp requires and says how the sweep ended.
    SweepEnd finishSweep();

    // The whole sweep over the device: averaging, axis, and per step the integration time, the
    // settling pause and one spectrum. A step the device fails leaves its pixels invalid and the
    // sweep ends with Recollect (rows kept). A device that answers no pixel count or no axis of
    // that length changes nothing (NoDevice).
    SweepEnd sweep(SpectrometerManager &manager, const QString &key, Lamp lamp, const SweepParameters &parameters);
    // Replaces the settling pause (tests record it); by default the thread waits FixedWaits::ms
    // while it processes its events.
    void setPause(std::function<void(int nominalMs)> replacement) { pause = std::move(replacement); }

    // ---- fit --------------------------------------------------------------------------------------
    // Least squares y = Σ c_k x^k (k = 0 … order) over the first n points, by the normal equations
    // with partial pivoting. *singular (when given) tells whether a pivot was zero or a
    // coefficient came out not finite.
    static QVector<double> polynomialFit(const QVector<double> &x, const QVector<double> &y, int n, int order,
                                         bool *singular = nullptr);
    // The fit of pixel p; appends to meanRates, pointRates, pointIntensities and uncorrectedRatios.
    // Fewer than eight valid steps or a singular system give the identity (*identity set).
    QVector<double> fitPixelCoefficients(int p, bool *identity = nullptr);
    // Fits every pixel and verifies the fits; a pixel whose fit fails its verification keeps the
    // identity (rejectedPixels), and the verification lists then show what is applied. False
    // (nothing changed) when no sweep was recorded. progress (when given) is told the number of
    // pixels fitted so far, from whatever thread calibrates.
    bool calibrate(const std::function<void(int fitted)> &progress = {});
    bool calibrated() const { return pixelCount > 0 && coefficients.size() == pixelCount; }

    // ---- verification -----------------------------------------------------------------------------
    QVector<double> correctStep(int step) const;
    QVector<double> correctedRatiosOfPixel(int p) const;
    // Rebuilds every verification list from the current coefficients; false before a calibration.
    bool verify();
    // (1 − RMS(q − 1)) · 100 over the non-zero ratios q; 100 when there are none.
    static double linearity(const QVector<double> &ratios);
    // The rows the fit and verification use.
    int usedSteps() const;
    // Counts of step r at pixel p; 0 where the row does not reach the pixel.
    double intensityAt(int step, int p) const;
    double timeAt(int step, int p) const;

    // The lowest and highest counts pixel p's fit was made on; false (both 0) for a pixel without
    // a fitted step. Only there is its polynomial known to correct.
    bool countRange(int p, double *lowest, double *highest) const;

    // The pixel nearest to the wavelength (lower index on a tie); -1 without an axis.
    int nearestPixel(double nm) const;

    // Forgets everything; pixelCount and mergedStepCount become 0.
    void clear();

    // A number as the table, the file and the memory slots hold it: printf "%g", six digits.
    static QString number(double value);
    // A coefficient as the file keeps it: every digit of the double ("%.17g"), so that the file
    // read back corrects exactly as the verified fit did.
    static QString fileNumber(double value);

private:
    void clearFit();
    Lamp sweepLamp = Deuterium;
    int sweepSplitIndex = 0;
    int sweepSteps = 0;
    int rowsBefore = 0;
    std::function<void(int)> pause;
};
