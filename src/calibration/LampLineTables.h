#pragma once

#include <QVector>

// The standard emission lines (nm) of the reference lamps the wavelength calibration measures,
// by the lamp's entry in the page's lamp list: 0 mercury-argon, 1 argon, 2 neon, 3 xenon,
// 4 krypton. The order of a table is the row order of the calibration table.
namespace LampLineTables {
// The number of lamps.
int lampCount();
// The lines of the lamp at index; empty for an index out of range.
QVector<double> lines(int lamp);
}
