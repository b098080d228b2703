#pragma once

#include "ui/tables/PeakDetWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct PeakDetWidgetProbe
{
    template <typename Panel>
    static auto &snrSpin(Panel &p) { return p.snrSpin; }
    template <typename Panel>
    static auto &buttonBox(Panel &p) { return p.buttonBox; }
    template <typename Panel>
    static auto &resetButton(Panel &p) { return p.resetButton; }
    template <typename Panel>
    static auto &previewButton(Panel &p) { return p.previewButton; }
    template <typename Panel>
    static auto &exportButton(Panel &p) { return p.exportButton; }
    template <typename Panel>
    static auto &table(Panel &p) { return p.table; }
};
