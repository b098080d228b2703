/*
 * Hands a test the controls that a time-series panel keeps as members. Each accessor is a static
 * template that names one member of the panel it is given and returns it by reference, so the test
 * works on the panel's own member and the probe holds no state. The panel has to grant this struct
 * access to any of these members that are not public.
 */
#pragma once

#include "ui/timeseries/TimeSeriesSettingPanel.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct TimeSeriesSettingPanelProbe
{
    // The member name is looked up only when a test calls the accessor, so renaming a control in
    // the panel breaks the build only for tests that use it.
    template <typename Panel>
    static auto &recordSwitch(Panel &p) { return p.recordSwitch; }
    template <typename Panel>
    static auto &dataTypeGroup(Panel &p) { return p.dataTypeGroup; }
    template <typename Panel>
    static auto &rawRadio(Panel &p) { return p.rawRadio; }
    template <typename Panel>
    static auto &darkSubtractedRadio(Panel &p) { return p.darkSubtractedRadio; }
    template <typename Panel>
    static auto &processedRadio(Panel &p) { return p.processedRadio; }
    template <typename Panel>
    static auto &singleRadio(Panel &p) { return p.singleRadio; }
    template <typename Panel>
    static auto &rangeRadio(Panel &p) { return p.rangeRadio; }
    template <typename Panel>
    static auto &startSpin(Panel &p) { return p.startSpin; }
    template <typename Panel>
    static auto &endSpin(Panel &p) { return p.endSpin; }
    template <typename Panel>
    static auto &addButton(Panel &p) { return p.addButton; }
    template <typename Panel>
    static auto &wavelengthList(Panel &p) { return p.wavelengthList; }
    template <typename Panel>
    static auto &temperatureSwitch(Panel &p) { return p.temperatureSwitch; }
    template <typename Panel>
    static auto &temperatureLabel(Panel &p) { return p.temperatureLabel; }
    template <typename Panel>
    static auto &checkButton(Panel &p) { return p.checkButton; }
    template <typename Panel>
    static auto &clearBufferButton(Panel &p) { return p.clearBufferButton; }
    template <typename Panel>
    static auto &exportButton(Panel &p) { return p.exportButton; }
};
