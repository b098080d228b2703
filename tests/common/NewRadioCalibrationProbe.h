/*
 * Lets a test work the controls of a two-lamp calibration panel directly. The accessors for lamp1
 * and lamp2 mirror each other, so the same test steps can be written for either lamp by changing
 * the prefix. They hold no state and return references into the panel the caller passes, which
 * must outlive them.
 */
#pragma once

#include "ui/calibration/NewRadioCalibration.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct NewRadioCalibrationProbe
{
    // The return type is deduced from the member with a reference kept, so if the member is a
    // pointer, the test receives the panel's own pointer and not a copy of it.
    template <typename Panel>
    static auto &downloadButton(Panel &p) { return p.downloadButton; }
    template <typename Panel>
    static auto &lamp1Group(Panel &p) { return p.lamp1Group; }
    template <typename Panel>
    static auto &lamp1PathEdit(Panel &p) { return p.lamp1PathEdit; }
    template <typename Panel>
    static auto &lamp1ImportButton(Panel &p) { return p.lamp1ImportButton; }
    template <typename Panel>
    static auto &lamp1LightButton(Panel &p) { return p.lamp1LightButton; }
    template <typename Panel>
    static auto &lamp1DarkButton(Panel &p) { return p.lamp1DarkButton; }
    template <typename Panel>
    static auto &lamp2Group(Panel &p) { return p.lamp2Group; }
    template <typename Panel>
    static auto &lamp2PathEdit(Panel &p) { return p.lamp2PathEdit; }
    template <typename Panel>
    static auto &lamp2ImportButton(Panel &p) { return p.lamp2ImportButton; }
    template <typename Panel>
    static auto &lamp2LightButton(Panel &p) { return p.lamp2LightButton; }
    template <typename Panel>
    static auto &lamp2DarkButton(Panel &p) { return p.lamp2DarkButton; }
    template <typename Panel>
    static auto &generateButton(Panel &p) { return p.generateButton; }
    template <typename Panel>
    static auto &importStateLabel(Panel &p) { return p.importStateLabel; }
    template <typename Panel>
    static auto &calibrationList(Panel &p) { return p.calibrationList; }
    template <typename Panel>
    static auto &deleteButton(Panel &p) { return p.deleteButton; }
    template <typename Panel>
    static auto &importButton(Panel &p) { return p.importButton; }
};
