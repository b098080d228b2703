#pragma once

#include <QByteArray>
#include <QVector>

// The dark spectrum kept between runs ("darkspec.spc", text despite its name): one line per pixel,
// wavelength, comma, intensity, "\n", both with 6 significant digits.
namespace DarkSpectrumText {

QByteArray render(const QVector<double> &wavelengths, const QVector<double> &intensities);

// The intensities of the lines holding a comma (fields 0 and 1; text that is no number reads 0);
// lines without a comma are skipped. Tabs count as blanks. A line holding a value that is not finite
// ("nan", "inf") makes the whole file read as empty, and nothing is added to the wavelengths.
QVector<double> parseIntensities(const QByteArray &text, QVector<double> *wavelengths = nullptr);

} // namespace DarkSpectrumText
