/*
 * Opens a trigger panel's buttons, label, group and setting items to a test. The accessors only
 * pass on references to the panel's members, so they neither create a control nor change one.
 */
#pragma once

#include "ui/accessories/trigger/TriggerWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct TriggerWidgetProbe
{
    template <typename Panel>
    static auto &connectButton(Panel &p) { return p.connectButton; }
    template <typename Panel>
    static auto &serialLabel(Panel &p) { return p.serialLabel; }
    template <typename Panel>
    static auto &controlGroup(Panel &p) { return p.controlGroup; }
    template <typename Panel>
    static auto &signalOutputButton(Panel &p) { return p.signalOutputButton; }
    template <typename Panel>
    static auto &cycleItem(Panel &p) { return p.cycleItem; }
    template <typename Panel>
    static auto &highItem(Panel &p) { return p.highItem; }
    template <typename Panel>
    static auto &sourceSwitchItem(Panel &p) { return p.sourceSwitchItem; }
    // A reference rather than a copy, so a test that keeps it sees what the panel later does to
    // the member.
    template <typename Panel>
    static auto &timingItems(Panel &p) { return p.timingItems; }
    template <typename Panel>
    static auto &switchItems(Panel &p) { return p.switchItems; }
};
