#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

// The x unit a spectrum file declares for itself, as the ImportAxisKind the import reads it
// with; 0 when the file names none (then the operator is asked). A file in micrometres is read
// as wavelengths once its values are scaled to nanometres.
namespace DeclaredXUnit {

struct Unit
{
    int axisKind = 0;   // ImportAxisKind, 0 none
    double scale = 1.0; // factor that turns the file's x values into the axis kind's unit
};

// JCAMP-DX XUNITS; "1/CM" is a Raman shift in a Raman spectrum (DATA TYPE), else a wavenumber.
Unit ofJcamp(const QString &xUnits, const QString &dataType);
// The SPC x unit type code (fxtype).
Unit ofSpc(int xType);
// A caption line of a CSV or TXT file ("Raman Shift,Count", "##X_AXIS:WAVELENGTH", "波长,强度").
Unit ofCaption(const QString &line);
// The first caption line that names a unit.
Unit ofCaptions(const QStringList &lines);

// Whether text holds any of the words (UTF-8): the unit rules of both axes read captions so.
bool holdsAnyWord(const QString &text, std::initializer_list<const char *> words);

// The x-axis type (soft.ini [Plot] xaxis_type) that shows an axis kind; -1 for none.
int xAxisTypeOf(int axisKind);

} // namespace DeclaredXUnit
