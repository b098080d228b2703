#pragma once

#include <QMap>
#include <QString>
#include <QVector>

#include <array>

// Fixed data of the colour and photometric computations. The nine table files
// are compiled-in resources, opened by path: folder, "/", file name.
extern const QString chromaticityDir;       // spectral-locus chromaticities x, y, z
extern const QString lightPowerDir;         // illuminant spectral power
extern const QString observerDir;           // colour-matching functions x̄, ȳ, z̄
extern const QString defaultIlluminantFile; // "CIE_D65.csv"
extern const QString defaultObserverFile;   // "ciexyz_1931_2.dat"

// Illuminant key ("1:D65" … "5:C", the digit fixes the listing order) → file in lightPowerDir.
extern const QMap<QString, QString> illuminantFiles;

struct ObserverFiles
{
    QString colourMatching; // in observerDir
    QString locus;          // in chromaticityDir
};
// "CIE 1931" and "CIE 1964".
extern const QMap<QString, ObserverFiles> observerFiles;

// Reference whites (X, Y, Z with Y = 1) of each illuminant key, for the 2° and 10° observers.
struct ReferenceWhites
{
    std::array<double, 3> twoDegree;
    std::array<double, 3> tenDegree;
};
extern const QMap<QString, ReferenceWhites> whitePoints;

// Robertson's 31 isotemperature lines: reciprocal temperature (1/K), slope t, and
// the CIE 1960 u, v of the line's point on the Planckian locus.
struct RobertsonTable
{
    QVector<double> reciprocalTemperature;
    QVector<double> slope;
    QVector<double> u;
    QVector<double> v;
};
extern const RobertsonTable robertsonTable;

// Near-infrared weights, 780-2500 nm every 20 nm (87 values, sum 1.00012).
extern const QVector<double> nirWavelengths;
extern const QVector<double> nirWeights;
// ISO 9050 / EN 410 global solar S(λ)Δλ weights, 300-2500 nm (95 values, sum 1).
extern const QVector<double> solarWavelengths;
extern const QVector<double> solarWeights;
// CIE 1924 photopic V(λ), index i = 360 + i nm, 471 values.
extern const QVector<double> photopicEfficiency;

// Registers the compiled-in table files with the resource system (the library
// is static, so this must run before the first open); cheap after the first call.
void initColourResources();
