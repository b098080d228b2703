#pragma once

#include "processing/LiveFilterSwitches.h"
#include "processing/ProcessingChainSettings.h"

// Everything the measurement path reads per frame besides the frame itself, as one value: the
// automatic chain as its panel shows it (normalisation method included), the running mode, the
// live filters, the export rounding and the stored options the chain uses. The sources push a
// new value when something changes; the pipeline takes it between two frames, never inside one.
struct ProcessingSettings
{
    ProcessingChainSettings chain;
    int runningMode = 1;           // "running_mode"
    LiveFilterSwitches filters;    // the filter dialog's switches
    int multipleScattering = 1;    // frames of the scatter correction ring
    bool rounding = false;         // the export rounding applies to the chain's output
    int roundingMode = 0;
    int xAxisType = 2;             // the Raman chain's interpolation axis (1 nm, 2 shift, 3 cm⁻¹)
    bool baseLineAlignment = false; // the spliced ratio spectra are evened out at their joins

    bool operator==(const ProcessingSettings &o) const
    {
        return chain == o.chain && runningMode == o.runningMode && filters.kalman == o.filters.kalman
            && filters.dforg == o.filters.dforg && filters.scatter == o.filters.scatter
            && filters.nText == o.filters.nText && filters.wgText == o.filters.wgText
            && multipleScattering == o.multipleScattering && rounding == o.rounding
            && roundingMode == o.roundingMode && xAxisType == o.xAxisType && baseLineAlignment == o.baseLineAlignment;
    }
    bool operator!=(const ProcessingSettings &o) const { return !(*this == o); }
};
