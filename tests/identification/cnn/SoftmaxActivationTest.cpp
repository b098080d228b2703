// The softmax and the activation layers against SciPy, PyTorch's autograd,
// NumPy transcriptions and central finite differences.
#include "identification/cnn/ActivationLayer.h"
#include "CnnOracle.h"
#include "LayerTestSupport.h"
#include "identification/cnn/LossFunctor.h"
#include "identification/cnn/SoftmaxLayer.h"
#include "identification/cnn/ThreadPool.h"

#include <cmath>

using namespace EasyCNN;

namespace {

// The Python script below hard-codes reshape(3, 10), so this shape has to keep three samples of
// ten values (2 * 5 * 1) or the script must change with it.
const DataSize batchSize(3, 2, 5, 1); // 10 values per sample

class SoftmaxOracle : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so all its tests share one Python run. They
    // assert `ran` before reading any output, since a failed script leaves nothing to compare
    // with.
    static void SetUpTestSuite()
    {
        oracle = std::make_unique<CnnOracle>();
        scores = randomValues(batchSize.totalSize(), -4, 4, 21);
        grads = randomValues(batchSize.totalSize(), -1, 1, 22);
        oracle->input("x", scores);
        oracle->input("g", grads);
        // The `small` and `large` inputs differ by a constant 1000, which softmax ignores, so both
        // give the same probabilities. Calling y.backward(g) yields the Jacobian product with g,
        // which is what the layer computes from nextDiff. Float64 keeps the reference's rounding
        // error well below the tolerances.
        ran = oracle->run("import torch\nfrom scipy.special import softmax\n"
                          "save('small', softmax(np.array([1.0, 2.0, 3.0])))\n"
                          "save('large', softmax(np.array([1001.0, 1002.0, 1003.0])))\n"
                          "x = torch.tensor(load('x').astype(np.float64).reshape(3, 10), requires_grad=True)\n"
                          "g = torch.tensor(load('g').astype(np.float64).reshape(3, 10))\n"
                          "y = torch.softmax(x, dim=1)\n"
                          "y.backward(g)\n"
                          "save('y', y.detach().numpy())\n"
                          "save('dx', x.grad.numpy())\n");
    }
    static void TearDownTestSuite() { oracle.reset(); }
    static std::unique_ptr<CnnOracle> oracle;
    static std::vector<float> scores, grads;
    static bool ran;
};
std::unique_ptr<CnnOracle> SoftmaxOracle::oracle;
std::vector<float> SoftmaxOracle::scores, SoftmaxOracle::grads;
bool SoftmaxOracle::ran = false;

// Runs a fresh layer forward on x. The output starts as NaN, so an element that forward skipped
// can't pass for a plausible zero.
std::vector<float> softmaxOf(const DataSize &size, const std::vector<float> &x)
{
    SoftmaxLayer layer;
    prepareLayer(layer, size);
    auto next = filledBucket(size, NAN);
    layer.forward(bucketWith(size, x), next);
    return contents(next);
}

} // namespace

TEST_F(SoftmaxOracle, ForwardMatchesScipyAndShiftsByTheMaximum)
{
    ASSERT_TRUE(ran);
    const DataSize three(1, 3, 1, 1);
    EXPECT_LT(worstRelative(softmaxOf(three, {1, 2, 3}), oracle->output("small")), 1e-6);
    // exp(1003) overflows even a double. Subtracting the sample's maximum first turns 1001, 1002,
    // 1003 into -2, -1, 0, the same exponents that 1, 2, 3 give.
    EXPECT_LT(worstRelative(softmaxOf(three, {1001, 1002, 1003}), oracle->output("large")), 1e-6);
    const std::vector<float> p = softmaxOf(three, {1, 2, 3});
    // By hand: exp(-2), exp(-1) and exp(0) are 0.1353, 0.3679 and 1, with sum 1.5032, and the
    // quotients are 0.0900, 0.2447 and 0.6652.
    EXPECT_NEAR(p[0], 0.0900, 5e-5);
    EXPECT_NEAR(p[1], 0.2447, 5e-5);
    EXPECT_NEAR(p[2], 0.6652, 5e-5);
    // Two samples of seven equal scores must give 1/7 each. Normalising over the whole batch
    // instead of per sample would give 1/14.
    for (float v : softmaxOf(DataSize(2, 1, 7, 1), std::vector<float>(14, 3.5f)))
        EXPECT_FLOAT_EQ(v, 1.0f / 7.0f);
    EXPECT_LT(worstRelative(softmaxOf(batchSize, scores), oracle->output("y")), 1e-6);
}

