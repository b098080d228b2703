#pragma once

#include "ui/plots/PlotSettingWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct PlotSettingWidgetProbe
{
    template <typename Panel>
    static auto &xFixedButton(Panel &p) { return p.xFixedButton; }
    template <typename Panel>
    static auto &xAutoButton(Panel &p) { return p.xAutoButton; }
    template <typename Panel>
    static auto &xMinSpin(Panel &p) { return p.xMinSpin; }
    template <typename Panel>
    static auto &xMaxSpin(Panel &p) { return p.xMaxSpin; }
    template <typename Panel>
    static auto &yFixedButton(Panel &p) { return p.yFixedButton; }
    template <typename Panel>
    static auto &yAutoButton(Panel &p) { return p.yAutoButton; }
    template <typename Panel>
    static auto &yMinSpin(Panel &p) { return p.yMinSpin; }
    template <typename Panel>
    static auto &yMaxSpin(Panel &p) { return p.yMaxSpin; }
    template <typename Panel>
    static auto &buttonBox(Panel &p) { return p.buttonBox; }
};
