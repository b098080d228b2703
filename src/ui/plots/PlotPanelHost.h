#pragma once

#include "records/PeakRecord.h"

#include <QStringList>
#include <QVector>

// What a spectrum plot panel asks of the window that holds it: the scale mode and axis titles to
// re-apply after a unit change, the record model's first x axis, the point and peak tables, the
// stage views and the peak fill. The main window's record links (WindowRecordLinks) implement it;
// tests implement it with a recording fake.
class PlotPanelHost
{
public:
    virtual ~PlotPanelHost();

    // Applies the window's scale mode again (fit, custom without asking, or maximum).
    virtual void reapplyScaleMode() = 0;
    virtual void setAxisTitles() = 0;
    // The x values of the record model's first record in the current unit; empty without records.
    virtual QVector<double> firstRecordXAxis() = 0;
    // The point table's current point index.
    virtual void setCurrentPointIndex(int index) = 0;
    // The point table lists these curve values.
    virtual void showPointValues(const QStringList &names, const QVector<double> &keys,
                                 const QVector<double> &keys2, const QVector<double> &values) = 0;
    // The peaks the peak table holds.
    virtual QVector<PeakRecord> peaks() = 0;
    // The point table shows one peak: its positions and its widths in nm and in cm-1.
    virtual void showPeakInfo(double wavelength, double ramanShift, double widthNm, double widthCm) = 0;
    // One of the stage actions that map the hyperspectral image is checked.
    virtual bool mapStageActionChecked() = 0;
    virtual void buildGrayImage(double x) = 0;
    virtual void showSlopeAtWavelength(double x) = 0;
    // Asks for the rainbow fill under the current record a moment later.
    virtual void startFillPeakTimer() = 0;
};
