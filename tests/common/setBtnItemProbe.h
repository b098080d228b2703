#pragma once

#include "ui/accessories/trigger/setBtnItem.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct setBtnItemProbe
{
    template <typename Panel>
    static auto &openButton(Panel &p) { return p.openButton; }
    template <typename Panel>
    static auto &setButton(Panel &p) { return p.setButton; }
    template <typename Panel>
    static auto &timingItems(Panel &p) { return p.timingItems; }
};
