/*
 * Turns the words or codes with which a spectrum file names its x unit into an axis kind and the
 * factor that scales its values. The text readers lower the case first and then look for known
 * words with holdsAnyWord, and the SPC reader maps a number. Where nothing matches, a default Unit
 * with axisKind 0 comes back, which ofCaptions takes as the sign to try the next line.
 */
#include "fileformats/DeclaredXUnit.h"

#include "app/WorkbenchCodes.h"

namespace DeclaredXUnit {

bool holdsAnyWord(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

Unit ofJcamp(const QString &xUnits, const QString &dataType)
{
    // Blanks are dropped altogether, so "1 / CM" becomes "1/cm" and matches like the tight
    // spelling.
    const QString unit = xUnits.simplified().toLower().remove(QLatin1Char(' '));
    if (unit.isEmpty())
        return {};
    // Must come before the wavenumber words: "Raman shift (cm-1)" holds "cm-1" too and would
    // otherwise depend on the data type.
    if (unit.contains(QLatin1String("raman")))
        return {ImportAxisRamanShift, 1.0};
    if (holdsAnyWord(unit, {"1/cm", "cm-1", "cm^-1", "cm**-1", "wavenumber"}))
        return {dataType.contains(QLatin1String("RAMAN"), Qt::CaseInsensitive) ? ImportAxisRamanShift
                                                                                : ImportAxisWavenumber,
                1.0};
    if (unit == QLatin1String("nm") || holdsAnyWord(unit, {"nanomet"}))
        return {ImportAxisWavelength, 1.0};
    // Two-letter units must be the whole text, since "um" also occurs inside longer words. A value
    // of 2.5 micrometres times 1000 gives 2500 nm.
    if (unit == QLatin1String("um") || holdsAnyWord(unit, {"micromet", "micron", "µm"}))
        return {ImportAxisWavelength, 1000.0};
    return {};
}

Unit ofSpc(int xType)
{
    // Galactic codes: 1 wavenumber (cm-1), 2 micrometres, 3 nanometres, 13 Raman shift (cm-1).
    switch (xType) {
    case 1:
        return {ImportAxisWavenumber, 1.0};
    case 2:
        return {ImportAxisWavelength, 1000.0};
    case 3:
        return {ImportAxisWavelength, 1.0};
    case 13:
        return {ImportAxisRamanShift, 1.0};
    default:
        return {};
    }
}

Unit ofCaption(const QString &line)
{
    QString text = line.trimmed().toLower();
    // Of a labelled text file's header only the x axis names a unit (a name may say "raman").
    if (text.startsWith(QLatin1String("##"))) {
        if (!text.startsWith(QLatin1String("##x_axis:")))
            return {};
        // 9 is the length of "##x_axis:", so the label itself is not searched.
        text = text.mid(9);
    }
    if (holdsAnyWord(text, {"raman", "拉曼"}))
        return {ImportAxisRamanShift, 1.0};
    // The program's TXT files name the wavenumber axis "Wavelength(cm-1)".
    if (holdsAnyWord(text, {"wavenumber", "波数", "波數", "cm-1", "1/cm"}))
        return {ImportAxisWavenumber, 1.0};
    if (holdsAnyWord(text, {"wavelength", "波长", "波長", "(nm)"}))
        return {ImportAxisWavelength, 1.0};
    return {};
}

Unit ofCaptions(const QStringList &lines)
{
    for (const QString &line : lines) {
        const Unit unit = ofCaption(line);
        if (unit.axisKind)
            return unit;
    }
    return {};
}

int xAxisTypeOf(int axisKind)
{
    switch (axisKind) {
    case ImportAxisWavelength:
        return XAXIS_WAVELENGTH;
    case ImportAxisRamanShift:
        return XAXIS_RAMAN_SHIFT;
    case ImportAxisWavenumber:
        return XAXIS_WAVENUMBER;
    default:
        return -1;
    }
}

} // namespace DeclaredXUnit
