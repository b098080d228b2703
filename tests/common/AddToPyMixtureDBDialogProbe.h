#pragma once

#include "ui/identification/AddToPyMixtureDBDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct AddToPyMixtureDBDialogProbe
{
    template <typename Panel>
    static auto &plot(Panel &p) { return p.plot; }
    template <typename Panel>
    static auto &featureTable(Panel &p) { return p.featureTable; }
    template <typename Panel>
    static auto &fitButton(Panel &p) { return p.fitButton; }
    template <typename Panel>
    static auto &storeButton(Panel &p) { return p.storeButton; }
    template <typename Panel>
    static auto &nameEdit(Panel &p) { return p.nameEdit; }
    template <typename Panel>
    static auto &spectrumGraph(Panel &p) { return p.spectrumGraph; }
    template <typename Panel>
    static auto &featureGraph(Panel &p) { return p.featureGraph; }
    template <typename Panel>
    static auto &contextMenu(Panel &p) { return p.contextMenu; }
    template <typename Panel>
    static auto &deleteAction(Panel &p) { return p.deleteAction; }
};
