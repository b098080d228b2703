#pragma once

#include "ui/acquisition/DarkCalibrateDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct DarkCalibrateDialogProbe
{
    template <typename Panel>
    static auto &minimumEdit(Panel &p) { return p.minimumEdit; }
    template <typename Panel>
    static auto &maximumEdit(Panel &p) { return p.maximumEdit; }
    template <typename Panel>
    static auto &stepsEdit(Panel &p) { return p.stepsEdit; }
    template <typename Panel>
    static auto &framesEdit(Panel &p) { return p.framesEdit; }
    template <typename Panel>
    static auto &okButton(Panel &p) { return p.okButton; }
    template <typename Panel>
    static auto &cancelButton(Panel &p) { return p.cancelButton; }
    template <typename Panel>
    static auto &progressBar(Panel &p) { return p.progressBar; }
};
