#include "Layer.h"

namespace EasyCNN {

Layer::~Layer() = default;

std::string Layer::serializeToString() const
{
    return getLayerType();
}

void Layer::serializeFromString(const std::string &)
{
}

void Layer::solveInnerParams()
{
    outputSize = inputSize;
}

} // namespace EasyCNN
