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

void runSamples(const SliceTask &task, unsigned samples, size_t values)
{
    if (values < smallestDispatchedValues)
        task(0, samples);
    else
        dispatch_worker(task, samples);
}
} // namespace

void ActivationLayer::activate(const BucketPtr &prev, const BucketPtr &next, Routine function)
{
    const size_t perSample = prev->getSize().sampleSize();
    const float *in = prev->values();
    float *out = next->values();
    runSamples(
        [=](unsigned start, unsigned stop) {
            function(in + start * perSample, out + start * perSample, unsigned((stop - start) * perSample));
        },
        prev->getSize().number, prev->getSize().totalSize());
}

// The checks of every backward pass, then pass(out, g, d, count) over the sample slices
// on the worker pool, each slice writing its own values of prevDiff.
template <typename Pass>
void ActivationLayer::backwardSlices(const char *functionName, const BucketPtr &prev, const BucketPtr &next,
                                     BucketPtr &prevDiff, const BucketPtr &nextDiff, Pass pass) const
{
    EASYCNN_CHECK(functionName, phase == TrainPhase, "backward only in train phase.");
    EASYCNN_CHECK(functionName, next->getSize() == prev->getSize(), "size must be equal!");
    EASYCNN_CHECK(functionName, prevDiff->getSize() == prev->getSize(),
                  "size of prevDiff and size of prev must be equals");
    EASYCNN_CHECK(functionName, nextDiff->getSize().totalSize() >= next->getSize().totalSize(),
                  "size of nextDiff and size of next must be equals");
    const size_t perSample = prev->getSize().sampleSize();
    const float *out = next->values();
    const float *g = nextDiff->values();
    float *d = prevDiff->values();
    runSamples(
        [=](unsigned start, unsigned stop) {
            const size_t offset = start * perSample;
            pass(out + offset, g + offset, d + offset, unsigned((stop - start) * perSample));
        },
        prev->getSize().number, prev->getSize().totalSize());
}

void ActivationLayer::propagate(const char *functionName, const BucketPtr &prev, const BucketPtr &next,
                                BucketPtr &prevDiff, const BucketPtr &nextDiff, Gradient gradient) const
{
    backwardSlices(functionName, prev, next, prevDiff, nextDiff, gradient);
}

void ActivationLayer::propagate(const char *functionName, const BucketPtr &prev, const BucketPtr &next,
                                BucketPtr &prevDiff, const BucketPtr &nextDiff, Routine derivative) const
{
    // The derivative and the product write every value: nothing to clear first.
    backwardSlices(functionName, prev, next, prevDiff, nextDiff,
                   [derivative](const float *out, const float *g, float *d, unsigned count) {
                       derivative(out, d, count);
                       multiply_in_place(d, g, count);
                   });
}

std::string ReluLayer::getLayerType() const { return LayerTypeName::Relu; }
void ReluLayer::forward(BucketPtr prev, BucketPtr next) { activate(prev, next, relu_forward); }
void ReluLayer::backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff)
{
    propagate("EasyCNN::ReluLayer::backward", prev, next, prevDiff, nextDiff, relu_gradient);
}

std::string SigmodLayer::getLayerType() const { return LayerTypeName::Sigmod; }
void SigmodLayer::forward(BucketPtr prev, BucketPtr next) { activate(prev, next, sigmoid_forward); }
void SigmodLayer::backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff)
{
    propagate("EasyCNN::SigmodLayer::backward", prev, next, prevDiff, nextDiff, sigmoid_derivative);
}

std::string TanhLayer::getLayerType() const { return LayerTypeName::Tanh; }
void TanhLayer::forward(BucketPtr prev, BucketPtr next) { activate(prev, next, tanh_forward); }
void TanhLayer::backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff)
{
    propagate("EasyCNN::TanhLayer::backward", prev, next, prevDiff, nextDiff, tanh_derivative);
}

} // namespace EasyCNN
