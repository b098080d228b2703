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

protected:
    using Routine = void (*)(const float *, float *, unsigned);
    // next = f(prev), sample slices on the worker pool.
    static void activate(const BucketPtr &prev, const BucketPtr &next, Routine function);
    // prevDiff = f'(next) * nextDiff after the checks of every backward pass.
    void propagate(const char *functionName, const BucketPtr &prev, const BucketPtr &next, BucketPtr &prevDiff,
                   const BucketPtr &nextDiff, Routine derivative) const;
    // The same with a routine that makes f'(next) * nextDiff in one pass.
    using Gradient = void (*)(const float *, const float *, float *, unsigned);
    void propagate(const char *functionName, const BucketPtr &prev, const BucketPtr &next, BucketPtr &prevDiff,
                   const BucketPtr &nextDiff, Gradient gradient) const;

private:
    template <typename Pass>
    void backwardSlices(const char *functionName, const BucketPtr &prev, const BucketPtr &next, BucketPtr &prevDiff,
                        const BucketPtr &nextDiff, Pass pass) const;
};

// max(x, 0); backward slope 1 where the output is > 0, else 0.01.
class ReluLayer : public ActivationLayer
{
public:
    std::string getLayerType() const override;
    void forward(BucketPtr prev, BucketPtr next) override;
    void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) override;
};

// 1 / (1 + e^-x); backward (1 - y) y.
class SigmodLayer : public ActivationLayer
{
public:
    std::string getLayerType() const override;
    void forward(BucketPtr prev, BucketPtr next) override;
    void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) override;
};

// tanh x; backward 1 - y^2.
class TanhLayer : public ActivationLayer
{
public:
    std::string getLayerType() const override;
    void forward(BucketPtr prev, BucketPtr next) override;
    void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) override;
};

} // namespace EasyCNN
