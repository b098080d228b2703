#pragma once

#include <QLinearGradient>

class QCustomPlot;

// The colours of the visible spectrum as a horizontal gradient from the pixel
// of 380 nm (position 0, violet) to that of 780 nm (position 1, dark red);
// beyond its ends the end colours continue.
QLinearGradient rainbowGradient(double pixelAt380, double pixelAt780);

// Gives every curve of the plot the rainbow brush, its ends taken from the
// curve's x axis as it is laid out now. Does not replot.
void applyRainbowFill(QCustomPlot *plot);
