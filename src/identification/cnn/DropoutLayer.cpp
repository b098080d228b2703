/*
 * Drops random elements while training and passes its input through otherwise. A training forward
 * draws one mask for a single sample and applies it to the whole batch; backward reuses that mask
 * and the same scale, so it has to follow the forward pass it belongs to. Each way of setting the
 * rate goes through checkRate, because both passes divide by it.
 */
#include "identification/cnn/DropoutLayer.h"

#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ModelLine.h"
#include "identification/cnn/RandomFill.h"

#include <cmath>
#include <random>

namespace EasyCNN {

DropoutLayer::DropoutLayer() = default;

DropoutLayer::DropoutLayer(float rate)
{
    checkRate("EasyCNN::DropoutLayer::DropoutLayer", rate);
    this->rate = rate;
}

void DropoutLayer::checkRate(const char *function, float rate)
{
    // A rate of 0 divides by zero and one above 1 scales the survivors wrongly.
    EASYCNN_CHECK(function, std::isfinite(rate) && rate > 0.0f && rate <= 1.0f, "dropout rate is invalidate.");
}

void DropoutLayer::setRate(float rate)
{
    checkRate("EasyCNN::DropoutLayer::setRate", rate);
    this->rate = rate;
}

std::string DropoutLayer::getLayerType() const
{
    return LayerTypeName::Dropout;
}

// The mask is made only if there is none, so a second call keeps the one the last training pass
// drew.
void DropoutLayer::solveInnerParams()
{
    if (!mask) {
        mask = std::make_shared<DataBucket>(1, inputSize.channels, inputSize.width, inputSize.height);
        fill_value(mask->values(), unsigned(mask->getSize().totalSize()), 1.0f);
    }
    outputSize = inputSize;
}

void DropoutLayer::forward(BucketPtr prev, BucketPtr next)
{
    EASYCNN_CHECK("EasyCNN::DropoutLayer::forward", next->getSize() == prev->getSize(), "size must be equal!");
    const DataSize size = prev->getSize();
    const size_t total = size.totalSize();
    if (phase != TrainPhase) {
        std::copy_n(prev->values(), total, next->values());
        return;
    }
    const size_t perSample = size.sampleSize();
    // A change in the number of elements per sample needs a new mask; a different batch size does
    // not.
    if (!mask || mask->getSize().sampleSize() != perSample)
        mask = std::make_shared<DataBucket>(1, size.channels, size.width, size.height);
    std::mt19937 engine(randomEngineSeed());
    float *m = mask->values();
    for (size_t i = 0; i < perSample; ++i) {
        // Two 32-bit draws form one 64-bit number with b as the upper half. Shifting by 11 leaves
        // 53 bits, which a double holds exactly, and the factor 1 / 2^53 brings them into [0, 1).
        const uint64_t a = engine();
        const uint64_t b = engine();
        const double u = double(((b << 32) + a) >> 11) * (1.0 / 9007199254740992.0);
        // With rate 0.5, u = 0.3 keeps the element and u = 0.7 drops it. As u stays below 1, a
        // rate of 1 keeps everything.
        m[i] = rate > u ? 1.0f : 0.0f;
    }
    // Dividing by the rate keeps the expected value: at rate 0.5 a surviving 2.0 becomes 4.0 and a
    // dropped one 0.
    for (uint32_t n = 0; n < size.number; ++n) {
        const float *in = prev->values() + n * perSample;
        float *out = next->values() + n * perSample;
        for (size_t i = 0; i < perSample; ++i)
            out[i] = m[i] * in[i] / rate;
    }
}

void DropoutLayer::backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff)
{
    static const char *function = "EasyCNN::DropoutLayer::backward";
    EASYCNN_CHECK(function, phase == TrainPhase, "backward only in train phase.");
    EASYCNN_CHECK(function, next->getSize() == prev->getSize(), "size must be equal!");
    EASYCNN_CHECK(function, prevDiff->getSize() == prev->getSize(), "size of prevDiff and size of prev must be equals");
    const size_t perSample = prev->getSize().sampleSize();
    // Refuses a missing mask or one made for another sample size, which the loop below would read
    // out of step or beyond its end.
    EASYCNN_CHECK(function, mask && mask->getSize().sampleSize() == perSample, "dropout mask is not ready.");
    prevDiff->fillData(0.0f);
    const float *m = mask->values();
    for (uint32_t n = 0; n < next->getSize().number; ++n) {
        const float *g = nextDiff->values() + n * perSample;
        float *d = prevDiff->values() + n * perSample;
        for (size_t i = 0; i < perSample; ++i)
            d[i] = m[i] * g[i] / rate;
    }
}

std::string DropoutLayer::serializeToString() const
{
    std::string line = getLayerType() + " ";
    ModelLine::appendFloat(line, rate);
    return line;
}

void DropoutLayer::serializeFromString(const std::string &line)
{
    static const char *function = "EasyCNN::DropoutLayer::serializeFromString";
    ModelLine reader(line);
    std::string type;
    reader.readToken(type);
    EASYCNN_CHECK(function, type == getLayerType(), "layer type is invalidate.");
    float value = 0.0f;
    EASYCNN_CHECK(function, reader.readFloat(value) && reader.atEnd(), "model line is invalidate.");
    // The rate is checked before it is stored, so a refused line leaves the old one in place.
    checkRate(function, value);
    rate = value;
}

} // namespace EasyCNN
