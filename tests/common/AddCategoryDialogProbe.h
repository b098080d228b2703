#pragma once

#include "ui/library/AddCategoryDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct AddCategoryDialogProbe
{
    template <typename Panel>
    static auto &nameEdit(Panel &p) { return p.nameEdit; }
    template <typename Panel>
    static auto &descriptionEdit(Panel &p) { return p.descriptionEdit; }
    template <typename Panel>
    static auto &table(Panel &p) { return p.table; }
    template <typename Panel>
    static auto &addButton(Panel &p) { return p.addButton; }
    template <typename Panel>
    static auto &deleteButton(Panel &p) { return p.deleteButton; }
    template <typename Panel>
    static auto &closeButton(Panel &p) { return p.closeButton; }
    template <typename Panel>
    static auto &buttonBox(Panel &p) { return p.buttonBox; }
};
