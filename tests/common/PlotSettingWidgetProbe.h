#pragma once

#include "ui/plots/PlotSettingWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves (made first when the dialog has not made them yet).
struct PlotSettingWidgetProbe
{
    template <typename Panel>
    static auto &xFixedButton(Panel &p)
    {
        p.ensureControls();
        return p.xFixedButton;
    }
    template <typename Panel>
    static auto &xAutoButton(Panel &p)
    {
        p.ensureControls();
        return p.xAutoButton;
    }
    template <typename Panel>
    static auto &xMinSpin(Panel &p)
    {
        p.ensureControls();
        return p.xMinSpin;
    }
    template <typename Panel>
    static auto &xMaxSpin(Panel &p)
    {
        p.ensureControls();
        return p.xMaxSpin;
    }
    template <typename Panel>
    static auto &yFixedButton(Panel &p)
    {
        p.ensureControls();
        return p.yFixedButton;
    }
    template <typename Panel>
    static auto &yAutoButton(Panel &p)
    {
        p.ensureControls();
        return p.yAutoButton;
    }
    template <typename Panel>
    static auto &yMinSpin(Panel &p)
    {
        p.ensureControls();
        return p.yMinSpin;
    }
    template <typename Panel>
    static auto &yMaxSpin(Panel &p)
    {
        p.ensureControls();
        return p.yMaxSpin;
    }
    template <typename Panel>
    static auto &buttonBox(Panel &p)
    {
        p.ensureControls();
        return p.buttonBox;
    }
};
