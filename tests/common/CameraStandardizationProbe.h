#pragma once

#include "ui/imaging/CameraStandardization.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct CameraStandardizationProbe
{
    template <typename Panel>
    static auto &objectiveBox(Panel &p) { return p.objectiveBox; }
    template <typename Panel>
    static auto &lengthEdit(Panel &p) { return p.lengthEdit; }
    template <typename Panel>
    static auto &widthEdit(Panel &p) { return p.widthEdit; }
    template <typename Panel>
    static auto &okButton(Panel &p) { return p.okButton; }
    template <typename Panel>
    static auto &cancelButton(Panel &p) { return p.cancelButton; }
};
