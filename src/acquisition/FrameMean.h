#pragma once

#include <QVector>

// The pixel-wise mean of frames of one length, the one averaging every
// acquisition procedure uses. A frame of another length (a failed read gives an
// empty one) is refused and leaves the mean as it was.
class FrameMean
{
public:
    explicit FrameMean(int length) : length(length) {}

    // False when the frame's length is not the mean's.
    bool add(const QVector<double> &frame);
    int count() const { return frames; }
    // The mean of the frames added; the one frame as it is when only one was.
    QVector<double> mean() const;

private:
    const int length;
    int frames = 0;
    QVector<double> sum;
};
