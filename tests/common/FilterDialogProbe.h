#pragma once

#include "ui/filters/FilterDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct FilterDialogProbe
{
    template <typename Panel>
    static auto &buttonBox(Panel &p) { return p.buttonBox; }
    template <typename Panel>
    static auto &kalmanBox(Panel &p) { return p.kalmanBox; }
    template <typename Panel>
    static auto &dforgBox(Panel &p) { return p.dforgBox; }
    template <typename Panel>
    static auto &scatterBox(Panel &p) { return p.scatterBox; }
    template <typename Panel>
    static auto &qEdit(Panel &p) { return p.qEdit; }
    template <typename Panel>
    static auto &rEdit(Panel &p) { return p.rEdit; }
    template <typename Panel>
    static auto &nEdit(Panel &p) { return p.nEdit; }
    template <typename Panel>
    static auto &wgEdit(Panel &p) { return p.wgEdit; }
    template <typename Panel>
    static auto &framesEdit(Panel &p) { return p.framesEdit; }
    template <typename Panel>
    static auto &resetButton(Panel &p) { return p.resetButton; }
};
