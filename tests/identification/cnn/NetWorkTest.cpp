// The network: bucket handling, checks and trace lines, one training step of
// the Raman classifier against a PyTorch model of the same layers, and the model file.
#include "identification/cnn/ActivationLayer.h"
#include "CnnOracle.h"
#include "identification/cnn/ConvolutionLayer.h"
#include "identification/cnn/FullconnectLayer.h"
#include "identification/cnn/InputLayer.h"
#include "LayerTestSupport.h"
#include "identification/cnn/NetWork.h"
#include "identification/cnn/RandomFill.h"
#include "identification/cnn/PoolingLayer.h"
#include "identification/cnn/SoftmaxLayer.h"
#include "identification/cnn/ThreadPool.h"
#include "TestSupport.h"
#include "WriterTargetChecks.h"

#include <QDir>
#include <QFile>

#include <cblas.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

using namespace EasyCNN;

namespace {

// The eleven layers of the Raman classifier on 1 x 1801 x 4 samples.
void buildClassifier(NetWork &net, uint32_t batch, uint32_t classes)
{
    // The order is batch, channels, width, height, and the call must come before the first
    // addayer, which needs the input bucket. A sample goes from 1 x 1801 x 4 to 6 x 1801 x 4, is
    // pooled to 6 x 901 x 2, becomes 12 x 901 x 2 and is pooled to 12 x 451 x 1, so the first
    // dense layer sees 5412 values.
    net.setInputSize(batch, 1, 1801, 4);
    net.addayer(std::make_shared<InputLayer>());
    auto conv1 = std::make_shared<ConvolutionLayer>();
    // Six kernels over one input channel, 3 wide and 3 high, with stride 1, a bias and an output
    // as large as the input. The second number has to match the channels of the layer before,
    // which is why conv2 has 6 there.
    conv1->setParamaters(DataSize(6, 1, 3, 3), 1, 1, true, Same);
    net.addayer(conv1);
    net.addayer(std::make_shared<ReluLayer>());
    auto pool1 = std::make_shared<PoolingLayer>();
    // Same padding rounds the halved size up, so 1801 columns give 901 and not 900.
    pool1->setParamaters(MaxPooling, 1, 6, 2, 2, 2, 2, Same);
    net.addayer(pool1);
    auto conv2 = std::make_shared<ConvolutionLayer>();
    conv2->setParamaters(DataSize(12, 6, 3, 3), 1, 1, true, Same);
    net.addayer(conv2);
    net.addayer(std::make_shared<ReluLayer>());
    auto pool2 = std::make_shared<PoolingLayer>();
    pool2->setParamaters(MaxPooling, 1, 12, 2, 2, 2, 2, Same);
    net.addayer(pool2);
    auto fc1 = std::make_shared<FullconnectLayer>();
    // Only the number of outputs is given; the number of inputs follows from the layer added
    // before.
    fc1->setParamaters(DataSize(1, 128, 1, 1), true);
    net.addayer(fc1);
    net.addayer(std::make_shared<ReluLayer>());
    auto fc2 = std::make_shared<FullconnectLayer>();
    fc2->setParamaters(DataSize(1, classes, 1, 1), true);
    net.addayer(fc2);
    net.addayer(std::make_shared<SoftmaxLayer>());
}

// A small network: input, fully connected, softmax.
void buildSmall(NetWork &net, uint32_t batch)
{
    // Six values per sample, 2 channels of 3 x 1, go into four outputs.
    net.setInputSize(batch, 2, 3, 1);
    net.addayer(std::make_shared<InputLayer>());
    auto fc = std::make_shared<FullconnectLayer>();
    fc->setParamaters(DataSize(1, 4, 1, 1), true);
    net.addayer(fc);
    net.addayer(std::make_shared<SoftmaxLayer>());
}

// Labels are reused in turn when the batch is longer than the list, so {1} labels a whole batch.
// The list must not be empty, since its size is a divisor, and each label must be below classes.
// For 3 samples of 7 classes and {0, 3, 6} the ones land at elements 0, 10 and 20.
std::shared_ptr<DataBucket> oneHot(uint32_t batch, uint32_t classes, const std::vector<uint32_t> &labels)
{
    auto bucket = filledBucket(DataSize(batch, classes, 1, 1), 0);
    for (uint32_t n = 0; n < batch; ++n)
        bucket->values()[n * classes + labels[n % labels.size()]] = 1.0f;
    return bucket;
}

// Reads the bytes unchanged, so line endings can be compared; a file that cannot be opened gives
// an empty string.
std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode keeps CR LF as passed. The stream closes on return, so the text is on file before a
// caller loads it.
void writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Replaces every occurrence.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    // The search resumes behind the inserted text. Replacing LF by CR LF would otherwise find the
    // new LF again and never end. The text searched for must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Records the optimizer calls: the parameter count of each, in call order.
class CountingOptimizer : public Optimizer
{
public:
    // The rate is irrelevant, as the override never touches a parameter.
    CountingOptimizer() : Optimizer(0.0f) {}
    void update(std::vector<std::shared_ptr<DataBucket>> params, std::vector<std::shared_ptr<DataBucket>> grads) override
    {
        // Packs both counts into one number: 22 is two parameters with two gradients, 0 is two
        // empty lists. The digits stay distinct below ten gradients.
        calls.push_back(params.size() * 10 + grads.size());
    }
    std::vector<size_t> calls;
};

// Kept outside captureLog because the sink goes on writing to it after that function returns. It
// is emptied at the next capture, not at release, so tests read it after releaseLog.
std::vector<std::string> capturedLog;
void captureLog()
{
    capturedLog.clear();
    // Level 0 lets the trace lines through. releaseLog leaves the level as it is, so a caller that
    // wants fewer lines must raise it again.
    setLogLevel(0);
    setLogSink([](LogLevel level, const std::string &message) {
        capturedLog.push_back(std::to_string(int(level)) + " " + message);
    });
}
void releaseLog()
{
    setLogSink(nullptr);
}

} // namespace

