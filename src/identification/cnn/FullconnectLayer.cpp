#include "identification/cnn/FullconnectLayer.h"

#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ModelLine.h"
#include "identification/cnn/NetWork.h"
#include "identification/cnn/NumericKernels.h"
#include "identification/cnn/Optimizer.h"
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

namespace {
// The products are cut into blocks of a size set by the layer's shape alone, whatever
// the number of workers: OpenBLAS may round an element differently in a product of
// another shape, and a block's product is the same call on any worker, so the results
// are the same bits for any number of workers. Rows of the weights (outputs) for the
// forward product and the weight gradient, columns (inputs) for the input gradient.
constexpr unsigned outputBlock = 16;
constexpr unsigned inputBlock = 256;
// Below this many multiply-adds a pass is one block on the calling thread: waking the
// workers, and a product per block, would cost more than the pass.
constexpr double smallestDispatched = 1 << 20;

// The size of the blocks of count rows or columns for a pass of so many multiply-adds.
unsigned blockFor(unsigned count, unsigned block, double multiplyAdds)
{
    return multiplyAdds < smallestDispatched ? std::max(count, 1u) : block;
}

unsigned blocksOf(unsigned count, unsigned block)
{
    return (count + block - 1) / block;
}
} // namespace

void FullconnectLayer::forward(BucketPtr prev, BucketPtr next)
{
    const unsigned samples = prev->getSize().number;
    const unsigned inputs = unsigned(prev->getSize().sampleSize());
    const unsigned outputs = unsigned(next->getSize().sampleSize());
    const float *input = prev->values();
    const float *weights = weightData->values();
    const float *bias = enableBias ? biasData->values() : nullptr;
    float *output = next->values();
    const unsigned block = blockFor(outputs, outputBlock, double(samples) * inputs * outputs);
    dispatch_worker(
        [=](unsigned first, unsigned end) {
            for (unsigned b = first; b < end; ++b)
                fullconnect_product_outputs(input, weights, bias, output, samples, inputs, outputs, b * block,
                                            (b + 1) * block);
        },
        blocksOf(outputs, block));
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
    const unsigned samples = out.number;
    const float *weights = weightData->values();
    const float *outGrad = nextDiff->values();
    float *inGrad = prevDiff->values();
    const double multiplyAdds = double(samples) * inputs * outputs;
    // prevDiff is written whole, block by block of its columns.
    const unsigned columns = blockFor(inputs, inputBlock, multiplyAdds);
    dispatch_worker(
        [=](unsigned first, unsigned end) {
            for (unsigned b = first; b < end; ++b)
                fullconnect_input_gradient_columns(weights, outGrad, inGrad, in.number, inputs, outputs,
                                                   b * columns, (b + 1) * columns);
        },
        blocksOf(inputs, columns));
    const float batch = static_cast<float>(out.number);
    // The mean over the batch in the product itself: one pass over the weights instead of three.
    // With an element-wise optimizer, each block of rows is updated as soon as its
    // gradient is made, while it is still in the cache (the input gradient above has
    // read the weights before any of them changes).
    Pending work;
    work.rows = blockFor(outputs, outputBlock, multiplyAdds);
    work.blocks = blocksOf(outputs, work.rows);
    work.samples = samples;
    work.inputs = inputs;
    work.outputs = outputs;
    work.input = prev->values();
    work.outGrad = outGrad;
    work.update = updateInBackward;
    pending = Pending();
    if (weightWorkDeferred && work.blocks > 1)
        pending = work;
    else
        dispatch_worker(
            [this, &work](unsigned first, unsigned end) {
                for (unsigned b = first; b < end; ++b)
                    weightRows(work, b);
            },
            work.blocks);
    const Optimizer *update = updateInBackward;
    if (enableBias) {
        biasDiff->fillData(0.0f);
        float *b = biasDiff->values();
        for (uint32_t n = 0; n < out.number; ++n)
            for (unsigned i = 0; i < outputs; ++i)
                b[i] += outGrad[size_t(n) * outputs + i];
        divide_by_scalar(b, batch, outputs);
        if (update)
            update->applyTo(biasData->values(), b, outputs);
    }
    updatedParameters = update != nullptr;
}

void FullconnectLayer::weightRows(const Pending &work, unsigned block) const
{
    const unsigned firstOutput = block * work.rows, endOutput = std::min(work.outputs, (block + 1) * work.rows);
    float *weightGrad = weightDiff->values();
    fullconnect_weight_gradient_mean(work.input, work.outGrad, weightGrad, work.samples, work.inputs, work.outputs,
                                     firstOutput, endOutput);
    if (work.update) {
        const size_t offset = size_t(firstOutput) * work.inputs;
        work.update->applyTo(weightData->values() + offset, weightGrad + offset,
                             size_t(endOutput - firstOutput) * work.inputs);
    }
}

void FullconnectLayer::runDeferred(unsigned block) const
{
    if (block < pending.blocks)
        weightRows(pending, block);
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
