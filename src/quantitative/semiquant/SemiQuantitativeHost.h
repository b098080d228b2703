#pragma once

#include "quantitative/semiquant/SemiQuantitativeJudge.h"

// What the semi-quantitative panel needs of the window around it. The window implements it; the
// default does nothing and offers no peak marking, so the judge finds no peak.
class SemiQuantitativeHost
{
public:
    virtual ~SemiQuantitativeHost() = default;
    // The window's collection controls, off while a model run or a judge blocks the window.
    virtual void disableCollectControls() {}
    virtual void enableCollectControls() {}
    // The window's progress bar.
    virtual void updateProgress(int /*value*/) {}
    // The peak table's marking settings and whether the shown spectra are processed ones of a
    // mode whose peaks are not marked (axis type and width limit are filled by the panel).
    virtual SamplePeakSettings peakSettings() const { return {}; }

    static SemiQuantitativeHost &none()
    {
        static SemiQuantitativeHost host;
        return host;
    }
};
