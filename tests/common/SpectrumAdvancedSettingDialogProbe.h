/*
 * Hands tests references to the controls held by a settings panel, so that they can read and
 * operate them directly. Each accessor is a template over the panel type, so its member is looked
 * up only when a test calls that accessor; renaming a member breaks just the tests that use it.
 * Nothing is stored or copied here: a returned reference is good only as long as the panel lives.
 */
#pragma once

#include "ui/devices/SpectrumAdvancedSettingDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct SpectrumAdvancedSettingDialogProbe
{
    // Panel is deduced from the argument, so calls need no template argument. The auto & return
    // gives the member with its own type, which this header never has to name; a const panel gives
    // a reference to const.
    template <typename Panel>
    static auto &autobasingRadios(Panel &p) { return p.autobasingRadios; }
    template <typename Panel>
    static auto &stretchRadios(Panel &p) { return p.stretchRadios; }
    template <typename Panel>
    static auto &boxcarRadios(Panel &p) { return p.boxcarRadios; }
    template <typename Panel>
    static auto &analogGainRadios(Panel &p) { return p.analogGainRadios; }
    template <typename Panel>
    static auto &balanceGainRadios(Panel &p) { return p.balanceGainRadios; }
    // A check box and its spin box are fetched by separate calls, and nothing here keeps the two
    // in step.
    template <typename Panel>
    static auto &oddCheck(Panel &p) { return p.oddCheck; }
    template <typename Panel>
    static auto &oddSpin(Panel &p) { return p.oddSpin; }
    template <typename Panel>
    static auto &evenCheck(Panel &p) { return p.evenCheck; }
    template <typename Panel>
    static auto &evenSpin(Panel &p) { return p.evenSpin; }
    template <typename Panel>
    static auto &ttlRadio(Panel &p) { return p.ttlRadio; }
    template <typename Panel>
    static auto &rs232Radio(Panel &p) { return p.rs232Radio; }
    template <typename Panel>
    static auto &portCombo(Panel &p) { return p.portCombo; }
    template <typename Panel>
    static auto &baudCombo(Panel &p) { return p.baudCombo; }
    template <typename Panel>
    static auto &leftMaskCheck(Panel &p) { return p.leftMaskCheck; }
    template <typename Panel>
    static auto &leftMaskSpin(Panel &p) { return p.leftMaskSpin; }
    template <typename Panel>
    static auto &rightMaskCheck(Panel &p) { return p.rightMaskCheck; }
    template <typename Panel>
    static auto &rightMaskSpin(Panel &p) { return p.rightMaskSpin; }
    template <typename Panel>
    static auto &laserOnRadio(Panel &p) { return p.laserOnRadio; }
    template <typename Panel>
    static auto &laserOffRadio(Panel &p) { return p.laserOffRadio; }
    template <typename Panel>
    static auto &laserClockSpin(Panel &p) { return p.laserClockSpin; }
    template <typename Panel>
    static auto &slidingRadio(Panel &p) { return p.slidingRadio; }
    template <typename Panel>
    static auto &resamplingRadio(Panel &p) { return p.resamplingRadio; }
    template <typename Panel>
    static auto &pixelBinningCombo(Panel &p) { return p.pixelBinningCombo; }
    template <typename Panel>
    static auto &timeBinningCombo(Panel &p) { return p.timeBinningCombo; }
    // If the member is a pointer, the reference is to the pointer itself, so assigning to it would
    // change the panel's member and not the control.
    template <typename Panel>
    static auto &clockLabel(Panel &p) { return p.clockLabel; }
    template <typename Panel>
    static auto &readClockButton(Panel &p) { return p.readClockButton; }
    template <typename Panel>
    static auto &setClockButton(Panel &p) { return p.setClockButton; }
    template <typename Panel>
    static auto &hardwareSubDarkCheck(Panel &p) { return p.hardwareSubDarkCheck; }
    template <typename Panel>
    static auto &adjacentCellCheck(Panel &p) { return p.adjacentCellCheck; }
    template <typename Panel>
    static auto &floatDataCheck(Panel &p) { return p.floatDataCheck; }
    template <typename Panel>
    static auto &lowpassCheck(Panel &p) { return p.lowpassCheck; }
    // Fetching a button does not press it; the test has to click it through the reference.
    template <typename Panel>
    static auto &readButton(Panel &p) { return p.readButton; }
    template <typename Panel>
    static auto &applyButton(Panel &p) { return p.applyButton; }
    template <typename Panel>
    static auto &okButton(Panel &p) { return p.okButton; }
    template <typename Panel>
    static auto &cancelButton(Panel &p) { return p.cancelButton; }
};
