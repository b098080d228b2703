// The pooling layer against PyTorch's max_pool2d, a NumPy transcription of the
// average, and worked windows.
#include "CnnOracle.h"
#include "LayerTestSupport.h"
#include "identification/cnn/PoolingLayer.h"

using namespace EasyCNN;

namespace {

// The tables in this file give one kernel size and one stride, and this helper uses each for both
// directions. The second argument is fixed at 1 because setParamaters refuses a 2 in that place.
// No input size is set here, so tests that run the layer must call prepareLayer first.
std::shared_ptr<PoolingLayer> poolingLayer(PoolingType type, uint32_t channels, uint32_t kernel, uint32_t stride,
                                           PaddingType padding)
{
    auto layer = std::make_shared<PoolingLayer>();
    layer->setParamaters(type, 1, channels, kernel, kernel, stride, stride, padding);
    return layer;
}

} // namespace

TEST(PoolingLayer, OutputSizes)
{
    struct Case { uint32_t width, height, kernel, stride; PaddingType padding; uint32_t outWidth, outHeight; };
    // Same rounds a partial last step up and Valid drops it. For a width of 1801 with kernel 2 and
    // stride 2, (1801 - 2) / 2 is 899.5, so Same gives 900 + 1 = 901 and Valid gives 899 + 1 =
    // 900. The third row has no remainder: (7 - 3) / 2 + 1 = 3. Batch and channel counts pass
    // through unchanged.
    const Case cases[] = {
        {1801, 4, 2, 2, Same, 901, 2},
        {1801, 4, 2, 2, Valid, 900, 2},
        {7, 3, 3, 2, Valid, 3, 1},
        {901, 2, 2, 2, Same, 451, 1},
    };
    for (const Case &c : cases) {
        auto layer = poolingLayer(MaxPooling, 6, c.kernel, c.stride, c.padding);
        prepareLayer(*layer, DataSize(3, 6, c.width, c.height));
        EXPECT_EQ(layer->getOutputSize(), DataSize(3, 6, c.outWidth, c.outHeight)) << c.width;
    }
    auto odd = std::make_shared<PoolingLayer>();
    odd->setInputSize(DataSize(1, 6, 10, 4));
    // The last number is the padding. The reader accepts 5, which is neither Same nor Valid, and
    // the output width and height are then 0.
    odd->serializeFromString("PoolingLayer 0 1 6 2 2 2 2 5");
    EXPECT_EQ(odd->getOutputSize(), DataSize(1, 6, 0, 0));
}

TEST(PoolingLayer, WorkedMaximumWindows)
{
    struct Case { std::vector<float> window; float best; float position; std::vector<float> gradient; };
    // The running maximum starts at 0, so the all-negative window yields 0 with position 0, and
    // its gradient goes to the first cell. In the second window the two 3s tie and the earlier one
    // wins. Positions count along the rows, so the 2 in the bottom-right cell has position 3.
    const Case cases[] = {
        {{-3, -1, -2, -4}, 0, 0, {1.5f, 0, 0, 0}},
        {{1, 3, 3, 0}, 3, 1, {0, 1.5f, 0, 0}},
        {{0, 0, 0, 2}, 2, 3, {0, 0, 0, 1.5f}},
    };
    const DataSize in(1, 1, 2, 2), out(1, 1, 1, 1);
    for (const Case &c : cases) {
        auto layer = poolingLayer(MaxPooling, 1, 2, 2, Same);
        prepareLayer(*layer, in);
        auto prev = bucketWith(in, c.window);
        // NAN compares unequal to every number, so an output value that forward failed to write
        // would fail the checks below.
        auto next = filledBucket(out, NAN);
        layer->forward(prev, next);
        EXPECT_EQ(next->values()[0], c.best);
        EXPECT_EQ(layer->getIndexBucket()->values()[0], c.position);
        // The 9s must all disappear: backward has to write 0 into the cells that were not chosen,
        // not just set the chosen one.
        BucketPtr prevDiff = filledBucket(in, 9), nextDiff = bucketWith(out, {1.5f});
        layer->backward(prev, next, prevDiff, nextDiff);
        EXPECT_EQ(contents(prevDiff), c.gradient);
    }
}

