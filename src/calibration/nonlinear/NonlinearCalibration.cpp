/*
 * Fits a polynomial for each pixel that maps measured counts to those a detector of constant
 * response would give, using spectra taken at rising integration times. sweep drives the device
 * and calls beginSweep, then recordStep once per time, then finishSweep; together they build
 * stepIntensities and stepTimes, one row per step and one column per pixel. Deuterium fills the
 * columns below the split and tungsten the rest, so with a split deuterium goes first, as it
 * empties the rows. calibrate reads those rows, fits them and lets verify decide which fits stay.
 * A stored count of 0 means no usable reading throughout.
 */
#include "calibration/nonlinear/NonlinearCalibration.h"

#include "app/FixedWaits.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "app/WaitProcessingEvents.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {
// The step rows store a device answer that was not read as 0, like any invalid count.
QVector<double> identityPolynomial()
{
    // With only c[1] set to 1 the polynomial returns its input, so a pixel without a usable fit
    // passes through unchanged.
    QVector<double> c(NonlinearCalibration::CoefficientCount, 0.0);
    c[1] = 1.0;
    return c;
}

// Coefficients run from the constant term upward: 1, 2, 3 at x = 2 give 1 + 4 + 12 = 17.
double evaluate(const QVector<double> &c, double x)
{
    double sum = 0.0;
    double power = 1.0;
    for (double ck : c) {
        sum += ck * power;
        power *= x;
    }
    return sum;
}

// The ratios of measured to expected counts for one pixel: the kept steps' mean rate times each
// step's time is what a detector of constant response would give.
QVector<double> ratiosOf(const QVector<double> &counts, const QVector<double> &times, const QVector<bool> &kept,
                         double *meanRate, QVector<double> *rates)
{
    double sum = 0.0;
    int n = 0;
    for (int r = 0; r < counts.size(); ++r) {
        if (!kept[r])
            continue;
        // Callers mark a step as kept only when its time is above 0, so this division is defined.
        const double rate = counts[r] / times[r];
        if (rates)
            rates->append(rate);
        sum += rate;
        ++n;
    }
    const double mean = n > 0 ? sum / n : 0.0;
    if (meanRate)
        *meanRate = mean;
    // Steps left out keep the ratio 0, which linearity and verify skip. Counts 100 and 210 at
    // times 1 and 2 have rates 100 and 105, mean 102.5, and ratios of about 0.976 and 1.024.
    QVector<double> ratios(counts.size(), 0.0);
    for (int r = 0; r < counts.size(); ++r)
        if (kept[r] && mean != 0.0)
            ratios[r] = counts[r] / (mean * times[r]);
    return ratios;
}
} // namespace

bool NonlinearCalibration::parametersValid(const SweepParameters &parameters)
{
    return parameters.startMs < parameters.endMs && parameters.stepMs > 0.0 && parameters.average != 0;
}

// The end is included when a step lands on it: 10 to 50 by 20 gives 10, 30, 50, and 10 to 45 by 20
// gives 10, 30. A step that is zero, negative or NaN gives an empty list, since the loop would not
// advance.
QVector<double> NonlinearCalibration::stepList(double startMs, double endMs, double stepMs)
{
    QVector<double> times;
    if (!(stepMs > 0.0))
        return times;
    for (double t = startMs; t <= endMs; t += stepMs)
        times << t;
    return times;
}

