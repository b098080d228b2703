#pragma once

// QCustomPlot for the files that plot. Its header includes the print-support module header, which
// includes the whole of QtCore, QtGui and QtWidgets: half of what a plotting file parses. None of
// its declarations names a print-support class (its PDF export uses them inside the library), so
// that module header reads as included already while QCustomPlot's is read, and can be included
// again after. A file that uses a Qt class includes that class's own header.
#define QT_QTPRINTSUPPORT_MODULE_H
#include <qcustomplot.h>
#undef QT_QTPRINTSUPPORT_MODULE_H
