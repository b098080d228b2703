/*
 * Opens a microscope panel's groups, move buttons, scan inputs and progress bar to a test by
 * returning references to the members themselves. The return type is deduced, so this header need
 * not name the widget classes, and a changed member type passes straight through. A member that is
 * a pointer comes back as a reference to that pointer, so it follows a later reassignment, and the
 * test must not use it before the panel has set it.
 */
#pragma once

#include "ui/imaging/MicroscopeWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct MicroscopeWidgetProbe
{
    template <typename Panel>
    static auto &cameraGroup(Panel &p) { return p.cameraGroup; }
    // A member of its own beside cameraGroup; a test has to pick the one it means, as neither
    // accessor falls back to the other.
    template <typename Panel>
    static auto &placedCameraGroup(Panel &p) { return p.placedCameraGroup; }
    template <typename Panel>
    static auto &scanGroup(Panel &p) { return p.scanGroup; }
    template <typename Panel>
    static auto &stageGroup(Panel &p) { return p.stageGroup; }
    template <typename Panel>
    static auto &scanButton(Panel &p) { return p.scanButton; }
    template <typename Panel>
    static auto &leftButton(Panel &p) { return p.leftButton; }
    template <typename Panel>
    static auto &rightButton(Panel &p) { return p.rightButton; }
    template <typename Panel>
    static auto &frontButton(Panel &p) { return p.frontButton; }
    template <typename Panel>
    static auto &backButton(Panel &p) { return p.backButton; }
    template <typename Panel>
    static auto &upButton(Panel &p) { return p.upButton; }
    template <typename Panel>
    static auto &downButton(Panel &p) { return p.downButton; }
    template <typename Panel>
    static auto &countXEdit(Panel &p) { return p.countXEdit; }
    template <typename Panel>
    static auto &countYEdit(Panel &p) { return p.countYEdit; }
    template <typename Panel>
    static auto &areaXEdit(Panel &p) { return p.areaXEdit; }
    template <typename Panel>
    static auto &areaYEdit(Panel &p) { return p.areaYEdit; }
    template <typename Panel>
    static auto &progressBar(Panel &p) { return p.progressBar; }
    template <typename Panel>
    static auto &fixedRadio(Panel &p) { return p.fixedRadio; }
    template <typename Panel>
    static auto &continuousRadio(Panel &p) { return p.continuousRadio; }
    template <typename Panel>
    static auto &distanceEdit(Panel &p) { return p.distanceEdit; }
};
