#pragma once

#include "ui/quantitative/DialogSemiQuantitativePeak.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves and the rows'.
struct DialogSemiQuantitativePeakProbe
{
    template <typename Panel>
    static auto &insertButton(Panel &p) { return p.insertButton; }
    template <typename Panel>
    static auto &okButton(Panel &p) { return p.okButton; }
    template <typename Panel>
    static auto &cancelButton(Panel &p) { return p.cancelButton; }
    // The rows, each with its widgets.
    template <typename Panel>
    static const auto &peakRows(const Panel &p) { return p.rows; }
};
