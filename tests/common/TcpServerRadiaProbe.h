#pragma once

#include "ui/colour/TcpServerRadia.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct TcpServerRadiaProbe
{
    template <typename Panel>
    static auto &ipEdit(Panel &p) { return p.ipEdit; }
    template <typename Panel>
    static auto &portEdit(Panel &p) { return p.portEdit; }
    template <typename Panel>
    static auto &statusLabel(Panel &p) { return p.statusLabel; }
    template <typename Panel>
    static auto &connectButton(Panel &p) { return p.connectButton; }
};
