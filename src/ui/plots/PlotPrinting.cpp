#include "ui/plots/PlotPrinting.h"

#include "ui/plots/QcpInclude.h"

#include <QPainter>
#include <QPicture>
#include <QPrinter>

#include <algorithm>

bool paintPlotPage(QCustomPlot *plot, QPrinter *printer)
{
    if (!plot || !printer)
        return false;
    const int plotWidth = std::max(1, plot->width());
    const int plotHeight = std::max(1, plot->height());
    // The plot recorded as vectors at the screen's size: played back on the page, a picture keeps
    // its fonts' size relative to its drawing at any resolution of the device, the print preview's
    // included (whose pages keep the resolution they were begun with: changing the printer's
    // resolution while it paints left the plot a thumbnail in a corner of the preview).
    QPicture picture;
    {
        QCPPainter recorder;
        if (!recorder.begin(&picture))
            return false;
        recorder.setMode(QCPPainter::pmVectorized);
        recorder.setMode(QCPPainter::pmNoCaching);
        plot->toPainter(&recorder, plotWidth, plotHeight);
        recorder.end();
    }
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const QRect page = painter.viewport();
    // A picture is played back scaled from its own resolution to the device's.
    const double played = double(printer->logicalDpiX()) / std::max(1, picture.logicalDpiX());
    const double playedHeight = double(printer->logicalDpiY()) / std::max(1, picture.logicalDpiY());
    const double scale =
        std::min(double(page.width()) / (played * plotWidth), double(page.height()) / (playedHeight * plotHeight));
    painter.translate((page.width() - scale * played * plotWidth) / 2.0, 0.0);
    painter.scale(scale, scale);
    painter.drawPicture(0, 0, picture);
    return painter.end();
}
