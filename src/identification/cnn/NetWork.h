#pragma once

// A chain of layers with one data bucket per layer boundary (entry 0 the
// input, entry i + 1 the output of layer i), a parallel chain of gradient
// buckets, a loss functor and an optimizer; and its model file, one text line
// per layer as each layer's serializeToString gives it.

#include "identification/cnn/DataBucket.h"
#include "identification/cnn/Layer.h"
#include "identification/cnn/LossFunctor.h"
#include "identification/cnn/Optimizer.h"

#include <memory>
#include <string>
#include <vector>

namespace EasyCNN {

class NetWork
{
public:
    // The most elements one data bucket may hold, and all data and gradient
    // buckets of a network together: a model file names any sizes it likes, and
    // must not make the program take more memory than a real network needs.
    static constexpr uint64_t MaxBucketElements = uint64_t(1) << 26;
    static constexpr uint64_t MaxNetworkElements = uint64_t(1) << 28;

    NetWork();
    NetWork(const NetWork &) = delete;
    NetWork &operator=(const NetWork &) = delete;
    virtual ~NetWork();

    // Creates the input bucket and its gradient bucket; once per network.
    void setInputSize(uint32_t number, uint32_t channels, uint32_t width, uint32_t height);
    // Appends the layer: gives it the network's phase and the last bucket's
    // size, lets it derive its output size, and appends its output buckets.
    void addayer(std::shared_ptr<Layer> layer);
    void setLossFunctor(std::shared_ptr<LossFunctor> functor);
    void setOptimizer(std::shared_ptr<Optimizer> optimizer);
    // The optimizer's learning rate; fails a check without an optimizer.
    void setLearningRate(float rate);
    // The phase of the network and of every layer.
    void setPhase(Phase phase);
    Phase getPhase() const { return phase; }

    // The output of the last layer (the network's own bucket, overwritten by the next call).
    std::shared_ptr<DataBucket> forward(const std::shared_ptr<DataBucket> &input);
    // Loss of the last forward pass against the label, gradients, and one
    // optimizer update of every layer; returns the loss before the update.
    float backward(const std::shared_ptr<DataBucket> &label);
    float trainBatch(const std::shared_ptr<DataBucket> &input, const std::shared_ptr<DataBucket> &label);
    std::shared_ptr<DataBucket> testBatch(const std::shared_ptr<DataBucket> &input);
    // The loss functor's loss of the pair; 0 without a functor.
    float getLoss(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output);

    // Writes one line per layer through the one writing rule (ReplacementFile):
    // false when the target is refused (a folder, a device, a pipe) or any write
    // or the rename fails; the old file then stays, no temporary file is left and
    // error, when given, says why.
    bool saveModel(const std::string &path, std::string *error = nullptr) const;
    // The text saveModel writes: one line per layer.
    std::string modelText() const;
    // Builds this new network from a model file and leaves it in the test
    // phase; false when the file cannot be read or any line is not a complete,
    // consistent layer line (the network is then to be discarded).
    bool loadModel(const std::string &path);
    // A new layer of the named type; an empty pointer (after a failed check) for an unknown name.
    static std::shared_ptr<Layer> createLayerByType(const std::string &type);

    const std::vector<std::shared_ptr<Layer>> &getLayers() const { return layers; }
    const std::vector<std::shared_ptr<DataBucket>> &getDataBuckets() const { return dataBuckets; }
    const std::vector<std::shared_ptr<DataBucket>> &getDiffBuckets() const { return diffBuckets; }

private:
    void checkLayers(const char *function) const;
    // Fails a check when a data and a gradient bucket of this size would pass the limits.
    void reserveBuckets(const char *function, const DataSize &size);
    void readModel(const std::string &path);
    // The run of layers that pass by sample (Layer::passesBySample) over buckets of one
    // batch: its end from layer first on, its start below layer end (end itself for none).
    size_t sampleRunEnd(size_t first) const;
    size_t sampleRunStart(size_t end) const;
    // Layers [first, end) in one dispatch over the samples, forward, or backward from the top.
    void forwardBySample(size_t first, size_t end);
    // alongside: a layer above the run whose deferred weight blocks run in the same dispatch.
    void backwardBySample(size_t first, size_t end, const Optimizer *inBackward, Layer *alongside);
    // Runs the deferred weight blocks of layer over the workers.
    static void runDeferredWork(Layer &layer);

    Phase phase = TrainPhase;
    // Elements of every data and gradient bucket made so far.
    uint64_t bucketElements = 0;
    std::vector<std::shared_ptr<Layer>> layers;
    std::vector<std::shared_ptr<DataBucket>> dataBuckets;
    std::vector<std::shared_ptr<DataBucket>> diffBuckets;
    std::shared_ptr<LossFunctor> lossFunctor;
    std::shared_ptr<Optimizer> optimizer;
};

} // namespace EasyCNN
