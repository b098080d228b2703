#pragma once

#include <QVector>

#include <functional>
#include <limits>

// The gate with which the Raman processing begins while automatic integration is on: a
// saturated or weak spectrum is dropped and the integration time changed, weaker frames are
// summed until the sum is good enough, and after more than five seconds of counted integration
// time the gate gives up and lets the spectrum through. No widgets: the panel acts on the verdict.
class SignalQualityGate
{
public:
    enum Verdict {
        Pass,          // go on with the spectrum as it is
        GiveUp,        // go on; tell the operator the signal is too poor ("信号太差,请检查探头。")
        TooStrong,     // drop it; lower the integration time to newIntegrationUs and acquire again
        TooWeak,       // drop it; raise the integration time to newIntegrationUs and acquire again
        Summing,       // drop it; it was added to the sum; acquire again
        SumAccepted,   // go on with the spectrum replaced by the sum
    };
    struct Outcome
    {
        Verdict verdict = Pass;
        quint64 newIntegrationUs = 0;
        bool proceed() const { return verdict == Pass || verdict == GiveUp || verdict == SumAccepted; }
    };

    // Counted integration time after which the gate gives up (microseconds).
    static constexpr qint64 giveUpAfterUs = 5000000;

    // The grade function (spectrumQualityGrade unless a test puts another in its place).
    std::function<double(const QVector<double> &)> grade;

    SignalQualityGate();
    // Judges one spectrum acquired with integrationUs; may replace spectrum by the sum. dark is
    // taken off the sum once per summed frame after the first (a dark of another length counts
    // as zeros), so the sum keeps one dark level like a single frame.
    Outcome check(QVector<double> &spectrum, const QVector<double> &dark, quint64 integrationUs);

    QVector<double> accumulator;
    qint64 timeCounterUs = 0;
    // The grade of the spectrum last judged (of the sum when a sum was accepted): 0 saturated.
    // NaN until a spectrum has been judged.
    double lastGrade = std::numeric_limits<double>::quiet_NaN();
};
