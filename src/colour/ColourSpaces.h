#pragma once

#include <array>

// Three doubles: (x, y, Y), (L, a, b), (L, C, h), (L, u, v) or (R, G, B).
using ColourTriple = std::array<double, 3>;

// The current reference white on the scale of 100 (Yn = 100); all zero until set.
extern ColourTriple whitePoint;

// whitePoint = 100 · (X, Y, Z) of a reference white given with Y = 1.
void setWhitePoint(double X, double Y, double Z);

// x = X / (X + Y + Z), y = Y / (X + Y + Z), Y kept; (0, 0, Y) when the sum is 0.
ColourTriple xyzToxyY(double X, double Y, double Z);
// CIE 1976 L*a*b* against whitePoint, f(t) = ∛t above 0.008856, else (903.3t + 16) / 116.
ColourTriple xyzToLab(double X, double Y, double Z);
// CIE 1976 L*u*v* against whitePoint with the exact constants (216/24389, 24389/27).
ColourTriple xyzToLuv(double X, double Y, double Z);
// sRGB (IEC 61966-2-1 matrix and companding) scaled to 255, not limited.
ColourTriple xyzToSrgb(double X, double Y, double Z);
// (L, C, h) with h in degrees in [0, 360).
ColourTriple labToLch(double L, double a, double b);
ColourTriple luvToLch(double L, double u, double v);
// Correlated colour temperature in K by Robertson's isotemperature lines; 0 for a
// chromaticity hotter or colder than the table or a zero result.
double computeCctRobertson(double X, double Y, double Z);
// Dominant wavelength in nm on the current observer's 5 nm locus, seen from the
// chromaticity of whitePoint; negative for a complementary wavelength; 0 at the
// white point (within 1e-6), for a zero chromaticity and before a white is set.
double computeDominantWavelength(double x, double y, double Y);
