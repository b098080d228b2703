/*
 * Slides a set of kernels over a batch of samples, computes the gradients for training, and turns
 * the layer into a model line and back. The settings come from setParamaters or from a model line;
 * solveInnerParams then derives the output size and binds the kernel and bias buckets, which the
 * passes need. Both passes hand ranges of samples to workers. In the backward pass the workers
 * share sampleGradients: beginBackward sizes and clears it, backwardSamples fills one row per
 * sample, and endBackward folds the rows into kernelDiff and biasDiff.
 */
#include "identification/cnn/ConvolutionLayer.h"

#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ModelLine.h"
#include "identification/cnn/NumericKernels.h"
#include "identification/cnn/RandomFill.h"
#include "identification/cnn/ThreadPool.h"

#include <algorithm>

namespace EasyCNN {

namespace {
// Refuses a zero in any count. A zero stride would otherwise become a divisor in solveInnerParams.
bool countsValid(const DataSize &kernel, uint32_t strideWidth, uint32_t strideHeight)
{
    return kernel.number > 0 && kernel.channels > 0 && kernel.width > 0 && kernel.height > 0 && strideWidth > 0
           && strideHeight > 0;
}
} // namespace

std::string ConvolutionLayer::getLayerType() const
{
    return LayerTypeName::Convolution;
}

// Only stores the settings, after checking them; sizes and buckets follow in solveInnerParams. The
// kernel's channel count must be non-zero to pass here, although solveInnerParams replaces it with
// the input's.
void ConvolutionLayer::setParamaters(const DataSize &kernelSize, uint32_t strideWidth, uint32_t strideHeight,
                                     bool enableBias, PaddingType paddingType)
{
    EASYCNN_CHECK("EasyCNN::ConvolutionLayer::setParamaters", countsValid(kernelSize, strideWidth, strideHeight),
                  "kernel size or step is invalidate.");
    this->kernelSize = kernelSize;
    this->strideWidth = strideWidth;
    this->strideHeight = strideHeight;
    this->enableBias = enableBias;
    this->paddingType = paddingType;
}

// Needs inputSize and the settings to be in place. It runs for a layer set up by hand and again
// from serializeFromString, which relies on it to create the buckets it reads into.
void ConvolutionLayer::solveInnerParams()
{
    static const char *function = "EasyCNN::ConvolutionLayer::solveInnerParams";
    // A kernel spans every input channel, so its depth is taken from the input before the counts
    // are checked and the buckets are sized.
    kernelSize.channels = inputSize.channels;
    EASYCNN_CHECK(function,
                  inputSize.number > 0 && inputSize.channels > 0 && inputSize.width > 0 && inputSize.height > 0,
                  "input size is invalidate.");
    EASYCNN_CHECK(function, countsValid(kernelSize, strideWidth, strideHeight), "kernel size or step is invalidate.");
    // Zero stands for "no output": it stays when the kernel is larger than the input or the
    // padding type is neither Valid nor Same, and the output check below then refuses the layer.
    uint32_t width = 0, height = 0;
    if (paddingType == Valid) {
        // An input smaller than the kernel has no whole window.
        if (inputSize.width >= kernelSize.width && inputSize.height >= kernelSize.height) {
            // Integer division drops a last partial step: width 28, kernel 5 and stride 2 give 23
            // / 2 + 1 = 12 windows. The last one starts at column 22 and ends at 26, so column 27
            // is not covered.
            width = (inputSize.width - kernelSize.width) / strideWidth + 1;
            height = (inputSize.height - kernelSize.height) / strideHeight + 1;
        }
    } else if (paddingType == Same) {
        // The stride does not enter here: the output keeps the input's width and height whatever
        // the stride is.
        width = inputSize.width;
        height = inputSize.height;
    }
    outputSize = DataSize(inputSize.number, kernelSize.number, width, height);
    EASYCNN_CHECK(function, outputSize.number > 0 && outputSize.channels > 0 && width > 0 && height > 0,
                  "output size is invalidate.");
    // Existing buckets keep their values (a second call changes no parameter),
    // unless the input's channels no longer match them.
    const DataSize biasSize(kernelSize.number, 1, 1, 1);
    bindParameters(kernelData, kernelDiff, kernelSize, enableBias, biasData, biasDiff, biasSize);
}

void ConvolutionLayer::forward(BucketPtr prev, BucketPtr next)
{
    beginForward(prev, next);
    // The lambda refers to this call's own parameters, so every range has to be finished before
    // dispatch_worker returns.
    dispatch_worker([&](unsigned start, unsigned stop) { forwardSamples(prev, next, start, stop); },
                    prev->getSize().number);
}

// Handles samples start to stop - 1. Input and output pointers are moved to the first sample of
// the range, so ranges that do not overlap write separate parts of next, while the kernels and
// biases are only read.
void ConvolutionLayer::forwardSamples(const BucketPtr &prev, const BucketPtr &next, unsigned start,
                                      unsigned stop) const
{
    const DataSize in = prev->getSize();
    const DataSize out = next->getSize();
    const size_t inSample = in.sampleSize(), outSample = out.sampleSize();
    convolution2d(prev->values() + start * inSample, kernelData->values(), enableBias ? biasData->values() : nullptr,
                  next->values() + start * outSample, stop - start, in.channels, in.width, in.height,
                  kernelSize.number, kernelSize.width, kernelSize.height, strideWidth, strideHeight, out.width,
                  out.height, paddingType);
}

// The three steps depend on their order: the rows must have their size before a worker writes to
// them, and every row must be complete before endBackward adds them up.
void ConvolutionLayer::backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff)
{
    beginBackward(prev, next, prevDiff, nextDiff);
    dispatch_worker(
        [&](unsigned start, unsigned stop) { backwardSamples(prev, next, prevDiff, nextDiff, start, stop); },
        prev->getSize().number);
    endBackward(prev, next, prevDiff, nextDiff);
}

