#include "identification/cnn/PoolingLayer.h"

#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ModelLine.h"
#include "identification/cnn/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace EasyCNN {

std::string PoolingLayer::getLayerType() const
{
    return LayerTypeName::Pooling;
}

void PoolingLayer::setParamaters(PoolingType poolingType, uint32_t kernelCount, uint32_t channels,
                                 uint32_t kernelWidth, uint32_t kernelHeight, uint32_t strideWidth,
                                 uint32_t strideHeight, PaddingType paddingType)
{
    EASYCNN_CHECK("EasyCNN::PoolingLayer::setParamaters",
                  kernelCount == 1 && channels > 0 && kernelWidth >= 2 && kernelHeight >= 2 && strideWidth > 0
                      && strideHeight > 0,
                  "parameters invalidate.");
    this->poolingType = poolingType;
    this->kernelCount = kernelCount;
    this->channels = channels;
    this->kernelWidth = kernelWidth;
    this->kernelHeight = kernelHeight;
    this->strideWidth = strideWidth;
    this->strideHeight = strideHeight;
    this->paddingType = paddingType;
}

std::string PoolingLayer::serializeToString() const
{
    std::string line = getLayerType() + " ";
    ModelLine::appendInt(line, poolingType);
    ModelLine::appendUnsigned(line, kernelCount);
    ModelLine::appendUnsigned(line, channels);
    ModelLine::appendUnsigned(line, kernelWidth);
    ModelLine::appendUnsigned(line, kernelHeight);
    ModelLine::appendUnsigned(line, strideWidth);
    ModelLine::appendUnsigned(line, strideHeight);
    ModelLine::appendInt(line, paddingType);
    return line;
}

void PoolingLayer::serializeFromString(const std::string &line)
{
    static const char *function = "EasyCNN::PoolingLayer::serializeFromString";
    ModelLine reader(line);
    std::string type;
    reader.readToken(type);
    EASYCNN_CHECK(function, type == getLayerType(), "layer type is invalidate.");
    const bool complete = reader.readInt(poolingType) && reader.readUnsigned(kernelCount)
                          && reader.readUnsigned(channels) && reader.readUnsigned(kernelWidth)
                          && reader.readUnsigned(kernelHeight) && reader.readUnsigned(strideWidth)
                          && reader.readUnsigned(strideHeight) && reader.readInt(paddingType) && reader.atEnd();
    EASYCNN_CHECK(function, complete, "model line is invalidate.");
    EASYCNN_CHECK(function, poolingType == MaxPooling || poolingType == MeanPooling, "pooling type is invalidate.");
    solveInnerParams();
}

void PoolingLayer::solveInnerParams()
{
    static const char *function = "EasyCNN::PoolingLayer::solveInnerParams";
    EASYCNN_CHECK(function, kernelCount > 0 && channels > 0 && kernelWidth >= 2 && kernelHeight >= 2,
                  "poolingKernelSize parameters invalidate.");
    kernelCount = 1;
    channels = inputSize.channels;
    EASYCNN_CHECK(function,
                  inputSize.number > 0 && inputSize.width >= kernelWidth && inputSize.height >= kernelHeight,
                  "poolingKernelSize parameters invalidate.");
    // A stride of 0 read from a model line would divide by zero below.
    EASYCNN_CHECK(function, strideWidth > 0 && strideHeight > 0, "poolingKernelSize parameters invalidate.");
    outputSize.number = inputSize.number;
    outputSize.channels = inputSize.channels;
    if (paddingType == Valid) {
        outputSize.width = (inputSize.width - kernelWidth) / strideWidth + 1;
        outputSize.height = (inputSize.height - kernelHeight) / strideHeight + 1;
    } else if (paddingType == Same) {
        outputSize.width = uint32_t(std::ceil(float(inputSize.width) / float(strideWidth)));
        outputSize.height = uint32_t(std::ceil(float(inputSize.height) / float(strideHeight)));
    } else {
        outputSize.width = 0;
        outputSize.height = 0;
    }
    if (phase == TrainPhase && poolingType == MaxPooling)
        indexBucket = std::make_shared<DataBucket>(outputSize);
}