TEST(PoolingLayer, AverageDividesByTheWholeWindowAtCutEdges)
{
    // A 3 x 3 input pooled 2 x 2 with stride 2, rounded up: the bottom-right window holds only the value 4.
    const DataSize in(1, 1, 3, 3);
    auto layer = poolingLayer(MeanPooling, 1, 2, 2, Same);
    prepareLayer(*layer, in);
    EXPECT_EQ(layer->getOutputSize(), DataSize(1, 1, 2, 2));
    // Only the maximum needs to remember which cell it took; an average spreads its gradient
    // evenly, so this layer has no index bucket.
    EXPECT_FALSE(layer->getIndexBucket());
    auto prev = bucketWith(in, {1, 2, 3, 4, 5, 6, 7, 8, 4});
    auto next = filledBucket(DataSize(1, 1, 2, 2), NAN);
    layer->forward(prev, next);
    // The sums are 1+2+4+5 = 12, 3+6 = 9, 7+8 = 15 and 4. Each is divided by 4, even where the
    // window has only two cells or one inside the input.
    EXPECT_EQ(contents(next), (std::vector<float>{3, 2.25f, 3.75f, 1}));
    // A random batch against a NumPy transcription (zero-padded windows, each sum over 4).
    const DataSize batch(2, 3, 5, 5);
    const std::vector<float> x = randomValues(batch.totalSize(), -1, 1, 41);
    // One gradient value per output: 2 samples, 3 channels and 3 x 3 windows, since 5 rounds up to
    // 3 windows at stride 2.
    const std::vector<float> g = randomValues(2 * 3 * 3 * 3, -1, 1, 42);
    CnnOracle oracle;
    oracle.input("x", x);
    oracle.input("g", g);
    // The script pads 5 x 5 to 6 x 6 with zeros, so that reshaping to (3, 2, 3, 2) splits each
    // plane into windows and the sum over axes 3 and 5 adds up each one. For the gradient it does
    // the reverse: a quarter of each output gradient is repeated over its 2 x 2 cells, then the
    // padded row and column are cut off.
    ASSERT_TRUE(oracle.run("x = load('x').astype(np.float64).reshape(2, 3, 5, 5)\n"
                           "g = load('g').astype(np.float64).reshape(2, 3, 3, 3)\n"
                           "p = np.zeros((2, 3, 6, 6)); p[:, :, :5, :5] = x\n"
                           "save('y', p.reshape(2, 3, 3, 2, 3, 2).sum(axis=(3, 5)) / 4)\n"
                           "d = np.repeat(np.repeat(g, 2, axis=2), 2, axis=3) / 4\n"
                           "save('d', d[:, :, :5, :5])\n"));
    auto average = poolingLayer(MeanPooling, 3, 2, 2, Same);
    prepareLayer(*average, batch);
    auto bx = bucketWith(batch, x);
    auto by = filledBucket(average->getOutputSize(), NAN);
    average->forward(bx, by);
    EXPECT_LT(worstRelative(contents(by), oracle.output("y")), 1e-6);
    // The buffer starts at 3 so that a backward pass that adds to old contents, or skips cells,
    // gives a wrong result.
    BucketPtr prevDiff = filledBucket(batch, 3), nextDiff = bucketWith(average->getOutputSize(), g);
    average->backward(bx, by, prevDiff, nextDiff);
    EXPECT_LT(worstRelative(contents(prevDiff), oracle.output("d")), 1e-6);
}

