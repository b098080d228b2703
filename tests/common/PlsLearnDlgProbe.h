#pragma once

#include "ui/quantitative/PlsLearnDlg.h"

// What a test reaches inside the dialog that the program reaches only through its own controls:
// the rows, each with its widgets.
struct PlsLearnDlgProbe
{
    template <typename Dialog>
    static const auto &learnRows(const Dialog &d) { return d.rows; }
};
