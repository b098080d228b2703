/*
 * Turns an XYZ triple into chromaticity, Lab, Luv, sRGB, colour temperature and dominant
 * wavelength. Lab, Luv and dominant wavelength divide by or measure from the shared whitePoint, so
 * setWhitePoint must run before them; dominant wavelength also reads the current observer's
 * tables. The LCh functions take a finished Lab or Luv triple.
 */
#include "colour/ColourSpaces.h"

#include "colour/ColourMatchingTables.h"
#include "colour/ColourTables.h"

#include <cmath>

ColourTriple whitePoint{0.0, 0.0, 0.0};

void setWhitePoint(double X, double Y, double Z)
{
    whitePoint = {100.0 * X, 100.0 * Y, 100.0 * Z};
}

ColourTriple xyzToxyY(double X, double Y, double Z)
{
    const double sum = X + Y + Z;
    if (sum == 0.0)
        return {0.0, 0.0, Y};
    return {X / sum, Y / sum, Y};
}

namespace {
// The two branches meet at the threshold: t = 0.008856 gives about 0.2069 either way.
double labF(double t)
{
    return t > 0.008856 ? std::cbrt(t) : (903.3 * t + 16.0) / 116.0;
}

// Negative linear values, from colours outside the sRGB gamut, take the straight branch, so pow
// never gets a negative base.
double companded(double c)
{
    return c > 0.0031308 ? 1.055 * std::pow(c, 1.0 / 2.4) - 0.055 : 12.92 * c;
}

double hueDegrees(double y, double x)
{
    double h = std::atan2(y, x) / M_PI * 180.0;
    if (h < 0.0)
        h += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360; this brings it back to 0.
    if (h >= 360.0)
        h -= 360.0;
    return h;
}
} // namespace