TEST(PoolingLayer, MaximumMatchesTorchAtTheClassifierShapes)
{
    struct Shape { uint32_t channels, width, height; };
    const Shape shapes[] = {{6, 1801, 4}, {12, 901, 2}};
    CnnOracle oracle;
    // Both shapes go into one script, so Python and torch start once. The suffix 0 or 1 on the
    // array names keeps the two sets apart.
    std::string script = "import torch\nimport torch.nn.functional as F\n";
    std::vector<std::vector<float>> inputs, grads;
    for (int i = 0; i < 2; ++i) {
        const Shape &s = shapes[i];
        const uint32_t ow = (s.width + 1) / 2, oh = (s.height + 1) / 2;
        // These inputs are drawn between 0 and 1. The layer starts its maximum at 0 while torch
        // takes the true maximum, so a window of negative values would give different answers
        // here.
        inputs.push_back(randomValues(size_t(3) * s.channels * s.width * s.height, 0, 1, 50 + i));
        grads.push_back(randomValues(size_t(3) * s.channels * ow * oh, -1, 1, 60 + i));
        const std::string n = std::to_string(i);
        oracle.input("x" + n, inputs.back());
        oracle.input("g" + n, grads.back());
        // Torch orders the axes as batch, channels, height, width, while DataSize takes width
        // before height; the reshape therefore names the height first. ceil_mode=True rounds the
        // output size up as Same does, giving 901 x 2 and 451 x 1.
        script += "x = torch.tensor(load('x" + n + "').astype(np.float64).reshape(3, " + std::to_string(s.channels)
                  + ", " + std::to_string(s.height) + ", " + std::to_string(s.width) + "), requires_grad=True)\n"
                  + "y = F.max_pool2d(x, kernel_size=2, stride=2, ceil_mode=True)\n"
                  + "y.backward(torch.tensor(load('g" + n + "').astype(np.float64)).reshape(y.shape))\n"
                  + "save('y" + n + "', y.detach().numpy()); save('d" + n + "', x.grad.numpy())\n";
    }
    ASSERT_TRUE(oracle.run(script));
    for (int i = 0; i < 2; ++i) {
        const Shape &s = shapes[i];
        const DataSize in(3, s.channels, s.width, s.height);
        auto layer = poolingLayer(MaxPooling, s.channels, 2, 2, Same);
        prepareLayer(*layer, DataSize(1, s.channels, s.width, s.height));
        auto prev = bucketWith(in, inputs[i]);
        auto next = filledBucket(DataSize(3, s.channels, (s.width + 1) / 2, (s.height + 1) / 2), NAN);
        layer->forward(prev, next); // batch 3 after a layer sized for 1: the index bucket follows
        // The maxima are input values themselves: equal exactly.
        EXPECT_EQ(worstRelative(contents(next), oracle.output("y" + std::to_string(i)), 1e-30), 0.0) << i;
        BucketPtr prevDiff = filledBucket(in, 5), nextDiff = bucketWith(next->getSize(), grads[i]);
        layer->backward(prev, next, prevDiff, nextDiff);
        EXPECT_LT(worstRelative(contents(prevDiff), oracle.output("d" + std::to_string(i))), 1e-7) << i;
    }
}