TEST_F(SoftmaxOracle, BackwardMatchesAutogradAndFiniteDifferences)
{
    ASSERT_TRUE(ran);
    SoftmaxLayer layer;
    prepareLayer(layer, batchSize);
    auto prev = bucketWith(batchSize, scores);
    auto next = filledBucket(batchSize, 0);
    // Forward has to come first, because backward works from the probabilities it leaves in next.
    layer.forward(prev, next);
    auto nextDiff = bucketWith(batchSize, grads);
    // The 5 is a leftover that backward must overwrite; if it added to the old content, each
    // gradient would be off by 5.
    auto prevDiff = filledBucket(batchSize, 5);
    layer.backward(prev, next, prevDiff, nextDiff);
    const std::vector<float> d = contents(prevDiff);
    EXPECT_LT(worstScaled(d, oracle->output("dx")), 1e-6);
    // d/dx of sum(g * softmax(x)), central differences.
    for (size_t i = 0; i < scores.size(); ++i) {
        // The step is a compromise: the truncation error is of the order of h squared, 1e-4 times
        // a small factor, while a much smaller step would let float rounding in the outputs
        // dominate the quotient.
        const float h = 1e-2f;
        std::vector<float> plus = scores, minus = scores;
        plus[i] += h;
        minus[i] -= h;
        const std::vector<float> yp = softmaxOf(batchSize, plus), ym = softmaxOf(batchSize, minus);
        double numeric = 0;
        // One score moves every output of its sample, so the weighted differences are summed over
        // the outputs, unlike in the elementwise activation test further down.
        for (size_t j = 0; j < scores.size(); ++j)
            numeric += grads[j] * (double(yp[j]) - ym[j]);
        // Divides by the distance really taken: after rounding to float, plus[i] and minus[i] need
        // not lie exactly 2h apart.
        numeric /= double(plus[i]) - minus[i];
        EXPECT_NEAR(d[i], numeric, 2e-4) << i;
    }
}

// With the gradient -label/p from the loss, the softmax Jacobian gives p_i * (-label_i/p_i + sum
// of labels), which is p_i - label_i as long as each sample's labels sum to 1. The label rows must
// therefore stay one-hot or otherwise sum to 1.
TEST(SoftmaxLayer, FedWithTheCrossEntropyGradientGivesOutputMinusLabel)
{
    const DataSize size(2, 4, 1, 1);
    // The second sample has two equal scores of 1 but a label on the first alone. Both get
    // probability 0.4136, yet their gradients must be -0.5864 and 0.4136.
    auto prev = bucketWith(size, {0.3f, -1, 2, 0.5f, 1, 1, -2, 0});
    auto next = filledBucket(size, 0);
    SoftmaxLayer layer;
    prepareLayer(layer, size);
    layer.forward(prev, next);
    auto label = bucketWith(size, {0, 0, 1, 0, 1, 0, 0, 0});
    auto nextDiff = filledBucket(size, 0);
    CrossEntropyFunctor().getDiff(label, next, nextDiff);
    auto prevDiff = filledBucket(size, 0);
    layer.backward(prev, next, prevDiff, nextDiff);
    for (size_t i = 0; i < size.totalSize(); ++i)
        EXPECT_NEAR(prevDiff->values()[i], next->values()[i] - label->values()[i], 1e-6) << i;
}

TEST(SoftmaxLayer, BackwardChecks)
{
    const DataSize size(2, 3, 1, 1), other(2, 4, 1, 1);
    // The four sizes are those of the buckets handed to backward; an empty `expected` means that
    // no check may fail.
    struct Case { DataSize prev, next, prevDiff, nextDiff; Phase phase; std::string expected; };
    const std::string f = "EasyCNN::SoftmaxLayer::backward: ";
    // Each row satisfies the checks that come before the one it targets, so the message also pins
    // their order. In the second row nextDiff follows next to `other`, leaving prev against next
    // as the mismatch on that side.
    const Case cases[] = {
        {size, size, size, size, TestPhase, f + "backward only in train phase."},
        {size, other, size, other, TrainPhase, f + "data size must be equal!"},
        {size, size, size, other, TrainPhase, f + "next data's and diff's size must be equal! "},
        {size, size, other, size, TrainPhase, f + "size of prevDiff and size of prev must be equals"},
        {size, size, size, size, TrainPhase, ""},
    };
    for (const Case &c : cases) {
        SoftmaxLayer layer;
        prepareLayer(layer, size, c.phase);
        BucketPtr prevDiff = filledBucket(c.prevDiff, 0), nextDiff = filledBucket(c.nextDiff, 0.1f);
        EXPECT_EQ(failedCheck([&] { layer.backward(filledBucket(c.prev, 0.2f), filledBucket(c.next, 0.3f), prevDiff, nextDiff); }),
                  c.expected);
    }
    // The fifth check ("diff size must be equal!") cannot fail once the first four hold.
}

