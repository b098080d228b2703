#pragma once

#include "ui/colour/colorWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct colorWidgetProbe
{
    template <typename Panel>
    static auto &scrollArea(Panel &p) { return p.scrollArea; }
    template <typename Panel>
    static auto &nameLabel(Panel &p) { return p.nameLabel; }
    template <typename Panel>
    static auto &saveBox(Panel &p) { return p.saveBox; }
    template <typename Panel>
    static auto &computeBox(Panel &p) { return p.computeBox; }
    template <typename Panel>
    static auto &observerCombo(Panel &p) { return p.observerCombo; }
    template <typename Panel>
    static auto &illuminantCombo(Panel &p) { return p.illuminantCombo; }
    template <typename Panel>
    static auto &tripleLabels(Panel &p) { return p.tripleLabels; }
    template <typename Panel>
    static auto &cctLabel(Panel &p) { return p.cctLabel; }
    template <typename Panel>
    static auto &dominantWavelengthLabel(Panel &p) { return p.dominantWavelengthLabel; }
    template <typename Panel>
    static auto &solarLabel(Panel &p) { return p.solarLabel; }
    template <typename Panel>
    static auto &nirLabel(Panel &p) { return p.nirLabel; }
    template <typename Panel>
    static auto &diagram(Panel &p) { return p.diagram; }
};
