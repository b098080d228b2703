/*
 * Gives tests references to the camera settings panel's own controls, so they can enter values and
 * read back what the panel shows. Nothing is stored here, and a reference must not be used after
 * its panel is destroyed.
 */
#pragma once

#include "ui/imaging/CameraSettingsWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct CameraSettingsWidgetProbe
{
    // A const panel yields a const reference, which lets a test read the member but not replace
    // it.
    template <typename Panel>
    static auto &exposureBox(Panel &p) { return p.exposureBox; }
    template <typename Panel>
    static auto &exposureEdit(Panel &p) { return p.exposureEdit; }
    template <typename Panel>
    static auto &whiteBalanceBox(Panel &p) { return p.whiteBalanceBox; }
    template <typename Panel>
    static auto &whiteBalanceEdit(Panel &p) { return p.whiteBalanceEdit; }
    template <typename Panel>
    static auto &temperatureEdit(Panel &p) { return p.temperatureEdit; }
    template <typename Panel>
    static auto &tintEdit(Panel &p) { return p.tintEdit; }
    template <typename Panel>
    static auto &hueEdit(Panel &p) { return p.hueEdit; }
    template <typename Panel>
    static auto &brightnessEdit(Panel &p) { return p.brightnessEdit; }
    template <typename Panel>
    static auto &contrastEdit(Panel &p) { return p.contrastEdit; }
};
