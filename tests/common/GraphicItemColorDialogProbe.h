#pragma once

#include "ui/plots/GraphicItemColorDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct GraphicItemColorDialogProbe
{
    template <typename Panel>
    static auto &table(Panel &p) { return p.table; }
    template <typename Panel>
    static auto &saveButton(Panel &p) { return p.saveButton; }
    template <typename Panel>
    static auto &cancelButton(Panel &p) { return p.cancelButton; }
};
