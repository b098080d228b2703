#pragma once

#include "ui/accessories/trigger/ChannelItem.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct ChannelItemProbe
{
    template <typename Panel>
    static auto &secondsBox(Panel &p) { return p.secondsBox; }
    template <typename Panel>
    static auto &millisecondsBox(Panel &p) { return p.millisecondsBox; }
    template <typename Panel>
    static auto &microsecondsBox(Panel &p) { return p.microsecondsBox; }
    template <typename Panel>
    static auto &tenNanosecondsBox(Panel &p) { return p.tenNanosecondsBox; }
    template <typename Panel>
    static auto &inheritCombo(Panel &p) { return p.inheritCombo; }
};
