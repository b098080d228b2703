#pragma once

#include "ChildWidget.h"

#include "ui/plots/QcpInclude.h"

// The plot inside a plot panel or page, found by its object name as an operator's script finds
// it; a panel without one fails the test.
inline QCustomPlot *plotOf(const QObject &panel)
{
    return childNamed<QCustomPlot>(panel, "customPlot");
}
