/*
 * Holds the constant data that the colour computations look up by key or by index. The maps lead
 * from a chooser's text to file names and reference whites, and the weight vectors pair with a
 * wavelength axis of the same length. All of it is built during static initialisation, so static
 * initialisers in other source files must not rely on it.
 */
#include "colour/ColourTables.h"

#include "colour/ColourTableData.inc"

#include <QtGlobal>

const QString chromaticityDir = QStringLiteral(":/file/ColorCompute/colorParameter/ChromaticityCoordinates");
const QString lightPowerDir = QStringLiteral(":/file/ColorCompute/colorParameter/sdtLightPower");
const QString observerDir = QStringLiteral(":/file/ColorCompute/colorParameter/ObserverData");
// These two names also stand under "1:D65" and "CIE 1931" in the maps below; change both places
// together.
const QString defaultIlluminantFile = QStringLiteral("CIE_D65.csv");
const QString defaultObserverFile = QStringLiteral("ciexyz_1931_2.dat");

const QMap<QString, QString> illuminantFiles{
    {"1:D65", "CIE_D65.csv"}, {"2:D50", "CIE_D50.csv"}, {"3:A", "CIE_A.csv"},
    {"4:B", "CIE_B.csv"},     {"5:C", "CIE_C.csv"},
};

const QMap<QString, ObserverFiles> observerFiles{
    {"CIE 1931", {"ciexyz_1931_2.dat", "cie_1931.csv"}},
    {"CIE 1964", {"ciexyz_1964_10.dat", "cie_1964.csv"}},
};

// Uses the same keys as illuminantFiles, so a new illuminant needs an entry in both maps. Y is 1
// here because setWhitePoint multiplies by 100.
const QMap<QString, ReferenceWhites> whitePoints{
    {"1:D65", {{0.95047, 1.0, 1.08883}, {0.94811, 1.0, 1.07304}}},
    {"2:D50", {{0.96422, 1.0, 0.82521}, {0.9672, 1.0, 0.8143}}},
    {"3:A", {{1.0985, 1.0, 0.35585}, {1.11144, 1.0, 0.352}}},
    {"4:B", {{0.99072, 1.0, 0.85223}, {0.9918, 1.0, 0.8435}}},
    {"5:C", {{0.98074, 1.0, 1.18232}, {0.9729, 1.0, 1.1614}}},
};

namespace {

// Splits the rows into one vector per column. The row order must stay from hot to cold:
// computeCctRobertson scans from the first line and stops at the first sign change.
RobertsonTable makeRobertsonTable()
{
    RobertsonTable t;
    for (const auto &row : robertsonRows) {
        t.reciprocalTemperature << row[0];
        t.slope << row[1];
        t.u << row[2];
        t.v << row[3];
    }
    return t;
}

// Each value is computed from its index, so rounding errors do not add up, and the 1e-9 margin
// keeps the last value in. steps(300, 400, 5) gives 21 values, both ends included.
QVector<double> steps(double first, double last, double step)
{
    QVector<double> v;
    for (int i = 0; first + i * step <= last + 1e-9; ++i)
        v << first + i * step;
    return v;
}

QVector<double> solarAxis()
{
    // Each block starts one of its own steps after the previous end, so no wavelength appears
    // twice: 21 + 40 + 34 = 95 values, matching solarWeights.
    QVector<double> v = steps(300, 400, 5);
    v << steps(410, 800, 10) << steps(850, 2500, 50);
    return v;
}

} // namespace

const RobertsonTable robertsonTable = makeRobertsonTable();

// (2500 - 780) / 20 + 1 = 87 wavelengths; nirWeights must keep the same count, as the two are
// paired by index.
const QVector<double> nirWavelengths = steps(780, 2500, 20);
const QVector<double> nirWeights{
    0.0519,  0.04962, 0.03743, 0.04404, 0.04491, 0.04282, 0.03604, 0.03115, 0.01254, 0.02129,
    0.02966, 0.0339,  0.03279, 0.03168, 0.03006, 0.02581, 0.01893, 0.00504, 0.00725, 0.01516,
    0.0211,  0.01943, 0.02093, 0.02177, 0.02064, 0.01951, 0.01646, 0.01148, 0.00482, 0.00117,
    0.00054, 0.00033, 0.00138, 0.00243, 0.00454, 0.00537, 0.00884, 0.01205, 0.01258, 0.01248,
    0.01124, 0.01097, 0.01085, 0.01094, 0.01049, 0.01004, 0.00932, 0.00859, 0.00787, 0.00571,
    0.00354, 0.00148, 0.00095, 0.00052, 0.00009, 0.00008, 0.00007, 0.00006, 0.00051, 0.00097,
    0.00354, 0.00197, 0.0029,  0.00427, 0.00307, 0.00334, 0.00409, 0.00396, 0.00382, 0.00365,
    0.00346, 0.00328, 0.00326, 0.00325, 0.00323, 0.00318, 0.0031,  0.00301, 0.00293, 0.00285,
    0.00243, 0.00201, 0.0016,  0.00118, 0.00094, 0.00089, 0.00075,
};

const QVector<double> solarWavelengths = solarAxis();
const QVector<double> solarWeights{
    // 300-400 nm, every 5 nm
    0, 0.000057, 0.000236, 0.000554, 0.000916, 0.001309, 0.001914, 0.002018, 0.002189, 0.00226, 0.002445,
    0.002555, 0.002683, 0.00302, 0.003359, 0.003509, 0.0036, 0.003529, 0.003551, 0.004294, 0.007812,
    // 410-800 nm, every 10 nm
    0.011638, 0.011877, 0.011347, 0.013246, 0.015343, 0.016166, 0.016178, 0.016402, 0.015794, 0.015801,
    0.015973, 0.015357, 0.015867, 0.015827, 0.015844, 0.01559, 0.015256, 0.014745, 0.01433, 0.014663,
    0.01503, 0.014859, 0.014622, 0.014526, 0.014445, 0.014313, 0.014023, 0.012838, 0.011788, 0.012453,
    0.012798, 0.010589, 0.011233, 0.012175, 0.012181, 0.009515, 0.010479, 0.011381, 0.011262, 0.028718,
    // 850-2500 nm, every 50 nm
    0.04824, 0.040297, 0.021384, 0.036097, 0.03411, 0.018861, 0.013228, 0.022551, 0.023376, 0.017756,
    0.003743, 0.000741, 0.003792, 0.009693, 0.013693, 0.012203, 0.010615, 0.007256, 0.007183, 0.002157,
    0.000398, 0.000082, 0.001087, 0.003024, 0.003988, 0.004229, 0.004142, 0.00369, 0.003592, 0.003436,
    0.003163, 0.002233, 0.001202, 0.000475,
};

const QVector<double> photopicEfficiency(std::begin(photopicRows), std::end(photopicRows));

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function has to stay at global scope.
// The static local makes the registration run once.
void initColourResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(colourtables);
        return true;
    }();
    (void)done;
}