namespace {

class ActivationOracle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The pool is shared by the whole process, so this count stays in force after the suite
        // ends.
        set_thread_num(4);
        oracle = std::make_unique<CnnOracle>();
        inputs = randomValues(size.totalSize(), -5, 5, 31);
        grads = randomValues(size.totalSize(), -1, 1, 32);
        oracle->input("x", inputs);
        oracle->input("g", grads);
        // The outputs are saved as the function's name plus _y or _dx. The test builds the same
        // keys from Case::name, so the two lists of names must agree.
        ran = oracle->run("import torch\n"
                          "for name, f in (('sigmoid', torch.sigmoid), ('tanh', torch.tanh)):\n"
                          "    x = torch.tensor(load('x').astype(np.float64), requires_grad=True)\n"
                          "    y = f(x)\n"
                          "    y.backward(torch.tensor(load('g').astype(np.float64)))\n"
                          "    save(name + '_y', y.detach().numpy())\n"
                          "    save(name + '_dx', x.grad.numpy())\n");
    }
    static void TearDownTestSuite() { oracle.reset(); }
    static const DataSize size;
    static std::unique_ptr<CnnOracle> oracle;
    static std::vector<float> inputs, grads;
    static bool ran;
};
// 1200 values in all, kept in step with the script without a reshape because the functions work
// element by element.
const DataSize ActivationOracle::size(3, 4, 50, 2);
std::unique_ptr<CnnOracle> ActivationOracle::oracle;
std::vector<float> ActivationOracle::inputs, ActivationOracle::grads;
bool ActivationOracle::ran = false;

struct Passes
{
    // y is the output of forward, d the gradient that backward writes for the input.
    std::vector<float> y, d;
};
// Prepares the layer anew on each call, so one layer object can serve many runs. The NaN and the 7
// are fillers that forward and backward must replace. backward demands the train phase, so this
// relies on prepareLayer choosing it by default.
Passes runLayer(Layer &layer, const DataSize &size, const std::vector<float> &x, const std::vector<float> &g)
{
    prepareLayer(layer, size);
    auto prev = bucketWith(size, x);
    auto next = filledBucket(size, NAN);
    layer.forward(prev, next);
    BucketPtr nextDiff = bucketWith(size, g), prevDiff = filledBucket(size, 7);
    layer.backward(prev, next, prevDiff, nextDiff);
    return {contents(next), contents(prevDiff)};
}

} // namespace

TEST_F(ActivationOracle, SigmoidAndTanhMatchAutogradAndFiniteDifferences)
{
    ASSERT_TRUE(ran);
    SigmodLayer sigmoid;
    TanhLayer tanh;
    struct Case { const char *name; Layer *layer; };
    for (const Case &c : {Case{"sigmoid", &sigmoid}, Case{"tanh", &tanh}}) {
        const Passes p = runLayer(*c.layer, size, inputs, grads);
        EXPECT_LT(worstScaled(p.y, oracle->output(std::string(c.name) + "_y")), 1e-6) << c.name;
        EXPECT_LT(worstScaled(p.d, oracle->output(std::string(c.name) + "_dx")), 1e-5) << c.name;
        // Each probe costs two full passes over 1200 values, so just every 37th input is tried, 33
        // of them.
        for (size_t i = 0; i < inputs.size(); i += 37) {
            std::vector<float> plus = inputs, minus = inputs;
            plus[i] += 1e-2f;
            minus[i] -= 1e-2f;
            // Output i depends on input i alone, so a single difference times grads[i] is the
            // whole derivative; no sum over outputs is needed.
            const double numeric = grads[i] * (double(runLayer(*c.layer, size, plus, grads).y[i]) - runLayer(*c.layer, size, minus, grads).y[i])
                                   / (double(plus[i]) - minus[i]);
            EXPECT_NEAR(p.d[i], numeric, 2e-4) << c.name << " " << i;
        }
    }
}

