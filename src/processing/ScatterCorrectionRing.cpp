#include "processing/ScatterCorrectionRing.h"

void ScatterCorrectionRing::clear()
{
    ring.resize(0, 0);
    frames = 0;
    newest = -1;
}

QVector<double> ScatterCorrectionRing::add(const QVector<double> &frame, int maxFrames)
{
    const int n = frame.size();
    if (n == 0)
        return frame;
    if (frames > 0 && ring.rows() != n)
        clear();

    if (frames == 0 || frames < maxFrames) {
        // Grow by one column; the order of the columns does not matter to the correction, so the
        // new one goes to the end and the circular position restarts behind it.
        Eigen::MatrixXd grown(n, frames + 1);
        if (frames > 0) {
            // Keep the frames in age order so that a later slide drops the oldest.
            for (int k = 0; k < frames; ++k)
                grown.col(k) = ring.col((newest + 1 + k) % frames);
        }
        ring.swap(grown);
        ++frames;
        newest = frames - 1;
    } else {
        newest = (newest + 1) % frames; // the oldest column is overwritten
    }
    ring.col(newest) = Eigen::Map<const Eigen::VectorXd>(frame.constData(), n);

    if (frames == 1)
        return frame;

    const Eigen::VectorXd m = ring.colwise().mean().transpose();
    const double mBar = m.mean();
    const Eigen::VectorXd dm = m.array() - mBar;
    const double denom = dm.squaredNorm();
    if (denom == 0.0)
        return frame;
    // The deviations from each pixel's own mean are formed first, so a pixel that does not change
    // over the ring gets a slope of exactly 0.
    const Eigen::VectorXd rowMean = ring.rowwise().mean();
    Eigen::VectorXd slope = Eigen::VectorXd::Zero(n);
    for (int k = 0; k < frames; ++k)
        slope.noalias() += dm[k] * (ring.col(k) - rowMean);
    slope /= denom;

    QVector<double> out(n);
    for (int i = 0; i < n; ++i) {
        const double b = slope[i];
        if (b == 0.0) {
            out[i] = frame[i];
            continue;
        }
        const double a = rowMean[i] - b * mBar;
        out[i] = (frame[i] - a) / b;
    }
    return out;
}
