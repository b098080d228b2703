#include "BenchRecordHost.h"

#include <qcustomplot.h>

void BenchRecordHost::resetCurrentPlotItems()
{
    if (plot)
        plot->clearItems();
}