ColourTriple xyzToLab(double X, double Y, double Z)
{
    const double fx = labF(X / whitePoint[0]);
    const double fy = labF(Y / whitePoint[1]);
    const double fz = labF(Z / whitePoint[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

ColourTriple xyzToLuv(double X, double Y, double Z)
{
    const double Xn = whitePoint[0], Yn = whitePoint[1], Zn = whitePoint[2];
    const double t = Y / Yn;
    const double L = t > 0.008856451679035631 ? 116.0 * std::cbrt(t) - 16.0 : 903.2962962962963 * t;
    const double D = 15.0 * Y + X + 3.0 * Z;
    const double Dn = 15.0 * Yn + Xn + 3.0 * Zn;
    const double xr = D <= 0.001 ? 0.0 : X / D;
    const double yr = D <= 0.001 ? 0.0 : Y / D;
    // 52 is 13 · 4 and 117 is 13 · 9: the 4 and 9 of u′ = 4X / D and v′ = 9Y / D are taken out of
    // the ratios.
    return {L, 52.0 * L * (xr - Xn / Dn), 117.0 * L * (yr - Yn / Dn)};
}

ColourTriple xyzToSrgb(double X, double Y, double Z)
{
    const double x = X / 100.0, y = Y / 100.0, z = Z / 100.0;
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.969266 * x + 1.8760108 * y + 0.041556 * z;
    const double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    return {companded(r) * 255.0, companded(g) * 255.0, companded(b) * 255.0};
}

ColourTriple labToLch(double L, double a, double b)
{
    return {L, std::sqrt(a * a + b * b), hueDegrees(b, a)};
}

ColourTriple luvToLch(double L, double u, double v)
{
    double h = (std::atan2(v, u) * 180.0) / M_PI;
    if (h < 0.0)
        h += 360.0;
    return {L, std::sqrt(u * u + v * v), h};
}

double computeCctRobertson(double X, double Y, double Z)
{
    const double D = 15.0 * Y + X + 3.0 * Z;
    if (D == 0.0)
        return 0.0;
    const double u = 4.0 * X / D;
    const double v = 6.0 * Y / D;
    const RobertsonTable &t = robertsonTable;
    double previous = 0.0;
    for (int i = 0; i < t.u.size(); ++i) {
        // Positive until the point lies on or past line i, so the first d ≤ 0 brackets it between
        // lines i - 1 and i.
        const double d = (v - t.v[i]) - (u - t.u[i]) * t.slope[i];
        if (d <= 0.0) {
            if (i == 0)
                return 0.0; // hotter than the table
            // Dividing by √(1 + slope²) gives perpendicular distances. With e0 = 0.002 and e1 =
            // -0.001 the point lies 2/3 of the way, interpolated in reciprocal temperature.
            const double e0 = previous / std::sqrt(1.0 + t.slope[i - 1] * t.slope[i - 1]);
            const double e1 = d / std::sqrt(1.0 + t.slope[i] * t.slope[i]);
            const double r = t.reciprocalTemperature[i - 1]
                             + (e0 / (e0 - e1)) * (t.reciprocalTemperature[i] - t.reciprocalTemperature[i - 1]);
            return 1.0 / r;
        }
        previous = d;
    }
    return 0.0; // colder than the table
}

double computeDominantWavelength(double x, double y, double Y)
{
    (void)Y;
    const double whiteSum = whitePoint[0] + whitePoint[1] + whitePoint[2];
    if (whiteSum == 0.0 || (x == 0.0 && y == 0.0))
        return 0.0;
    const double xw = whitePoint[0] / whiteSum;
    const double yw = whitePoint[1] / whiteSum;
    const double dx = x - xw;
    const double dy = y - yw;
    if (std::fabs(dx) <= 1e-6 && std::fabs(dy) <= 1e-6)
        return 0.0;

    // Closed locus from the current observer, 360 … 830 nm every 5 nm, then back to 360 nm.
    struct Vertex { double wavelength, x, y; };
    std::vector<Vertex> locus;
    for (int wl = 360; wl <= 830; wl += 5) {
        const std::size_t row = std::size_t(wl - 360);
        if (row >= observerXBar.size() || row >= observerYBar.size() || row >= observerZBar.size())
            break;
        const double sum = observerXBar[row] + observerYBar[row] + observerZBar[row];
        locus.push_back({double(wl), observerXBar[row] / sum, observerYBar[row] / sum});
    }
    if (locus.size() < 2)
        return 0.0;

    struct Crossing { double wavelength, s, segmentStart; };
    std::vector<Crossing> crossings;
    for (std::size_t k = 0; k < locus.size() && crossings.size() < 2; ++k) {
        const Vertex &p1 = locus[k];
        const Vertex &p2 = locus[(k + 1) % locus.size()];
        const double a1 = p1.x - xw, b1 = p1.y - yw;
        const double ex = p2.x - p1.x, ey = p2.y - p1.y;
        // Solves white + s · (dx, dy) = p1 + t · (p2 - p1). A parallel edge gives infinity or NaN,
        // which the negated test below skips; t < 1 counts a shared vertex once.
        const double t = (b1 * dx - a1 * dy) / (ex * dy - ey * dx);
        if (!(t >= 0.0 && t < 1.0))
            continue;
        // s is positive on the sample's side of the white; dividing by the larger component avoids
        // a near-zero divisor.
        const double s = std::fabs(dx) >= std::fabs(dy) ? (t * ex + a1) / dx : (t * ey + b1) / dy;
        crossings.push_back({p1.wavelength + t * (p2.wavelength - p1.wavelength), s, p1.wavelength});
    }
    if (crossings.empty())
        return 0.0;
    // The closing edge is walked last, so a hit on it comes second. When it lies on the sample's
    // side, the colour is a purple without a wavelength of its own, and the opposite crossing is
    // returned negated.
    if (crossings.size() == 2 && crossings[1].segmentStart == locus.back().wavelength && crossings[1].s > 0.0)
        return -crossings[0].wavelength;
    if (crossings[0].s >= 0.0)
        return crossings[0].wavelength;
    return crossings.size() == 2 ? crossings[1].wavelength : 0.0;
}