namespace {
// What a slice of planes needs, by value, so that the loops keep it in registers.
struct PoolPass
{
    uint32_t kernelWidth, kernelHeight, strideWidth, strideHeight;
    int32_t type;
    DataSize in, out;
};

// Planes [first, end) of the batch (plane p = n * channels + c in both buckets).
void poolForward(const PoolPass g, const float *input, float *output, float *positions, size_t first, size_t end)
{
    const size_t inPlane = size_t(g.in.width) * g.in.height;
    const float windowSize = float(g.kernelWidth * g.kernelHeight);
    for (size_t p = first; p < end; ++p) {
        const float *plane = input + p * inPlane;
        for (uint32_t y = 0; y < g.out.height; ++y) {
            const uint32_t top = y * g.strideHeight;
            const uint32_t rows = top < g.in.height ? std::min(g.kernelHeight, g.in.height - top) : 0;
            const size_t rowStart = (p * g.out.height + y) * g.out.width;
            for (uint32_t x = 0; x < g.out.width; ++x) {
                const uint32_t left = x * g.strideWidth;
                const uint32_t columns = left < g.in.width ? std::min(g.kernelWidth, g.in.width - left) : 0;
                const float *window = plane + size_t(top) * g.in.width + left;
                float result = 0.0f;
                if (g.type == MaxPooling) {
                    // Starts from 0; only a strictly greater value replaces it, so the first of equal values wins.
                    float best = 0.0f;
                    uint32_t position = 0;
                    // Chosen by selects, not branches: which value wins is data, and a
                    // mispredicted branch per window cost more than the rest of the pass.
                    for (uint32_t ky = 0; ky < rows; ++ky) {
                        const float *row = window + size_t(ky) * g.in.width;
                        for (uint32_t kx = 0; kx < columns; ++kx) {
                            const float v = row[kx];
                            const bool greater = v > best;
                            best = greater ? v : best;
                            position = greater ? ky * g.kernelWidth + kx : position;
                        }
                    }
                    result = best;
                    if (positions)
                        positions[rowStart + x] = float(position);
                } else if (g.type == MeanPooling) {
                    float sum = 0.0f;
                    for (uint32_t ky = 0; ky < rows; ++ky)
                        for (uint32_t kx = 0; kx < columns; ++kx)
                            sum += window[size_t(ky) * g.in.width + kx];
                    result = sum / windowSize;
                }
                output[rowStart + x] = result;
            }
        }
    }
}

void poolBackward(const PoolPass g, const float *grad, const float *recorded, float *diff, size_t first, size_t end)
{
    const size_t inPlane = size_t(g.in.width) * g.in.height;
    const float windowSize = float(g.kernelWidth * g.kernelHeight);
    // The window row and column of each recorded position, without a division per element.
    const uint32_t window = g.kernelWidth * g.kernelHeight;
    std::vector<uint32_t> rowOf(window), columnOf(window);
    for (uint32_t position = 0; position < window; ++position) {
        rowOf[position] = position / g.kernelWidth;
        columnOf[position] = position % g.kernelWidth;
    }
    for (size_t p = first; p < end; ++p) {
        float *plane = diff + p * inPlane;
        for (uint32_t y = 0; y < g.out.height; ++y) {
            const uint32_t top = y * g.strideHeight;
            const uint32_t rows = top < g.in.height ? std::min(g.kernelHeight, g.in.height - top) : 0;
            const size_t rowStart = (p * g.out.height + y) * g.out.width;
            for (uint32_t x = 0; x < g.out.width; ++x) {
                const uint32_t left = x * g.strideWidth;
                const float gradient = grad[rowStart + x];
                if (g.type == MaxPooling) {
                    const uint32_t position = uint32_t(recorded[rowStart + x]);
                    if (position >= window)
                        continue; // not a position of the window: nothing it came from
                    const uint32_t iy = top + rowOf[position], ix = left + columnOf[position];
                    if (iy < g.in.height && ix < g.in.width)
                        plane[size_t(iy) * g.in.width + ix] += gradient;
                } else if (g.type == MeanPooling) {
                    const uint32_t columns = left < g.in.width ? std::min(g.kernelWidth, g.in.width - left) : 0;
                    float *cells = plane + size_t(top) * g.in.width + left;
                    for (uint32_t ky = 0; ky < rows; ++ky)
                        for (uint32_t kx = 0; kx < columns; ++kx)
                            cells[size_t(ky) * g.in.width + kx] += gradient / windowSize;
                }
            }
        }
    }
}
} // namespace

void PoolingLayer::forward(BucketPtr prev, BucketPtr next)
{
    const DataSize in = prev->getSize();
    const DataSize out = next->getSize();
    if (phase == TrainPhase && poolingType == MaxPooling) {
        // Also when the phase changed to train after the layer was added.
        if (!indexBucket || indexBucket->getSize().number != in.number || indexBucket->getSize().sampleSize() != out.sampleSize())
            indexBucket = std::make_shared<DataBucket>(in.number, out.channels, out.width, out.height);
    }
    // Positions are kept only in a bucket that has room for this batch.
    float *positions = (indexBucket && indexBucket->getSize().totalSize() >= out.totalSize()
                        && indexBucket->getSize().sampleSize() == out.sampleSize())
                           ? indexBucket->values()
                           : nullptr;
    const float *input = prev->values();
    float *output = next->values();
    const PoolPass pass{kernelWidth, kernelHeight, strideWidth, strideHeight, poolingType, in, out};
    const size_t channels = out.channels;
    // The samples are sliced over the worker pool; every plane is its own.
    dispatch_worker(
        [=](unsigned firstSample, unsigned endSample) {
            poolForward(pass, input, output, positions, firstSample * channels, endSample * channels);
        },
        out.number);
}

void PoolingLayer::backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff)
{
    static const char *function = "EasyCNN::PoolingLayer::backward";
    const DataSize in = prev->getSize();
    const DataSize out = next->getSize();
    EASYCNN_CHECK(function, phase == TrainPhase, "backward only in train phase.");
    EASYCNN_CHECK(function, prevDiff->getSize() == in, "size of prevDiff and size of prev must be equals");
    if (poolingType == MaxPooling) {
        EASYCNN_CHECK(function,
                      indexBucket && indexBucket->getSize().sampleSize() == out.sampleSize()
                          && indexBucket->getSize().number >= out.number,
                      "idx size must equals with next data.");
    }
    const float *grad = nextDiff->values();
    const float *recorded = poolingType == MaxPooling ? indexBucket->values() : nullptr;
    float *diff = prevDiff->values();
    const PoolPass pass{kernelWidth, kernelHeight, strideWidth, strideHeight, poolingType, in, out};
    const size_t channels = out.channels;
    const size_t inSample = in.sampleSize();
    // Every sample of prevDiff is cleared by the worker that has it, then gathered into.
    dispatch_worker(
        [=](unsigned firstSample, unsigned endSample) {
            std::fill_n(diff + firstSample * inSample, size_t(endSample - firstSample) * inSample, 0.0f);
            const unsigned gathered = std::min(endSample, out.number);
            if (firstSample < gathered)
                poolBackward(pass, grad, recorded, diff, firstSample * channels, gathered * channels);
        },
        in.number);
}

} // namespace EasyCNN
