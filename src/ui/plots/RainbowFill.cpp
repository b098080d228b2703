/*
 * Paints the area under a plot's curves in spectral colours by turning wavelengths into pixel
 * positions through each curve's own key axis.
 */
#include "ui/plots/RainbowFill.h"

#include "ui/plots/QcpInclude.h"

QLinearGradient rainbowGradient(double pixelAt380, double pixelAt780)
{
    QLinearGradient gradient(QPointF(pixelAt380, 0), QPointF(pixelAt780, 0));
    gradient.setColorAt(0, QColor(128, 0, 128));
    // A stop's position is (nm - 380) / 400, so blue at 0.1375 is 435 nm and green at 0.3 is 500
    // nm.
    gradient.setColorAt(0.1375, QColor(0, 0, 255));
    gradient.setColorAt(0.25, QColor(0, 128, 255));
    gradient.setColorAt(0.275, QColor(0, 255, 255));
    gradient.setColorAt(0.3, QColor(0, 255, 0));
    gradient.setColorAt(0.5075, QColor(255, 255, 0));
    gradient.setColorAt(0.55, QColor(255, 128, 0));
    gradient.setColorAt(0.625, QColor(255, 0, 0));
    gradient.setColorAt(1, QColor(128, 0, 0));
    return gradient;
}

void applyRainbowFill(QCustomPlot *plot)
{
    if (!plot)
        return;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        QCPAxis *axis = graph->keyAxis() ? graph->keyAxis() : plot->xAxis;
        // The gradient is fixed in pixels, so after a zoom, drag or resize the colours are
        // misplaced until this runs again.
        graph->setBrush(QBrush(rainbowGradient(axis->coordToPixel(380), axis->coordToPixel(780))));
        // An aliased edge is invisible under the antialiased curve and halves the fill's cost.
        graph->setAntialiasedFill(false);
    }
}
