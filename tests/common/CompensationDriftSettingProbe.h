#pragma once

#include "ui/devices/CompensationDriftSetting.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct CompensationDriftSettingProbe
{
    template <typename Panel>
    static auto &onRadio(Panel &p) { return p.onRadio; }
    template <typename Panel>
    static auto &offRadio(Panel &p) { return p.offRadio; }
    template <typename Panel>
    static auto &getButton(Panel &p) { return p.getButton; }
    template <typename Panel>
    static auto &setButton(Panel &p) { return p.setButton; }
    template <typename Panel>
    static auto &temperatureLabel(Panel &p) { return p.temperatureLabel; }
    template <typename Panel>
    static auto &coefficientEdit(Panel &p) { return p.coefficientEdit; }
};
