#pragma once

#include "ui/imaging/MotorComWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct MotorComWidgetProbe
{
    template <typename Panel>
    static auto &generationBox(Panel &p) { return p.generationBox; }
    template <typename Panel>
    static auto &portBox(Panel &p) { return p.portBox; }
    template <typename Panel>
    static auto &screwLengthEdit(Panel &p) { return p.screwLengthEdit; }
    template <typename Panel>
    static auto &screwLengthLabel(Panel &p) { return p.screwLengthLabel; }
};
