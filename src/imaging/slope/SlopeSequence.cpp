#include "imaging/slope/SlopeSequence.h"

#include "imaging/slope/SlopeMeasurementHost.h"

#include <QCoreApplication>

namespace {
QString text(const char *source)
{
    return QCoreApplication::translate("SlopeSequence", source);
}
}

SlopeSequence::SlopeSequence(SlopeMeasurementHost &host, SlopeProject &project) : host(host), project(project) {}

bool SlopeSequence::zeroPathLength()
{
    if (!host.moveStageX(10))
        return false;
    host.pause(1000);
    if (!host.homeStageX())
        return false;
    host.pause(1000);
    return true;
}

SlopeStepResult SlopeSequence::next(int step)
{
    sequenceStep = step;
    host.singleCollect();
    SlopeStepResult result;
    result.nextTimerMs = 2 * stepPeriod;
    return result;
}

SlopeStepResult SlopeSequence::stop(const QString &error)
{
    sequenceStep = 0;
    SlopeStepResult result;
    result.error = error;
    return result;
}

int SlopeSequence::start()
{
    sequenceStep = 0;
    awaitingScan = false;
    startError.clear();
    host.setIntegrationTimeUs(10000);
    host.pause(100);
    host.setXenonFlashCount(2);
    host.pause(500);
    if (!zeroPathLength()) {
        startError = text("平台移动失败，测量已停止");
        return 0;
    }
    host.showProcessedSpectra();
    host.setPlotRanges(200, 320, -0.5, 3);
    host.setNormalTrigger(true);
    host.pause(1000);
    host.singleCollect();
    stepPeriod = slopeStepPeriod(int(host.integrationTimeUs()), host.averageCount());
    sequenceStep = 1;
    host.uncheckRecordsExceptFirst();
    return stepPeriod;
}

SlopeStepResult SlopeSequence::runStep()
{
    // The step period only estimates how long an acquisition takes: a slower device or a busy
    // machine would hand the step the record before, as a reference or as the zero check.
    if (sequenceStep >= 1 && sequenceStep <= 8 && host.acquisitionRunning()) {
        SlopeStepResult result;
        result.nextTimerMs = acquisitionWaitMs;
        result.waited = true;
        return result;
    }
    switch (sequenceStep) {
    case 1:
        highCount = 0;
        host.setConcentrationDark(host.newestRawIntensities());
        host.setXenonTrigger(true);
        host.pause(500);
        return next(2);
    case 2:
        host.setConcentrationBright(host.newestRawIntensities());
        return next(3);
    case 3: {
        // The references just taken must zero the absorbance of the spectrum made with them.
        if (!zeroedAbsorbanceIsFlat(host.newestProcessedValues()))
            return stop(text("数据归零失败，请重新插拔光纤，再次进行采集"));
        host.setScanGrid("20", "1", "5", "1");
        project.pointCount = 20;
        project.pathLength = 5;
        sequenceStep = 4;
        if (!host.startScan())
            return stop(text("平台移动失败，测量已停止"));
        awaitingScan = true;
        return {};
    }
    case 4: {
        const CoarseScanResult coarse = analyzeCoarseScan(values, positions, lowThreshold, highThreshold);
        if (!coarse.enough)
            return stop(text("粗扫数据不足，请重新测量"));
        maxRise = coarse.maxRise;
        highCount += coarse.highValues;
        project.pathLength = coarse.pathLength;
        if (!zeroPathLength())
            return stop(text("平台移动失败，测量已停止"));
        project.pointCount = 50;
        host.setScanGrid("50", "1", QString::number(project.pathLength, 'g', 6), "1");
        if (highCount > 12) {
            host.setIntegrationTimeUs(40000);
            host.pause(100);
            host.setXenonFlashCount(15);
        } else if (highCount < 1) {
            host.setIntegrationTimeUs(5000);
            host.pause(100);
            host.setXenonFlashCount(1);
        }
        host.showRawSpectra();
        host.setXenonTrigger(false);
        host.pause(500);
        return next(5);
    }
    case 5:
        if (!zeroPathLength())
            return stop(text("平台移动失败，测量已停止"));
        host.setConcentrationDark(host.newestRawIntensities());
        host.pause(1000);
        host.setXenonTrigger(true);
        host.pause(1000);
        return next(6);
    case 6:
        host.setConcentrationBright(host.newestRawIntensities());
        return next(7);
    case 7:
        host.showProcessedSpectra();
        sequenceStep = 8;
        if (!host.startScan())
            return stop(text("平台移动失败，测量已停止"));
        awaitingScan = true;
        return {};
    case 8: {
        exportPositions = positions;
        finalResult = analyzeFinalScan(values, highCount, maxRise, lowThreshold, highThreshold);
        unadjustedValues = finalResult.unadjustedValues;
        values = finalResult.fitValues;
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
    if (!host.newestScanGroup(&members))
        return false;
    values.clear();
    positions.clear();
    // A group of several rows lists its members once: reading them per row would repeat every point.
    for (int p = 1; p < members.size(); ++p) {
        if (!members[p].found)
            continue;
        double value = 0;
        if (absorbanceAtWavelength(members[p].x, members[p].y, wavelength, &value)) {
            values << value;
            positions << scanMemberPathLength(project.pathLength, project.pointCount, p);
        }
    }
    return true;
}
