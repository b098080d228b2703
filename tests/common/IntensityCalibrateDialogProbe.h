#pragma once

#include "ui/calibration/IntensityCalibrateDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct IntensityCalibrateDialogProbe
{
    template <typename Panel>
    static auto &deviceLabel(Panel &p) { return p.deviceLabel; }
    template <typename Panel>
    static auto &mediumLabel(Panel &p) { return p.mediumLabel; }
    template <typename Panel>
    static auto &okButton(Panel &p) { return p.okButton; }
    template <typename Panel>
    static auto &importButton(Panel &p) { return p.importButton; }
    template <typename Panel>
    static auto &cancelButton(Panel &p) { return p.cancelButton; }
};
