#pragma once

#include "ui/tables/PointTableWidget.h"

// What a test reaches inside the page that the program reaches only through its own showing:
// the controls, made at once when the page has not made them yet, and the plot panel it follows.
struct PointTableWidgetProbe
{
    template <typename Page>
    static void makeControls(Page &p) { p.ensureControls(); }
    template <typename Page>
    static bool controlsMade(const Page &p) { return p.table != nullptr; }
    // The plot panel whose axis switch the page follows.
    template <typename Page>
    static auto *axisPanel(Page &p) { return p.axisPanel; }
};