TEST(PoolingLayer, ChecksAndModelLine)
{
    const std::string set = "EasyCNN::PoolingLayer::setParamaters: ";
    const std::string read = "EasyCNN::PoolingLayer::serializeFromString: ";
    const std::string solve = "EasyCNN::PoolingLayer::solveInnerParams: ";
    const std::string back = "EasyCNN::PoolingLayer::backward: ";
    PoolingLayer layer;
    // Each of these three calls changes one value of an otherwise accepted set: the second
    // argument to 2, the first kernel size to 1, and the first stride to 0.
    EXPECT_EQ(failedCheck([&] { layer.setParamaters(MaxPooling, 2, 6, 2, 2, 2, 2, Same); }), set + "parameters invalidate.");
    EXPECT_EQ(failedCheck([&] { layer.setParamaters(MaxPooling, 1, 6, 1, 2, 2, 2, Same); }), set + "parameters invalidate.");
    EXPECT_EQ(failedCheck([&] { layer.setParamaters(MaxPooling, 1, 6, 2, 2, 0, 2, Same); }), set + "parameters invalidate.");
    // The size is set before any line is read, because the reader also settles the output size,
    // which other tests query straight after reading.
    layer.setInputSize(DataSize(1, 6, 100, 4));
    EXPECT_EQ(failedCheck([&] { layer.serializeFromString("PoolingLayer 2 1 6 2 2 2 2 1 "); }),
              read + "pooling type is invalidate.");
    EXPECT_EQ(failedCheck([&] { layer.serializeFromString("ConvolutionLayer 0 1 6 2 2 2 2 1 "); }),
              read + "layer type is invalidate.");
    // The type name must be followed by exactly eight numbers: seven, a non-number among them, or
    // a ninth all give the same message.
    EXPECT_EQ(failedCheck([&] { layer.serializeFromString("PoolingLayer 0 1 6 2 2 2 2"); }), read + "model line is invalidate.");
    EXPECT_EQ(failedCheck([&] { layer.serializeFromString("PoolingLayer 0 1 6 2 x 2 2 1"); }), read + "model line is invalidate.");
    EXPECT_EQ(failedCheck([&] { layer.serializeFromString("PoolingLayer 0 1 6 2 2 2 2 1 7"); }), read + "model line is invalidate.");

    // A kernel of 3 fits the height of 4 but not the width of 2. The size is accepted on its own;
    // the failure comes when solveInnerParams works out the windows.
    auto narrow = poolingLayer(MaxPooling, 6, 3, 2, Valid);
    narrow->setInputSize(DataSize(1, 6, 2, 4));
    EXPECT_EQ(failedCheck([&] { narrow->solveInnerParams(); }), solve + "poolingKernelSize parameters invalidate.");

    // Added in the test phase, then trained without a forward pass: no index bucket to route by.
    auto untrained = poolingLayer(MaxPooling, 1, 2, 2, Same);
    prepareLayer(*untrained, DataSize(1, 1, 4, 2), TestPhase);
    untrained->setPhase(TrainPhase);
    BucketPtr pd = filledBucket(DataSize(1, 1, 4, 2), 0), nd = filledBucket(DataSize(1, 1, 2, 1), 1);
    EXPECT_EQ(failedCheck([&] { untrained->backward(filledBucket(DataSize(1, 1, 4, 2), 1), filledBucket(DataSize(1, 1, 2, 1), 1), pd, nd); }),
              back + "idx size must equals with next data.");
    // The index bucket is still absent here, yet the phase message appears, so backward checks the
    // phase before the index size.
    untrained->setPhase(TestPhase);
    EXPECT_EQ(failedCheck([&] { untrained->backward(filledBucket(DataSize(1, 1, 4, 2), 1), filledBucket(DataSize(1, 1, 2, 1), 1), pd, nd); }),
              back + "backward only in train phase.");

    auto first = poolingLayer(MaxPooling, 6, 2, 2, Same);
    // The order is type, the fixed 1, channels, two kernel sizes, two strides and padding, with
    // MaxPooling written as 0 and Same as 1. The trailing space belongs to the expected text.
    EXPECT_EQ(first->serializeToString(), "PoolingLayer 0 1 6 2 2 2 2 1 ");
    auto second = poolingLayer(MaxPooling, 12, 2, 2, Same);
    EXPECT_EQ(second->serializeToString(), "PoolingLayer 0 1 12 2 2 2 2 1 ");
    PoolingLayer read12;
    read12.setInputSize(DataSize(1, 12, 901, 2));
    // A carriage return, as left by a file with Windows line ends, must not count as an extra
    // field. Writing the line again drops it.
    read12.serializeFromString("PoolingLayer 0 1 12 2 2 2 2 1 \r");
    EXPECT_EQ(read12.serializeToString(), "PoolingLayer 0 1 12 2 2 2 2 1 ");
    EXPECT_EQ(read12.getOutputSize(), DataSize(1, 12, 451, 1));
}

