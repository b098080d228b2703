#pragma once

#include "identification/cnn/Layer.h"

namespace EasyCNN {

// Inverted dropout: in the train phase each element of one sample survives
// with probability `rate` (the same positions in every sample of the batch) and
// survivors are scaled by 1 / rate; the test phase copies its input unchanged.
// Model line: "DropoutLayer <rate> ". Rates outside (0, 1] are refused.
class DropoutLayer : public Layer
{
public:
    DropoutLayer();
    explicit DropoutLayer(float rate);
    void setRate(float rate);
    float getRate() const { return rate; }
    std::string getLayerType() const override;
    // Creates the all-ones mask of one sample's size once.
    void solveInnerParams() override;
    void forward(BucketPtr prev, BucketPtr next) override;
    void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) override;
    std::string serializeToString() const override;
    void serializeFromString(const std::string &line) override;

    BucketPtr getMask() const { return mask; }

private:
    static void checkRate(const char *function, float rate);
    float rate = 0.5f;
    BucketPtr mask;
};

} // namespace EasyCNN
