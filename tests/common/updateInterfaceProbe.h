#pragma once

#include "ui/devices/updateInterface.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct updateInterfaceProbe
{
    template <typename Panel>
    static auto &deviceCombo(Panel &p) { return p.deviceCombo; }
    template <typename Panel>
    static auto &pathLabel(Panel &p) { return p.pathLabel; }
    template <typename Panel>
    static auto &importButton(Panel &p) { return p.importButton; }
    template <typename Panel>
    static auto &writeButton(Panel &p) { return p.writeButton; }
    template <typename Panel>
    static auto &cancelButton(Panel &p) { return p.cancelButton; }
};
