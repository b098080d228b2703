#pragma once

class QCustomPlot;
class QPrinter;

// Paints the plot as it is on screen onto one page of the printer, scaled to the page width (and
// to its height when the plot is the taller one), in vector form so texts stay texts. The page is
// laid out at the screen's resolution while it is painted, so fonts keep their size relative to
// the plot. False when there is no plot or the printer cannot be painted on.
bool paintPlotPage(QCustomPlot *plot, QPrinter *printer);
