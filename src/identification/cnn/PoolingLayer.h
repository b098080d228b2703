#pragma once

#include "identification/cnn/Layer.h"

namespace EasyCNN {

// Reduces each channel by the maximum or the average over a sliding window.
// Max pooling in the train phase keeps, per output element, the position
// ky * kernelWidth + kx of the chosen element in indexBucket for the backward pass.
// Model line: "PoolingLayer" and the eight integers of setParamaters, each followed by a blank.
class PoolingLayer : public Layer
{
public:
    bool writesWholeOutput() const override { return true; }
    bool writesWholeInputGradient() const override { return true; }
    std::string getLayerType() const override;
    // kernelCount must be 1, channels and strides non-zero, kernel sizes at least 2.
    void setParamaters(PoolingType poolingType, uint32_t kernelCount, uint32_t channels, uint32_t kernelWidth,
                       uint32_t kernelHeight, uint32_t strideWidth, uint32_t strideHeight, PaddingType paddingType);
    std::string serializeToString() const override;
    void serializeFromString(const std::string &line) override;
    // Output size: padding 0 whole windows only, padding 1 rounded up, other types 0.
    void solveInnerParams() override;
    void forward(BucketPtr prev, BucketPtr next) override;
    void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) override;
    bool passesBySample() const override { return true; }
    void beginForward(const BucketPtr &prev, const BucketPtr &next) override;
    void forwardSamples(const BucketPtr &prev, const BucketPtr &next, unsigned start, unsigned stop) const override;
    void beginBackward(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                       const BucketPtr &nextDiff) override;
    void backwardSamples(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                         const BucketPtr &nextDiff, unsigned start, unsigned stop) const override;

    BucketPtr getIndexBucket() const { return indexBucket; }

private:
    int32_t poolingType = MaxPooling;
    BucketPtr indexBucket;
    uint32_t kernelCount = 0;
    uint32_t channels = 0;
    uint32_t kernelWidth = 0;
    uint32_t kernelHeight = 0;
    uint32_t strideWidth = 0;
    uint32_t strideHeight = 0;
    int32_t paddingType = Valid;
};

} // namespace EasyCNN