// The 2 x 2 windows at a stride of 2 at every kind of edge (odd and even sizes, both
// paddings), with ties and negative values, against a plain transcription of the rule:
// from 0, a strictly greater value replaces, in the order (0,0) (0,1) (1,0) (1,1); the
// gradient goes to the chosen cell, every other cell gets 0.
TEST(PoolingLayer, TwoByTwoWindowsAtEveryEdge)
{
    struct Case { uint32_t width, height; PaddingType padding; };
    const Case cases[] = {{7, 5, Same}, {7, 5, Valid}, {8, 4, Same}, {8, 4, Valid}, {2, 2, Same}, {3, 2, Valid},
                          {5, 3, Same}, {9, 6, Valid}, {21, 4, Same}, {19, 3, Valid}};
    // The repeated 0.5 makes ties common, and the values at or below 0 test the starting maximum.
    const float levels[] = {-1.0f, 0.0f, 0.5f, 0.5f, 1.0f, -0.25f};
    for (const Case &c : cases) {
        const uint32_t batch = 3, channels = 2;
        auto layer = poolingLayer(MaxPooling, channels, 2, 2, c.padding);
        const DataSize in(batch, channels, c.width, c.height);
        prepareLayer(*layer, in);
        const DataSize out = layer->getOutputSize();
        std::vector<float> x(in.totalSize());
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = levels[(i * 7 + i / 3) % 6];
        const std::vector<float> g = randomValues(out.totalSize(), -1, 1, 70);
        std::vector<float> expectedY(out.totalSize()), expectedD(in.totalSize(), 0.0f);
        // Sample and channel are folded into one plane number, 3 * 2 = 6 planes, because the
        // values lie plane after plane, each one row by row.
        for (uint32_t p = 0; p < batch * channels; ++p)
            for (uint32_t oy = 0; oy < out.height; ++oy)
                for (uint32_t ox = 0; ox < out.width; ++ox) {
                    float best = 0.0f;
                    int chosen = -1;
                    for (uint32_t k = 0; k < 4; ++k) {
                        // k counts the cells along the rows: k / 2 is the row and k % 2 the
                        // column, so k = 2 is the lower-left cell.
                        const uint32_t iy = 2 * oy + k / 2, ix = 2 * ox + k % 2;
                        // With a width of 7 and Same, the fourth window covers columns 6 and 7,
                        // and column 7 does not exist. With Valid there are three windows, so
                        // column 6 is in none of them and its expected gradient stays 0.
                        if (iy >= c.height || ix >= c.width)
                            continue;
                        const float v = x[(size_t(p) * c.height + iy) * c.width + ix];
                        if (v > best) {
                            best = v;
                            chosen = int(k);
                        }
                    }
                    const size_t o = (size_t(p) * out.height + oy) * out.width + ox;
                    expectedY[o] = best;
                    // When no value exceeds 0 the gradient goes to the top-left cell, which lies
                    // inside the input even for a window cut at the edge.
                    const uint32_t k = chosen < 0 ? 0 : uint32_t(chosen);
                    const uint32_t iy = 2 * oy + k / 2, ix = 2 * ox + k % 2;
                    if (iy < c.height && ix < c.width)
                        expectedD[(size_t(p) * c.height + iy) * c.width + ix] += g[o];
                }
        auto prev = bucketWith(in, x);
        auto next = filledBucket(out, NAN);
        layer->forward(prev, next);
        // Exact comparison is right here, since maxima and routed gradients are copied, not
        // computed.
        EXPECT_EQ(contents(next), expectedY) << c.width << " x " << c.height << " padding " << c.padding;
        BucketPtr prevDiff = filledBucket(in, 9), nextDiff = bucketWith(out, g);
        layer->backward(prev, next, prevDiff, nextDiff);
        EXPECT_EQ(contents(prevDiff), expectedD) << c.width << " x " << c.height << " padding " << c.padding;
    }
}