void ConvolutionLayer::beginBackward(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                                     const BucketPtr &)
{
    static const char *function = "EasyCNN::ConvolutionLayer::backward";
    EASYCNN_CHECK(function, phase == TrainPhase, "backward only in train phase.");
    EASYCNN_CHECK(function, prevDiff->getSize() == prev->getSize(), "size of prevDiff and size of prev must be equals");
    // Each sample's kernel and bias gradients go into a row of their own, made by
    // the thread that has the sample, and are summed at the end in sample order: the
    // sums are those of any number of workers, and the calling thread only adds rows.
    sampleGradients.assign(size_t(prev->getSize().number) * gradientRowSize(next->getSize()), 0.0f);
}

// Example: 6 kernels of 1 x 5 x 5 with bias give 150 + 6 = 156 floats, so the row of sample 2
// starts at 312. The size comes from kernelDiff, which must therefore exist. The three backward
// steps all use this function and so agree on the layout.
size_t ConvolutionLayer::gradientRowSize(const DataSize &out) const
{
    return kernelDiff->getSize().totalSize() + (enableBias ? out.channels : 0);
}

// Writes only the range's part of prevDiff and the range's rows, so disjoint ranges need no lock.
// beginBackward must have sized the rows for this batch.
void ConvolutionLayer::backwardSamples(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                                       const BucketPtr &nextDiff, unsigned start, unsigned stop) const
{
    const DataSize in = prev->getSize();
    const DataSize out = next->getSize();
    const size_t inSample = in.sampleSize(), outSample = out.sampleSize();
    const float *input = prev->values();
    const float *outGrad = nextDiff->values();
    float *inGrad = prevDiff->values();
    const DataSize k = kernelSize;
    const size_t kernelValues = kernelDiff->getSize().totalSize();
    const size_t rowSize = gradientRowSize(out);
    // The rows are the layer's own, but each sample's row is written by one thread alone.
    float *rows = const_cast<float *>(sampleGradients.data());
    const size_t plane = size_t(out.width) * out.height;
    // Clearing comes before the test below, so that prevDiff holds zeros rather than old values
    // when the input gradient is not wanted.
    std::fill_n(inGrad + start * inSample, size_t(stop - start) * inSample, 0.0f);
    if (inputGradientWanted)
        convolution2d_input_gradient(kernelData->values(), outGrad + start * outSample, inGrad + start * inSample,
                                     stop - start, in.channels, in.width, in.height, k.number, k.width, k.height,
                                     strideWidth, strideHeight, out.width, out.height, paddingType);
    // The kernel gradient is asked for one sample at a time (a count of 1), because a call over
    // the whole range would not keep the samples in separate rows.
    for (unsigned n = start; n < stop; ++n) {
        float *row = rows + size_t(n) * rowSize;
        convolution2d_kernel_gradient(input + n * inSample, outGrad + n * outSample, row, 1, in.channels, in.width,
                                      in.height, k.number, k.width, k.height, strideWidth, strideHeight, out.width,
                                      out.height, paddingType);
        // A bias is added to every position of its kernel's output plane, so its gradient is the
        // sum of that plane. It is stored behind the kernel gradients, at kernelValues + kernel.
        if (enableBias)
            for (uint32_t kernel = 0; kernel < out.channels; ++kernel)
                row[kernelValues + kernel] = plane_sum(outGrad + (size_t(n) * out.channels + kernel) * plane, plane);
    }
}

