/*
 * Takes part in a network as a layer whose passes check bucket sizes but compute nothing from the
 * values. Its model line carries only the type name, so reading one back restores no parameters.
 */
#include "identification/cnn/BatchNormalizationLayer.h"

#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ModelLine.h"

namespace EasyCNN {

std::string BatchNormalizationLayer::getLayerType() const
{
    return LayerTypeName::BatchNormalization;
}

std::string BatchNormalizationLayer::serializeToString() const
{
    return getLayerType() + " ";
}

void BatchNormalizationLayer::serializeFromString(const std::string &line)
{
    EASYCNN_CHECK("EasyCNN::BatchNormalizationLayer::serializeFromString", ModelLine::typeOf(line) == getLayerType(),
                  "layer type is invalidate.");
}

// Writes nothing to next: the values there after the call are those it held before.
void BatchNormalizationLayer::forward(BucketPtr prev, BucketPtr next)
{
    EASYCNN_CHECK("EasyCNN::BatchNormalizationLayer::forward", next->getSize() == prev->getSize(),
                  "size must be equal!");
}

void BatchNormalizationLayer::backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &)
{
    static const char *function = "EasyCNN::BatchNormalizationLayer::backward";
    EASYCNN_CHECK(function, phase == TrainPhase, "backward only in train phase.");
    EASYCNN_CHECK(function, next->getSize() == prev->getSize(), "size must be equal!");
    EASYCNN_CHECK(function, prevDiff->getSize() == prev->getSize(), "size of prevDiff and size of prev must be equals");
    // Clears whatever prevDiff held before this pass. The incoming gradient, left unnamed in the
    // signature, has no influence on the result.
    prevDiff->fillData(0.0f);
}

} // namespace EasyCNN
