/*
 * Keeps a running sum per pixel and divides a copy of it when the mean is asked for, so more
 * frames can be added afterwards.
 */
#include "acquisition/FrameMean.h"

bool FrameMean::add(const QVector<double> &frame)
{
    if (frame.size() != length || length == 0)
        return false;
    if (frames == 0) {
        sum = frame;
    } else {
        double *s = sum.data();
        const double *f = frame.constData();
        for (int i = 0; i < length; ++i)
            s[i] += f[i];
    }
    ++frames;
    return true;
}

QVector<double> FrameMean::mean() const
{
    // Without a frame the sum, and so the result, is empty.
    if (frames <= 1)
        return sum;
    QVector<double> out = sum;
    for (double &value : out)
        value /= double(frames);
    return out;
}
