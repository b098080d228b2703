#include "identification/cnn/NetWork.h"

#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ThreadPool.h"

namespace EasyCNN {

NetWork::NetWork()
{
    logVerbose("NetWork constructed.");
}

NetWork::~NetWork()
{
    logVerbose("NetWork destructed.");
    optimizer.reset();
    lossFunctor.reset();
    diffBuckets.clear();
    dataBuckets.clear();
    layers.clear();
}

void NetWork::setInputSize(uint32_t number, uint32_t channels, uint32_t width, uint32_t height)
{
    static const char *function = "EasyCNN::NetWork::setInputSize";
    logVerbose("NetWork setInputSize begin.");
    EASYCNN_CHECK(function, number > 0 && channels > 0 && width > 0 && height > 0, "parameter invalidate.");
    EASYCNN_CHECK(function, dataBuckets.empty(), "dataBuckets must be empty now!");
    reserveBuckets(function, DataSize(number, channels, width, height));
    dataBuckets.push_back(std::make_shared<DataBucket>(number, channels, width, height));
    diffBuckets.push_back(std::make_shared<DataBucket>(number, channels, width, height));
    logVerbose("NetWork setInputSize end.");
}

void NetWork::reserveBuckets(const char *function, const DataSize &size)
{
    EASYCNN_CHECK(function, elementsWithin(size, MaxBucketElements), "bucket size is too large.");
    // A data and a gradient bucket of this size.
    const uint64_t added = 2 * uint64_t(size.totalSize());
    EASYCNN_CHECK(function, added <= MaxNetworkElements - bucketElements, "network size is too large.");
    bucketElements += added;
}

void NetWork::addayer(std::shared_ptr<Layer> layer)
{
    static const char *function = "EasyCNN::NetWork::addayer";
    logVerbose("NetWork addayer begin , type : %s", layer->getLayerType().c_str());
    layers.push_back(layer);
    EASYCNN_CHECK(function, dataBuckets.size() >= 1, "bucket count is less than 1.");
    const std::shared_ptr<DataBucket> previous = dataBuckets.back();
    EASYCNN_CHECK(function, previous != nullptr, "previous bucket is null.");
    layer->setPhase(phase);
    layer->setInputSize(previous->getSize());
    layer->solveInnerParams();
    reserveBuckets(function, layer->getOutputSize());
    dataBuckets.push_back(std::make_shared<DataBucket>(layer->getOutputSize()));
    diffBuckets.push_back(std::make_shared<DataBucket>(layer->getOutputSize()));
    logVerbose("NetWork addayer end. add data bucket done.");
}

void NetWork::setLossFunctor(std::shared_ptr<LossFunctor> functor)
{
    lossFunctor = std::move(functor);
}

void NetWork::setOptimizer(std::shared_ptr<Optimizer> value)
{
    logVerbose("NetWork setOptimizer begin.");
    optimizer = std::move(value);
    logVerbose("NetWork setOptimizer end.");
}

void NetWork::setLearningRate(float rate)
{
    EASYCNN_CHECK("EasyCNN::NetWork::setLearningRate", optimizer != nullptr, "optimizer can't be empty!");
    optimizer->setLearningRate(rate);
}

void NetWork::setPhase(Phase value)
{
    logVerbose("NetWork setPhase begin.");
    phase = value;
    // Every layer follows, so a loaded network classifies in the test phase
    // (a dropout layer then passes its input unchanged).
    for (const std::shared_ptr<Layer> &layer : layers)
        layer->setPhase(value);
    logVerbose("NetWork setPhase end.");
}

void NetWork::checkLayers(const char *function) const
{
    EASYCNN_CHECK(function, layers.size() >= 2, "layer count is less than 2.");
    EASYCNN_CHECK(function, layers[0]->getLayerType() == LayerTypeName::Input, "first layer is not input layer.");
}

std::shared_ptr<DataBucket> NetWork::forward(const std::shared_ptr<DataBucket> &input)
{
    static const char *function = "EasyCNN::NetWork::forward";
    logVerbose("NetWork forward begin.");
    checkLayers(function);
    EASYCNN_CHECK(function, !dataBuckets.empty(), "data buckets is not ready.");
    // Only the batch number may differ from the input size the network was built for.
    const DataSize in = input->getSize();
    const DataSize built = dataBuckets[0]->getSize();
    EASYCNN_CHECK(function, in.channels == built.channels && in.width == built.width && in.height == built.height,
                  "input size must equals with network input.");
    if (built.number != in.number) {
        for (std::shared_ptr<DataBucket> &bucket : dataBuckets) {
            const DataSize s = bucket->getSize();
            bucket = std::make_shared<DataBucket>(in.number, s.channels, s.width, s.height);
        }
    }
    input->cloneTo(dataBuckets[0]);
    for (size_t i = 0; i < layers.size(); ++i) {
        const size_t runEnd = sampleRunEnd(i);
        if (runEnd - i >= 2) {
            forwardBySample(i, runEnd);
            i = runEnd - 1;
            continue;
        }
        const std::string typeName = layers[i]->getLayerType();
        logVerbose("NetWork layer[%d](%s) forward begin.", int(i), typeName.c_str());
        if (i + 1 < layers.size() && !layers[i]->writesWholeOutput())
            dataBuckets[i + 1]->fillData(0.0f);
        layers[i]->forward(dataBuckets[i], dataBuckets[i + 1]);
        logVerbose("NetWork layer[%d](%s) forward end.", int(i), typeName.c_str());
    }
    logVerbose("NetWork forward end.");
    return dataBuckets.back();
}

float NetWork::backward(const std::shared_ptr<DataBucket> &label)
{
    static const char *function = "EasyCNN::NetWork::backward";
    EASYCNN_CHECK(function, phase == TrainPhase, "phase must be train!");
    logVerbose("NetWork backward begin.");
    checkLayers(function);
    EASYCNN_CHECK(function, lossFunctor != nullptr, "loss functor can't be empty!");
    EASYCNN_CHECK(function, optimizer != nullptr, "optimizer can't be empty!");
    const std::shared_ptr<DataBucket> output = dataBuckets.back();
    EASYCNN_CHECK(function, output->getSize() == label->getSize(), "last data bucket's size must be equals with label.");
    const float loss = lossFunctor->getLoss(label, output);

    if (diffBuckets.size() != layers.size() + 1)
        diffBuckets.push_back(std::make_shared<DataBucket>(label->getSize()));
    for (size_t i = 0; i < dataBuckets.size() && i < diffBuckets.size(); ++i) {
        if (diffBuckets[i]->getSize() != dataBuckets[i]->getSize())
            diffBuckets[i] = std::make_shared<DataBucket>(dataBuckets[i]->getSize());
    }
    if (diffBuckets.back()->getSize() != label->getSize())
        diffBuckets.back() = std::make_shared<DataBucket>(label->getSize());
    lossFunctor->getDiff(label, output, diffBuckets.back());

    // An element-wise update may be made by a layer itself while its gradients are at
    // hand: each layer's update only needs its own gradients, which are final when its
    // backward pass ends, and the layers below do not read its parameters.
    const Optimizer *inBackward = optimizer->updatesElementWise() ? optimizer.get() : nullptr;
    // With workers, a layer may leave the gradients and the update of its weights, which the
    // layers below it do not read, to the dispatch of the run of by-sample layers below it:
    // the memory-bound weight blocks then run beside the convolutions instead of after them
    // on their own, and the workers wait for each other once fewer. One worker keeps the
    // order of the passes.
    const bool deferWeights = get_thread_num() >= 2;
    Layer *deferred = nullptr;
    for (size_t i = layers.size(); i-- > 0;) {
        const size_t runStart = sampleRunStart(i + 1);
        if (i + 1 - runStart >= 2) {
            backwardBySample(runStart, i + 1, inBackward, deferred);
            deferred = nullptr;
            i = runStart;
            continue;
        }
        if (deferred) {
            runDeferredWork(*deferred);
            deferred = nullptr;
        }
        const std::string typeName = layers[i]->getLayerType();
        logVerbose("NetWork layer[%d](%s) backward begin.", int(i), typeName.c_str());
        layers[i]->setInputGradientWanted(i == 0 || layers[i - 1]->readsOutputGradient());
        layers[i]->setUpdateInBackward(inBackward);
        if (!layers[i]->writesWholeInputGradient())
            diffBuckets[i]->fillData(0.0f);
        layers[i]->setWeightWorkDeferred(deferWeights);
        layers[i]->backward(dataBuckets[i], dataBuckets[i + 1], diffBuckets[i], diffBuckets[i + 1]);
        layers[i]->setWeightWorkDeferred(false);
        if (layers[i]->deferredBlocks() > 0)
            deferred = layers[i].get();
        logVerbose("NetWork layer[%d](%s) backward end.", int(i), typeName.c_str());
    }
    if (deferred)
        runDeferredWork(*deferred);
    for (size_t i = layers.size(); i-- > 0;) {
        const std::string typeName = layers[i]->getLayerType();
        logVerbose("NetWork layer[%d](%s) backward begin.", int(i), typeName.c_str());
        if (!layers[i]->updatedInBackward())
            optimizer->update(layers[i]->getParams(), layers[i]->getDiffs());
        layers[i]->setUpdateInBackward(nullptr);
        logVerbose("NetWork layer[%d](%s) backward end.", int(i), typeName.c_str());
    }
    logVerbose("NetWork backward end.");
    return loss;
}

size_t NetWork::sampleRunEnd(size_t first) const
{
    const uint32_t batch = dataBuckets[first]->getSize().number;
    size_t end = first;
    while (end < layers.size() && layers[end]->passesBySample() && dataBuckets[end + 1]->getSize().number == batch)
        ++end;
    return end;
}

size_t NetWork::sampleRunStart(size_t end) const
{
    const uint32_t batch = dataBuckets[end]->getSize().number;
    const auto sameBatch = [batch](const std::shared_ptr<DataBucket> &bucket) {
        return bucket->getSize().number == batch;
    };
    if (end >= diffBuckets.size() || !sameBatch(diffBuckets[end]))
        return end;
    size_t start = end;
    while (start > 0 && layers[start - 1]->passesBySample() && sameBatch(dataBuckets[start - 1])
           && sameBatch(diffBuckets[start - 1]))
        --start;
    return start;
}

// Each thread takes its samples through every layer of the run while they are in its
// cache, a layer of one sample, then of the next, in turn; a thread done with its own
// samples takes over another's between two of its layers, so that a thread on a slower
// processor holds up the pass by less than a whole sample. Every sample's arithmetic is
// that of the layers' own passes, in the same order, whichever thread runs a layer of it.
void NetWork::forwardBySample(size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i) {
        logVerbose("NetWork layer[%d](%s) forward begin.", int(i), layers[i]->getLayerType().c_str());
        layers[i]->beginForward(dataBuckets[i], dataBuckets[i + 1]);
    }
    dispatch_chains(
        [this, first](unsigned sample, unsigned link) {
            const size_t i = first + link;
            layers[i]->forwardSamples(dataBuckets[i], dataBuckets[i + 1], sample, sample + 1);
        },
        dataBuckets[first]->getSize().number, unsigned(end - first));
    for (size_t i = first; i < end; ++i)
        logVerbose("NetWork layer[%d](%s) forward end.", int(i), layers[i]->getLayerType().c_str());
}

