/*
 * Supplies the default behaviour of layers and sets up the buckets of those that learn. The
 * do-nothing passes let a layer override only the parts it takes part in. bindParameters makes or
 * keeps the buckets and lists them for getParams and getDiffs.
 */
#include "identification/cnn/Layer.h"
#include "identification/cnn/RandomFill.h"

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

// A layer that does not pass by sample is never run in parts: nothing to do.
void Layer::beginForward(const BucketPtr &, const BucketPtr &)
{
}

void Layer::forwardSamples(const BucketPtr &, const BucketPtr &, unsigned, unsigned) const
{
}

void Layer::beginBackward(const BucketPtr &, const BucketPtr &, const BucketPtr &, const BucketPtr &)
{
}

void Layer::backwardSamples(const BucketPtr &, const BucketPtr &, const BucketPtr &, const BucketPtr &, unsigned,
                            unsigned) const
{
}

void Layer::endBackward(const BucketPtr &, const BucketPtr &, const BucketPtr &, const BucketPtr &)
{
}

void Layer::runDeferred(unsigned) const
{
}

namespace {
// A bucket of the right size keeps its contents, so weights already set survive a second call; a
// null or differently sized one is replaced by a new bucket.
void ensureBucket(BucketPtr &bucket, const DataSize &size, bool random)
{
    if (bucket && bucket->getSize() == size)
        return;
    bucket = std::make_shared<DataBucket>(size);
    if (random)
        normal_random_fill(bucket->values(), unsigned(size.totalSize()), 0.0f, 0.1f);
    else
        bucket->fillData(0.0f);
}
} // namespace

void Layer::bindParameters(BucketPtr &weights, BucketPtr &weightDiff, const DataSize &weightSize,
                           bool withBias, BucketPtr &bias, BucketPtr &biasDiff, const DataSize &biasSize)
{
    ensureBucket(weights, weightSize, true);
    ensureBucket(weightDiff, weightSize, false);
    // Both lists are rebuilt on every call, so no entry is doubled and params[i] stays paired with
    // diffs[i]: weights at 0, bias at 1.
    params = {weights};
    diffs = {weightDiff};
    if (withBias) {
        ensureBucket(bias, biasSize, false);
        ensureBucket(biasDiff, biasSize, false);
        params.push_back(bias);
        diffs.push_back(biasDiff);
    }
}

} // namespace EasyCNN
