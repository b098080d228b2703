#pragma once

#include <Eigen/Dense>
#include <QVector>

// Multiplicative scatter correction over a ring of the most recent frames. Each pixel i is
// related to the frames' mean intensities m_k by a straight line fitted over the ring,
//   b_i = sum_k (m_k - mean m)(R[i,k] - mean_k R[i,.]) / sum_k (m_k - mean m)^2,
//   a_i = mean_k R[i,.] - b_i * mean m,
// and the newest frame is returned as (x_i - a_i) / b_i.
class ScatterCorrectionRing
{
public:
    // Puts the frame into the ring and returns its corrected form. The ring grows by one frame
    // while it holds fewer than maxFrames, else the oldest frame leaves; it never shrinks when
    // maxFrames is lowered. A frame of another pixel count starts the ring afresh. One frame, or
    // frames of equal mean intensity, return the frame unchanged; a pixel of slope 0 keeps its value.
    QVector<double> add(const QVector<double> &frame, int maxFrames);

    int frameCount() const { return frames; }
    int pixelCount() const { return int(ring.rows()); }
    void clear();

private:
    Eigen::MatrixXd ring;   // one column per frame; a circular buffer once full
    int frames = 0;         // columns in use
    int newest = -1;        // column of the newest frame
};
