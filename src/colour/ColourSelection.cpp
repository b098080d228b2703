/*
 * Keeps the chosen observer and illuminant in step with the loaded tables, the white point and the
 * entries of the result map. Construction loads the default tables and fills the map with default
 * names and zero triples. Each later choice stores the name, loads its table if the name is known,
 * updates the white point and records the name; recordTriple then adds computed values.
 */
#include "colour/ColourSelection.h"

#include "colour/ColourMatchingTables.h"
#include "colour/ColourSpaces.h"
#include "colour/ColourTables.h"

#include <QObject>

const char *const ColourSelection::xyzKey = "3:XYZ:";
const char *const ColourSelection::xyYKey = "4:xyY:";
const char *const ColourSelection::labKey = "5:Lab:";
const char *const ColourSelection::lchAbKey = "6:LCH_Lab:";
const char *const ColourSelection::luvKey = "7:Luv:";
const char *const ColourSelection::lchUvKey = "8:LCH_Luv:";
const char *const ColourSelection::srgbKey = "9:sRGB";

// The leading digit of each key fixes the column order of the colour result file.
QString ColourSelection::observerKey()
{
    // Looked up on each call because tr depends on the translators installed at that moment, which
    // a static constant could miss.
    return QObject::tr("1:测量标准：");
}

QString ColourSelection::illuminantKey()
{
    return QObject::tr("2:测量光源：");
}

ColourSelection::ColourSelection()
{
    loadObserverTable(defaultObserverFile);
    loadIlluminantTable(defaultIlluminantFile);
    results.insert(observerKey(), QVariantList{QString("CIE 1931")});
    results.insert(illuminantKey(), QVariantList{QObject::tr("1:D65 光源")});
    for (const char *key : {xyzKey, xyYKey, labKey, lchAbKey, luvKey, lchUvKey, srgbKey})
        results.insert(QString::fromLatin1(key), QVariantList{0, 0, 0});
}

// Stores the names and nothing else: tables, white point and map entries change through
// chooseObserver and chooseIlluminant.
void ColourSelection::setChoices(const QString &observer, const QString &illuminant)
{
    currentObserver = observer;
    currentIlluminant = illuminant;
}

// A name without an entry in observerFiles leaves the loaded table alone and returns an empty
// locus, yet it is still stored and recorded.
QString ColourSelection::chooseObserver(const QString &observer)
{
    currentObserver = observer;
    QString locus;
    const auto it = observerFiles.constFind(observer);
    if (it != observerFiles.constEnd()) {
        loadObserverTable(it.value().colourMatching);
        locus = it.value().locus;
    }
    // Needs currentObserver already updated, since the white point is picked from the observer and
    // illuminant together.
    applyWhitePoint();
    results.insert(observerKey(), QVariantList{observer});
    return locus;
}

void ColourSelection::chooseIlluminant(const QString &illuminant)
{
    currentIlluminant = illuminant;
    const auto it = illuminantFiles.constFind(illuminant);
    if (it != illuminantFiles.constEnd())
        loadIlluminantTable(it.value());
    applyWhitePoint();
    results.insert(illuminantKey(), QVariantList{illuminant});
}

void ColourSelection::applyWhitePoint() const
{
    // The illuminant selects the entry and the observer selects the triple within it. If either
    // name is unknown, the previous white point stays in force.
    const auto it = whitePoints.constFind(currentIlluminant);
    if (it == whitePoints.constEnd())
        return;
    if (currentObserver == "CIE 1931")
        setWhitePoint(it->twoDegree[0], it->twoDegree[1], it->twoDegree[2]);
    else if (currentObserver == "CIE 1964")
        setWhitePoint(it->tenDegree[0], it->tenDegree[1], it->tenDegree[2]);
}

void ColourSelection::recordTriple(const char *key, double a, double b, double c)
{
    // The key is converted as in the constructor, so the triple lands under the entry that began
    // as zeros.
    results.insert(QString::fromLatin1(key), QVariantList{a, b, c});
}
