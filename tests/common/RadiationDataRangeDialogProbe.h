#pragma once

#include "ui/calibration/RadiationDataRangeDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct RadiationDataRangeDialogProbe
{
    template <typename Panel>
    static auto &xClipStart(Panel &p) { return p.xClipStart; }
    template <typename Panel>
    static auto &xClipEnd(Panel &p) { return p.xClipEnd; }
    template <typename Panel>
    static auto &buttonBox(Panel &p) { return p.buttonBox; }
};
