#pragma once

// Changes the parameter buckets of a layer from their gradient buckets.

#include "identification/cnn/DataBucket.h"

#include <memory>
#include <vector>

namespace EasyCNN {

class Optimizer
{
public:
    explicit Optimizer(float learningRate) : learningRate(learningRate) {}
    virtual ~Optimizer();
    // params[i] changes by its gradient grads[i]; the lists pair by position.
    virtual void update(std::vector<std::shared_ptr<DataBucket>> params,
                        std::vector<std::shared_ptr<DataBucket>> grads) = 0;
    // Whether update changes each element by its own gradient alone, with no state kept:
    // a layer may then apply it itself, with applyTo, where the gradient is at hand.
    virtual bool updatesElementWise() const { return false; }
    // update's change of count elements of one parameter bucket, for such an optimizer.
    virtual void applyTo(float *params, const float *grads, size_t count) const;
    void setLearningRate(float rate) { learningRate = rate; }
    float getLearningRate() const { return learningRate; }

protected:
    float learningRate;
};

// param -= learningRate * grad
class SGD : public Optimizer
{
public:
    explicit SGD(float learningRate) : Optimizer(learningRate) {}
    void update(std::vector<std::shared_ptr<DataBucket>> params,
                std::vector<std::shared_ptr<DataBucket>> grads) override;
    bool updatesElementWise() const override { return true; }
    void applyTo(float *params, const float *grads, size_t count) const override;
};

// v = momentum * v + grad; param -= learningRate * v. Velocities are matched to
// the parameters by position and restart at 0 when a parameter's size changes.
class SGDWithMomentum : public Optimizer
{
public:
    SGDWithMomentum(float learningRate, float momentum) : Optimizer(learningRate), momentum(momentum) {}
    void update(std::vector<std::shared_ptr<DataBucket>> params,
                std::vector<std::shared_ptr<DataBucket>> grads) override;

private:
    float momentum;
    std::vector<std::shared_ptr<DataBucket>> velocities;
};

} // namespace EasyCNN
