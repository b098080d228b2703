/*
 * Subtracts one vector from another in place.
 */
#include "processing/AmbientBackground.h"

bool subtractAmbientBackground(QVector<double> &spectrum, const QVector<double> &background)
{
    // Equal sizes also rule out an empty spectrum here.
    if (background.isEmpty() || background.size() != spectrum.size())
        return false;
    double *values = spectrum.data();
    for (int i = 0; i < background.size(); ++i)
        values[i] -= background[i];
    return true;
}
