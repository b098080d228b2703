#pragma once

#include <vector>

class ColourResultPanel;

// The colour result of one measurement: tristimulus values on the scale where
// the perfect white is 100, and two weighted reflectances in percent. The caller
// makes an all-zero result, fills it with compute and shows it with show on the
// colour panel it was given; both do nothing unless that panel's "计算" box is ticked.
struct ColorResult
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double solar = 0.0;
    double nir = 0.0;

    // wavelengths in nm, values in percent, weights (per point, for the two
    // reflectances): the spectrum's natural spline read at 360 … 780 nm every
    // 1 nm, summed against the current observer and illuminant and normalised to
    // the illuminant's Y. Refused (result left alone, warning in the log) for
    // vectors of different lengths, implausible values or wavelengths that do
    // not strictly ascend.
    void compute(const ColourResultPanel &panel, const std::vector<double> &wavelengths,
                 const std::vector<double> &values, const std::vector<double> &weights);
    // Pushes XYZ, xyY, Lab, LCh(ab), Luv, LCh(uv), sRGB, CCT and dominant
    // wavelength, the reflectances and the current record's name to the panel.
    void show(ColourResultPanel &panel) const;
};
