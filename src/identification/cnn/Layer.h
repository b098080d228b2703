#pragma once

// The abstract layer of the network library and the words the layers share.

#include "identification/cnn/DataBucket.h"

#include <memory>
#include <string>
#include <vector>

namespace EasyCNN {

class Optimizer;

enum Phase : int32_t { TrainPhase = 0, TestPhase = 1 };
enum PaddingType : int32_t { Valid = 0, Same = 1 };
enum PoolingType : int32_t { MaxPooling = 0, MeanPooling = 1 };

// The type names each layer reports and its model-file line begins with;
// compared exactly and case-sensitively (the misspelt "SigmodLayer" is the name).
namespace LayerTypeName {
inline const std::string Relu = "ReluLayer";
inline const std::string Sigmod = "SigmodLayer";
inline const std::string Tanh = "TanhLayer";
inline const std::string BatchNormalization = "BatchNormalizationLayer";
inline const std::string Convolution = "ConvolutionLayer";
inline const std::string Dropout = "DropoutLayer";
inline const std::string Fullconnect = "FullconnectLayer";
inline const std::string Input = "InputLayer";
inline const std::string Pooling = "PoolingLayer";
inline const std::string Softmax = "SoftmaxLayer";
} // namespace LayerTypeName

using BucketPtr = std::shared_ptr<DataBucket>;
using BucketList = std::vector<BucketPtr>;

class Layer
{
public:
    Layer() = default;
    Layer(const Layer &) = delete;
    Layer &operator=(const Layer &) = delete;
    virtual ~Layer();

    virtual std::string getLayerType() const = 0;
    // The model-file line; the base writes the bare type name.
    virtual std::string serializeToString() const;
    // Reads the layer's fields from its model-file line; the base ignores the line.
    virtual void serializeFromString(const std::string &line);
    // Fixes outputSize from inputSize and creates missing parameter buckets;
    // the base copies the input size.
    virtual void solveInnerParams();
    virtual void forward(BucketPtr prev, BucketPtr next) = 0;
    // prevDiff receives the gradient of the loss with respect to prev, given
    // nextDiff, the gradient with respect to next. Train phase only.
    virtual void backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff) = 0;
    // Whether forward writes every value of next, and backward every value of prevDiff
    // (clearing it itself where it accumulates): the network then does not clear them
    // first, a pass over every bucket of the batch saved.
    virtual bool writesWholeOutput() const { return false; }
    virtual bool writesWholeInputGradient() const { return false; }
    // Whether backward reads nextDiff; the network tells the layer before one that does
    // not (the input layer) that its input gradient is wanted by nobody, and a layer may
    // then leave prevDiff all 0 instead of computing it.
    virtual bool readsOutputGradient() const { return true; }
    // Whether each sample of the layer's passes comes from the same sample alone, every
    // value of it written: the network then runs a run of such layers in one dispatch over
    // the samples, each thread taking its samples through all of them while they are in
    // its cache, instead of a dispatch (and a wait for the slowest thread) per layer. Each
    // pass is then cut in three: a beginning on the calling thread (checks, buckets), the
    // samples [start, stop) on any thread, and an end on the calling thread once every
    // sample is done (sums over the samples, in sample order). The layer's own forward and
    // backward are these parts, so both ways give the same bits.
    virtual bool passesBySample() const { return false; }
    virtual void beginForward(const BucketPtr &prev, const BucketPtr &next);
    virtual void forwardSamples(const BucketPtr &prev, const BucketPtr &next, unsigned start, unsigned stop) const;
    virtual void beginBackward(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                               const BucketPtr &nextDiff);
    virtual void backwardSamples(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                                 const BucketPtr &nextDiff, unsigned start, unsigned stop) const;
    virtual void endBackward(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                             const BucketPtr &nextDiff);
    void setInputGradientWanted(bool wanted) { inputGradientWanted = wanted; }
    bool isInputGradientWanted() const { return inputGradientWanted; }
    // Set by the network around one backward pass: an element-wise optimizer whose
    // update the layer may apply to its parameters itself, in the pass that makes their
    // gradients (null: none); updatedInBackward says whether it did, so that the network
    // does not update them again.
    void setUpdateInBackward(const Optimizer *optimizer)
    {
        updateInBackward = optimizer;
        updatedParameters = false;
    }
    bool updatedInBackward() const { return updatedParameters; }
    // Set by the network before a backward pass: the layer may leave the gradients of its
    // own weights, and their update, which no layer below it reads, to runDeferred; the
    // network then runs those blocks on any threads beside the passes of the layers below,
    // before any optimizer step after the backward passes.
    void setWeightWorkDeferred(bool allowed) { weightWorkDeferred = allowed; }
    // The blocks the last backward pass left (0: none), and one of them.
    virtual unsigned deferredBlocks() const { return 0; }
    virtual void runDeferred(unsigned block) const;
    // Once every deferred block has run: the layer has none left.
    virtual void endDeferred() {}

    // The learnable parameter buckets and their gradients, pair by pair.
    const BucketList &getParams() const { return params; }
    const BucketList &getDiffs() const { return diffs; }
    Phase getPhase() const { return phase; }
    void setPhase(Phase value) { phase = value; }
    DataSize getInputSize() const { return inputSize; }
    void setInputSize(const DataSize &size) { inputSize = size; }
    DataSize getOutputSize() const { return outputSize; }

protected:
    // Keeps buckets that still fit (a second call changes no parameter); a new
    // weight bucket starts from N(0, 0.1), new gradient and bias buckets from zero.
    // Then lists the weights (and the bias when asked) as this layer's parameters.
    void bindParameters(BucketPtr &weights, BucketPtr &weightDiff, const DataSize &weightSize,
                        bool withBias, BucketPtr &bias, BucketPtr &biasDiff, const DataSize &biasSize);

    BucketList diffs;
    BucketList params;
    Phase phase = TrainPhase;
    bool inputGradientWanted = true;
    const Optimizer *updateInBackward = nullptr;
    bool updatedParameters = false;
    bool weightWorkDeferred = false;
    DataSize inputSize;
    DataSize outputSize;
};

} // namespace EasyCNN