TEST(NetWork, EdgeCases)
{
    set_thread_num(4);
    {
        // A batch of 8 after one of 16 re-creates every data bucket, then backward every gradient bucket.
        NetWork net;
        buildSmall(net, 16);
        net.setLossFunctor(std::make_shared<CrossEntropyFunctor>());
        net.setOptimizer(std::make_shared<SGD>(0.1f));
        // A full training step is needed first, so that data and gradient buckets both exist at
        // batch 16.
        net.trainBatch(filledBucket(DataSize(16, 2, 3, 1), 0.5f), oneHot(16, 4, {1}));
        // This copy holds shared pointers and keeps the old buckets alive. A new bucket therefore
        // cannot reuse an old address, and comparing pointers really tells old from new.
        const auto before = net.getDataBuckets();
        net.forward(filledBucket(DataSize(8, 2, 3, 1), 0.5f));
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_NE(net.getDataBuckets()[i], before[i]);
            EXPECT_EQ(net.getDataBuckets()[i]->getSize().number, 8u);
        }
        // forward alone leaves the gradient buckets at 16; the next backward brings them to the
        // new batch.
        EXPECT_EQ(net.getDiffBuckets()[0]->getSize().number, 16u);
        net.backward(oneHot(8, 4, {2}));
        for (const auto &bucket : net.getDiffBuckets())
            EXPECT_EQ(bucket->getSize().number, 8u);
        // testBatch moves the network and its layers to the test phase, which is what makes the
        // following backward calls fail.
        net.testBatch(filledBucket(DataSize(8, 2, 3, 1), 0.5f));
        EXPECT_EQ(net.getPhase(), TestPhase);
        for (const auto &layer : net.getLayers())
            EXPECT_EQ(layer->getPhase(), TestPhase);
        EXPECT_EQ(failedCheck([&] { net.backward(oneHot(8, 4, {2})); }), "EasyCNN::NetWork::backward: phase must be train!");
        // Repeated because a refused backward must not change the phase: the second call has to
        // fail just like the first.
        EXPECT_EQ(failedCheck([&] { net.backward(oneHot(8, 4, {2})); }), "EasyCNN::NetWork::backward: phase must be train!");
        net.setPhase(TrainPhase);
        // The label has five classes, the last data bucket four.
        EXPECT_EQ(failedCheck([&] { net.backward(oneHot(8, 5, {2})); }),
                  "EasyCNN::NetWork::backward: last data bucket's size must be equals with label.");
        // The batch may differ from call to call, as shown above, but the sample shape may not: 2
        // x 4 x 1 is refused where 2 x 3 x 1 was set.
        EXPECT_EQ(failedCheck([&] { net.forward(filledBucket(DataSize(8, 2, 4, 1), 0.5f)); }),
                  "EasyCNN::NetWork::forward: input size must equals with network input.");
    }
    struct Case { std::string name; std::function<void()> call; std::string expected; };
    // Each case satisfies the checks that come before the one it aims at. Two ReLU layers get past
    // the layer count to reach the input layer check, and the case without an optimizer sets a
    // loss functor because that is tested first.
    const Case cases[] = {
        {"zero width", [] { NetWork n; n.setInputSize(1, 1, 0, 1); }, "EasyCNN::NetWork::setInputSize: parameter invalidate."},
        {"second input size", [] { NetWork n; n.setInputSize(1, 1, 2, 1); n.setInputSize(1, 1, 2, 1); },
         "EasyCNN::NetWork::setInputSize: dataBuckets must be empty now!"},
        {"layer before input size", [] { NetWork n; n.addayer(std::make_shared<InputLayer>()); },
         "EasyCNN::NetWork::addayer: bucket count is less than 1."},
        {"input only", [] { NetWork n; n.setInputSize(1, 1, 2, 1); n.addayer(std::make_shared<InputLayer>()); n.forward(filledBucket(DataSize(1, 1, 2, 1), 0)); },
         "EasyCNN::NetWork::forward: layer count is less than 2."},
        {"no input layer", [] { NetWork n; n.setInputSize(1, 1, 2, 1); n.addayer(std::make_shared<ReluLayer>()); n.addayer(std::make_shared<ReluLayer>()); n.forward(filledBucket(DataSize(1, 1, 2, 1), 0)); },
         "EasyCNN::NetWork::forward: first layer is not input layer."},
        {"no loss functor", [] { NetWork n; buildSmall(n, 2); n.setOptimizer(std::make_shared<SGD>(0.1f)); n.trainBatch(filledBucket(DataSize(2, 2, 3, 1), 0), oneHot(2, 4, {0})); },
         "EasyCNN::NetWork::backward: loss functor can't be empty!"},
        {"no optimizer", [] { NetWork n; buildSmall(n, 2); n.setLossFunctor(std::make_shared<CrossEntropyFunctor>()); n.trainBatch(filledBucket(DataSize(2, 2, 3, 1), 0), oneHot(2, 4, {0})); },
         "EasyCNN::NetWork::backward: optimizer can't be empty!"},
        {"rate without optimizer", [] { NetWork n; n.setLearningRate(0.1f); }, "EasyCNN::NetWork::setLearningRate: optimizer can't be empty!"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failedCheck(c.call), c.expected) << c.name;
    {
        NetWork n;
        EXPECT_FALSE(failedCheck([&] { n.addayer(std::make_shared<ReluLayer>()); }).empty());
        EXPECT_EQ(n.getLayers().size(), 1u); // appended before the checks
        NetWork small;
        buildSmall(small, 2);
        // Without a loss functor getLoss returns 0 instead of failing, unlike backward.
        EXPECT_EQ(small.getLoss(oneHot(2, 4, {0}), filledBucket(DataSize(2, 4, 1, 1), 0.25f)), 0.0f);
        small.setLossFunctor(std::make_shared<CrossEntropyFunctor>());
        // A uniform output of 0.25 gives -ln 0.25 = ln 4, whichever class is labelled.
        EXPECT_NEAR(small.getLoss(oneHot(2, 4, {0}), filledBucket(DataSize(2, 4, 1, 1), 0.25f)), std::log(4.0), 1e-6);
    }
    {
        // Every layer gets an update call, last to first; parameter-free ones with two empty lists.
        NetWork n;
        buildSmall(n, 2);
        auto optimizer = std::make_shared<CountingOptimizer>();
        n.setLossFunctor(std::make_shared<CrossEntropyFunctor>());
        n.setOptimizer(optimizer);
        n.trainBatch(filledBucket(DataSize(2, 2, 3, 1), 0.5f), oneHot(2, 4, {3}));
        // In call order: softmax with nothing, the dense layer with weights and bias and their two
        // gradients, the input layer with nothing.
        EXPECT_EQ(optimizer->calls, (std::vector<size_t>{0, 22, 0}));
    }
}

