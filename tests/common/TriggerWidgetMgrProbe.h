#pragma once

#include "ui/accessories/trigger/TriggerWidgetMgr.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct TriggerWidgetMgrProbe
{
    template <typename Panel>
    static auto &scanButton(Panel &p) { return p.scanButton; }
    template <typename Panel>
    static auto &boardTabs(Panel &p) { return p.boardTabs; }
    template <typename Panel>
    static auto &messageLabel(Panel &p) { return p.messageLabel; }
};