TEST(ActivationLayers, ReluFollowsItsTranscription)
{
    set_thread_num(4);
    // NumPy transcription of the layer: y = max(x, 0); d = g where y > 0, else 0.01 g.
    const std::vector<float> x = {-2, 0, 3, -2, 0, 3};
    const std::vector<float> g = {0.5f, -4, 2, 1, 1, 1};
    CnnOracle oracle;
    oracle.input("x", x);
    oracle.input("g", g);
    ASSERT_TRUE(oracle.run("x = load('x').astype(np.float64); g = load('g').astype(np.float64)\n"
                           "y = np.maximum(x, 0)\n"
                           "save('y', y); save('d', np.where(y > 0, 1.0, 0.01) * g)\n"));
    ReluLayer relu;
    const Passes p = runLayer(relu, DataSize(2, 3, 1, 1), x, g);
    EXPECT_LT(worstRelative(p.y, oracle.output("y")), 1e-7);
    EXPECT_LT(worstRelative(p.d, oracle.output("d")), 1e-6);
    EXPECT_EQ(p.y, (std::vector<float>{0, 0, 3, 0, 0, 3}));
    // The first sample by hand: 0.01 * 0.5 for input -2, 0.01 * -4 for input 0, and the full 2 for
    // input 3.
    EXPECT_FLOAT_EQ(p.d[0], 0.005f);
    EXPECT_FLOAT_EQ(p.d[1], -0.04f);
    EXPECT_FLOAT_EQ(p.d[2], 2.0f);
}

TEST(ActivationLayers, SaturationAndDerivativeRanges)
{
    SigmodLayer sigmoid;
    // The exact sigmoid of -100 is about 3.7e-44, below the smallest normal float. The test wants
    // a plain 0, and with it a derivative y * (1 - y) of 0, not a NaN from an overflowing
    // exponential.
    const Passes s = runLayer(sigmoid, DataSize(1, 1, 1, 1), {-100}, {1});
    EXPECT_EQ(s.y[0], 0.0f);
    EXPECT_EQ(s.d[0], 0.0f);
    TanhLayer tanh;
    const DataSize size(1, 1, 9, 1);
    const Passes t = runLayer(tanh, size, {-100, -3, -1, -0.1f, 0, 0.1f, 1, 3, 100}, std::vector<float>(9, 1));
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_GE(t.y[i], -1.0f);
        EXPECT_LE(t.y[i], 1.0f);
        // The derivative is 1 - y * y, so an output rounded even slightly past 1 would turn it
        // negative. At input 3, y is 0.99505 and the derivative about 0.0099.
        EXPECT_GE(t.d[i], 0.0f) << i;
        EXPECT_LE(t.d[i], 1.0f) << i;
    }
    EXPECT_EQ(t.y[0], -1.0f);
    EXPECT_EQ(t.y[8], 1.0f);
    // Index 4 is the input 0, where tanh is 0 and its slope reaches the maximum of 1.
    EXPECT_EQ(t.d[4], 1.0f);
}

TEST(ActivationLayers, BackwardChecksAndModelLine)
{
    const DataSize size(2, 3, 1, 1), other(2, 4, 1, 1);
    struct Case { std::shared_ptr<Layer> layer; std::string name; };
    const Case layers[] = {{std::make_shared<ReluLayer>(), "ReluLayer"},
                           {std::make_shared<SigmodLayer>(), "SigmodLayer"},
                           {std::make_shared<TanhLayer>(), "TanhLayer"}};
    for (const Case &c : layers) {
        const std::string f = "EasyCNN::" + c.name + "::backward: ";
        EXPECT_EQ(c.layer->getLayerType(), c.name);
        EXPECT_EQ(c.layer->serializeToString(), c.name);
        // Text after the type name must be accepted without a failure.
        c.layer->serializeFromString(c.name + " 1 2 junk");
        // One layer object goes through all three failures: it starts in the test phase for the
        // first check and is switched to the train phase for the size checks, which the phase
        // check would otherwise hide.
        prepareLayer(*c.layer, size, TestPhase);
        EXPECT_EQ(c.layer->getOutputSize(), size);
        BucketPtr pd = filledBucket(size, 0), nd = filledBucket(size, 0), pdOther = filledBucket(other, 0);
        EXPECT_EQ(failedCheck([&] { c.layer->backward(filledBucket(size, 0), filledBucket(size, 0), pd, nd); }),
                  f + "backward only in train phase.");
        c.layer->setPhase(TrainPhase);
        EXPECT_EQ(failedCheck([&] { c.layer->backward(filledBucket(size, 0), filledBucket(other, 0), pd, nd); }),
                  f + "size must be equal!");
        EXPECT_EQ(failedCheck([&] { c.layer->backward(filledBucket(size, 0), filledBucket(size, 0), pdOther, nd); }),
                  f + "size of prevDiff and size of prev must be equals");
    }
}