TEST(NetWork, TraceLinesOfATrainingStep)
{
    captureLog();
    {
        // The inner block destroys the network while the sink is still set; otherwise the last
        // expected line would be missing.
        NetWork net;
        buildSmall(net, 2);
        net.setLossFunctor(std::make_shared<CrossEntropyFunctor>());
        net.setOptimizer(std::make_shared<SGD>(0.1f));
        net.trainBatch(filledBucket(DataSize(2, 2, 3, 1), 0.5f), oneHot(2, 4, {1}));
    }
    releaseLog();
    // The order is part of the check: setPhase reports before trainBatch does, setLossFunctor
    // leaves no line, and within one backward the run from layer 2 down to layer 0 appears twice
    // with the same wording. As the whole list is compared, an added, dropped or reworded trace
    // line fails here.
    const std::vector<std::string> expected = {
        "0 NetWork constructed.",
        "0 NetWork setInputSize begin.",
        "0 NetWork setInputSize end.",
        "0 NetWork addayer begin , type : InputLayer",
        "0 NetWork addayer end. add data bucket done.",
        "0 NetWork addayer begin , type : FullconnectLayer",
        "0 NetWork addayer end. add data bucket done.",
        "0 NetWork addayer begin , type : SoftmaxLayer",
        "0 NetWork addayer end. add data bucket done.",
        "0 NetWork setOptimizer begin.",
        "0 NetWork setOptimizer end.",
        "0 NetWork setPhase begin.",
        "0 NetWork setPhase end.",
        "0 NetWork trainBatch begin.",
        "0 NetWork forward begin.",
        "0 NetWork layer[0](InputLayer) forward begin.",
        "0 NetWork layer[0](InputLayer) forward end.",
        "0 NetWork layer[1](FullconnectLayer) forward begin.",
        "0 NetWork layer[1](FullconnectLayer) forward end.",
        "0 NetWork layer[2](SoftmaxLayer) forward begin.",
        "0 NetWork layer[2](SoftmaxLayer) forward end.",
        "0 NetWork forward end.",
        "0 NetWork backward begin.",
        "0 NetWork layer[2](SoftmaxLayer) backward begin.",
        "0 NetWork layer[2](SoftmaxLayer) backward end.",
        "0 NetWork layer[1](FullconnectLayer) backward begin.",
        "0 NetWork layer[1](FullconnectLayer) backward end.",
        "0 NetWork layer[0](InputLayer) backward begin.",
        "0 NetWork layer[0](InputLayer) backward end.",
        "0 NetWork layer[2](SoftmaxLayer) backward begin.",
        "0 NetWork layer[2](SoftmaxLayer) backward end.",
        "0 NetWork layer[1](FullconnectLayer) backward begin.",
        "0 NetWork layer[1](FullconnectLayer) backward end.",
        "0 NetWork layer[0](InputLayer) backward begin.",
        "0 NetWork layer[0](InputLayer) backward end.",
        "0 NetWork backward end.",
        "0 NetWork trainBatch end.",
        "0 NetWork destructed.",
    };
    EXPECT_EQ(capturedLog, expected);
}

namespace {

// Two training steps of the classifier from fixed weights on the given number of
// workers: the parameters after them, every gradient bucket and the two losses.
struct TrainedState
{
    // Filled in a fixed order: for each layer its parameters and then its own gradients, after
    // that the network's gradient buckets. Two runs can therefore be compared index by index, and
    // the fingerprint below depends on this order too.
    std::vector<std::vector<float>> values;
    std::vector<float> losses;
};

// SGD made by the network after the backward passes rather than by the layers in them.
class UpdateAfterBackward : public SGD
{
public:
    using SGD::SGD;
    // Only this answer differs from SGD; update is inherited, so both variants do the same
    // arithmetic and differ in when it happens.
    bool updatesElementWise() const override { return false; }
};

// Everything that could vary between runs is fixed here: the starting weights by the seed, the
// inputs by seeds 900 and 901, the labels by a formula. What remains is the worker count, the
// batch and the place of the update. The worker count stays set on return, so callers put it back
// to 4.
TrainedState trainTwoSteps(unsigned workers, uint32_t batch, bool layersUpdate = true)
{
    set_thread_num(workers);
    setLogLevel(1);
    // The weights are drawn while the layers are added, so the fixed seed has to be in force
    // before buildClassifier and is withdrawn right after it.
    setRandomEngineSeed(77);
    NetWork net;
    buildClassifier(net, batch, 9);
    setRandomEngineSeed(std::nullopt);
    net.setLossFunctor(std::make_shared<CrossEntropyFunctor>());
    if (layersUpdate)
        net.setOptimizer(std::make_shared<SGD>(0.05f));
    else
        net.setOptimizer(std::make_shared<UpdateAfterBackward>(0.05f));
    std::vector<uint32_t> labels;
    // Gives the classes 0, 5, 1, 6, 2, 7, 3, 8 for a batch of 8, all different, so the samples
    // pull the weights in different directions.
    for (uint32_t n = 0; n < batch; ++n)
        labels.push_back((n * 5) % 9);
    TrainedState state;
    for (unsigned step = 0; step < 2; ++step) {
        const auto x = randomValues(size_t(batch) * 4 * 1801, 0, 1, 900 + step);
        // Each step has new inputs but the same labels. The second loss depends on the weights
        // left by the first update, so an error in that update shows in the losses as well.
        state.losses.push_back(net.trainBatch(bucketWith(DataSize(batch, 1, 1801, 4), x), oneHot(batch, 9, labels)));
    }
    for (const auto &layer : net.getLayers()) {
        for (const auto &bucket : layer->getParams())
            state.values.push_back(contents(bucket));
        for (const auto &bucket : layer->getDiffs())
            state.values.push_back(contents(bucket));
    }
    // Starts at 1: the gradient bucket at the network's input is not part of the compared state.
    for (size_t i = 1; i < net.getDiffBuckets().size(); ++i)
        state.values.push_back(contents(net.getDiffBuckets()[i]));
    setLogLevel(0);
    return state;
}

} // namespace

