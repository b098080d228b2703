#pragma once

#include <QString>
#include <QVector>

// What the slope measurement needs of the window's view of the spectra. The window implements
// it; tests give their own.
class SlopeViewHost
{
public:
    virtual ~SlopeViewHost() = default;

    virtual void showProcessedSpectra() = 0;
    virtual void showRawSpectra() = 0;
    // The current spectrum plot's ranges, then a replot.
    virtual void setPlotRanges(double x0, double x1, double y0, double y1) = 0;
    // The fitted points as the only graph of the current spectrum plot, named by the legend.
    virtual void showFitPoints(const QVector<double> &x, const QVector<double> &y, const QString &legend,
                               double x0, double x1, double y0, double y1) = 0;
};
