/*
 * Reads and writes the input layer's model line and copies the batch through unchanged. The counts
 * read from the line fix both the input and the output size, with the sample number set to 1.
 */
#include "identification/cnn/InputLayer.h"

#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ModelLine.h"

namespace EasyCNN {

std::string InputLayer::getLayerType() const
{
    return LayerTypeName::Input;
}

std::string InputLayer::serializeToString() const
{
    std::string line = getLayerType() + " ";
    ModelLine::appendUnsigned(line, inputSize.channels);
    ModelLine::appendUnsigned(line, inputSize.width);
    ModelLine::appendUnsigned(line, inputSize.height);
    return line;
}

void InputLayer::serializeFromString(const std::string &line)
{
    static const char *function = "EasyCNN::InputLayer::serializeFromString";
    ModelLine reader(line);
    std::string type;
    reader.readToken(type);
    EASYCNN_CHECK(function, type == getLayerType(), "layer type is invalidate.");
    DataSize size(1, 0, 0, 0);
    // The && chain reads left to right, so the counts must stand in the order serializeToString
    // appends them, and a further token fails the check: "InputLayer 3 32 16 " gives (1, 3, 32,
    // 16).
    const bool complete = reader.readUnsigned(size.channels) && reader.readUnsigned(size.width)
                          && reader.readUnsigned(size.height) && reader.atEnd();
    EASYCNN_CHECK(function, complete, "model line is invalidate.");
    inputSize = size;
    outputSize = size;
    solveInnerParams();
}

void InputLayer::forward(BucketPtr prev, BucketPtr next)
{
    prev->cloneTo(next);
}

void InputLayer::backward(BucketPtr, BucketPtr, BucketPtr &, BucketPtr &)
{
}

} // namespace EasyCNN
