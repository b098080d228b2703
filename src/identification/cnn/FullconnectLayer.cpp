#include "identification/cnn/FullconnectLayer.h"

#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ModelLine.h"
#include "identification/cnn/NetWork.h"
#include "identification/cnn/NumericKernels.h"
#include "identification/cnn/RandomFill.h"
#include "identification/cnn/ThreadPool.h"

#include <algorithm>

namespace EasyCNN {

std::string FullconnectLayer::getLayerType() const
{
    return LayerTypeName::Fullconnect;
}

void FullconnectLayer::setParamaters(const DataSize &outputSize, bool enableBias)
{
    outSize = outputSize;
    this->outputSize = outputSize;
    this->enableBias = enableBias;
}

void FullconnectLayer::solveInnerParams()
{
    static const char *function = "EasyCNN::FullconnectLayer::solveInnerParams";
    outputSize.number = inputSize.number;
    EASYCNN_CHECK(function,
                  inputSize.number > 0 && inputSize.channels > 0 && inputSize.width > 0 && inputSize.height > 0,
                  "input size or step is invalidate.");
    EASYCNN_CHECK(function,
                  outputSize.number > 0 && outputSize.channels > 0 && outputSize.width == 1 && outputSize.height == 1,
                  "output size is invalidate.");
    const size_t inputs = inputSize.sampleSize();
    // The weight count must fit the 32-bit channel count of its bucket (and memory).
    EASYCNN_CHECK(function,
                  inputs <= NetWork::MaxBucketElements
                      && uint64_t(inputs) * outputSize.channels <= NetWork::MaxBucketElements,
                  "weight size is too large.");
    const DataSize weightSize(1, uint32_t(inputs * outputSize.channels), 1, 1);
    // Existing buckets keep their values unless the input no longer matches them.
    const DataSize biasSize(1, outputSize.channels, 1, 1);
    bindParameters(weightData, weightDiff, weightSize, enableBias, biasData, biasDiff, biasSize);
}

void FullconnectLayer::forward(BucketPtr prev, BucketPtr next)
{
    const unsigned inputs = unsigned(prev->getSize().sampleSize());
    const unsigned outputs = unsigned(next->getSize().sampleSize());
    const float *input = prev->values();
    const float *weights = weightData->values();
    const float *bias = enableBias ? biasData->values() : nullptr;
    float *output = next->values();
    dispatch_worker(
        [=](unsigned start, unsigned stop) {
            fullconnect_product(input + size_t(start) * inputs, weights, bias, output + size_t(start) * outputs,
                                stop - start, inputs, outputs);
        },
        prev->getSize().number);
}

void FullconnectLayer::backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff)
{
    static const char *function = "EasyCNN::FullconnectLayer::backward";
    const DataSize in = prev->getSize();
    const DataSize out = next->getSize();
    EASYCNN_CHECK(function, phase == TrainPhase, "backward only in train phase.");
    EASYCNN_CHECK(function, out.width == 1 && out.height == 1, "use channel only!");
    EASYCNN_CHECK(function, weightData->getSize().totalSize() == in.sampleSize() * out.sampleSize(),
                  "weight size is invalidate!");
    if (enableBias)
        EASYCNN_CHECK(function, biasData->getSize().totalSize() == out.sampleSize(), "bias size is invalidate!");
    EASYCNN_CHECK(function, prevDiff->getSize() == in, "size of prevDiff and size of prev must be equals");
    const unsigned inputs = unsigned(in.sampleSize());
    const unsigned outputs = out.channels;
    const float *weights = weightData->values();
    const float *outGrad = nextDiff->values();
    float *inGrad = prevDiff->values();
    dispatch_worker(
        [=](unsigned start, unsigned stop) {
            // The slice's samples of prevDiff are cleared here, by their worker.
            std::fill_n(inGrad + size_t(start) * inputs, size_t(stop - start) * inputs, 0.0f);
            fullconnect_input_gradient(weights, outGrad + size_t(start) * outputs, inGrad + size_t(start) * inputs,
                                       stop - start, inputs, outputs);
        },
        in.number);
    const float batch = static_cast<float>(out.number);
    // The mean over the batch in the product itself: one pass over the weights instead of three.
    // Sliced over the pool by outputs: each slice writes its own rows of the weights' gradient.
    const float *input = prev->values();
    float *weightGrad = weightDiff->values();
    const unsigned samples = out.number;
    dispatch_worker(
        [=](unsigned first, unsigned end) {
            fullconnect_weight_gradient_mean(input, outGrad, weightGrad, samples, inputs, outputs, first, end);
        },
        outputs);
    if (enableBias) {
        biasDiff->fillData(0.0f);
        float *b = biasDiff->values();
        for (uint32_t n = 0; n < out.number; ++n)
            for (unsigned i = 0; i < outputs; ++i)
                b[i] += outGrad[size_t(n) * outputs + i];
        divide_by_scalar(b, batch, outputs);
    }
}

std::string FullconnectLayer::serializeToString() const
{
    std::string line = getLayerType() + " ";
    ModelLine::appendUnsigned(line, outSize.number);
    ModelLine::appendUnsigned(line, outSize.channels);
    ModelLine::appendUnsigned(line, outSize.width);
    ModelLine::appendUnsigned(line, outSize.height);
    ModelLine::appendUnsigned(line, enableBias ? 1 : 0);
    if (weightData)
        ModelLine::appendFloats(line, weightData->values(), weightData->getSize().totalSize());
    if (enableBias && biasData)
        ModelLine::appendFloats(line, biasData->values(), biasData->getSize().totalSize());
    return line;
}

void FullconnectLayer::serializeFromString(const std::string &line)
{
    static const char *function = "EasyCNN::FullconnectLayer::serializeFromString";
    ModelLine reader(line);
    std::string type;
    reader.readToken(type);
    EASYCNN_CHECK(function, type == getLayerType(), "layer type is invalidate.");
    DataSize size;
    bool bias = false;
    const bool fields = reader.readUnsigned(size.number) && reader.readUnsigned(size.channels)
                        && reader.readUnsigned(size.width) && reader.readUnsigned(size.height)
                        && reader.readFlag(bias);
    EASYCNN_CHECK(function, fields, "model line is invalidate.");
    // The line must hold every weight and bias before room is made for them.
    const uint64_t inputs = inputSize.sampleSize();
    const uint64_t wanted = uint64_t(size.channels) * (bias ? 1 : 0);
    EASYCNN_CHECK(function,
                  inputs <= reader.tokensLeftAtMost() && size.channels <= reader.tokensLeftAtMost()
                      && inputs * size.channels + wanted <= reader.tokensLeftAtMost(),
                  "model line is invalidate.");
    outSize = size;
    enableBias = bias;
    outputSize = outSize;
    solveInnerParams();
    const bool values = reader.readFloats(weightData->values(), weightData->getSize().totalSize())
                        && (!enableBias || reader.readFloats(biasData->values(), biasData->getSize().totalSize()))
                        && reader.atEnd();
    EASYCNN_CHECK(function, values, "model line is invalidate.");
}

} // namespace EasyCNN
