// The dropout, batch-normalization and input layers.
#include "identification/cnn/BatchNormalizationLayer.h"
#include "identification/cnn/DropoutLayer.h"
#include "identification/cnn/InputLayer.h"
#include "LayerTestSupport.h"
#include "identification/cnn/RandomFill.h"

#include <cmath>

using namespace EasyCNN;

// The rate is the share of values kept, and kept values are divided by it. At 1 nothing is dropped
// and the division changes nothing, so the output must equal the input exactly.
TEST(DropoutLayer, RateOneKeepsEverything)
{
    const DataSize size(2, 3, 10, 1);
    DropoutLayer layer(1.0f);
    prepareLayer(layer, size);
    const std::vector<float> x = {1.5f, -2, 3};
    auto prev = bucketWith(size, std::vector<float>(60, 0.75f));
    auto next = filledBucket(size, NAN);
    layer.forward(prev, next);
    EXPECT_EQ(contents(next), contents(prev));
}

TEST(DropoutLayer, HalfRateDropsOrDoublesTheSamePositionsInEverySample)
{
    const DataSize size(4, 2, 2500, 2); // 10,000 values per sample
    DropoutLayer layer(0.5f);
    prepareLayer(layer, size);
    std::vector<float> x(size.totalSize());
    // The inputs run from 1 to 97 and are never 0, so a 0 in the output can only mean a dropped
    // position.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 1.0f + float(i % 97);
    auto prev = bucketWith(size, x);
    auto next = filledBucket(size, NAN);
    layer.forward(prev, next);
    const size_t perSample = size.sampleSize();
    size_t kept = 0;
    for (size_t i = 0; i < perSample; ++i) {
        // The mask is read off the first sample, and every sample must then agree with it. Kept
        // values are doubled because 1 / 0.5 = 2.
        const bool keep = next->values()[i] != 0.0f;
        kept += keep;
        for (uint32_t n = 0; n < size.number; ++n) {
            const size_t k = n * perSample + i;
            EXPECT_EQ(next->values()[k], keep ? 2.0f * x[k] : 0.0f) << k;
        }
    }
    // Over 20,000 elements (two forward passes) the kept share is 0.5 +- 0.02.
    layer.forward(prev, next);
    for (size_t i = 0; i < perSample; ++i)
        kept += next->values()[i] != 0.0f;
    // For independent draws the standard deviation of the share is sqrt(0.25 / 20000), about
    // 0.0035. The allowed 0.02 is more than five times that, so a chance failure is very unlikely
    // although no seed is set.
    EXPECT_NEAR(double(kept) / (2.0 * perSample), 0.5, 0.02);
    // Backward uses the last mask: 0 where dropped, g / rate where kept.
    BucketPtr nextDiff = filledBucket(size, 0.25f), prevDiff = filledBucket(size, 9);
    layer.backward(prev, next, prevDiff, nextDiff);
    for (size_t k = 0; k < size.totalSize(); ++k)
        ASSERT_EQ(prevDiff->values()[k], next->values()[k] != 0.0f ? 0.5f : 0.0f) << k;
}

TEST(DropoutLayer, FixedSeedRepeatsTheMaskAndTestPhaseCopies)
{
    const DataSize size(1, 1, 64, 1);
    auto prev = bucketWith(size, std::vector<float>(64, 1.0f));
    std::vector<float> first, second;
    for (std::vector<float> *out : {&first, &second}) {
        // The seed is set again before each layer is built, so both start from the same random
        // state and must draw the same mask.
        setRandomEngineSeed(99u);
        DropoutLayer layer(0.3f);
        prepareLayer(layer, size);
        auto next = filledBucket(size, NAN);
        layer.forward(prev, next);
        *out = contents(next);
    }
    // Passing no seed lifts the fixed one, so that the 99 does not carry over into tests that run
    // later in the same process.
    setRandomEngineSeed(std::nullopt);
    EXPECT_EQ(first, second);
    // In the test phase the rate must have no effect: scaling by 1 / 0.5 would turn -3.25 into
    // -6.5.
    for (float rate : {0.1f, 0.5f, 1.0f}) {
        DropoutLayer layer(rate);
        prepareLayer(layer, size, TestPhase);
        auto x = bucketWith(size, std::vector<float>(64, -3.25f));
        auto next = filledBucket(size, NAN);
        layer.forward(x, next);
        EXPECT_EQ(contents(next), contents(x)) << rate;
    }
}

