#pragma once

#include <QVector>

// What a transmittance needs: the spectra of one measurement, the certified standard of the mode
// and the two integration times (microseconds).
struct TransmittanceInput
{
    int code = 11;              // 11 transmission and absorbance modes, 51 concentration
    bool absorbance = false;    // the operations panel asks for absorbance (always for code 51)
    QVector<double> wavelengths, sample, sampleDark, whiteDark, white;
    QVector<double> standardX, standardY; // empty: no standard, every factor 1
    double sampleIntegrationUs = 0.0;     // tS
    double referenceIntegrationUs = 0.0;  // tR; 0 or equal to tS: no time normalisation
};

struct TransmittanceResult
{
    bool ok = false;               // false: the standard cannot be mapped onto the pixels
    QVector<double> values;        // percent, or absorbance; one value per sample pixel
    bool standardMapped = false;   // the standard was looked up onto the pixels:
    QVector<double> mappedStandardY; // keep these values in place of the standard's
};

// Transmittance in percent of a sample against a white reference, pixel by pixel:
//   T = (S - Ds) * 100 / (W - Dw) * Y           (tR 0 or tR == tS)
//   T = ((S - Ds) / tS * 100) / ((W - Dw) / tR) * Y
// with Y the standard's value at the pixel. A zero reference difference never divides: pixel 0
// gets 65535 * Y[0], later pixels repeat their left neighbour. With absorbance each value becomes
// -log10(|T| / 100), and T = 0 the single-precision -log10(1/65535).
TransmittanceResult computeTransmittance(const TransmittanceInput &in);
// The same into res: its values keep their buffer when res has it to itself, so a pipeline that
// keeps res allocates nothing per spectrum once the standard is mapped.
void computeTransmittanceInto(const TransmittanceInput &in, TransmittanceResult &res);

// The standard's value for each pixel: w = the pixel's wavelength truncated to an integer; the
// first j with X[j] < w <= X[j+1] gives Y[j], w <= X[0] gives Y[0], w >= the last X the last Y.
// Empty when the standard has fewer than two points or fewer Y than X values.
QVector<double> lookupStandard(const QVector<double> &x, const QVector<double> &y, const QVector<double> &wavelengths);

// -log10(r / 100) as the absorbance step forms it (r = 0 and r < 0 as above).
double absorbanceOf(double transmittancePercent);
