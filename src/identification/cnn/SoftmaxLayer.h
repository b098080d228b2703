#pragma once

#include "identification/cnn/Layer.h"

namespace EasyCNN {

// Turns each sample's scores (all channels x width x height together) into
// probabilities that sum to 1. Model line: the bare type name.
class SoftmaxLayer : public Layer
{
public:
    std::string getLayerType() const override;
    // y = exp(x - max) / sum, the exponential in double stored as float.
    void forward(BucketPtr prev, BucketPtr next) override;
    // d[i] = y[i] (g[i] - sum_j y[j] g[j]), the sum formed once per sample.
    void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) override;
};

} // namespace EasyCNN
