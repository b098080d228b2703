#pragma once

#include <QString>
#include <QVector>

// One member of the newest scan group as the record store holds it: found false when the
// member has no record.
struct SlopeScanMember
{
    bool found = false;
    QVector<double> x;  // the current x kind
    QVector<double> y;  // the current display kind
};

// What the slope measurement needs of the workbench around it: the device panel's settings and
// references, the window's acquisitions and display, the record store, the one-axis stage and
// the stage panel's scan. The window implements it; tests give their own.
class SlopeMeasurementHost
{
public:
    virtual ~SlopeMeasurementHost() = default;

    // Device panel.
    virtual void setIntegrationTimeUs(qint64 us) = 0;
    virtual qint64 integrationTimeUs() const = 0;
    virtual int averageCount() const = 0;
    virtual void setAverageCount(int count) = 0;
    virtual void setXenonFlashCount(int count) = 0;
    // The xenon check box and the xenon trigger mode together.
    virtual void setXenonTrigger(bool on) = 0;
    // The xenon check box alone.
    virtual void setXenonChecked(bool on) = 0;
    virtual void setNormalTrigger(bool on) = 0;
    // The concentration mode's dark and bright references.
    virtual void setConcentrationDark(const QVector<double> &intensities) = 0;
    virtual void setConcentrationBright(const QVector<double> &intensities) = 0;

    // Main window.
    virtual void singleCollect() = 0;
    virtual void showProcessedSpectra() = 0;
    virtual void showRawSpectra() = 0;
    // The current spectrum plot's ranges, then a replot.
    virtual void setPlotRanges(double x0, double x1, double y0, double y1) = 0;
    // The fitted points as the only graph of the current spectrum plot, named by the legend.
    virtual void showFitPoints(const QVector<double> &x, const QVector<double> &y, const QString &legend,
                               double x0, double x1, double y0, double y1) = 0;

    // Record store.
    virtual QVector<double> newestRawIntensities() const = 0;
    virtual QVector<double> newestProcessedValues() const = 0;
    // The newest record group when it has a scan child (three children or more): makes it the
    // current item, draws its checked members and answers its members in order; false otherwise.
    virtual bool newestScanGroup(QVector<SlopeScanMember> *members) = 0;
    virtual void uncheckRecordsExceptFirst() = 0;

    // One-axis stage (axis X); false when the move or homing failed.
    virtual bool moveStageX(double mm) = 0;
    virtual bool homeStageX() = 0;
    // Stage panel: its scan grid texts and the start of its grid scan (false when it did not start).
    virtual void setScanGrid(const QString &xPoints, const QString &yPoints, const QString &xLength,
                             const QString &yLength) = 0;
    virtual bool startScan() = 0;

    // A pause that keeps the events moving.
    virtual void pause(int ms) = 0;
    // An acquisition has been started and its record is not stored yet.
    virtual bool acquisitionRunning() const = 0;
};
