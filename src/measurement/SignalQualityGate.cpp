/*
 * Each spectrum is graded on its own first, and only a frame above 6 joins the running sum, which
 * is then graded in turn. The sum and the counted time persist between calls, so the verdict
 * depends on the frames before as well as on this one.
 */
#include "measurement/SignalQualityGate.h"

#include "processing/SpectrumQualityGrade.h"

SignalQualityGate::SignalQualityGate()
    : grade(spectrumQualityGrade)
{
}

SignalQualityGate::Outcome SignalQualityGate::check(QVector<double> &spectrum, const QVector<double> &dark,
                                                    quint64 integrationUs)
{
    Outcome out;
    // The sum holds spectra of one pixel count: another count starts it and the counter afresh.
    if (accumulator.size() != spectrum.size()) {
        accumulator = QVector<double>(spectrum.size(), 0.0);
        timeCounterUs = 0;
    }
    const double q = grade(spectrum);
    lastGrade = q;
    if (q <= 6.0) {
        timeCounterUs += qint64(integrationUs);
        if (timeCounterUs > giveUpAfterUs) {
            timeCounterUs = 0;
            out.verdict = GiveUp;
            return out;
        }
        if (q == 0.0) {
            out.verdict = TooStrong;
            // The new time derives from the counted time, this frame included: a first saturated
            // frame of 400000 gives 200000.
            out.newIntegrationUs = quint64(timeCounterUs / 2);
        } else {
            out.verdict = TooWeak;
            out.newIntegrationUs = quint64(timeCounterUs + 300000);
        }
        return out;
    }

    // An empty sum becomes the frame itself, so a first frame graded 8 or more is accepted at
    // once.
    for (int i = 0; i < spectrum.size(); ++i)
        accumulator[i] += spectrum[i];
    const double q2 = grade(accumulator);
    if (q2 < 8.0) {
        timeCounterUs += qint64(integrationUs);
        if (timeCounterUs > giveUpAfterUs) {
            timeCounterUs = 0;
            out.verdict = Pass;
            return out;
        }
        if (dark.size() == accumulator.size()) {
            // The dark comes off after grading, so three summed frames carry two subtractions when
            // the third is accepted.
            for (int i = 0; i < dark.size(); ++i)
                accumulator[i] -= dark[i];
        }
        out.verdict = Summing;
        return out;
    }
    spectrum = accumulator;
    accumulator = QVector<double>(spectrum.size(), 0.0);
    lastGrade = q2;
    out.verdict = SumAccepted;
    return out;
}
