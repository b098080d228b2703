/*
 * Gives test code direct references to the fields, buttons, plot and table of a dialog panel, so a
 * test can fill in and read them itself. The functions are static and stateless: the caller passes
 * the panel and gets back the member itself, not a copy. Nothing is created or checked on the way,
 * so a reference is good only as long as the panel lives.
 */
#pragma once

#include "ui/library/ModifyBaseDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct ModifyBaseDialogProbe
{
    // The member name depends on Panel, so the compiler looks it up only when a test calls the
    // accessor; renaming a member breaks the tests that use it, not this header.
    template <typename Panel>
    static auto &nameEdit(Panel &p) { return p.nameEdit; }
    template <typename Panel>
    static auto &categoryCombo(Panel &p) { return p.categoryCombo; }
    template <typename Panel>
    static auto &chemicalNameEdit(Panel &p) { return p.chemicalNameEdit; }
    template <typename Panel>
    static auto &integrationTimeEdit(Panel &p) { return p.integrationTimeEdit; }
    template <typename Panel>
    static auto &casNumberEdit(Panel &p) { return p.casNumberEdit; }
    template <typename Panel>
    static auto &laserLevelEdit(Panel &p) { return p.laserLevelEdit; }
    template <typename Panel>
    static auto &inchiKeyEdit(Panel &p) { return p.inchiKeyEdit; }
    template <typename Panel>
    static auto &formulaEdit(Panel &p) { return p.formulaEdit; }
    template <typename Panel>
    static auto &providerEdit(Panel &p) { return p.providerEdit; }
    template <typename Panel>
    static auto &weightEdit(Panel &p) { return p.weightEdit; }
    template <typename Panel>
    static auto &remarkEdit(Panel &p) { return p.remarkEdit; }
    template <typename Panel>
    static auto &plot(Panel &p) { return p.plot; }
    template <typename Panel>
    static auto &peakTable(Panel &p) { return p.peakTable; }
    template <typename Panel>
    static auto &snrEdit(Panel &p) { return p.snrEdit; }
    template <typename Panel>
    static auto &detectButton(Panel &p) { return p.detectButton; }
    template <typename Panel>
    static auto &deleteButton(Panel &p) { return p.deleteButton; }
    template <typename Panel>
    static auto &buttonBox(Panel &p) { return p.buttonBox; }
};
