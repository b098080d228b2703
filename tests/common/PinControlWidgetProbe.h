#pragma once

#include "ui/accessories/PinControlWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct PinControlWidgetProbe
{
    template <typename Panel>
    static auto &noPinLabel(Panel &p) { return p.noPinLabel; }
    template <typename Panel>
    static auto &pageStack(Panel &p) { return p.pageStack; }
    template <typename Panel>
    static auto &deviceCombo(Panel &p) { return p.deviceCombo; }
    template <typename Panel>
    static auto &dacSpinBoxes(Panel &p) { return p.dacSpinBoxes; }
    template <typename Panel>
    static auto &adcValueLabels(Panel &p) { return p.adcValueLabels; }
    template <typename Panel>
    static auto &gpioSwitches(Panel &p) { return p.gpioSwitches; }
    template <typename Panel>
    static auto &gpioStateLabels(Panel &p) { return p.gpioStateLabels; }
};
