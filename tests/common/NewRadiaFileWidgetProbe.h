/*
 * Opens the controls of a calibration panel to tests, grouped as the panel names them: a deuterium
 * set, a tungsten set, and the controls shared by the whole panel. Each accessor is a stateless
 * static template that returns a reference to the member of the panel passed in. A test therefore
 * sees the panel's present state at each use and must keep the panel alive while it holds a
 * reference.
 */
#pragma once

#include "ui/calibration/NewRadiaFileWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct NewRadiaFileWidgetProbe
{
    template <typename Panel>
    static auto &deuteriumGroup(Panel &p) { return p.deuteriumGroup; }
    template <typename Panel>
    static auto &deuteriumBrightButton(Panel &p) { return p.deuteriumBrightButton; }
    template <typename Panel>
    static auto &deuteriumDarkButton(Panel &p) { return p.deuteriumDarkButton; }
    template <typename Panel>
    static auto &deuteriumPathEdit(Panel &p) { return p.deuteriumPathEdit; }
    template <typename Panel>
    static auto &deuteriumImportButton(Panel &p) { return p.deuteriumImportButton; }
    template <typename Panel>
    static auto &tungstenGroup(Panel &p) { return p.tungstenGroup; }
    template <typename Panel>
    static auto &delaySpin(Panel &p) { return p.delaySpin; }
    // Separate from statusLabel below; a test that checks a message has to pick the label it is
    // written to.
    template <typename Panel>
    static auto &tungstenStatusLabel(Panel &p) { return p.tungstenStatusLabel; }
    template <typename Panel>
    static auto &tungstenBrightButton(Panel &p) { return p.tungstenBrightButton; }
    template <typename Panel>
    static auto &tungstenDarkButton(Panel &p) { return p.tungstenDarkButton; }
    template <typename Panel>
    static auto &tungstenPathEdit(Panel &p) { return p.tungstenPathEdit; }
    template <typename Panel>
    static auto &tungstenImportButton(Panel &p) { return p.tungstenImportButton; }
    template <typename Panel>
    static auto &areaEdit(Panel &p) { return p.areaEdit; }
    template <typename Panel>
    static auto &calibrateButton(Panel &p) { return p.calibrateButton; }
    template <typename Panel>
    static auto &statusLabel(Panel &p) { return p.statusLabel; }
    template <typename Panel>
    static auto &calibrationCombo(Panel &p) { return p.calibrationCombo; }
    // This and importButton carry no lamp prefix; the lamps' own import buttons have accessors of
    // their own above.
    template <typename Panel>
    static auto &deleteButton(Panel &p) { return p.deleteButton; }
    template <typename Panel>
    static auto &importButton(Panel &p) { return p.importButton; }
};
