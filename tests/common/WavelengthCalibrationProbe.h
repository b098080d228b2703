/*
 * Reaches the inputs, buttons, table, coefficient fields and device value labels of a wavelength
 * calibration panel for a test. All accessors work alike: the panel type is deduced from the
 * argument and the member comes back by reference.
 */
#pragma once

#include "ui/calibration/WavelengthCalibration.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct WavelengthCalibrationProbe
{
    template <typename Panel>
    static auto &thresholdEdit(Panel &p) { return p.thresholdEdit; }
    template <typename Panel>
    static auto &lampCombo(Panel &p) { return p.lampCombo; }
    template <typename Panel>
    static auto &measureButton(Panel &p) { return p.measureButton; }
    template <typename Panel>
    static auto &generateButton(Panel &p) { return p.generateButton; }
    template <typename Panel>
    static auto &calibrationGroup(Panel &p) { return p.calibrationGroup; }
    template <typename Panel>
    static auto &calibrationTable(Panel &p) { return p.calibrationTable; }
    // The whole member is returned, not one entry, so a test picks the entry itself and must keep
    // within the member's size.
    template <typename Panel>
    static auto &coefficientEdits(Panel &p) { return p.coefficientEdits; }
    template <typename Panel>
    static auto &deviceValueLabels(Panel &p) { return p.deviceValueLabels; }
    template <typename Panel>
    static auto &writeButton(Panel &p) { return p.writeButton; }
    template <typename Panel>
    static auto &readButton(Panel &p) { return p.readButton; }
};
