#pragma once

#include "ui/devices/SplicePointsSettingDlg.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct SplicePointsSettingDlgProbe
{
    template <typename Panel>
    static auto &applyButton(Panel &p) { return p.applyButton; }
    template <typename Panel>
    static auto &closeButton(Panel &p) { return p.closeButton; }
    template <typename Panel>
    static auto &correctionCheck(Panel &p) { return p.correctionCheck; }
    template <typename Panel>
    static auto &spliceSpins(Panel &p) { return p.spliceSpins; }
};
