/*
 * Stands in for the remote manager's surroundings and keeps evidence of what was asked of them. A
 * command appends one formatted line to a shared list, while status texts and critical boxes go to
 * lists of their own; plain queries leave no trace and return a public field. Commands with a
 * result record themselves first and then return a preset answer, so a refused call is visible
 * too. No command changes the fields that queries read, so the state stays as the test set it.
 * Tests fill the fields before driving the manager and then compare the lists as exact text, which
 * makes the formatting part of the contract.
 */
#pragma once

#include "remote/RemoteHosts.h"

#include <QStringList>

#include <functional>

// A workbench of the tests: every neighbour of the remote manager in one object (RemoteHosts::of),
// so that one list writes down every call as "name(arguments)" in the order the manager made
// them; it answers with the state a test sets.
class RecordingRemoteHost : public RemoteWindowHost,
                            public RemoteAcquisitionHost,
                            public RemoteDevicePanelHost,
                            public RemoteSettingsHost,
                            public RemoteRecordHost,
                            public RemoteIdentificationHost,
                            public RemoteStageHost
{
public:
    // Entries are compared as whole strings, so a changed separator or argument order here breaks
    // the expectations in the tests. A test with several cases clears the list between them.
    QStringList calls;
    // Kept apart from calls so that connection messages do not disturb an exact comparison of
    // commands. The last entry is the text showing now; an empty entry means the text was cleared.
    QStringList statusTexts;
    QStringList criticalBoxes; // "title|text"
    // Changes only when a test assigns it: setCollectState() records its argument and leaves this
    // value alone.
    int state = 0;
    // Likewise independent of changeRunningMode(), which only adds a line to calls.
    int mode = 1;
    bool lightShown = false;
    RemoteStart singleAnswer;
    RemoteStart continueAnswer;
    RemoteStart scanAnswer;
    QString wavelengthText = "785";
    int pixels = 0;
    bool ready = false;
    QVector<double> deviceAxis;
    RemoteAcquisition acquisition;
    QVector<double> processed;
    // Not owned and null until a test sets it; whoever sets it must keep the object alive while
    // the manager may use it.
    DbManager *library = nullptr;
    // False by default, unlike the two stage answers below, so a test that needs a started
    // detection has to ask for it.
    bool detectionStarts = false;
    // Shared by homing and stopping an axis; jogging has its own answer, so the two can be refused
    // separately.
    bool stageAccepts = true;
    bool jogAccepts = true;
    int scanX = 0;
    int scanY = 0;
    QImage map;
    RemoteSettingSources sources;
    // Called when the periodic start button is enabled (a test marks the moment on the wire).
    std::function<void()> onPeriodicStart;

    void showRemoteStatus(const QString &text) override { statusTexts << text; }
    void showCritical(const QString &title, const QString &text) override { criticalBoxes << title + "|" + text; }
    int collectState() const override { return state; }
    int runningMode() const override { return mode; }
    bool lightSaveShown() const override { return lightShown; }
    RemoteStart singleCollect() override
    {
        calls << "singleCollect()";
        return singleAnswer;
    }
    RemoteStart continueCollect() override
    {
        calls << "continueCollect()";
        return continueAnswer;
    }
    void stopContinueCollect() override { calls << "stopContinueCollect()"; }
    void changeRunningMode(int m) override { calls << QString("changeRunningMode(%1)").arg(m); }
    void saveDarkReference() override { calls << "saveDarkReference()"; }
    void saveLightReference() override { calls << "saveLightReference()"; }
    void setIntegrationTimeUs(quint64 us) override { calls << QString("setIntegrationTimeUs(%1)").arg(us); }
    void setLaserPower(int power) override { calls << QString("setLaserPower(%1)").arg(power); }
    void pressLaserButton(int m) override { calls << QString("pressLaserButton(%1)").arg(m); }
    void setHardwareAverage(int count) override { calls << QString("setHardwareAverage(%1)").arg(count); }
    void setSoftwareAverage(int count) override { calls << QString("setSoftwareAverage(%1)").arg(count); }
    void setBoxcar(int width) override { calls << QString("setBoxcar(%1)").arg(width); }
    // A bool is formatted as a number, so the entry reads switchLamp(1) or switchLamp(0), not true
    // or false.
    void switchLamp(bool open) override { calls << QString("switchLamp(%1)").arg(open); }
    void setSegmentedIntegration(bool open, uint slice) override
    {
        calls << QString("setSegmentedIntegration(%1,%2)").arg(open).arg(slice);
    }
    QString laserWavelengthText() const override { return wavelengthText; }
    int pixelCount() const override { return pixels; }
    bool spectrometerReady() const override { return ready; }
    QVector<double> readWavelengths() override { return deviceAxis; }
    void applyPrehandling(const RemotePrehandling &s) override
    {
        // Each arg() fills the lowest-numbered marker still open, so the order of these lines
        // decides the order in the text: interpolation, baseline, smoothing, three values each.
        calls << QString("applyPrehandling(%1,%2,%3,%4,%5,%6,%7,%8,%9)")
                     .arg(s.interpEnable)
                     .arg(s.interpBegin)
                     .arg(s.interpEnd)
                     .arg(s.baselineEnable)
                     .arg(s.baselineLamda)
                     .arg(s.baselineOrder)
                     .arg(s.smoothEnable)
                     .arg(s.smoothLamda)
                     .arg(s.smoothOrder);
    }
    RemoteAcquisition newestAcquisition() const override { return acquisition; }
    QVector<double> lastProcessedSpectrum() const override { return processed; }
    void selectFirstRecordOnly() override { calls << "selectFirstRecordOnly()"; }
    void removeRecordsAsking() override { calls << "removeRecordsAsking()"; }
    void makeNewestScanCurrent() override { calls << "makeNewestScanCurrent()"; }
    DbManager *runningModeLibrary() override { return library; }
    void switchPlotAxis(int unit) override { calls << QString("switchPlotAxis(%1)").arg(unit); }
    void setDetectionParameters(const RemoteDetectionParameters &p) override
    {
        calls << QString("setDetectionParameters(%1,%2,%3,%4,%5)")
                     .arg(p.algorithm)
                     .arg(p.thresholdValue)
                     .arg(p.maxResultCount)
                     .arg(p.toleranceRange)
                     .arg(p.mixtureCount);
    }
    void showProcessedSpectra() override { calls << "showProcessedSpectra()"; }
    bool startDetection() override
    {
        calls << "startDetection()";
        return detectionStarts;
    }
    void startStageInit() override { calls << "startStageInit()"; }
    bool homeStageAxis(int axis) override
    {
        calls << QString("homeStageAxis(%1)").arg(axis);
        return stageAccepts;
    }
    bool stopStageAxis(int axis) override
    {
        calls << QString("stopStageAxis(%1)").arg(axis);
        return stageAccepts;
    }
    // The distance is recorded as the text it came in, without conversion, so "10" and "10.0" give
    // different entries.
    void setStageFixedDistance(const QString &um) override { calls << QString("setStageFixedDistance(%1)").arg(um); }
    bool pressStageJog(const QString &button) override
    {
        calls << QString("pressStageJog(%1)").arg(button);
        return jogAccepts;
    }
    void setHyperScanParams(float ax, float ay, uint px, uint py) override
    {
        // Floats are written in short form: 2.5f, 1.25f, 11 and 6 give
        // setHyperScanParams(2.5,1.25,11,6).
        calls << QString("setHyperScanParams(%1,%2,%3,%4)").arg(ax).arg(ay).arg(px).arg(py);
    }
    RemoteStart startHyperScan() override
    {
        calls << "startHyperScan()";
        return scanAnswer;
    }
    void stopHyperScan() override { calls << "stopHyperScan()"; }
    // Both pointers are written unconditionally, so a caller must pass two valid addresses.
    void scanPointIndices(int *x, int *y) const override
    {
        *x = scanX;
        *y = scanY;
    }
    RemoteSettingSources settingSources() const override { return sources; }
    void enablePeriodicCollectStart() override
    {
        // Recorded before the hook runs, so the hook already finds the entry in calls. The hook is
        // optional, and calling an empty std::function would throw, hence the check.
        calls << "enablePeriodicCollectStart()";
        if (onPeriodicStart)
            onPeriodicStart();
    }
    void enableRemoteAcquisition() override { calls << "enableRemoteAcquisition()"; }
    void showInformation(const QString &title, const QString &text) override
    {
        // The two-string form of arg() replaces both markers in one pass, so a "%2" inside the
        // title is not mistaken for the place of the text.
        calls << QString("showInformation(%1,%2)").arg(title, text);
    }
    void showToast(const QString &text) override { calls << QString("showToast(%1)").arg(text); }
    void setCollectState(int s) override { calls << QString("setCollectState(%1)").arg(s); }
    void collectFinished() override { calls << "collectFinished()"; }
    void scanPointCollected(int x, int y) override { calls << QString("scanPointCollected(%1,%2)").arg(x).arg(y); }
    void finishHyperCollect() override { calls << "finishHyperCollect()"; }
    QImage renderMap(const MapRenderRequest &r) override
    {
        calls << QString("renderMap(%1,%2,%3,%4,%5,%6,%7,%8,%9)")
                     .arg(r.calcMode)
                     .arg(r.startPos)
                     .arg(r.endPos)
                     .arg(r.colorRange)
                     .arg(r.display)
                     .arg(r.customMinColorValue)
                     .arg(r.customMaxColorValue)
                     .arg(r.smoothRange)
                     .arg(r.smoothLevel);
        return map;
    }
};
