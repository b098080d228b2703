/*
 * Applies activation functions and their gradients to buckets, in slices of whole samples. The
 * base class does the offsets, the backward checks and the choice of thread, while each subclass
 * supplies its type name and a table of routines. Both passes run their begin step once and then
 * give runSamples a task that calls the matching per-sample method. The backward pass takes the
 * slope from next, which must therefore still hold the output of forward.
 */
#include "identification/cnn/ActivationLayer.h"

#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/NumericKernels.h"
#include "identification/cnn/ThreadPool.h"

namespace EasyCNN {

namespace {
// Below this many values a pass runs on the calling thread: waking the workers would
// take longer than the pass (the activation after the classifier's first fully
// connected layer holds a thousand).
constexpr size_t smallestDispatchedValues = 16384;

// The total number of values decides, not the number of samples: 16 samples of 1024 values make
// 16384 and are dispatched, while 16 of 1000 run here as one slice.
void runSamples(const SliceTask &task, unsigned samples, size_t values)
{
    if (values < smallestDispatchedValues)
        task(0, samples);
    else
        dispatch_worker(task, samples);
}
} // namespace

void ActivationLayer::forward(BucketPtr prev, BucketPtr next)
{
    beginForward(prev, next);
    runSamples([&](unsigned start, unsigned stop) { forwardSamples(prev, next, start, stop); },
               prev->getSize().number, prev->getSize().totalSize());
}

void ActivationLayer::forwardSamples(const BucketPtr &prev, const BucketPtr &next, unsigned start,
                                     unsigned stop) const
{
    // Turns sample indices into value indices: with 100 values per sample, samples 2 up to but not
    // including 5 start at offset 200 and cover 300 values.
    const size_t perSample = prev->getSize().sampleSize();
    const size_t offset = start * perSample;
    routines().function(prev->values() + offset, next->values() + offset, unsigned((stop - start) * perSample));
}

void ActivationLayer::backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff)
{
    beginBackward(prev, next, prevDiff, nextDiff);
    // Each slice writes its own values of prevDiff.
    runSamples([&](unsigned start, unsigned stop) { backwardSamples(prev, next, prevDiff, nextDiff, start, stop); },
               prev->getSize().number, prev->getSize().totalSize());
}

void ActivationLayer::beginBackward(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                                    const BucketPtr &nextDiff)
{
    const char *functionName = routines().backwardName;
    EASYCNN_CHECK(functionName, phase == TrainPhase, "backward only in train phase.");
    EASYCNN_CHECK(functionName, next->getSize() == prev->getSize(), "size must be equal!");
    EASYCNN_CHECK(functionName, prevDiff->getSize() == prev->getSize(),
                  "size of prevDiff and size of prev must be equals");
    // A larger nextDiff is accepted, since backwardSamples reads it at offsets computed from
    // prev's sample size and only needs enough values.
    EASYCNN_CHECK(functionName, nextDiff->getSize().totalSize() >= next->getSize().totalSize(),
                  "size of nextDiff and size of next must be equals");
}

void ActivationLayer::backwardSamples(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                                      const BucketPtr &nextDiff, unsigned start, unsigned stop) const
{
    const size_t perSample = prev->getSize().sampleSize();
    const size_t offset = start * perSample;
    const unsigned count = unsigned((stop - start) * perSample);
    const float *out = next->values() + offset;
    const float *g = nextDiff->values() + offset;
    float *d = prevDiff->values() + offset;
    const Routines r = routines();
    // Without a gradient routine, d first receives the slope and is then multiplied by g, so the
    // two must not share memory. For tanh, an output of 0.5 and an incoming gradient of 2 give
    // 0.75, then 1.5.
    if (r.gradient) {
        r.gradient(out, g, d, count);
    } else {
        // The derivative and the product write every value: nothing to clear first.
        r.derivative(out, d, count);
        multiply_in_place(d, g, count);
    }
}

std::string ReluLayer::getLayerType() const { return LayerTypeName::Relu; }
ActivationLayer::Routines ReluLayer::routines() const
{
    // With a gradient routine set, the derivative is never called and may be null; the other two
    // layers do the reverse.
    return {relu_forward, relu_gradient, nullptr, "EasyCNN::ReluLayer::backward"};
}

std::string SigmodLayer::getLayerType() const { return LayerTypeName::Sigmod; }
ActivationLayer::Routines SigmodLayer::routines() const
{
    return {sigmoid_forward, nullptr, sigmoid_derivative, "EasyCNN::SigmodLayer::backward"};
}

std::string TanhLayer::getLayerType() const { return LayerTypeName::Tanh; }
ActivationLayer::Routines TanhLayer::routines() const
{
    return {tanh_forward, nullptr, tanh_derivative, "EasyCNN::TanhLayer::backward"};
}

} // namespace EasyCNN