// A layer that applies the SGD step to its parameters in its own backward pass gives
// the weights of the step made after all backward passes, to the bit.
TEST(NetWork, UpdateInTheBackwardPassEqualsTheUpdateAfterIt)
{
    const TrainedState inPass = trainTwoSteps(4, 8, true);
    const TrainedState after = trainTwoSteps(4, 8, false);
    // memcmp compares the bits, which is stricter than ==: it tells -0 from 0 and does not fail on
    // identical NaNs. The 2 is the number of steps, one loss each.
    EXPECT_EQ(std::memcmp(inPass.losses.data(), after.losses.data(), sizeof(float) * 2), 0);
    ASSERT_EQ(inPass.values.size(), after.values.size());
    for (size_t i = 0; i < after.values.size(); ++i) {
        // The sizes must agree before the memcmp below, which reads as many bytes from both
        // buffers.
        ASSERT_EQ(inPass.values[i].size(), after.values[i].size());
        EXPECT_EQ(std::memcmp(inPass.values[i].data(), after.values[i].data(), sizeof(float) * after.values[i].size()), 0)
            << "bucket " << i;
    }
    set_thread_num(4);
}

// The samples of a batch are spread over the workers, and every sum over them runs
// in sample order: the trained weights are the same to the last bit for any count.
TEST(NetWork, TrainingGivesTheSameBitsOnAnyNumberOfWorkers)
{
    // A batch of 8 splits evenly over 2 and 4 workers but not over 3; a batch of 5 splits evenly
    // over none of them, so uneven shares are covered too.
    for (uint32_t batch : {8u, 5u}) {
        // The run on one worker is the reference for its batch.
        const TrainedState one = trainTwoSteps(1, batch);
        for (unsigned workers : {2u, 3u, 4u}) {
            const TrainedState many = trainTwoSteps(workers, batch);
            EXPECT_EQ(std::memcmp(many.losses.data(), one.losses.data(), sizeof(float) * 2), 0)
                << workers << " workers, batch " << batch;
            ASSERT_EQ(many.values.size(), one.values.size());
            for (size_t i = 0; i < one.values.size(); ++i) {
                ASSERT_EQ(many.values[i].size(), one.values[i].size());
                EXPECT_EQ(std::memcmp(many.values[i].data(), one.values[i].data(), sizeof(float) * one.values[i].size()), 0)
                    << "bucket " << i << ", " << workers << " workers, batch " << batch;
            }
        }
    }
    set_thread_num(4);
}

namespace {

// FNV-1a over the bytes of the losses and then of every bucket, in order.
uint64_t fingerprint(const TrainedState &state)
{
    // The running hash is captured by reference and carries on from one buffer to the next, so the
    // order of the buffers counts. The multiplication is meant to wrap at 64 bits, which is well
    // defined for an unsigned type. Bucket lengths are not mixed in, only their bytes.
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const void *data, size_t bytes) {
        const unsigned char *p = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < bytes; ++i)
            hash = (hash ^ p[i]) * 1099511628211ull;
    };
    mix(state.losses.data(), sizeof(float) * state.losses.size());
    for (const std::vector<float> &values : state.values)
        mix(values.data(), sizeof(float) * values.size());
    return hash;
}

// The fingerprints of two training steps at batch 8 and at batch 5, as the network gave
// them on one worker before its pool learned to share its work dynamically, for each
// OpenBLAS kernel family (the products' sums run in the kernel's own order).
struct KnownBits
{
    // Must equal the text of openblas_get_corename exactly, as the lookup has no other way to
    // match a row.
    const char *core;
    uint64_t batch8, batch5;
};
// The values hold for the seeds, inputs, labels, rate and step count of trainTwoSteps and for the
// order in which TrainedState is filled. A change to any of these, or to the order of a
// floating-point sum in the network, invalidates the rows at once, even if the results are
// numerically as good.
const KnownBits knownBits[] = {
    {"Prescott", 0x2d4a692209be3370ull, 0xf58f13335fb92c75ull},
    {"Core2", 0x268cc9926fc4ad1cull, 0x3f480e236b2a9be7ull},
    {"Penryn", 0xbd0287ab7c37da96ull, 0x213e4302536d6ba7ull},
    {"Dunnington", 0x773a48da44bc41d3ull, 0x72cb8e6783188a33ull},
    {"Nehalem", 0xcb93df5fa5cc32ffull, 0x5911d3736c256f47ull},
    {"Sandybridge", 0xc940854d9a7801d7ull, 0x92050b68c2cc88cfull},
    {"Haswell", 0x634666c939cc341aull, 0xa2931c30fb1ac1faull},
    {"Zen", 0x634666c939cc341aull, 0xa2931c30fb1ac1faull},
    {"Atom", 0xde39ac541bf7d255ull, 0xfd81b712794ec27bull},
    {"Barcelona", 0xe7396007d8ac8ec3ull, 0xd812f9a90d930dd0ull},
};

} // namespace

