#pragma once

#include "fileformats/SpectrumFiles.h"

#include <QString>
#include <QStringList>

// The quantity a spectrum file declares for its y values, which a record keeps (RecordKey::YUnit)
// so that its exports say it again. Each reader answers false when the file names none, or one
// the program does not hold: the import then keeps the file's own word (captionWord, the YUNITS
// text, the SPC name of the code), which the exports write as it came.
namespace DeclaredYUnit {

using YUnit = SpectrumFileHeader::YUnit;

// A unit text: a JCAMP-DX YUNITS, a text file's "##YUNITS:", a CSV header's second column,
// a record's kept value ("ABSORBANCE", "%T", "Count", "吸光度", "ARBITRARY UNITS", ...).
bool ofText(const QString &text, YUnit *unit);
// JCAMP-DX YUNITS, else a DATA TYPE that names the quantity ("INFRARED ABSORBANCE").
bool ofJcamp(const QString &yUnits, const QString &dataType, YUnit *unit);
// The SPC y unit type code (fytype).
bool ofSpc(int yType, YUnit *unit);
// The caption lines of a CSV or TXT file: "##YUNITS:" of a text file, else the second column
// of a CSV header line ("Wavelength,Absorbance").
bool ofCaptions(const QStringList &lines, YUnit *unit);
// The word the caption lines give for the y quantity, whether or not the program holds its unit:
// the "##YUNITS:" of a text file, else the second column of the first caption with two; empty
// when they give none.
QString captionWord(const QStringList &lines);
// The text a record keeps for a unit: the JCAMP-DX YUNITS the program writes for it.
QString recordText(YUnit unit);

} // namespace DeclaredYUnit
