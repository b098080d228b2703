#pragma once

// Element-wise activations: the forward pass applies f to every element, the
// backward pass multiplies the incoming gradient by f' taken from the stored
// output. Both run over the samples on the worker pool (small buckets on the calling
// thread). The model line is the bare type name; anything after it is ignored.

#include "identification/cnn/Layer.h"

namespace EasyCNN {

class ActivationLayer : public Layer
{
public:
    bool writesWholeOutput() const override { return true; }
    bool writesWholeInputGradient() const override { return true; }
    // next = f(prev), sample slices on the worker pool.
    void forward(BucketPtr prev, BucketPtr next) override;
    // prevDiff = f'(next) * nextDiff after the checks of every backward pass.
    void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) override;
    bool passesBySample() const override { return true; }
    void forwardSamples(const BucketPtr &prev, const BucketPtr &next, unsigned start, unsigned stop) const override;
    void beginBackward(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                       const BucketPtr &nextDiff) override;
    void backwardSamples(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                         const BucketPtr &nextDiff, unsigned start, unsigned stop) const override;

protected:
    using Routine = void (*)(const float *, float *, unsigned);
    // f'(next) * nextDiff in one pass.
    using Gradient = void (*)(const float *, const float *, float *, unsigned);
    // What an activation is: f, and either a gradient routine or f' (multiplied by the
    // incoming gradient afterwards); the name its backward checks report.
    struct Routines
    {
        Routine function;
        Gradient gradient;
        Routine derivative;
        const char *backwardName;
    };
    virtual Routines routines() const = 0;
};

// max(x, 0); backward slope 1 where the output is > 0, else 0.01.
class ReluLayer : public ActivationLayer
{
public:
    std::string getLayerType() const override;

protected:
    Routines routines() const override;
};

// 1 / (1 + e^-x); backward (1 - y) y.
class SigmodLayer : public ActivationLayer
{
public:
    std::string getLayerType() const override;

protected:
    Routines routines() const override;
};

// tanh x; backward 1 - y^2.
class TanhLayer : public ActivationLayer
{
public:
    std::string getLayerType() const override;

protected:
    Routines routines() const override;
};

} // namespace EasyCNN