// However the pool hands out the work, the trained weights, gradients and losses stay
// those the network gave before, to the last bit, on any number of workers.
TEST(NetWork, TrainingKeepsItsEarlierBits)
{
    // Held as std::string so that the comparison with the table's C strings compares text and not
    // pointers.
    const std::string core = openblas_get_corename();
    // Stays null on a kernel family the table does not list; the runs are still made, but only to
    // report their bits.
    const KnownBits *known = nullptr;
    for (const KnownBits &k : knownBits)
        if (core == k.core)
            known = &k;
    // Collects the results written as C++ literals, in the form the table uses, so that they can
    // be turned into a row for a new kernel family.
    std::ostringstream seen;
    for (unsigned workers : {1u, 2u, 4u}) {
        const uint64_t batch8 = fingerprint(trainTwoSteps(workers, 8));
        const uint64_t batch5 = fingerprint(trainTwoSteps(workers, 5));
        seen << std::hex << workers << " workers: 0x" << batch8 << "ull, 0x" << batch5 << "ull\n";
        if (known) {
            EXPECT_EQ(batch8, known->batch8) << workers << " workers, batch 8";
            EXPECT_EQ(batch5, known->batch5) << workers << " workers, batch 5";
        }
    }
    // Comes before the skip below, because GTEST_SKIP returns from the test.
    set_thread_num(4);
    // An unlisted kernel family is reported as skipped, not as passed, since nothing was compared.
    if (!known)
        GTEST_SKIP() << "no earlier bits for OpenBLAS core " << core << "; this machine gives\n" << seen.str();
}

namespace {

// One model of the classifier saved once; the training step and the file tests start from it.
class ClassifierModel : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, which is why the path, the text and the result
    // are static. The tests share this file, so they write their own variants to other names and
    // leave modelPath unchanged.
    static void SetUpTestSuite()
    {
        set_thread_num(4);
        setLogLevel(1);
        dir = TestSupport::makeTempDir("model").toStdString();
        modelPath = dir + "/Raman.modelx";
        // Fixed weights: with drawn ones, a pre-activation or a pooling tie within
        // float rounding of zero now and then goes the other way in the oracle's
        // double precision and sends the gradient down another path.
        setRandomEngineSeed(4242);
        // Batch 3 and 7 classes are the sizes that the oracle script and the labels of the
        // training step count on.
        NetWork net;
        buildClassifier(net, 3, 7);
        setRandomEngineSeed(std::nullopt);
        // Non-zero biases, so the oracle sees them.
        for (size_t i : {1, 4, 7, 9}) {
            const auto &bias = net.getLayers()[i]->getParams()[1];
            const auto values = randomValues(bias->getSize().totalSize(), -0.05f, 0.05f, unsigned(500 + i));
            // Writes straight into the layer's own bucket, so the biases are in the model saved
            // next.
            std::copy(values.begin(), values.end(), bias->values());
        }
        // A failure is only recorded here; each test of the suite asserts it first and stops there
        // instead of working on a file that does not exist.
        saved = net.saveModel(modelPath);
        modelText = readText(modelPath);
    }
    static void TearDownTestSuite() { setLogLevel(0); }
    static std::string dir, modelPath, modelText;
    static bool saved;
};
std::string ClassifierModel::dir, ClassifierModel::modelPath, ClassifierModel::modelText;
bool ClassifierModel::saved = false;

// The script uses os, np, D, load and save without defining them, so it runs only inside the
// oracle. It splits each model line into fields: a convolution's values start at field 9, a dense
// layer's at field 6, weights first, then one bias per output. The dense input count is derived:
// (692864 - 128) / 128 = 5412 for the first one. Kernels are read with the width running fastest.
// ceil_mode matches the network's rounding up, and the 0.1 in the last line must equal the
// learning rate of the test.
const char *torchClassifier = R"PY(
import torch
import torch.nn.functional as F
torch.set_default_dtype(torch.float64)

class Relu01(torch.autograd.Function):
    # The network's ReLU: slope 0.01 where the output is 0.
    @staticmethod
    def forward(ctx, x):
        y = x.clamp(min=0)
        ctx.save_for_backward(y)
        return y
    @staticmethod
    def backward(ctx, g):
        y, = ctx.saved_tensors
        return g * torch.where(y > 0, torch.ones_like(y), torch.full_like(y, 0.01))

lines = [l.split() for l in open(os.path.join(D, 'model.txt')).read().splitlines() if len(l) >= 3]
params = []
for t in lines:
    if t[0] == 'ConvolutionLayer':
        k, c, kw, kh = (int(v) for v in t[1:5])
        vals = np.array([float(v) for v in t[9:]])
        params.append(torch.tensor(vals[:k*c*kw*kh].reshape(k, c, kh, kw), requires_grad=True))
        params.append(torch.tensor(vals[k*c*kw*kh:], requires_grad=True))
    elif t[0] == 'FullconnectLayer':
        outs = int(t[2])
        vals = np.array([float(v) for v in t[6:]])
        n = (len(vals) - outs) // outs
        params.append(torch.tensor(vals[:outs*n].reshape(outs, n), requires_grad=True))
        params.append(torch.tensor(vals[outs*n:], requires_grad=True))
