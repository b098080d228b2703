#pragma once

#include "ui/calibration/LightCalibrateDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct LightCalibrateDialogProbe
{
    template <typename Panel>
    static auto &timeEdit(Panel &p) { return p.timeEdit; }
    template <typename Panel>
    static auto &progressBar(Panel &p) { return p.progressBar; }
    template <typename Panel>
    static auto &importButton(Panel &p) { return p.importButton; }
    template <typename Panel>
    static auto &acquireButton(Panel &p) { return p.acquireButton; }
    template <typename Panel>
    static auto &okButton(Panel &p) { return p.okButton; }
    template <typename Panel>
    static auto &cancelButton(Panel &p) { return p.cancelButton; }
};
