#pragma once

#include "ui/imaging/PanoramaCamera.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct PanoramaCameraProbe
{
    template <typename Panel>
    static auto &xSizeEdit(Panel &p) { return p.xSizeEdit; }
    template <typename Panel>
    static auto &ySizeEdit(Panel &p) { return p.ySizeEdit; }
    template <typename Panel>
    static auto &okButton(Panel &p) { return p.okButton; }
    template <typename Panel>
    static auto &cancelButton(Panel &p) { return p.cancelButton; }
};