k1, b1, k2, b2, w1, c1, w2, c2 = params
x = torch.tensor(load('x').astype(np.float64).reshape(3, 1, 4, 1801))
t = torch.tensor(load('t').astype(np.float64).reshape(3, -1))
h = F.max_pool2d(Relu01.apply(F.conv2d(x, k1, b1, padding=1)), 2, 2, ceil_mode=True)
h = F.max_pool2d(Relu01.apply(F.conv2d(h, k2, b2, padding=1)), 2, 2, ceil_mode=True)
h = Relu01.apply(F.linear(h.reshape(3, -1), w1, c1))
p = torch.softmax(F.linear(h, w2, c2), dim=1)
loss = -(t * torch.log(p)).sum(dim=1).mean()
loss.backward()
save('loss', [loss.item()])
for i, q in enumerate(params):
    save('p%d' % i, (q - 0.1 * q.grad).detach().numpy())
)PY";

// Lists the buckets in layer order, weights before bias, which is the order p0 to p7 of the
// oracle's results. The entries point to the layers' own buckets and are not copies, so they show
// the current values.
std::vector<std::shared_ptr<DataBucket>> parametersOf(const NetWork &net)
{
    std::vector<std::shared_ptr<DataBucket>> all;
    for (const auto &layer : net.getLayers())
        for (const auto &bucket : layer->getParams())
            all.push_back(bucket);
    return all;
}

} // namespace

TEST_F(ClassifierModel, OneTrainingStepMatchesTorch)
{
    ASSERT_TRUE(saved);
    NetWork net;
    // A loaded network has batch 1 and is in the test phase. trainBatch switches the phase itself
    // and adapts the buckets to the batch of 3.
    ASSERT_TRUE(net.loadModel(modelPath));
    net.setLossFunctor(std::make_shared<CrossEntropyFunctor>());
    net.setOptimizer(std::make_shared<SGD>(0.1f));
    // Sets the same rate once more, so the setter is exercised without changing the step the
    // oracle computes.
    net.setLearningRate(0.1f);
    const std::vector<float> x = randomValues(3 * 4 * 1801, 0, 1, 600);
    auto label = oneHot(3, 7, {0, 3, 6});
    CnnOracle oracle;
    oracle.input("x", x);
    oracle.input("t", contents(label));
    // The returned loss belongs to the forward pass before the update, as does the oracle's.
    const float loss = net.trainBatch(bucketWith(DataSize(3, 1, 1801, 4), x), label);
    // The oracle reads the same model file as text.
    ASSERT_TRUE(oracle.run("import shutil\nshutil.copy('" + modelPath + "', os.path.join(D, 'model.txt'))\n" + torchClassifier));
    const std::vector<double> expectedLoss = oracle.output("loss");
    ASSERT_EQ(expectedLoss.size(), 1u);
    // The tolerance is relative: the network calculates in float, the oracle in double.
    EXPECT_NEAR(loss, expectedLoss[0], 1e-4 * expectedLoss[0]);
    const auto params = parametersOf(net);
    ASSERT_EQ(params.size(), 8u);
    for (size_t i = 0; i < params.size(); ++i)
        EXPECT_LT(worstScaled(contents(params[i]), oracle.output("p" + std::to_string(i))), 1e-4) << "parameter " << i;

    // The trained model round trip: types, sizes, phase 1, parameters to six significant digits.
    const std::string trainedPath = dir + "/trained.modelx";
    ASSERT_TRUE(net.saveModel(trainedPath));
    NetWork read;
    ASSERT_TRUE(read.loadModel(trainedPath));
    // Loading ends in the test phase even though the network was saved while in the training
    // phase.
    EXPECT_EQ(read.getPhase(), TestPhase);
    ASSERT_EQ(read.getLayers().size(), 11u);
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(read.getLayers()[i]->getLayerType(), net.getLayers()[i]->getLayerType());
        // Only the sample sizes are compared, as the trained network has batch 3 and the loaded
        // one batch 1.
        EXPECT_EQ(read.getLayers()[i]->getOutputSize().sampleSize(), net.getLayers()[i]->getOutputSize().sampleSize());
        EXPECT_EQ(read.getLayers()[i]->getPhase(), TestPhase);
    }
    // The batch is not stored in the file; a loaded network starts with one sample.
    EXPECT_EQ(read.getDataBuckets().back()->getSize(), DataSize(1, 7, 1, 1));
    const auto readParams = parametersOf(read);
    ASSERT_EQ(readParams.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        ASSERT_EQ(readParams[i]->getSize(), params[i]->getSize());
        // Rounding to six significant digits moves a value by at most 5e-6 of itself, the worst
        // case lying just above a power of ten. The rest of the bound is room for float rounding.
        EXPECT_LT(worstRelative(contents(readParams[i]),
                                std::vector<double>(params[i]->values(), params[i]->values() + params[i]->getSize().totalSize()), 1e-30),
                  6e-6) << i;
    }
    EXPECT_EQ(readText(trainedPath).substr(0, 20), "InputLayer 1 1801 4 ");
}

TEST_F(ClassifierModel, LinesFollowTheLayerFormats)
{
    ASSERT_TRUE(saved);
    std::vector<std::string> lines;
    std::istringstream in(modelText);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // One line per layer, in network order, so the line index equals the layer index.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(modelText.back(), '\n');
    EXPECT_EQ(lines[0], "InputLayer 1 1801 4 ");
    // rfind with position 0 can match only at the start, so this is a prefix test. The fields
    // follow the setParamaters call: kernels, channels, width, height, two strides, then 1 for the
    // bias and 1 for Same. The parameter values come after them.
    EXPECT_EQ(lines[1].rfind("ConvolutionLayer 6 1 3 3 1 1 1 1 ", 0), 0u);
    // A layer without settings is its bare name, while lines with fields end in a space.
    EXPECT_EQ(lines[2], "ReluLayer");
    // Again in the order of the setParamaters call: 0 stands for MaxPooling and the final 1 for
    // Same.
    EXPECT_EQ(lines[3], "PoolingLayer 0 1 6 2 2 2 2 1 ");
    EXPECT_EQ(lines[4].rfind("ConvolutionLayer 12 6 3 3 1 1 1 1 ", 0), 0u);
    EXPECT_EQ(lines[6], "PoolingLayer 0 1 12 2 2 2 2 1 ");
    EXPECT_EQ(lines[7].rfind("FullconnectLayer 1 128 1 1 1 ", 0), 0u);
    EXPECT_EQ(lines[9].rfind("FullconnectLayer 1 7 1 1 1 ", 0), 0u);
    EXPECT_EQ(lines[10], "SoftmaxLayer");
}