TEST(DropoutLayer, ModelLineAndRefusedRates)
{
    DropoutLayer layer(0.25f);
    EXPECT_EQ(layer.serializeToString(), "DropoutLayer 0.25 ");
    DropoutLayer read;
    // A layer built without a rate starts at 0.5, so the 0.25 checked next must have come from the
    // line.
    EXPECT_EQ(read.getRate(), 0.5f);
    read.serializeFromString("DropoutLayer 0.25 ");
    EXPECT_EQ(read.getRate(), 0.25f);
    const std::string line = "EasyCNN::DropoutLayer::serializeFromString: ";
    struct Case { std::string text, expected; };
    // A rate must be above 0 and at most 1; 0 is refused, and kept values could not be divided by
    // it. Exactly one number must follow the name. The empty text in the last row means that no
    // check failed, so 1 itself is allowed.
    const Case cases[] = {
        {"DropoutLayer 0 ", line + "dropout rate is invalidate."},
        {"DropoutLayer -1 ", line + "dropout rate is invalidate."},
        {"DropoutLayer 1.5 ", line + "dropout rate is invalidate."},
        {"DropoutLayer ", line + "model line is invalidate."},
        {"DropoutLayer 0.5 0.5", line + "model line is invalidate."},
        {"ReluLayer 0.5", line + "layer type is invalidate."},
        {"DropoutLayer 1", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failedCheck([&] { DropoutLayer l; l.serializeFromString(c.text); }), c.expected) << c.text;
    EXPECT_EQ(failedCheck([] { DropoutLayer l(0.0f); }), "EasyCNN::DropoutLayer::DropoutLayer: dropout rate is invalidate.");
    EXPECT_EQ(failedCheck([&] { layer.setRate(1.5f); }), "EasyCNN::DropoutLayer::setRate: dropout rate is invalidate.");
    // A refused setRate must leave the earlier rate in place.
    EXPECT_EQ(layer.getRate(), 0.25f);
}

TEST(BatchNormalizationLayer, LineChecksAndZeroGradient)
{
    BatchNormalizationLayer layer;
    EXPECT_EQ(layer.serializeToString(), "BatchNormalizationLayer ");
    layer.serializeFromString("BatchNormalizationLayer ");
    // Only the type name is checked; whatever follows it on the line is ignored.
    layer.serializeFromString("BatchNormalizationLayer 1 2 3 anything");
    EXPECT_EQ(failedCheck([&] { layer.serializeFromString("InputLayer 1 2 3"); }),
              "EasyCNN::BatchNormalizationLayer::serializeFromString: layer type is invalidate.");
    const DataSize size(2, 3, 4, 1), other(2, 3, 5, 1);
    prepareLayer(layer, size);
    EXPECT_EQ(layer.getOutputSize(), size);
    // The two fill values differ so that the checks can tell them apart: next must still hold its
    // 7s after forward, while backward must replace the 3s in prevDiff with 0.
    auto prev = filledBucket(size, 1), next = filledBucket(size, 7);
    layer.forward(prev, next);
    EXPECT_EQ(contents(next), std::vector<float>(size.totalSize(), 7.0f));
    BucketPtr prevDiff = filledBucket(size, 3), nextDiff = filledBucket(size, 11);
    layer.backward(prev, next, prevDiff, nextDiff);
    EXPECT_EQ(contents(prevDiff), std::vector<float>(size.totalSize(), 0.0f));
    EXPECT_EQ(failedCheck([&] { layer.forward(prev, filledBucket(other, 0)); }),
              "EasyCNN::BatchNormalizationLayer::forward: size must be equal!");
    EXPECT_EQ(failedCheck([&] { layer.backward(prev, filledBucket(other, 0), prevDiff, nextDiff); }),
              "EasyCNN::BatchNormalizationLayer::backward: size must be equal!");
    // Here prev and next agree and only prevDiff is one wider, which reaches a separate check with
    // its own message.
    BucketPtr wrongDiff = filledBucket(other, 0);
    EXPECT_EQ(failedCheck([&] { layer.backward(prev, next, wrongDiff, nextDiff); }),
              "EasyCNN::BatchNormalizationLayer::backward: size of prevDiff and size of prev must be equals");
    layer.setPhase(TestPhase);
    EXPECT_EQ(failedCheck([&] { layer.backward(prev, next, prevDiff, nextDiff); }),
              "EasyCNN::BatchNormalizationLayer::backward: backward only in train phase.");
}

TEST(InputLayer, LineRoundTripForwardCloneAndEmptyBackward)
{
    InputLayer layer;
    prepareLayer(layer, DataSize(8, 2, 100, 1));
    // The line holds channels, width and height but not the batch size. The 8 is therefore lost,
    // and a layer read back from the line has a batch of 1.
    EXPECT_EQ(layer.serializeToString(), "InputLayer 2 100 1 ");
    InputLayer read;
    read.serializeFromString(layer.serializeToString());
    EXPECT_EQ(read.getInputSize(), DataSize(1, 2, 100, 1));
    EXPECT_EQ(read.getOutputSize(), DataSize(1, 2, 100, 1));
    EXPECT_EQ(failedCheck([&] { read.serializeFromString("InputLayer 2 100"); }),
              "EasyCNN::InputLayer::serializeFromString: model line is invalidate.");
    EXPECT_EQ(failedCheck([&] { read.serializeFromString("PoolingLayer 2 100 1"); }),
              "EasyCNN::InputLayer::serializeFromString: layer type is invalidate.");

    const DataSize size(2, 2, 3, 1);
    auto prev = bucketWith(size, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // The target has room for the same 12 values but another shape, so forward must also give it
    // the input's size. The batch differs from the one the layer was prepared with, and that is
    // accepted.
    auto next = filledBucket(DataSize(1, 1, 1, 12), 0);
    layer.forward(prev, next);
    EXPECT_EQ(next->getSize(), size);
    EXPECT_EQ(contents(next), contents(prev));
    for (Phase phase : {TrainPhase, TestPhase}) {
        layer.setPhase(phase);
        // Backward leaves every bucket as it was, in both phases. It does not compare sizes
        // either, since a nextDiff of a single value passes.
        BucketPtr prevDiff = filledBucket(size, 4), nextDiff = filledBucket(DataSize(1, 1, 1, 1), 5);
        layer.backward(prev, next, prevDiff, nextDiff);
        EXPECT_EQ(contents(prevDiff), std::vector<float>(12, 4.0f));
        EXPECT_EQ(contents(nextDiff), std::vector<float>(1, 5.0f));
        EXPECT_EQ(contents(prev), contents(next));
    }
}
