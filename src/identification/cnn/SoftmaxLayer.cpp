/*
 * Converts each sample's scores to probabilities and carries gradients back through that step. The
 * backward pass works from the probabilities in next and takes only the size from prev, so forward
 * must have filled next before it runs.
 */
#include "identification/cnn/SoftmaxLayer.h"

#include "identification/cnn/EasyCnnLog.h"

#include <cmath>

namespace EasyCNN {

std::string SoftmaxLayer::getLayerType() const
{
    return LayerTypeName::Softmax;
}

void SoftmaxLayer::forward(BucketPtr prev, BucketPtr next)
{
    const size_t k = prev->getSize().sampleSize();
    const size_t nextSample = next->getSize().sampleSize();
    for (uint32_t n = 0; n < next->getSize().number; ++n) {
        const float *x = prev->values() + n * k;
        float *y = next->values() + n * nextSample;
        // An empty sample has no x[0] to start the maximum from.
        if (k == 0)
            continue;
        // Subtracting the largest score makes the top exponent 0, so for finite scores no
        // exponential exceeds 1 and the sum is at least 1. Scores 1000 and 1000 become 1 and 1,
        // then 0.5 each, where exp(1000) would overflow.
        float largest = x[0];
        for (size_t j = 1; j < k; ++j)
            largest = x[j] > largest ? x[j] : largest;
        float sum = 0.0f;
        for (size_t j = 0; j < k; ++j) {
            y[j] = static_cast<float>(std::exp(static_cast<double>(x[j] - largest)));
            sum += y[j];
        }
        for (size_t j = 0; j < k; ++j)
            y[j] = y[j] / sum;
    }
}

void SoftmaxLayer::backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff)
{
    static const char *function = "EasyCNN::SoftmaxLayer::backward";
    EASYCNN_CHECK(function, phase == TrainPhase, "backward only in train phase.");
    // These equal sizes let one k step through all four buckets below.
    EASYCNN_CHECK(function, next->getSize() == prev->getSize(), "data size must be equal!");
    EASYCNN_CHECK(function, next->getSize() == nextDiff->getSize(), "next data's and diff's size must be equal! ");
    EASYCNN_CHECK(function, prevDiff->getSize() == prev->getSize(), "size of prevDiff and size of prev must be equals");
    EASYCNN_CHECK(function, nextDiff->getSize() == prevDiff->getSize(), "diff size must be equal!");
    prevDiff->fillData(0.0f);
    const size_t k = prev->getSize().sampleSize();
    for (uint32_t n = 0; n < prev->getSize().number; ++n) {
        const float *y = next->values() + n * k;
        const float *g = nextDiff->values() + n * k;
        float *d = prevDiff->values() + n * k;
        // One shared sum replaces a k by k derivative matrix. With y = (0.5, 0.5) and g = (1, 0)
        // it is 0.5, giving d = (0.25, -0.25).
        float weighted = 0.0f;
        for (size_t j = 0; j < k; ++j)
            weighted += y[j] * g[j];
        for (size_t i = 0; i < k; ++i)
            d[i] = y[i] * (g[i] - weighted);
    }
}

} // namespace EasyCNN