TEST_F(ClassifierModel, ToleratedVariationsLoadAlike)
{
    ASSERT_TRUE(saved);
    NetWork reference;
    ASSERT_TRUE(reference.loadModel(modelPath));
    // Includes the line feed, so the short lines of the third case can be put in between the first
    // two layers.
    const std::string firstLineEnd = modelText.substr(0, modelText.find('\n') + 1);
    struct Case { std::string name, text; };
    // Lines of fewer than three characters are to be skipped. "ab" with CR LF is the borderline:
    // it has three characters until the carriage return is taken off, and must still count as
    // short.
    const Case cases[] = {
        {"CR LF", replaced(modelText, "\n", "\r\n")},
        {"no final line feed", modelText.substr(0, modelText.size() - 1)},
        {"short lines", firstLineEnd + "\n" + "x\n" + "ab\r\n" + modelText.substr(firstLineEnd.size())},
    };
    for (const Case &c : cases) {
        const std::string path = dir + "/variant.modelx";
        writeText(path, c.text);
        NetWork net;
        ASSERT_TRUE(net.loadModel(path)) << c.name;
        ASSERT_EQ(net.getLayers().size(), 11u) << c.name;
        // The numbers are the same text in every variant, so the parsed parameters must be exactly
        // equal, without a tolerance.
        const auto a = parametersOf(net), b = parametersOf(reference);
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(contents(a[i]), contents(b[i])) << c.name << " " << i;
    }
}

TEST_F(ClassifierModel, DamagedFilesFailClearly)
{
    ASSERT_TRUE(saved);
    std::vector<std::string> lines;
    std::istringstream in(modelText);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Puts a line feed after each line, the last one included, so the rebuilt text is laid out
    // like the saved file.
    auto join = [](const std::vector<std::string> &l) {
        std::string text;
        for (const std::string &line : l)
            text += line + "\n";
        return text;
    };
    // Works on a copy, so each case has a single damaged line. The index counts from 0: 2 is the
    // first ReLU, 4 the second convolution.
    auto withLine = [&](size_t index, const std::string &line) {
        std::vector<std::string> copy = lines;
        copy[index] = line;
        return join(copy);
    };
    const std::string conv = lines[4];
    // The line ends in a space, so the search for the last separator starts one character before
    // it. "0.1 0.2 " is searched backwards from index 6, finds the space at 3 and keeps "0.1 ",
    // again with its closing space.
    const std::string convMissingLast = conv.substr(0, conv.rfind(' ', conv.size() - 2) + 1);
    // "abc" in place of one value.
    const size_t at = conv.find(' ', 60) + 1;
    const std::string convAbc = conv.substr(0, at) + "abc" + conv.substr(conv.find(' ', at));
    struct Case { std::string name, text, logged; };
    // The logged text tells which check refused the file. Half of the file ends inside the first
    // dense layer's line, which holds nearly all the numbers, so that line comes up short. Three
    // blanks are long enough to count as a layer line but name no type.
    const Case cases[] = {
        {"first line ReluLayer", "ReluLayer\n" + modelText, "The first layer must be InputLayer!"},
        {"empty file", "", "The first layer must be InputLayer!"},
        {"unknown layer", withLine(2, "FooLayer"), "layer type : FooLayer"},
        {"convolution missing its last value", withLine(4, convMissingLast), "model line is invalidate."},
        {"convolution with a surplus value", withLine(4, conv + "0.5 "), "model line is invalidate."},
        {"convolution with abc", withLine(4, convAbc), "model line is invalidate."},
        {"truncated file", modelText.substr(0, modelText.size() / 2), "model line is invalidate."},
        {"blank line of three characters", withLine(2, "   "), "layer type : unknown"},
    };
    for (const Case &c : cases) {
        const std::string path = dir + "/damaged.modelx";
        writeText(path, c.text);
        // Empties the captured lines for each case, so a message from the case before cannot
        // satisfy this one.
        captureLog();
        NetWork net;
        const bool loaded = net.loadModel(path);
        releaseLog();
        setLogLevel(1);
        EXPECT_FALSE(loaded) << c.name;
        // One line containing the text is enough; the trace lines around it are not checked.
        bool found = false;
        for (const std::string &line : capturedLog)
            found = found || line.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.name;
    }
    // A file that cannot be opened leaves the network as constructed, without layers or buckets. A
    // folder in place of the file is refused too.
    NetWork missing;
    EXPECT_FALSE(missing.loadModel(dir + "/no-such.modelx"));
    EXPECT_TRUE(missing.getLayers().empty());
    EXPECT_TRUE(missing.getDataBuckets().empty());
    EXPECT_FALSE(missing.loadModel(dir));

    // An input-only model loads into one layer; its prediction fails.
    writeText(dir + "/input-only.modelx", lines[0] + "\n");
    // Loading does not ask for a second layer; that check belongs to forward, so the failure
    // appears at the first prediction.
    NetWork inputOnly;
    ASSERT_TRUE(inputOnly.loadModel(dir + "/input-only.modelx"));
    EXPECT_EQ(inputOnly.getLayers().size(), 1u);
    EXPECT_EQ(failedCheck([&] { inputOnly.testBatch(filledBucket(DataSize(1, 1, 1801, 4), 0)); }),
              "EasyCNN::NetWork::forward: layer count is less than 2.");
}

