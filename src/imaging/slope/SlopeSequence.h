#pragma once

#include "imaging/slope/SlopeAnalysis.h"
#include "imaging/slope/SlopeProject.h"
#include "imaging/slope/SlopeHosts.h"

#include <QString>
#include <QVector>


// What one step asks of the panel.
struct SlopeStepResult
{
    int nextTimerMs = 0;   // 0: no step timer (a scan restarts it, or the sequence ended)
    bool waited = false;   // the step did not run: the acquisition it reads is still under way
    QString error;         // not empty: the sequence stopped, the panel shows it titled "错误"
    bool cancelled = false;  // with error: the operator cancelled it (the panel tells it as a notice)
    bool finalScan = false;  // the final analysis ran: the panel shows finalResult
};

// The automatic slope measurement: zeroing, references with the xenon lamp, a coarse scan of
// 20 positions over 5 mm, the fine-scan length from it, references again, a fine scan of 50
// positions and the final exclusions. The panel runs one step per timer event; the measured
// points come from readScanGroup after each scan.
class SlopeSequence
{
public:
    SlopeSequence(const SlopeHosts &hosts, SlopeProject &project);

    // Starts again from the first step; answers the period of the first step timer (0 when the
    // zeroing move failed: error() tells why).
    int start();
    // One step of the sequence; a step that reads a record waits (asks for the timer again after
    // acquisitionWaitMs) while the acquisition of the step before is still under way.
    SlopeStepResult runStep();
    static constexpr int acquisitionWaitMs = 100;

    // showSlopeAtWavelength: the values of the newest scan group at the wavelength; false (values
    // unchanged) when there is no such group.
    bool readScanGroup(double wavelength);

    // Ends a running sequence from outside (its scan ended stopped, the panel goes): nothing more
    // runs and the operator's settings are put back.
    void abandon();
    // Puts back what the sequence changed on the device panel (integration time, lamp flashes,
    // xenon trigger and box) as the operator had them when it started; nothing when it changed
    // nothing. The display stays where the sequence shows its result.
    void restoreSettings();
    bool holdsSettings() const { return kept.taken; }

    int sequenceStep = 0;
    // A scan of the sequence (coarse or fine) runs on the stage panel: its end is awaited.
    bool awaitingScan = false;
    int stepPeriod = 3000;
    double lowThreshold = 0;
    double highThreshold = 0;
    double highCount = 0;
    double maxRise = 0;
    QVector<double> values;
    QVector<double> positions;
    QVector<double> exportPositions;
    QVector<double> unadjustedValues;
    FinalScanResult finalResult;
    QString startError;

private:
    // +10 mm, pause, home, pause: false when the stage did not move.
    bool zeroPathLength();
    void keepSettings();
    SlopeStepResult startScanStep(int step);
    QString moveFailure() const;
    SlopeStepResult next(int step);
    SlopeStepResult stop(const QString &error);

    // The operator's settings as they were when the sequence began.
    struct KeptSettings
    {
        bool taken = false;
        qint64 integrationUs = 0;
        int flashes = 0;
        bool xenon = false;
    };
    KeptSettings kept;
    SlopeHosts hosts;
    SlopeProject &project;
};
