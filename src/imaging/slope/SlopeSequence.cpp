/*
 * Runs the automatic slope measurement as a state machine that the caller advances with runStep().
 * start() checks the wavelength, saves the device settings, zeroes the path length and triggers
 * the first acquisition; the steps then read what the step before produced and trigger the next
 * acquisition or scan. The project's pathLength and pointCount describe the scan under way.
 * readScanGroup() must fill values and positions after a scan, before step 4 or 8 analyses them.
 * The saved settings go back on a failure, on abandon() or after the final analysis.
 */
#include "imaging/slope/SlopeSequence.h"

#include "imaging/slope/SlopeAnalysis.h"
#include "imaging/slope/SlopeHosts.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
QString text(const char *source)
{
    return QCoreApplication::translate("SlopeSequence", source);
}
}

SlopeSequence::SlopeSequence(const SlopeHosts &hosts, SlopeProject &project) : hosts(hosts), project(project) {}

// Homing follows a 10 mm move away, and each motion gets a second to settle before anything is
// measured. A failure of either motion ends it at once, leaving the reason in lastMoveFailure().
bool SlopeSequence::zeroPathLength()
{
    if (!hosts.stage.moveStageX(10))
        return false;
    hosts.acquisition.pause(1000);
    if (!hosts.stage.homeStageX())
        return false;
    hosts.acquisition.pause(1000);
    return true;
}

// Records the step to run at the next timer event and triggers the acquisition that step will
// read. Lamp and exposure changes must therefore be made before calling it.
SlopeStepResult SlopeSequence::next(int step)
{
    sequenceStep = step;
    hosts.acquisition.singleCollect();
    SlopeStepResult result;
    result.nextTimerMs = 2 * stepPeriod;
    return result;
}

// The result keeps nextTimerMs at 0, so no further step is asked for.
SlopeStepResult SlopeSequence::stop(const QString &error)
{
    sequenceStep = 0;
    awaitingScan = false;
    restoreSettings();
    SlopeStepResult result;
    result.error = error;
    return result;
}

void SlopeSequence::keepSettings()
{
    // A sequence started again over a running one keeps what the operator had before the first.
    if (kept.taken)
        return;
    kept.integrationUs = hosts.device.integrationTimeUs();
    kept.flashes = hosts.device.xenonFlashCount();
    kept.xenon = hosts.device.xenonChecked();
    kept.taken = true;
}

void SlopeSequence::restoreSettings()
{
    if (!kept.taken)
        return;
    // Cleared first, so a second call, such as abandon() after a stop, does not overwrite what the
    // operator has set since.
    kept.taken = false;
    hosts.device.setIntegrationTimeUs(kept.integrationUs);
    hosts.device.setXenonFlashCount(kept.flashes);
    // The xenon box with its trigger mode: off, the acquisition mode the operator had chosen
    // replaces the normal trigger the sequence set.
    hosts.device.setXenonTrigger(kept.xenon);
}

void SlopeSequence::abandon()
{
    sequenceStep = 0;
    awaitingScan = false;
    restoreSettings();
}

QString SlopeSequence::moveFailure() const
{
    const QString why = hosts.stage.lastMoveFailure();
    if (why.isEmpty())
        return text("平台移动失败，测量已停止");
    return text("平台移动失败，测量已停止：%1").arg(why);
}

SlopeStepResult SlopeSequence::startScanStep(int step)
{
    sequenceStep = step;
    QString why;
    switch (hosts.stage.startScan(&why)) {
    case SlopeStageHost::ScanStart::Started:
        awaitingScan = true;
        return {};
    case SlopeStageHost::ScanStart::Cancelled: {
        // stop() has already reset the step and restored the device; the flag only changes how the
        // message is presented.
        SlopeStepResult result = stop(text("未选择扫描文件夹，测量已取消"));
        result.cancelled = true;
        return result;
    }
    default:
        if (why.isEmpty())
            return stop(text("扫描未开始，测量已停止"));
        return stop(text("扫描未开始，测量已停止：%1").arg(why));
    }
}

int SlopeSequence::start()
{
    sequenceStep = 0;
    awaitingScan = false;
    startError.clear();
    // A wavelength the device does not measure would give a measurement of nothing.
    const QVector<double> axis = hosts.device.wavelengths();
    // Checked before keepSettings(), so a refused wavelength has changed nothing on the device.
    if (!wavelengthOnAxis(axis, project.wavelength)) {
        const auto ends = std::minmax_element(axis.constBegin(), axis.constEnd());
        startError = text("采集波长%1nm不在光谱仪的波长范围(%2–%3nm)内，请在项目设置中修改")
                         .arg(project.wavelength, 0, 'g', 6)
                         .arg(*ends.first, 0, 'f', 1)
                         .arg(*ends.second, 0, 'f', 1);
        return 0;
    }
    keepSettings();
    hosts.device.setIntegrationTimeUs(10000);
    hosts.acquisition.pause(100);
    hosts.device.setXenonFlashCount(2);
    hosts.acquisition.pause(500);
    if (!zeroPathLength()) {
        startError = moveFailure();
        restoreSettings();
        return 0;
    }
    hosts.view.showProcessedSpectra();
    const SlopeSpectrumRange shown = slopeSpectrumRange(axis, project.wavelength);
    hosts.view.setPlotRanges(shown.from, shown.to, -0.5, 3);
    hosts.device.setNormalTrigger(true);
    hosts.acquisition.pause(1000);
    hosts.acquisition.singleCollect();
    // The period is taken after the sequence has set its own integration time, because it depends
    // on it; next() waits twice as long.
    stepPeriod = slopeStepPeriod(int(hosts.device.integrationTimeUs()), hosts.device.averageCount());
    sequenceStep = 1;
    hosts.records.uncheckRecordsExceptFirst();
    return stepPeriod;
}

