/*
 * Test double that answers the slope workbench from public fields and logs its commands as text. A
 * test sets the fields, passes hosts() to the code under test, then compares take() with the
 * expected texts. Commands append to calls; getters answer without logging, so polling does not
 * disturb the expected order. Some setters also update the field their getter reads, while others
 * only log. slopeScanGroup builds data for the group field.
 */
#pragma once

// A slope host that writes down what the workbench was asked, in order, as short texts
// ("time 10000", "move 10", "collect", ...), with scripted answers for what it is asked to read.
#include "imaging/slope/SlopeHosts.h"

#include <QStringList>

// It stands for every neighbour at once, so the one list keeps their order.
class RecordingSlopeHost : public SlopeDeviceHost,
                           public SlopeAcquisitionHost,
                           public SlopeViewHost,
                           public SlopeRecordsHost,
                           public SlopeStageHost
{
public:
    // The same object fills all five places, so state set through one interface shows through the
    // others.
    SlopeHosts hosts() { return {*this, *this, *this, *this, *this}; }

    void setIntegrationTimeUs(qint64 us) override { calls << QString("time %1").arg(us); integration = us; }
    qint64 integrationTimeUs() const override { return integration; }
    int averageCount() const override { return average; }
    // Logged only: averageCount() keeps returning the value the test put in average.
    void setAverageCount(int count) override { calls << QString("average %1").arg(count); }
    void setXenonFlashCount(int count) override { calls << QString("flashes %1").arg(count); flashes = count; }
    int xenonFlashCount() const override { return flashes; }
    bool xenonChecked() const override { return xenonBox; }
    void setXenonTrigger(bool on) override { calls << QString("xenon %1").arg(on ? "on" : "off"); xenonBox = on; }
    void setXenonChecked(bool on) override { calls << QString("xenon box %1").arg(on ? "on" : "off"); xenonBox = on; }
    void setNormalTrigger(bool on) override
    {
        calls << QString("normal %1").arg(on ? "on" : "off");
        // Switching normal on clears the xenon box; switching it off leaves the box as it was.
        if (on)
            xenonBox = false;
    }
    // Only the first value is logged, and an empty vector logs as "dark 0".
    void setConcentrationDark(const QVector<double> &v) override { calls << QString("dark %1").arg(v.value(0)); }
    void setConcentrationBright(const QVector<double> &v) override { calls << QString("bright %1").arg(v.value(0)); }
    QVector<double> wavelengths() const override { return axis; }
    // The device's axis (none: unknown).
    QVector<double> axis;
    // The counter makes each collection distinguishable: after two collects newestRawIntensities()
    // returns {2}.
    void singleCollect() override { calls << "collect"; ++raw; }
    void showProcessedSpectra() override { calls << "processed"; }
    void showRawSpectra() override { calls << "raw"; }
    void setPlotRanges(double x0, double x1, double y0, double y1) override
    {
        calls << QString("ranges %1 %2 %3 %4").arg(x0).arg(x1).arg(y0).arg(y1);
    }
    void showFitPoints(const QVector<double> &, const QVector<double> &, const QString &, double, double, double,
                       double) override
    {
        calls << "fit";
    }
    QVector<double> newestRawIntensities() const override { return { double(raw) }; }
    QVector<double> newestProcessedValues() const override { return processed; }
    bool newestScanGroup(QVector<SlopeScanMember> *members) override
    {
        // With no scripted group, the caller's vector is left untouched.
        if (group.isEmpty())
            return false;
        *members = group;
        return true;
    }
    void uncheckRecordsExceptFirst() override { calls << "uncheck"; }
    bool moveStageX(double mm) override
    {
        calls << QString("move %1").arg(mm);
        // Counts down the moves that succeed before one failure. From 2: two succeed, the third
        // finds 0 and fails, leaving -1, so later moves succeed again.
        return movesLeft-- != 0;
    }
    bool homeStageX() override { calls << "home"; return true; }
    QString lastMoveFailure() const override { return moveFailure; }
    void setScanGrid(const QString &xp, const QString &yp, const QString &xl, const QString &yl) override
    {
        // The four-argument arg() replaces all markers in one pass, so a "%2" inside a given text
        // stays literal.
        calls << QString("grid %1 %2 %3 %4").arg(xp, yp, xl, yl);
    }
    ScanStart startScan(QString *why) override
    {
        calls << "scan";
        // The text is written whatever scanStart is, even for Started.
        if (why)
            *why = scanRefusal;
        return scanStart;
    }
    void pause(int ms) override { calls << QString("pause %1").arg(ms); }
    bool acquisitionRunning() const override
    {
        if (busyChecks <= 0)
            return false;
        // Each query uses up one busy answer: from 2 the replies are true, true, false.
        --busyChecks;
        return true;
    }

    QStringList take()
    {
        // Emptying the log lets the next take() show only what came after this one.
        const QStringList out = calls;
        calls.clear();
        return out;
    }

    QStringList calls;
    qint64 integration = 0;
    int flashes = 0;
    bool xenonBox = false;
    QString moveFailure;
    ScanStart scanStart = ScanStart::Started;
    QString scanRefusal;
    int average = 1;
    int raw = 0;
    int movesLeft = -1;  // negative: every move succeeds
    mutable int busyChecks = 0;  // the next checks that find an acquisition still running
    QVector<double> processed { 0.01, -0.2, 0.3 };
    QVector<SlopeScanMember> group;
};

// A scan group whose members read the given absorbance at 280 nm (member 0 first): their x values
// put 280 between the third and fourth points.
inline QVector<SlopeScanMember> slopeScanGroup(const QVector<double> &at280)
{
    QVector<SlopeScanMember> members;
    for (double v : at280) {
        SlopeScanMember m;
        m.found = true;
        m.x = { 270, 275, 279, 281, 290 };
        // The wanted value sits at 279 with 9 everywhere else, so a wrong pick shows. For v = 1,
        // interpolating to 280 would give 5.
        m.y = { 9, 9, v, 9, 9 };
        members << m;
    }
    return members;
}
