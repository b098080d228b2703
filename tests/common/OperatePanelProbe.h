#pragma once

#include "ui/mainwindow/OperatePanel.h"

// What a test reaches inside the page that the program reaches only through the page itself:
// the two-lamp calibration panel in its radiation group.
struct OperatePanelProbe
{
    template <typename Page>
    static auto *radioCalibration(Page &p) { return p.radioCalibration; }
};
