#pragma once

// Turns a network output and its label into a loss and the gradient of the
// loss with respect to the output.

#include "identification/cnn/DataBucket.h"

#include <memory>

namespace EasyCNN {

class LossFunctor
{
public:
    virtual ~LossFunctor();
    virtual float getLoss(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output) = 0;
    virtual void getDiff(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output,
                         std::shared_ptr<DataBucket> &diff) = 0;
};

// The per-sample cross-entropy -sum(label * ln output), averaged over the batch.
// Outputs below 1e-7 count as 1e-7 and terms with label 0 count 0, so an output
// that underflowed to 0 gives a large finite loss and gradient rather than NaN.
class CrossEntropyFunctor : public LossFunctor
{
public:
    float getLoss(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output) override;
    // diff = -label / output per sample (not divided by the batch number).
    void getDiff(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output,
                 std::shared_ptr<DataBucket> &diff) override;
    static constexpr float smallestOutput = 1e-7f;
};

// The per-sample sum of (output - label)^2 averaged over the batch; gradient 2 (output - label).
class SquaredErrorFunctor : public LossFunctor
{
public:
    float getLoss(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output) override;
    void getDiff(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output,
                 std::shared_ptr<DataBucket> &diff) override;
};

} // namespace EasyCNN
