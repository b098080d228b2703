#include "processing/LiveFilterSwitches.h"

#include <cmath>
#include <limits>

bool LiveFilterSwitches::dforgParameters(int *n, double *wg) const
{
    bool nOk = false;
    bool wgOk = false;
    const double nValue = nText.trimmed().toDouble(&nOk);
    const double wgValue = wgText.trimmed().toDouble(&wgOk);
    if (!nOk || !wgOk || !std::isfinite(nValue) || !std::isfinite(wgValue))
        return false;
    // A width beyond int cannot be a bin count; it is refused rather than wrapped.
    if (std::fabs(nValue) >= static_cast<double>(std::numeric_limits<int>::max()))
        return false;
    const int truncated = static_cast<int>(nValue);
    if (truncated == 0 || wgValue == 0.0)
        return false;
    if (n)
        *n = truncated;
    if (wg)
        *wg = wgValue;
    return true;
}
