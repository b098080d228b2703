/*
 * Moves parameter buckets against their gradients, either by plain descent or through a velocity
 * kept for each parameter. The plain form holds no state, so its update cuts each bucket into
 * blocks that applyTo handles on the worker pool. The momentum form loops in the calling thread
 * and relies on the parameters coming in the same order at every call.
 */
#include "identification/cnn/Optimizer.h"

#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ThreadPool.h"

#include <algorithm>

namespace EasyCNN {

Optimizer::~Optimizer() = default;

// Leaves the parameters as they are: an optimizer that keeps updatesElementWise false has to be
// run through update instead.
void Optimizer::applyTo(float *, const float *, size_t) const
{
}

void SGD::applyTo(float *params, const float *grads, size_t count) const
{
    // The compiler must assume that writes through params could alter the float member; a local
    // copy spares a reload per element.
    const float rate = learningRate;
    for (size_t k = 0; k < count; ++k)
        params[k] -= grads[k] * rate;
}

void SGD::update(std::vector<std::shared_ptr<DataBucket>> params, std::vector<std::shared_ptr<DataBucket>> grads)
{
    EASYCNN_CHECK("EasyCNN::SGD::update", params.size() == grads.size(), "size of param and size of diff must be equals.");
    for (size_t i = 0; i < params.size(); ++i) {
        EASYCNN_CHECK("EasyCNN::SGD::update", params[i]->getSize() == grads[i]->getSize(),
                      "size of param[i] and size of diff[i] must be equals.");
        float *p = params[i]->values();
        const float *g = grads[i]->values();
        const size_t total = params[i]->getSize().totalSize();
        // Blocks of the parameters over the worker pool (each element is its own).
        constexpr size_t block = 16384;
        dispatch_worker(
            [=](unsigned first, unsigned end) {
                // The last block is cut at total: 40000 elements make 3 blocks, the third starting
                // at 32768 with 7232 elements.
                const size_t start = size_t(first) * block;
                applyTo(p + start, g + start, std::min(total, size_t(end) * block) - start);
            },
            unsigned((total + block - 1) / block));
    }
}

void SGDWithMomentum::update(std::vector<std::shared_ptr<DataBucket>> params,
                             std::vector<std::shared_ptr<DataBucket>> grads)
{
    EASYCNN_CHECK("EasyCNN::SGDWithMomentum::update", params.size() == grads.size(),
                  "size of param and size of gradient must be equals.");
    velocities.resize(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        if (!velocities[i] || velocities[i]->getSize() != params[i]->getSize()) {
            velocities[i] = std::make_shared<DataBucket>(params[i]->getSize());
            velocities[i]->fillData(0.0f);
        }
        EASYCNN_CHECK("EasyCNN::SGDWithMomentum::update", params[i]->getSize() == grads[i]->getSize(),
                      "size of param[i] and size of gradient[i] must be equals.");
        float *p = params[i]->values();
        float *v = velocities[i]->values();
        const float *g = grads[i]->values();
        const size_t total = params[i]->getSize().totalSize();
        for (size_t k = 0; k < total; ++k) {
            // The velocity is renewed before the parameter uses it: at momentum 0.9, two gradients
            // of 1 give v = 1, then 1.9.
            v[k] = momentum * v[k] + g[k];
            p[k] -= learningRate * v[k];
        }
    }
}

} // namespace EasyCNN