int NonlinearCalibration::splitIndex(const QVector<double> &axis, double splitNm)
{
    if (axis.size() < 2)
        return 0;
    int best = 0;
    double bestDistance = std::abs(axis[0] - splitNm);
    for (int i = 1; i < axis.size(); ++i) {
        const double distance = std::abs(axis[i] - splitNm);
        // The strict comparison keeps the lower index when two pixels are equally near. For 348,
        // 349.5, 351 and a split at 350 the result is 1, and that pixel is the first one of the
        // tungsten part.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void NonlinearCalibration::beginSweep(Lamp lamp, const SweepParameters &parameters, int pixels,
                                      const QVector<double> &axis)
{
    integrationTimes = stepList(parameters.startMs, parameters.endMs, parameters.stepMs);
    pixelCount = pixels;
    wavelengths = axis;
    sweepLamp = lamp;
    sweepSteps = integrationTimes.size();
    // Limits the split to the pixel count, so the column ranges in recordStep stay within a row.
    sweepSplitIndex = std::min(splitIndex(wavelengths, parameters.splitNm), pixelCount);
    if (lamp == Deuterium) {
        // On a rising axis the pixel nearest to 0 nm is pixel 0, which would leave deuterium no
        // pixels at all. A split of 0 is therefore taken to mean that there is no split.
        if (parameters.splitNm == 0.0) {
            sweepSplitIndex = pixelCount; // the deuterium lamp covers every pixel
            mergedStepCount = -1;
        } else {
            // A split deuterium sweep starts a new data set. Tungsten columns recorded earlier go
            // with the rows, so tungsten has to be swept again afterwards.
            stepIntensities.clear();
            stepTimes.clear();
            stepWavelengths.clear();
            mergedStepCount = sweepSteps;
        }
    }
    rowsBefore = stepIntensities.size();
}

void NonlinearCalibration::recordStep(int step, const QVector<double> &spectrum, int answered)
{
    const int first = sweepLamp == Deuterium ? 0 : sweepSplitIndex;
    const int last = sweepLamp == Deuterium ? sweepSplitIndex : pixelCount;
    const double t = step < integrationTimes.size() ? integrationTimes[step] : 0.0;
    // sweep reuses one spectrum vector for all steps, so values past the answered count may be
    // left from an earlier step and are not read.
    const int readable = std::min(answered, int(spectrum.size()));
    QVector<double> counts;
    QVector<double> times;
    QVector<double> axis;
    for (int j = first; j < last; ++j) {
        const double v = j < readable ? spectrum[j] : 0.0;
        if (countsValid(v)) {
            counts << v;
            times << t;
            axis << wavelengths.value(j);
        } else {
            // The zeros hold the place of the pixel so that a column index stays a pixel index.
            // The axis gets no entry, which makes a stepWavelengths row shorter than its count row
            // when readings are invalid.
            counts << 0.0;
            times << 0.0;
        }
    }
    if (sweepLamp == Deuterium) {
        stepIntensities << counts;
        stepTimes << times;
        stepWavelengths << axis;
        return;
    }
    if (step < mergedStepCount && step < stepIntensities.size()) {
        // A tungsten part replaces the one of an earlier tungsten sweep, so every pixel keeps one
        // value and the values of this sweep are the ones used.
        QVector<double> &rowCounts = stepIntensities[step];
        QVector<double> &rowTimes = stepTimes[step];
        // Counts the valid deuterium readings, which is the number of wavelengths they left in
        // this step's axis row. With a split of 3 and counts 5, 0, 7 the axis row is cut to 2
        // entries before the tungsten ones follow.
        const int kept = int(std::count_if(rowCounts.constBegin(),
                                           rowCounts.constBegin() + std::min(sweepSplitIndex, int(rowCounts.size())),
                                           [](double v) { return v != 0.0; }));
        // Must come after the count above, and cuts the row to the deuterium columns so that the
        // tungsten part is appended at the split index.
        rowCounts.resize(sweepSplitIndex);
        rowTimes.resize(sweepSplitIndex);
        if (step < stepWavelengths.size())
            stepWavelengths[step].resize(std::min(kept, int(stepWavelengths[step].size())));
        else
            stepWavelengths.resize(step + 1);
        rowCounts << counts;
        rowTimes << times;
        stepWavelengths[step] << axis;
        return;
    }
    // The plus joins the two vectors and adds no numbers. A step without a deuterium row gets
    // zeros below the split, so the tungsten counts still land in their own columns.
    stepIntensities << QVector<double>(sweepSplitIndex, 0.0) + counts;
    stepTimes << QVector<double>(sweepSplitIndex, 0.0) + times;
    stepWavelengths << axis;
}

NonlinearCalibration::SweepEnd NonlinearCalibration::finishSweep()
{
    // Deuterium needs exactly one row per step, whereas tungsten may find more rows than it has
    // steps, left by a longer deuterium sweep.
    if (sweepLamp == Deuterium)
        return stepIntensities.size() == sweepSteps ? DeuteriumCollected : Recollect;
    if (stepIntensities.size() < sweepSteps)
        return Recollect;
    // The longer sweep sets the number of merged steps. With 5 deuterium and 3 tungsten steps,
    // rows 3 and 4 hold only deuterium columns and are filled up with zeros below, which the fit
    // leaves out.
    mergedStepCount = std::max(mergedStepCount, sweepSteps);
    const int rows = std::min(mergedStepCount, int(stepIntensities.size()));
    for (int r = 0; r < rows; ++r) {
        if (stepIntensities[r].size() < pixelCount)
            stepIntensities[r].resize(pixelCount);
        if (r < stepTimes.size() && stepTimes[r].size() < pixelCount)
            stepTimes[r].resize(pixelCount);
    }
    return TungstenCollected;
}

NonlinearCalibration::SweepEnd NonlinearCalibration::sweep(SpectrometerManager &manager, const QString &key,
                                                           Lamp lamp, const SweepParameters &parameters)
{
    if (!parametersValid(parameters))
        return Refused;
    const int pixels = manager.getFormattedSpectrumLength(key);
    if (pixels <= 0) {
        qWarning() << "non-linearity sweep: no pixel count from" << key << pixels;
        return NoDevice;
    }
    // Averaging is set before the first step, so every spectrum of the sweep is taken with it.
    manager.setAverage(key, parameters.average);
    QVector<double> axis;
    const int axisResult = manager.getWavelengths(key, axis);
    if (axisResult != 0 || axis.size() != pixels) {
        qWarning() << "non-linearity sweep: no axis of" << pixels << "pixels from" << key << axisResult;
        return NoDevice;
    }
    beginSweep(lamp, parameters, pixels, axis);
    bool faulty = false;
    QVector<double> spectrum;
    for (int i = 0; i < integrationTimes.size(); ++i) {
        // Milliseconds become whole microseconds, with any fraction cut off: 0.5 ms gives 500.
        const double us = std::trunc(integrationTimes[i] * 1000.0);
        int answered = 0;
        // Converting a double outside the range of uint32_t is undefined, so such a time is not
        // sent and counts as not set.
        const int set = us >= 0.0 && us <= double(std::numeric_limits<uint32_t>::max())
                            ? manager.setIntegrationTime(key, uint32_t(us))
                            : -1;
        const bool timeSet = set == 0 || set == 12;
        // The wait sits between setting the time and reading the spectrum. A pause function, when
        // set, replaces the wait that processes events.
        if (pause)
            pause(SettleMs);
        else
            waitProcessingEvents(FixedWaits::ms(SettleMs));
        if (timeSet) {
            answered = std::max(0, manager.getFormattedSpectrum(key, spectrum, false));
        } else {
            qWarning() << "non-linearity sweep: integration time" << integrationTimes[i] << "ms not set on" << key << set;
            spectrum.clear();
        }
        if (answered < pixels) {
            qWarning() << "non-linearity sweep: step" << i << "answered" << answered << "of" << pixels << "pixels";
            // A short answer does not end the sweep. The step is still recorded, so row numbers
            // keep matching integrationTimes, and the caller is told to collect again at the end.
            faulty = true;
        }
        recordStep(i, spectrum, answered);
    }
    const SweepEnd end = finishSweep();
    return faulty ? Recollect : end;
}

// Least squares through the normal equations: S holds the sums of the powers of x, T those of the
// powers times y. For order 1 and the points (1, 2) and (2, 4), S is 2, 3, 5 and T is 6, 10, which
// solves to the coefficients 0 and 2.
QVector<double> NonlinearCalibration::polynomialFit(const QVector<double> &x, const QVector<double> &y, int n,
                                                    int order, bool *singular)
{
    if (singular)
        *singular = false;
    const int m = order;
    n = std::min({n, int(x.size()), int(y.size())});
    QVector<double> S(2 * m + 1, 0.0);
    QVector<double> T(m + 1, 0.0);
    for (int j = 0; j < n; ++j) {
        double power = 1.0;
        for (int k = 0; k <= 2 * m; ++k) {
            S[k] += power;
            if (k <= m)
                T[k] += power * y[j];
            power *= x[j];
        }
    }
    // The last column holds the right-hand side, so row swaps and elimination carry it along.
    QVector<QVector<double>> A(m + 1, QVector<double>(m + 2, 0.0));
    for (int i = 0; i <= m; ++i) {
        for (int j = 0; j <= m; ++j)
            A[i][j] = S[i + j];
        A[i][m + 1] = T[i];
    }
    bool zeroPivot = false;
    for (int c = 0; c <= m; ++c) {
        // The largest entry of the column becomes the pivot, which keeps the factors at or below 1
        // in size and limits rounding error.
        int pivot = c;
        for (int r = c + 1; r <= m; ++r)
            if (std::abs(A[r][c]) > std::abs(A[pivot][c]))
                pivot = r;
        std::swap(A[c], A[pivot]);
        // No pivot means the points do not determine this coefficient. It is set to 0 later, and
        // the flag tells the caller not to rely on the result.
        if (A[c][c] == 0.0) {
            zeroPivot = true;
            continue;
        }
        for (int r = c + 1; r <= m; ++r) {
            const double factor = A[r][c] / A[c][c];
            // Column c itself is not cleared, because neither the later steps nor the back
            // substitution read below the diagonal.
            for (int j = c + 1; j <= m + 1; ++j)
                A[r][j] -= factor * A[c][j];
        }
    }
    QVector<double> coefficients(m + 1, 0.0);
    // Runs from the highest power down, as each coefficient needs those above it.
    for (int i = m; i >= 0; --i) {
        double sum = A[i][m + 1];
        for (int j = i + 1; j <= m; ++j)
            sum -= A[i][j] * coefficients[j];
        coefficients[i] = A[i][i] != 0.0 ? sum / A[i][i] : 0.0;
        if (!std::isfinite(coefficients[i]))
            zeroPivot = true;
    }
    if (singular)
        *singular = zeroPivot;
    return coefficients;
}

int NonlinearCalibration::usedSteps() const
{
    // Keeps the row loops inside stepIntensities, also when mergedStepCount is -1 or larger than
    // the number of rows.
    return std::clamp(mergedStepCount, 0, int(stepIntensities.size()));
}

double NonlinearCalibration::intensityAt(int step, int p) const
{
    if (step < 0 || step >= stepIntensities.size() || p < 0 || p >= stepIntensities[step].size())
        return 0.0;
    return stepIntensities[step][p];
}

double NonlinearCalibration::timeAt(int step, int p) const
{
    if (step < 0 || step >= stepTimes.size() || p < 0 || p >= stepTimes[step].size())
        return 0.0;
    return stepTimes[step][p];
}

// Appends one entry per call to the per-pixel lists, so it has to be called once for each pixel in
// ascending order after clearFit; otherwise a list position no longer matches its pixel.
QVector<double> NonlinearCalibration::fitPixelCoefficients(int p, bool *identity)
{
    const int steps = usedSteps();
    QVector<double> counts(steps, 0.0);
    QVector<double> times(steps, 0.0);
    QVector<bool> kept(steps, false);
    QVector<double> keptCounts;
    for (int r = 0; r < steps; ++r) {
        counts[r] = intensityAt(r, p);
        times[r] = timeAt(r, p);
        // A valid count recorded without its time cannot give a rate.
        kept[r] = counts[r] != 0.0 && times[r] > 0.0;
        if (kept[r])
            keptCounts << counts[r];
    }
    double meanRate = 0.0;
    QVector<double> rates;
    uncorrectedRatios << ratiosOf(counts, times, kept, &meanRate, &rates);
    meanRates << meanRate;
    pointRates << rates;
    pointIntensities << keptCounts;

    // Walks the steps in the same order as keptCounts was filled, so both vectors pair up. The fit
    // then maps a measured count to mean rate times time.
    QVector<double> expected;
    for (int r = 0; r < steps; ++r)
        if (kept[r])
            expected << meanRate * times[r];
    // Fewer points than coefficients leave no unique polynomial, so the fit is not even tried and
    // the pixel gets the identity.
    bool singular = keptCounts.size() < CoefficientCount;
    QVector<double> c;
    if (!singular)
        c = polynomialFit(keptCounts, expected, keptCounts.size(), Order, &singular);
    if (identity)
        *identity = singular;
    return singular ? identityPolynomial() : c;
}

// The per-pixel lists grow by appending, so leftovers from an earlier run would shift every index.
// The recorded sweep rows are left alone, and calibrate can run again on them.
void NonlinearCalibration::clearFit()
{
    coefficients.clear();
    meanRates.clear();
    pointRates.clear();
    pointIntensities.clear();
    uncorrectedRatios.clear();
    correctedRatios.clear();
    correctedIntensities.clear();
    uncorrectedRatiosByStep.clear();
    correctedRatiosByStep.clear();
    uncorrectedLinearities.clear();
    correctedLinearities.clear();
    identityPixels = 0;
    rejectedPixels.clear();
}

bool NonlinearCalibration::calibrate(const std::function<void(int)> &progress)
{
    if (pixelCount <= 0)
        return false;
    clearFit();
    coefficients.resize(pixelCount);
    QVector<bool> identities(pixelCount, false);
    for (int p = 0; p < pixelCount; ++p) {
        bool identity = false;
        coefficients[p] = fitPixelCoefficients(p, &identity);
        identities[p] = identity;
        if (identity)
            ++identityPixels;
        if (progress)
            progress(p + 1);
    }
    if (identityPixels > 0)
        qDebug().noquote() << QString("non-linearity fit: %1 of %2 pixels without a unique fit keep the identity")
                                  .arg(identityPixels)
                                  .arg(pixelCount);
    // A fit that makes its own recorded steps less linear than they were (an ill-conditioned
    // system, counts that do not follow the time) would spoil every spectrum it is applied to:
    // such a pixel stays uncorrected.
    verify();
    for (int p = 0; p < pixelCount; ++p) {
        const double corrected = correctedLinearities.value(p);
        const double uncorrected = uncorrectedLinearities.value(p);
        // The negated form also rejects a linearity that is NaN or infinite. Pixels that already
        // have the identity are skipped, so they are not listed as rejected as well.
        if (!identities[p] && !(std::isfinite(corrected) && corrected >= uncorrected - VerificationSlackPercent)) {
            coefficients[p] = identityPolynomial();
            rejectedPixels << p;
        }
    }
    if (!rejectedPixels.isEmpty()) {
        qWarning().noquote() << QString("non-linearity fit: %1 of %2 pixels fail their verification and stay uncorrected")
                                    .arg(rejectedPixels.size())
                                    .arg(pixelCount);
        // The corrected values still come from the rejected polynomials at this point; a second
        // pass brings them in line with the final coefficients.
        verify();
    }
    return true;
}

QVector<double> NonlinearCalibration::correctStep(int step) const
{
    QVector<double> corrected(pixelCount, 0.0);
    for (int p = 0; p < pixelCount && p < coefficients.size(); ++p) {
        const double x = intensityAt(step, p);
        // A missing reading stays 0. Evaluated, it would turn into the constant term and look like
        // a real count.
        if (x != 0.0)
            corrected[p] = evaluate(coefficients[p], x);
    }
    return corrected;
}

QVector<double> NonlinearCalibration::correctedRatiosOfPixel(int p) const
{
    const int steps = std::min(usedSteps(), int(correctedIntensities.size()));
    QVector<double> counts(steps, 0.0);
    QVector<double> times(steps, 0.0);
    QVector<bool> kept(steps, false);
    for (int r = 0; r < steps; ++r) {
        counts[r] = correctedIntensities[r].value(p);
        times[r] = timeAt(r, p);
        // The recorded count is tested too, and a correction that comes out as exactly 0 also
        // drops the step. ratiosOf then works out a new mean rate from the corrected counts.
        kept[r] = counts[r] != 0.0 && intensityAt(r, p) != 0.0 && times[r] > 0.0;
    }
    return ratiosOf(counts, times, kept, nullptr, nullptr);
}

// 100 minus the root mean square deviation of the ratios from 1, in percent: 0.98 and 1.02 give
// 98. Zeros are steps left out, and a pixel with no ratios at all reports 100.
double NonlinearCalibration::linearity(const QVector<double> &ratios)
{
    double sum = 0.0;
    int n = 0;
    for (double q : ratios) {
        if (q == 0.0)
            continue;
        sum += (q - 1.0) * (q - 1.0);
        ++n;
    }
    return n > 0 ? (1.0 - std::sqrt(sum / n)) * 100.0 : 100.0;
}

bool NonlinearCalibration::verify()
{
    if (!calibrated())
        return false;
    uncorrectedRatiosByStep.clear();
    correctedRatiosByStep.clear();
    correctedIntensities.clear();
    correctedRatios.clear();
    const int steps = usedSteps();
    for (int r = 0; r < steps; ++r) {
        QVector<double> row;
        for (int p = 0; p < pixelCount && p < uncorrectedRatios.size(); ++p) {
            const double q = uncorrectedRatios[p].value(r);
            // Skipping zeros makes these rows shorter than the pixel count, so a position in them
            // is not a pixel index.
            if (q != 0.0)
                row << q;
        }
        uncorrectedRatiosByStep << row;
        correctedIntensities << correctStep(r);
    }
    // Needs correctedIntensities of every step, because the mean rate of a pixel spans all its
    // steps; it cannot move into the loop above.
    for (int p = 0; p < pixelCount; ++p)
        correctedRatios << correctedRatiosOfPixel(p);
    for (int r = 0; r < steps; ++r) {
        QVector<double> row;
        for (int p = 0; p < pixelCount; ++p) {
            const double q = correctedRatios[p].value(r);
            if (q != 0.0)
                row << q;
        }
        correctedRatiosByStep << row;
    }
    uncorrectedLinearities.clear();
    correctedLinearities.clear();
    for (int p = 0; p < pixelCount; ++p) {
        uncorrectedLinearities << linearity(uncorrectedRatios.value(p));
        correctedLinearities << linearity(correctedRatios[p]);
    }
    return true;
}

// Both pointers must be valid, as they are written even when the result is false. The range covers
// the counts the pixel's fit was offered, so it is known only after calibrate.
bool NonlinearCalibration::countRange(int p, double *lowest, double *highest) const
{
    *lowest = 0.0;
    *highest = 0.0;
    const QVector<double> counts = pointIntensities.value(p);
    if (counts.isEmpty())
        return false;
    const auto ends = std::minmax_element(counts.constBegin(), counts.constEnd());
    *lowest = *ends.first;
    *highest = *ends.second;
    return true;
}

// An empty axis gives -1, which callers have to test before using it as an index. Of two equally
// near pixels the lower one wins.
int NonlinearCalibration::nearestPixel(double nm) const
{
    if (wavelengths.isEmpty())
        return -1;
    int best = 0;
    double bestDistance = std::abs(wavelengths[0] - nm);
    for (int i = 1; i < wavelengths.size(); ++i) {
        const double distance = std::abs(wavelengths[i] - nm);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// With pixelCount at 0 calibrate refuses to run until a new sweep has set it.
void NonlinearCalibration::clear()
{
    pixelCount = 0;
    mergedStepCount = 0;
    integrationTimes.clear();
    wavelengths.clear();
    stepIntensities.clear();
    stepTimes.clear();
    stepWavelengths.clear();
    clearFit();
}

// Six significant digits: 1234567 becomes 1.23457e+06. Values that have to be read back exactly go
// through fileNumber.
QString NonlinearCalibration::number(double value)
{
    return QString::asprintf("%.6g", value);
}

// Seventeen significant digits are enough to restore the same double on reading, at the price of
// text such as 0.10000000000000001 for 0.1.
QString NonlinearCalibration::fileNumber(double value)
{
    return QString::asprintf("%.17g", value);
}
