#pragma once

#include "ui/filters/FilterDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves (made first when the dialog has not made them yet).
struct FilterDialogProbe
{
    template <typename Panel>
    static auto &buttonBox(Panel &p)
    {
        p.ensureControls();
        return p.buttonBox;
    }
    template <typename Panel>
    static auto &kalmanBox(Panel &p)
    {
        p.ensureControls();
        return p.kalmanBox;
    }
    template <typename Panel>
    static auto &dforgBox(Panel &p)
    {
        p.ensureControls();
        return p.dforgBox;
    }
    template <typename Panel>
    static auto &scatterBox(Panel &p)
    {
        p.ensureControls();
        return p.scatterBox;
    }
    template <typename Panel>
    static auto &qEdit(Panel &p)
    {
        p.ensureControls();
        return p.qEdit;
    }
    template <typename Panel>
    static auto &rEdit(Panel &p)
    {
        p.ensureControls();
        return p.rEdit;
    }
    template <typename Panel>
    static auto &nEdit(Panel &p)
    {
        p.ensureControls();
        return p.nEdit;
    }
    template <typename Panel>
    static auto &wgEdit(Panel &p)
    {
        p.ensureControls();
        return p.wgEdit;
    }
    template <typename Panel>
    static auto &framesEdit(Panel &p)
    {
        p.ensureControls();
        return p.framesEdit;
    }
    template <typename Panel>
    static auto &resetButton(Panel &p)
    {
        p.ensureControls();
        return p.resetButton;
    }
};