SlopeStepResult SlopeSequence::runStep()
{
    // The step period only estimates how long an acquisition takes: a slower device or a busy
    // machine would hand the step the record before, as a reference or as the zero check.
    if (sequenceStep >= 1 && sequenceStep <= 8 && hosts.acquisition.acquisitionRunning()) {
        // sequenceStep stays as it is, so the same step is tried again after 100 ms.
        SlopeStepResult result;
        result.nextTimerMs = acquisitionWaitMs;
        result.waited = true;
        return result;
    }
    switch (sequenceStep) {
    case 1:
        // The spectrum start() acquired under the normal trigger becomes the dark reference. The
        // lamp trigger goes on only after it is read, so the acquisition for step 2 is the bright
        // one.
        highCount = 0;
        hosts.device.setConcentrationDark(hosts.records.newestRawIntensities());
        hosts.device.setXenonTrigger(true);
        hosts.acquisition.pause(500);
        return next(2);
    case 2:
        hosts.device.setConcentrationBright(hosts.records.newestRawIntensities());
        return next(3);
    case 3: {
        // The references just taken must zero the absorbance of the spectrum made with them.
        if (!zeroedAbsorbanceIsFlat(hosts.records.newestProcessedValues()))
            return stop(text("数据归零失败，请重新插拔光纤，再次进行采集"));
        // The project must carry the same 20 points and 5 mm as the grid, because readScanGroup()
        // computes each position from them.
        hosts.stage.setScanGrid("20", "1", "5", "1");
        project.pointCount = 20;
        project.pathLength = 5;
        return startScanStep(4);
    }
    case 4: {
        // The coarse points must have been read by now: further down this step replaces pathLength
        // and pointCount with the fine scan's.
        const CoarseScanResult coarse = analyzeCoarseScan(values, positions, lowThreshold, highThreshold);
        if (!coarse.enough)
            return stop(text("粗扫数据不足，请重新测量"));
        maxRise = coarse.maxRise;
        highCount += coarse.highValues;
        project.pathLength = coarse.pathLength;
        if (!zeroPathLength())
            return stop(moveFailure());
        project.pointCount = 50;
        hosts.stage.setScanGrid("50", "1", QString::number(project.pathLength, 'g', 6), "1");
        // The number of high coarse values picks the exposure of the fine scan: 13 or more gives
        // 40 ms and 15 flashes, none gives 5 ms and 1 flash, and 1 to 12 keeps the 10 ms and 2
        // flashes from start().
        if (highCount > 12) {
            hosts.device.setIntegrationTimeUs(40000);
            hosts.acquisition.pause(100);
            hosts.device.setXenonFlashCount(15);
        } else if (highCount < 1) {
            hosts.device.setIntegrationTimeUs(5000);
            hosts.acquisition.pause(100);
            hosts.device.setXenonFlashCount(1);
        }
        hosts.view.showRawSpectra();
        // With the lamp trigger off, the next acquisition is the new dark reference; the exposure
        // may have changed, so the first pair no longer fits.
        hosts.device.setXenonTrigger(false);
        hosts.acquisition.pause(500);
        return next(5);
    }
    case 5:
        if (!zeroPathLength())
            return stop(moveFailure());
        hosts.device.setConcentrationDark(hosts.records.newestRawIntensities());
        hosts.acquisition.pause(1000);
        hosts.device.setXenonTrigger(true);
        hosts.acquisition.pause(1000);
        return next(6);
    case 6:
        hosts.device.setConcentrationBright(hosts.records.newestRawIntensities());
        return next(7);
    case 7:
        hosts.view.showProcessedSpectra();
        return startScanStep(8);
    case 8: {
        // Positions are copied for the export and the unadjusted values set aside before values is
        // overwritten with the points of the fit.
        exportPositions = positions;
        finalResult = analyzeFinalScan(values, highCount, maxRise, lowThreshold, highThreshold);
        unadjustedValues = finalResult.unadjustedValues;
        values = finalResult.fitValues;
        // The measurement is over: the operator's own settings are back for what comes next.
        restoreSettings();
        SlopeStepResult result;
        result.finalScan = true;
        return result;
    }
    default:
        return {};
    }
}

bool SlopeSequence::readScanGroup(double wavelength)
{
    QVector<SlopeScanMember> members;
    if (!hosts.records.newestScanGroup(&members))
        return false;
    // Cleared only once a group was found, so a failed read keeps the earlier points.
    values.clear();
    positions.clear();
    // A group of several rows lists its members once: reading them per row would repeat every point.
    for (int p = 1; p < members.size(); ++p) {
        if (!members[p].found)
            continue;
        double value = 0;
        if (absorbanceAtWavelength(members[p].x, members[p].y, wavelength, &value)) {
            values << value;
            // The position comes from the member's own index p, not from the number of points
            // kept: if member 3 has no record, member 4 still gets its own position. Both lists
            // grow together, so equal indexes belong to one point.
            positions << scanMemberPathLength(project.pathLength, project.pointCount, p);
        }
    }
    return true;
}
