/*
 * Gives a test the controls of a colour panel that may build them late. Apart from the scroll
 * area, each accessor first has the panel make its controls and then returns the member by
 * reference. Reading a control through this probe can therefore change the panel's state.
 */
#pragma once

#include "ui/colour/colorWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves (made first when the panel has not made them yet).
struct colorWidgetProbe
{
    // Does not call ensureControls(), so a test can look at this member without causing the other
    // controls to be made.
    template <typename Panel>
    static auto &scrollArea(Panel &p) { return p.scrollArea; }
    template <typename Panel>
    static auto &nameLabel(Panel &p)
    {
        // Must come before the member is read, or a test could get a control that is not there
        // yet. It runs on every access, so ensureControls() has to tolerate repeated calls.
        p.ensureControls();
        return p.nameLabel;
    }
    template <typename Panel>
    static auto &saveBox(Panel &p)
    {
        p.ensureControls();
        return p.saveBox;
    }
    template <typename Panel>
    static auto &computeBox(Panel &p)
    {
        p.ensureControls();
        return p.computeBox;
    }
    template <typename Panel>
    static auto &observerCombo(Panel &p)
    {
        p.ensureControls();
        return p.observerCombo;
    }
    template <typename Panel>
    static auto &illuminantCombo(Panel &p)
    {
        p.ensureControls();
        return p.illuminantCombo;
    }
    template <typename Panel>
    static auto &tripleLabels(Panel &p)
    {
        p.ensureControls();
        return p.tripleLabels;
    }
    template <typename Panel>
    static auto &cctLabel(Panel &p)
    {
        p.ensureControls();
        return p.cctLabel;
    }
    template <typename Panel>
    static auto &dominantWavelengthLabel(Panel &p)
    {
        p.ensureControls();
        return p.dominantWavelengthLabel;
    }
    template <typename Panel>
    static auto &solarLabel(Panel &p)
    {
        p.ensureControls();
        return p.solarLabel;
    }
    template <typename Panel>
    static auto &nirLabel(Panel &p)
    {
        p.ensureControls();
        return p.nirLabel;
    }
    template <typename Panel>
    static auto &diagram(Panel &p)
    {
        p.ensureControls();
        return p.diagram;
    }
};
