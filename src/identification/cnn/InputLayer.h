#pragma once

#include "identification/cnn/Layer.h"

namespace EasyCNN {

// The first layer of every network: passes the network's input on unchanged.
// Its model line carries the channels, width and height of one sample.
class InputLayer : public Layer
{
public:
    // Its output is a copy of the whole input: no clearing before.
    bool writesWholeOutput() const override { return true; }
    std::string getLayerType() const override;
    // "InputLayer c w h " (each count followed by a blank).
    std::string serializeToString() const override;
    // Sets inputSize and outputSize to (1, c, w, h).
    void serializeFromString(const std::string &line) override;
    void forward(BucketPtr prev, BucketPtr next) override;
    // Nothing to learn and nothing to pass on: touches no bucket.
    void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) override;
    bool readsOutputGradient() const override { return false; }
};

} // namespace EasyCNN
