#pragma once

#include "identification/cnn/Layer.h"

#include <vector>

namespace EasyCNN {

// Two-dimensional cross-correlation with a bias per kernel; padding 0 takes
// whole (strided) windows, padding 1 keeps the input's size with zero padding.
// Kernel (k, c, ky, kx) lies at ((k * channels + c) * kernelHeight + ky) * kernelWidth + kx.
// Model line: "ConvolutionLayer", kernel count, channels, width, height,
// strides, bias flag, padding type, the kernels and the biases, each followed by a blank.
class ConvolutionLayer : public Layer
{
public:
    bool writesWholeOutput() const override { return paddingType == Valid || paddingType == Same; }
    bool writesWholeInputGradient() const override { return true; }
    std::string getLayerType() const override;
    // kernelSize: number = kernel count, channels, width and height of one kernel.
    void setParamaters(const DataSize &kernelSize, uint32_t strideWidth, uint32_t strideHeight, bool enableBias,
                       PaddingType paddingType);
    // Output size and missing buckets: kernels N(0, 0.1), biases and gradients 0.
    void solveInnerParams() override;
    void forward(BucketPtr prev, BucketPtr next) override;
    // prevDiff gets the per-sample input gradient (all 0 when it is not wanted); the
    // kernel and bias gradients are batch means.
    void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) override;
    // By sample where every output value is written (the paddings it knows).
    bool passesBySample() const override { return writesWholeOutput(); }
    void forwardSamples(const BucketPtr &prev, const BucketPtr &next, unsigned start, unsigned stop) const override;
    void beginBackward(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                       const BucketPtr &nextDiff) override;
    void backwardSamples(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                         const BucketPtr &nextDiff, unsigned start, unsigned stop) const override;
    void endBackward(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                     const BucketPtr &nextDiff) override;
    std::string serializeToString() const override;
    // Reads exactly the fields and values the line's counts call for.
    void serializeFromString(const std::string &line) override;

    BucketPtr getKernelData() const { return kernelData; }
    BucketPtr getKernelDiff() const { return kernelDiff; }
    BucketPtr getBiasData() const { return biasData; }
    BucketPtr getBiasDiff() const { return biasDiff; }

private:
    // The values of a sample's row of sampleGradients: its kernel gradients, then its bias gradients.
    size_t gradientRowSize(const DataSize &out) const;

    DataSize kernelSize;
    uint32_t strideWidth = 0;
    uint32_t strideHeight = 0;
    BucketPtr kernelData;
    BucketPtr kernelDiff;
    bool enableBias = false;
    int32_t paddingType = Valid;
    BucketPtr biasData;
    BucketPtr biasDiff;
    // One row per sample of its kernel and bias gradients, kept between batches.
    std::vector<float> sampleGradients;
};

} // namespace EasyCNN
