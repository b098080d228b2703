#pragma once

#include "records/PeakRecord.h"

#include <QString>
#include <QVector>

// What the peak marking reads of the peak table page and hands back to it. The page implements
// it, so the records library needs none of the page's widgets.
class PeakMarkingControls
{
public:
    virtual ~PeakMarkingControls();

    // The box "标峰": peaks are marked at all.
    virtual bool isPeakMarkingChecked() const = 0;
    // The radio button "信噪比": the SNR field is the threshold; otherwise the minimum-peak field
    // filters by height.
    virtual bool isSnrSelected() const = 0;
    virtual QString snrText() const = 0;
    virtual QString minPeakText() const = 0;
    // The box "动态标峰": the single-peak values are shown.
    virtual bool isDynamicPeakChecked() const = 0;

    // The peaks of the shown spectrum, as a whole.
    virtual void updatePeakTable(QVector<PeakRecord> peaks) = 0;
    // The single-peak values: centroid, position, intensity, fwhm, width at 10 %, pulse length.
    virtual void showDynamicPeakInfo(double centre, double position, double intensity, double fwhm, double width10,
                                     double fs) = 0;
};
