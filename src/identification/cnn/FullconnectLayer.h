#pragma once

#include "identification/cnn/Layer.h"

namespace EasyCNN {

// Maps each sample's whole input (as one vector of `inputs` values) to
// `outputs` channels: weight (o, j) at o * inputs + j, plus a bias per output.
// Model line: "FullconnectLayer", the configured output size (its number as
// configured), the bias flag, the weights and the biases, each followed by a blank.
class FullconnectLayer : public Layer
{
public:
    bool writesWholeOutput() const override { return true; }
    bool writesWholeInputGradient() const override { return true; }
    std::string getLayerType() const override;
    // outputSize: channels = output count, width and height 1.
    void setParamaters(const DataSize &outputSize, bool enableBias);
    // Weights N(0, 0.1), biases and gradients 0, for the buckets that are missing.
    void solveInnerParams() override;
    void forward(BucketPtr prev, BucketPtr next) override;
    // prevDiff per sample; weight and bias gradients are batch means.
    void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) override;
    // With the weight work deferred, a backward pass whose weight gradient is cut in blocks
    // leaves them (each block's gradient rows, then their update) to runDeferred.
    unsigned deferredBlocks() const override { return pending.blocks; }
    void runDeferred(unsigned block) const override;
    void endDeferred() override { pending = Pending(); }
    std::string serializeToString() const override;
    void serializeFromString(const std::string &line) override;

    BucketPtr getWeightData() const { return weightData; }
    BucketPtr getWeightDiff() const { return weightDiff; }
    BucketPtr getBiasData() const { return biasData; }
    BucketPtr getBiasDiff() const { return biasDiff; }

private:
    DataSize outSize;
    BucketPtr weightData;
    BucketPtr weightDiff;
    bool enableBias = false;
    BucketPtr biasData;
    BucketPtr biasDiff;
    // What the deferred blocks of the last backward pass read and write.
    struct Pending
    {
        unsigned blocks = 0;
        unsigned rows = 0, samples = 0, inputs = 0, outputs = 0;
        const float *input = nullptr;
        const float *outGrad = nullptr;
        const Optimizer *update = nullptr;
    } pending;
    // One block of the weight gradient's rows, and their update with the optimizer given.
    void weightRows(const Pending &work, unsigned block) const;
};

} // namespace EasyCNN
