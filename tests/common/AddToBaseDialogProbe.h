/*
 * Hands a test direct references to the dialog's member controls, so it can fill in fields, press
 * buttons and read the peak table and plot. The probe holds no state, and its references are
 * usable only while the dialog lives. Language access rules still apply: a member that is not
 * public can be reached only if the dialog's class makes this struct a friend.
 */
#pragma once

#include "ui/library/AddToBaseDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct AddToBaseDialogProbe
{
    // The panel type is deduced from the argument, and the body is compiled for that type only
    // when a test calls it. Renaming a member therefore breaks the tests that use its accessor,
    // not the mere inclusion of this header.
    template <typename Panel>
    static auto &nameEdit(Panel &p) { return p.nameEdit; }
    template <typename Panel>
    static auto &chemicalNameEdit(Panel &p) { return p.chemicalNameEdit; }
    template <typename Panel>
    static auto &casNumberEdit(Panel &p) { return p.casNumberEdit; }
    template <typename Panel>
    static auto &formulaEdit(Panel &p) { return p.formulaEdit; }
    template <typename Panel>
    static auto &laserLevelEdit(Panel &p) { return p.laserLevelEdit; }
    template <typename Panel>
    static auto &weightEdit(Panel &p) { return p.weightEdit; }
    template <typename Panel>
    static auto &integrationTimeEdit(Panel &p) { return p.integrationTimeEdit; }
    template <typename Panel>
    static auto &categoryCombo(Panel &p) { return p.categoryCombo; }
    template <typename Panel>
    static auto &buttonBox(Panel &p) { return p.buttonBox; }
    template <typename Panel>
    static auto &plot(Panel &p) { return p.plot; }
    template <typename Panel>
    static auto &deletePeaksButton(Panel &p) { return p.deletePeaksButton; }
    template <typename Panel>
    static auto &keepPeaksButton(Panel &p) { return p.keepPeaksButton; }
    // The result refers to the member itself, so assigning to it changes the dialog's own member.
    template <typename Panel>
    static auto &peakTable(Panel &p) { return p.peakTable; }
    template <typename Panel>
    static auto &newCategoryButton(Panel &p) { return p.newCategoryButton; }
    template <typename Panel>
    static auto &testConditionEdit(Panel &p) { return p.testConditionEdit; }
    template <typename Panel>
    static auto &ramanPropertyEdit(Panel &p) { return p.ramanPropertyEdit; }
    template <typename Panel>
    static auto &flammableCombo(Panel &p) { return p.flammableCombo; }
    template <typename Panel>
    static auto &photobleachingCombo(Panel &p) { return p.photobleachingCombo; }
    template <typename Panel>
    static auto &laserLevelLabel(Panel &p) { return p.laserLevelLabel; }
    template <typename Panel>
    static auto &ramanPropertyLabel(Panel &p) { return p.ramanPropertyLabel; }
};
