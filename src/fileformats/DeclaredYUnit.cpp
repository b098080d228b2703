/*
 * Reads the y quantity of a spectrum from unit texts, SPC codes or caption lines. ofText holds the
 * word rules, and the JCAMP and caption readers hand their candidate texts to it. Each reader
 * writes *unit only when it answers true, and accepts a null pointer from a caller that just wants
 * to know whether the unit is held.
 */
#include "fileformats/DeclaredYUnit.h"

#include "fileformats/DeclaredXUnit.h"

namespace DeclaredYUnit {

bool ofText(const QString &text, YUnit *unit)
{
    const QString t = text.simplified().toUpper();
    if (t.isEmpty())
        return false;
    YUnit found;
    // The order decides when a text holds several words: "Intensity (counts)" reads as Counts
    // because INTENSITY is tried last. Short forms such as "%T" or "AU" must be the whole text, as
    // they could turn up inside other words.
    if (DeclaredXUnit::holdsAnyWord(t, {"ABSORB", "吸光", "吸收"}))
        found = YUnit::Absorbance;
    else if (DeclaredXUnit::holdsAnyWord(t, {"TRANSMI", "透射", "透过", "透過"}) || t == QLatin1String("%T") || t == QLatin1String("T%"))
        found = YUnit::Transmittance;
    else if (DeclaredXUnit::holdsAnyWord(t, {"REFLECT", "反射"}))
        found = YUnit::Reflectance;
    else if (DeclaredXUnit::holdsAnyWord(t, {"COUNT", "计数", "計數"}))
        found = YUnit::Counts;
    else if (DeclaredXUnit::holdsAnyWord(t, {"ARBITRARY"}) || t == QLatin1String("A.U.") || t == QLatin1String("AU") ||
             t == QLatin1String("ARB. UNITS"))
        found = YUnit::Arbitrary;
    else if (DeclaredXUnit::holdsAnyWord(t, {"INTENSITY", "强度", "強度"}))
        found = YUnit::Intensity;
    else
        return false;
    if (unit)
        *unit = found;
    return true;
}

bool ofJcamp(const QString &yUnits, const QString &dataType, YUnit *unit)
{
    if (ofText(yUnits, unit))
        return true;
    // A data type says the quantity only through its own words ("INFRARED TRANSMITTANCE"),
    // never through "SPECTRUM" alone.
    const QString type = dataType.toUpper();
    // Checked before ofText so that a data type holding just a word like "INTENSITY" does not pass
    // as a unit.
    if (type.contains(QLatin1String("ABSORB")) || type.contains(QLatin1String("TRANSMI")) ||
        type.contains(QLatin1String("REFLECT")))
        return ofText(type, unit);
    return false;
}

bool ofSpc(int yType, YUnit *unit)
{
    // Galactic codes: 0 arbitrary intensity, 2 absorbance, 4 counts, 128 transmission,
    // 129 reflectance, 130 arbitrary (or single beam with valley peaks).
    YUnit found;
    switch (yType) {
    case 0:
    case 130:
        found = YUnit::Arbitrary;
        break;
    case 2:
        found = YUnit::Absorbance;
        break;
    case 4:
        found = YUnit::Counts;
        break;
    case 128:
        found = YUnit::Transmittance;
        break;
    case 129:
        found = YUnit::Reflectance;
        break;
    default:
        return false;
    }
    if (unit)
        *unit = found;
    return true;
}

bool ofCaptions(const QStringList &lines, YUnit *unit)
{
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // The first "##YUNITS:" line settles the answer: if its text is not known, the result is
        // false and no column header is tried.
        if (trimmed.startsWith(QLatin1String("##YUNITS:"), Qt::CaseInsensitive))
            return ofText(trimmed.mid(9), unit);
    }
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("##")))
            continue;
        const QStringList fields = trimmed.split(QLatin1Char(','));
        // A second column that names no known unit does not end the search; a later caption line
        // may still give one.
        if (fields.size() >= 2 && ofText(fields[1], unit))
            return true;
    }
    return false;
}

// Looks in the same places as ofCaptions, but takes the first candidate whatever it says, even an
// empty second column, because the word is kept as the file wrote it.
QString captionWord(const QStringList &lines)
{
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("##YUNITS:"), Qt::CaseInsensitive))
            return trimmed.mid(9).simplified();
    }
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("##")))
            continue;
        const QStringList fields = trimmed.split(QLatin1Char(','));
        if (fields.size() >= 2)
            return fields[1].simplified();
    }
    return QString();
}

QString recordText(YUnit unit)
{
    return SpectrumFiles::jcampYUnits(unit);
}

} // namespace DeclaredYUnit