// Floating-point sums depend on the order of the additions, so the rows are added here by one
// thread from sample 0 upwards, not by the workers as they finish.
void ConvolutionLayer::endBackward(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &,
                                   const BucketPtr &)
{
    const DataSize in = prev->getSize();
    const DataSize out = next->getSize();
    const size_t kernelValues = kernelDiff->getSize().totalSize();
    const size_t rowSize = gradientRowSize(out);
    const float *rows = sampleGradients.data();
    const float batch = static_cast<float>(out.number);
    float *kd = kernelDiff->values();
    // The loop below adds to what is there, so the gradients of the previous batch have to be
    // cleared first.
    std::fill_n(kd, kernelValues, 0.0f);
    float *b = enableBias ? biasDiff->values() : nullptr;
    if (b)
        biasDiff->fillData(0.0f);
    for (uint32_t n = 0; n < in.number; ++n) {
        const float *row = rows + size_t(n) * rowSize;
        for (size_t i = 0; i < kernelValues; ++i)
            kd[i] += row[i];
        if (b)
            for (uint32_t kernel = 0; kernel < out.channels; ++kernel)
                b[kernel] += row[kernelValues + kernel];
    }
    // Turns the sums into means: with two samples, gradients 0.25 and 0.75 add up to 1.0 and give
    // 0.5. It must come after the last row has been added.
    divide_by_scalar(kd, batch, unsigned(kernelValues));
    if (b)
        divide_by_scalar(b, batch, unsigned(biasDiff->getSize().totalSize()));
}

// The order of the fields is the one serializeFromString reads, so the two must change together.
// Without buckets the line holds the fields alone.
std::string ConvolutionLayer::serializeToString() const
{
    std::string line = getLayerType() + " ";
    ModelLine::appendUnsigned(line, kernelSize.number);
    ModelLine::appendUnsigned(line, kernelSize.channels);
    ModelLine::appendUnsigned(line, kernelSize.width);
    ModelLine::appendUnsigned(line, kernelSize.height);
    ModelLine::appendUnsigned(line, strideWidth);
    ModelLine::appendUnsigned(line, strideHeight);
    ModelLine::appendUnsigned(line, enableBias ? 1 : 0);
    ModelLine::appendInt(line, paddingType);
    if (kernelData)
        ModelLine::appendFloats(line, kernelData->values(), kernelData->getSize().totalSize());
    if (enableBias && biasData)
        ModelLine::appendFloats(line, biasData->values(), biasData->getSize().totalSize());
    return line;
}

// inputSize must be set before this call, since the stored channels are compared with it. Example
// for the count check: 2 kernels of 1 x 3 x 3 with bias need 18 + 2 = 20 values on the line.
void ConvolutionLayer::serializeFromString(const std::string &line)
{
    static const char *function = "EasyCNN::ConvolutionLayer::serializeFromString";
    ModelLine reader(line);
    std::string type;
    reader.readToken(type);
    EASYCNN_CHECK(function, type == getLayerType(), "layer type is invalidate.");
    // The fields go into locals first, so a line that fails one of the checks up to the value
    // count leaves the layer's settings as they were.
    DataSize kernel;
    uint32_t sw = 0, sh = 0;
    bool bias = false;
    int32_t padding = 0;
    const bool fields = reader.readUnsigned(kernel.number) && reader.readUnsigned(kernel.channels)
                        && reader.readUnsigned(kernel.width) && reader.readUnsigned(kernel.height)
                        && reader.readUnsigned(sw) && reader.readUnsigned(sh) && reader.readFlag(bias)
                        && reader.readInt(padding);
    EASYCNN_CHECK(function, fields, "model line is invalidate.");
    // The stored channels must be the input's, or the values would be read into the wrong places.
    EASYCNN_CHECK(function, kernel.channels == inputSize.channels, "model line is invalidate.");
    // The line must hold every kernel value and bias before room is made for them.
    EASYCNN_CHECK(function,
                  elementsWithin(kernel, reader.tokensLeftAtMost())
                      && kernel.totalSize() + (bias ? kernel.number : 0) <= reader.tokensLeftAtMost(),
                  "model line is invalidate.");
    kernelSize = kernel;
    strideWidth = sw;
    strideHeight = sh;
    enableBias = bias;
    paddingType = padding;
    // Creates or matches the buckets that the values are read into, and refuses zero counts, zero
    // strides and unknown padding types, which the checks above let through.
    solveInnerParams();
    // The conditions run from left to right: kernels, then biases if the flag is set, then the end
    // of the line, so surplus values are refused as well.
    const bool values = reader.readFloats(kernelData->values(), kernelData->getSize().totalSize())
                        && (!enableBias || reader.readFloats(biasData->values(), biasData->getSize().totalSize()))
                        && reader.atEnd();
    EASYCNN_CHECK(function, values, "model line is invalidate.");
}

} // namespace EasyCNN
