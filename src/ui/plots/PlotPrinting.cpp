#include "ui/plots/PlotPrinting.h"

#include <QPrinter>
#include <qcustomplot.h>

#include <algorithm>

bool paintPlotPage(QCustomPlot *plot, QPrinter *printer)
{
    if (!plot || !printer)
        return false;
    const int plotWidth = std::max(1, plot->width());
    const int plotHeight = std::max(1, plot->height());
    // Fonts are sized by the resolution of the device painted on: at a printer's own resolution,
    // scaled down to the page, they would come out many times too large.
    const int resolution = printer->resolution();
    printer->setResolution(std::max(1, plot->logicalDpiX()));
    QCPPainter painter;
    bool painted = false;
    if (painter.begin(printer)) {
        const QRect page = painter.viewport();
        const double scale = std::min(double(page.width()) / plotWidth, double(page.height()) / plotHeight);
        painter.translate((page.width() - scale * plotWidth) / 2.0, 0.0);
        painter.scale(scale, scale);
        // Vector output: the axis titles and tick labels reach the page as text, not as pixels.
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        plot->toPainter(&painter, plotWidth, plotHeight);
        painted = painter.end();
    }
    printer->setResolution(resolution);
    return painted;
}