TEST_F(ClassifierModel, SavingReplacesWholeFilesOnly)
{
    ASSERT_TRUE(saved);
    NetWork net;
    ASSERT_TRUE(net.loadModel(modelPath));
    const std::string target = dir + "/replace/Raman.modelx";
    QDir().mkpath(QString::fromStdString(dir + "/replace"));
    writeText(target, "old model\n");
    // This save fails for lack of its folder, and the model in the other folder must be untouched
    // by it.
    EXPECT_FALSE(net.saveModel(dir + "/missing-folder/Raman.modelx"));
    EXPECT_EQ(readText(target), "old model\n");
    ASSERT_TRUE(net.saveModel(target));
    // Loading and saving again gives the same text, because a float preserves six significant
    // decimal digits: what is read from them prints as the same six.
    EXPECT_EQ(readText(target), modelText);
    // Exactly one file in the folder means that saving leaves no helper file next to the model.
    EXPECT_EQ(QDir(QString::fromStdString(dir + "/replace")).entryList(QDir::Files).size(), 1);
    // A folder or a pipe in the model's place is not replaced.
    QDir().mkpath(QString::fromStdString(dir + "/replace/folder.modelx"));
    EXPECT_FALSE(net.saveModel(dir + "/replace/folder.modelx"));
    // The mode lets the owner read and write, so the refusal cannot be put down to permissions.
    ASSERT_EQ(::mkfifo((dir + "/replace/pipe.modelx").c_str(), 0600), 0);
    EXPECT_FALSE(net.saveModel(dir + "/replace/pipe.modelx"));
    // Opening a pipe normally waits for the other end, and here there is none. The call has to
    // recognise the pipe and return false instead of hanging.
    EXPECT_FALSE(net.loadModel(dir + "/replace/pipe.modelx"));
}

namespace {

// Gives saveModel the signature that the WriterTargetChecks functions call: a path, and a place
// for the cause, which must not be null because it is written on success as well. encodeName turns
// the path into the bytes the file system uses.
bool saveSmallModel(const QString &path, QString *cause)
{
    NetWork net;
    buildClassifier(net, 1, 3);
    std::string why;
    const bool saved = net.saveModel(QFile::encodeName(path).toStdString(), &why);
    *cause = QString::fromStdString(why);
    return saved;
}

} // namespace

TEST(NetWorkModelFiles, ADeviceNodeOrPipeIsRefusedWithItsCause)
{
    WriterTargetChecks::expectDeviceNodesRefused(saveSmallModel);
}

TEST(NetWorkModelFiles, AFullDiskKeepsTheOldModel)
{
    // The fully connected layer's line alone is longer than 64 bytes.
    WriterTargetChecks::expectFullDiskKeepsOldFile(saveSmallModel, 64);
}

TEST(NetWorkModelFiles, AReadOnlyFolderKeepsTheOldModel)
{
    // A user who overrides file permissions could write to a read-only folder, and the check would
    // prove nothing. The test then runs itself again without those privileges, takes over that
    // result and returns.
    if (TestSupport::overridesFilePermissions()) {
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    WriterTargetChecks::expectReadOnlyFolderRefused(saveSmallModel);
}

// Sizes a model file names but cannot back are refused before any memory is taken
// for them (each would ask for gigabytes, or wrap to a bucket smaller than its use).
TEST(NetWorkModelFiles, SizesTheFileCannotBackAreRefused)
{
    struct Case
    {
        const char *name;
        std::string text;
    };
    // The first input has 5 x 444444444 = 2222222220 values, nearly 9 GB as floats. 65536 cubed is
    // 2^48, which is 0 in 32 bits, and so is the 65536 x 65536 of the dense weights. The kernels
    // would need 65535 x 60 x 60 = 235926000 values while their line holds one. Each text is well
    // formed, so only a comparison of the sizes with the limits and with the values present can
    // refuse it.
    const Case cases[] = {
        {"input of 2.2e9 values", "InputLayer 1 5 444444444 \n"},
        {"input whose size wraps", "InputLayer 65536 65536 65536 \n"},
        {"dense layer of 2^32 outputs", "InputLayer 1 4 1 \nFullconnectLayer 1 4294967295 1 1 1 0.5 \n"},
        {"dense weights wrapping 32 bits", "InputLayer 1 65536 1 \nFullconnectLayer 1 65536 1 1 0 0.5 \n"},
        {"kernel beyond the line", "InputLayer 1 64 64 \nConvolutionLayer 65535 1 60 60 1 1 0 0 0.5 \n"},
    };
    const std::string dir = TestSupport::makeTempDir("model-sizes").toStdString();
    for (const Case &c : cases) {
        const std::string path = dir + "/sizes.modelx";
        writeText(path, c.text);
        NetWork net;
        // Only the refusal is visible here; the memory taken on the way is not measured.
        EXPECT_FALSE(net.loadModel(path)) << c.name;
    }
    // The smallest complete model still loads and runs.
    writeText(dir + "/small.modelx", "InputLayer 1 4 1 \nFullconnectLayer 1 2 1 1 1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 "
                                     "0.1 0.5 -0.5 \nSoftmaxLayer \n");
    // The dense line has 4 inputs x 2 outputs = 8 weights of 0.1 and then the biases 0.5 and -0.5,
    // ten values after its five header fields. This shows that the size checks still accept a line
    // that is exactly long enough.
    NetWork small;
    ASSERT_TRUE(small.loadModel(dir + "/small.modelx"));
    auto input = std::make_shared<DataBucket>(1, 1, 4, 1);
    input->fillData(1.0f);
    // Prediction needs neither a loss functor nor an optimizer. With all inputs at 1, each output
    // sums its four weights to 0.4 before its bias is added.
    const auto output = small.testBatch(input);
    ASSERT_EQ(output->getSize().totalSize(), 2u);
    // Softmax of (0.4 + 0.5, 0.4 - 0.5): e^0.9 / (e^0.9 + e^-0.1).
    EXPECT_NEAR(output->values()[0], 1.0 / (1.0 + std::exp(-1.0)), 1e-6);
}
