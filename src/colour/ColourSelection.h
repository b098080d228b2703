#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// What the colour panel's controls choose and what its results are filed under: the observer and
// illuminant (each choice loads its table and sets the reference white), the "计算" and "保存"
// switches, and the results map the colour result file is written from. The panel only reads its
// controls into this and shows what comes back.
class ColourSelection
{
public:
    // Loads the default observer and illuminant tables; the map holds the default entries.
    ColourSelection();

    // Loads the observer's colour-matching table and sets the reference white for the current
    // illuminant. Returns the observer's locus file (in chromaticityDir), empty for a text that
    // names no observer (its table stays, the map still records the text).
    QString chooseObserver(const QString &observer);
    // Loads the illuminant's table (an unknown text keeps the table) and sets the reference white.
    void chooseIlluminant(const QString &illuminant);
    // The reference white of the current illuminant for the current observer (2° for "CIE 1931",
    // 10° for "CIE 1964"; nothing for another text or an unknown illuminant).
    void applyWhitePoint() const;

    QString observer() const { return currentObserver; }
    QString illuminant() const { return currentIlluminant; }
    // The choosers' texts without their side effects (the tables are loaded by the constructor).
    void setChoices(const QString &observer, const QString &illuminant);

    bool computeEnabled = false;
    bool saveEnabled = false;

    // Files one colour triple under its key ("3:XYZ:" … "9:sRGB").
    void recordTriple(const char *key, double a, double b, double c);
    // Keys in column order ("1:测量标准：" … "9:sRGB"), each value a list.
    const QMap<QString, QVariant> &resultMap() const { return results; }

    static const char *const xyzKey;
    static const char *const xyYKey;
    static const char *const labKey;
    static const char *const lchAbKey;
    static const char *const luvKey;
    static const char *const lchUvKey;
    static const char *const srgbKey;
    static QString observerKey();
    static QString illuminantKey();

private:
    QString currentObserver;
    QString currentIlluminant;
    QMap<QString, QVariant> results;
};
