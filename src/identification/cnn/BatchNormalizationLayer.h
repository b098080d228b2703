#pragma once

#include "identification/cnn/Layer.h"

namespace EasyCNN {

// A size-keeping layer the model file can name. It holds no statistics and
// computes no normalisation: its passes check sizes and its backward pass
// returns a zero gradient. Model line: "BatchNormalizationLayer ".
class BatchNormalizationLayer : public Layer
{
public:
    std::string getLayerType() const override;
    std::string serializeToString() const override;
    // Checks the type token; anything after it is ignored.
    void serializeFromString(const std::string &line) override;
    // Checks the sizes; next keeps its values.
    void forward(BucketPtr prev, BucketPtr next) override;
    void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) override;
};

} // namespace EasyCNN
