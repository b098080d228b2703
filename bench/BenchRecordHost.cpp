/*
 * Clears the plot's items, or does nothing while no plot is set.
 */
#include "BenchRecordHost.h"

#include "ui/plots/QcpInclude.h"

void BenchRecordHost::resetCurrentPlotItems()
{
    if (plot)
        plot->clearItems();
}