void NetWork::runDeferredWork(Layer &layer)
{
    dispatch_worker(
        [&layer](unsigned start, unsigned stop) {
            for (unsigned b = start; b < stop; ++b)
                layer.runDeferred(b);
        },
        layer.deferredBlocks());
    layer.endDeferred();
}

void NetWork::backwardBySample(size_t first, size_t end, const Optimizer *inBackward, Layer *alongside)
{
    for (size_t i = end; i-- > first;) {
        logVerbose("NetWork layer[%d](%s) backward begin.", int(i), layers[i]->getLayerType().c_str());
        layers[i]->setInputGradientWanted(i == 0 || layers[i - 1]->readsOutputGradient());
        layers[i]->setUpdateInBackward(inBackward);
        layers[i]->beginBackward(dataBuckets[i], dataBuckets[i + 1], diffBuckets[i], diffBuckets[i + 1]);
    }
    const SliceTask besides = [alongside](unsigned start, unsigned stop) {
        for (unsigned b = start; b < stop; ++b)
            alongside->runDeferred(b);
    };
    dispatch_chains(
        [this, end](unsigned sample, unsigned link) {
            const size_t i = end - 1 - link;
            layers[i]->backwardSamples(dataBuckets[i], dataBuckets[i + 1], diffBuckets[i], diffBuckets[i + 1], sample,
                                       sample + 1);
        },
        dataBuckets[first]->getSize().number, unsigned(end - first), alongside ? &besides : nullptr,
        alongside ? alongside->deferredBlocks() : 0);
    if (alongside)
        alongside->endDeferred();
    // The sums over the samples, each layer's in sample order.
    for (size_t i = end; i-- > first;) {
        layers[i]->endBackward(dataBuckets[i], dataBuckets[i + 1], diffBuckets[i], diffBuckets[i + 1]);
        logVerbose("NetWork layer[%d](%s) backward end.", int(i), layers[i]->getLayerType().c_str());
    }
}

float NetWork::trainBatch(const std::shared_ptr<DataBucket> &input, const std::shared_ptr<DataBucket> &label)
{
    setPhase(TrainPhase);
    logVerbose("NetWork trainBatch begin.");
    forward(input);
    const float loss = backward(label);
    logVerbose("NetWork trainBatch end.");
    return loss;
}

std::shared_ptr<DataBucket> NetWork::testBatch(const std::shared_ptr<DataBucket> &input)
{
    setPhase(TestPhase);
    return forward(input);
}

float NetWork::getLoss(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output)
{
    return lossFunctor ? lossFunctor->getLoss(label, output) : 0.0f;
}

} // namespace EasyCNN
