#pragma once

class QCustomPlot;
class QPrinter;

// Paints the plot as it is on screen onto one page of the printer, scaled to the page width (and
// to its height when the plot is the taller one), in vector form so texts stay texts and fonts
// keep their size relative to the plot, on paper and in the print preview alike. False when there
// is no plot or the printer cannot be painted on.
bool paintPlotPage(QCustomPlot *plot, QPrinter *printer);
