#pragma once

#include <QString>

#include <vector>

// The colour-matching functions of the current observer and the spectral power
// of the current illuminant, process-wide, GUI thread only. Empty until the
// colour panel loads its defaults; each load replaces the previous table.
extern std::vector<double> observerWavelengths;
extern std::vector<double> observerXBar;
extern std::vector<double> observerYBar;
extern std::vector<double> observerZBar;
extern std::vector<double> illuminantWavelengths;
extern std::vector<double> illuminantPower;

// Reads observerDir/fileName: lines "wavelength,x̄,ȳ,z̄", every wavelength kept,
// fields that are not numbers read as 0, lines without exactly four fields
// skipped. A file that does not open leaves the tables as they were.
void loadObserverTable(const QString &fileName);
// Reads lightPowerDir/fileName: lines "wavelength,power"; lines that do not give
// two numbers are skipped, only 360 … 830 nm is kept.
void loadIlluminantTable(const QString &fileName);
