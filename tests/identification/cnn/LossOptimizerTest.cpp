// Loss functors, optimisers, random fills and the running mean.
#include "CnnOracle.h"
#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/LossFunctor.h"
#include "identification/cnn/Optimizer.h"
#include "identification/cnn/RandomFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

using namespace EasyCNN;

namespace {
// Nothing is filled or clipped here, so the list must hold exactly size.totalSize() values, sample
// after sample.
std::shared_ptr<DataBucket> bucketOf(DataSize size, const std::vector<float> &values)
{
    auto bucket = std::make_shared<DataBucket>(size);
    std::copy(values.begin(), values.end(), bucket->values());
    return bucket;
}
// Returns a copy, so a comparison covers all elements at once and later writes to the bucket do
// not reach it.
std::vector<float> valuesOf(const std::shared_ptr<DataBucket> &bucket)
{
    return std::vector<float>(bucket->values(), bucket->values() + bucket->getSize().totalSize());
}
} // namespace

TEST(CrossEntropy, WorkedBatchGivesLnTwoAndMinusTwo)
{
    const DataSize size(2, 3, 1, 1);
    auto label = bucketOf(size, {1, 0, 0, 0, 1, 0});
    auto output = bucketOf(size, {0.5f, 0.25f, 0.25f, 0.25f, 0.5f, 0.25f});
    CrossEntropyFunctor loss;
    // Both samples have 0.5 under their label, so each contributes -ln 0.5 = ln 2, and the batch
    // mean is ln 2 as well.
    EXPECT_NEAR(loss.getLoss(label, output), std::log(2.0), 1e-6);
    auto diff = std::make_shared<DataBucket>(size);
    // The 99s show that getDiff overwrites every element; adding to the bucket or skipping the
    // zero labels would leave them visible in the comparison.
    diff->fillData(99.0f);
    loss.getDiff(label, output, diff);
    // Each element is -label / output: -1 / 0.5 = -2, and 0 under a zero label. There is no
    // division by the batch size, which would give -1.
    EXPECT_EQ(valuesOf(diff), (std::vector<float>{-2, 0, 0, 0, -2, 0}));
}

TEST(CrossEntropy, RandomSoftmaxOutputsMatchNumpyAndFiniteDifferences)
{
    const unsigned samples = 4, classes = 9;
    const DataSize size(samples, classes, 1, 1);
    // Scores between -3 and 3 keep each of the nine probabilities above about 3e-4, so no
    // logarithm or quotient below comes near a zero output.
    std::vector<float> scores = randomValues(samples * classes, -3, 3, 7), probabilities(samples * classes);
    std::vector<float> labels(samples * classes, 0.0f);
    for (unsigned s = 0; s < samples; ++s) {
        double sum = 0;
        for (unsigned j = 0; j < classes; ++j)
            sum += std::exp(double(scores[s * classes + j]));
        for (unsigned j = 0; j < classes; ++j)
            probabilities[s * classes + j] = float(std::exp(double(scores[s * classes + j])) / sum);
        // The labelled classes are 0, 5, 1 and 6 for samples 0 to 3.
        labels[s * classes + (s * 5) % classes] = 1.0f;
    }
    CnnOracle oracle;
    oracle.input("p", probabilities);
    oracle.input("t", labels);
    // The reference works in double precision from the same float inputs, so the difference left
    // is the functor's own rounding.
    ASSERT_TRUE(oracle.run("p = load('p').astype(np.float64).reshape(4, 9)\n"
                           "t = load('t').astype(np.float64).reshape(4, 9)\n"
                           "save('loss', [-(t * np.log(p)).sum(axis=1).mean()])\n"
                           "save('grad', -t / p)\n"));
    auto label = bucketOf(size, labels);
    auto output = bucketOf(size, probabilities);
    CrossEntropyFunctor loss;
    const std::vector<double> expectedLoss = oracle.output("loss");
    ASSERT_EQ(expectedLoss.size(), 1u);
    EXPECT_NEAR(loss.getLoss(label, output), expectedLoss[0], 1e-5 * expectedLoss[0]);
    auto diff = std::make_shared<DataBucket>(size);
    loss.getDiff(label, output, diff);
    EXPECT_LT(worstRelative(valuesOf(diff), oracle.output("grad")), 1e-6);
    // The per-sample gradient is the derivative of N x loss (the loss is the batch mean).
    for (unsigned i = 0; i < samples * classes; ++i) {
        // A step of a thousandth of the probability keeps the lowered value positive and the error
        // of the central difference of the logarithm near 3e-7 relative.
        const float h = 1e-3f * probabilities[i];
        auto plus = bucketOf(size, probabilities), minus = bucketOf(size, probabilities);
        plus->values()[i] += h;
        minus->values()[i] -= h;
        // The divisor is the distance between the two stored floats, not 2h, because adding h to a
        // float rounds.
        const double numeric = samples * (double(loss.getLoss(label, plus)) - loss.getLoss(label, minus))
                               / (double(plus->values()[i]) - minus->values()[i]);
        // The tolerance is absolute up to a gradient of 1, which covers the zero labels, and
        // relative above that.
        EXPECT_NEAR(diff->values()[i], numeric, 2e-3 * std::max(1.0, std::fabs(numeric))) << i;
    }
}

TEST(CrossEntropy, ZeroOutputUnderLabelOneStaysFinite)
{
    const DataSize size(1, 2, 1, 1);
    auto label = bucketOf(size, {1, 0});
    auto output = bucketOf(size, {0, 1});
    CrossEntropyFunctor loss;
    const float value = loss.getLoss(label, output);
    EXPECT_TRUE(std::isfinite(value));
    // With a plain logarithm the loss would be infinite. The expected -ln(1e-7), about 16.118,
    // means that the zero output counts as roughly 1e-7.
    EXPECT_NEAR(value, -std::log(1e-7), 1e-3);
    auto diff = std::make_shared<DataBucket>(size);
    loss.getDiff(label, output, diff);
    // Under label 1 the quotient -1 / 0 would be infinite, so finiteness is required; under label
    // 0 the gradient must be exactly 0.
    EXPECT_TRUE(std::isfinite(diff->values()[0]));
    EXPECT_EQ(diff->values()[1], 0.0f);
}

TEST(SquaredError, LossAndGradient)
{
    const DataSize size(2, 2, 1, 1);
    auto label = bucketOf(size, {1, 0, 0, 1});
    auto output = bucketOf(size, {0.5f, 0.5f, 1, 1});
    SquaredErrorFunctor loss;
    // The squares are summed over the classes and averaged over the two samples: (0.5 + 1) / 2 =
    // 0.75.
    EXPECT_NEAR(loss.getLoss(label, output), (0.25 + 0.25 + 1 + 0) / 2, 1e-6);
    auto diff = std::make_shared<DataBucket>(size);
    loss.getDiff(label, output, diff);
    // Each element is 2 x (output - label), again without the batch division: 2 x (0.5 - 1) = -1
    // and 2 x (1 - 0) = 2.
    EXPECT_EQ(valuesOf(diff), (std::vector<float>{-1, 1, 2, 0}));
}

TEST(Optimizers, SgdStepAndEmptyLists)
{
    auto param = bucketOf(DataSize(1, 1, 1, 1), {1.0f});
    auto grad = bucketOf(DataSize(1, 1, 1, 1), {2.0f});
    SGD sgd(0.01f);
    sgd.update({param}, {grad});
    // One step subtracts rate times gradient: 1 - 0.01 x 2 = 0.98.
    EXPECT_FLOAT_EQ(param->values()[0], 0.98f);
    // Empty lists must pass because the network also calls update for layers without parameters.
    EXPECT_NO_THROW(sgd.update({}, {}));
    SGDWithMomentum momentum(0.1f, 0.9f);
    EXPECT_NO_THROW(momentum.update({}, {}));
}

TEST(Optimizers, SizeChecksGiveTheirMessages)
{
    auto one = bucketOf(DataSize(1, 1, 1, 1), {1.0f});
    auto two = bucketOf(DataSize(1, 2, 1, 1), {1.0f, 2.0f});
    struct Case { std::function<void()> call; std::string function, message; };
    SGD sgd(0.1f);
    SGDWithMomentum momentum(0.1f, 0.9f);
    const Case cases[] = {
        {[&] { sgd.update({one}, {}); }, "EasyCNN::SGD::update", "size of param and size of diff must be equals."},
        {[&] { sgd.update({one}, {two}); }, "EasyCNN::SGD::update", "size of param[i] and size of diff[i] must be equals."},
        {[&] { momentum.update({}, {two}); }, "EasyCNN::SGDWithMomentum::update",
         "size of param and size of gradient must be equals."},
        {[&] { momentum.update({one}, {two}); }, "EasyCNN::SGDWithMomentum::update",
         "size of param[i] and size of gradient[i] must be equals."},
    };
    // The failing checks would otherwise write to the log. The sink outlasts this test, so it is
    // reset after the loop.
    setLogSink([](LogLevel, const std::string &) {});
    for (const Case &c : cases) {
        try {
            c.call();
            // Reached only when the call returned without throwing.
            ADD_FAILURE() << c.message;
        } catch (const CheckFailure &failure) {
            EXPECT_EQ(failure.function(), c.function);
            EXPECT_EQ(failure.message(), c.message);
        }
    }
    setLogSink(nullptr);
    // The checks run before any write, so the parameter still has its first value after the
    // refused updates.
    EXPECT_EQ(one->values()[0], 1.0f);
}

TEST(Optimizers, MomentumAccumulatesVelocity)
{
    auto param = bucketOf(DataSize(1, 1, 1, 1), {1.0f});
    auto grad = bucketOf(DataSize(1, 1, 1, 1), {1.0f});
    SGDWithMomentum momentum(0.1f, 0.9f);
    momentum.update({param}, {grad});
    // The velocity starts at 0 and becomes 0.1 x 1 = 0.1.
    EXPECT_NEAR(param->values()[0], 0.9f, 1e-6);
    momentum.update({param}, {grad});
    // The second velocity is 0.9 x 0.1 + 0.1 = 0.19, so the parameter goes from 0.9 to 0.71.
    EXPECT_NEAR(param->values()[0], 0.9f - 0.19f, 1e-6);
    // A parameter of another size restarts its velocity at 0.
    auto wider = bucketOf(DataSize(1, 2, 1, 1), {1.0f, 1.0f});
    auto widerGrad = bucketOf(DataSize(1, 2, 1, 1), {1.0f, 1.0f});
    // Had the old velocity of 0.19 carried over, the step would be 0.271 and the result 0.729
    // instead of 0.9.
    momentum.update({wider}, {widerGrad});
    EXPECT_NEAR(wider->values()[0], 0.9f, 1e-6);
}

TEST(RandomFill, RunningMean)
{
    float mean = 0;
    // The second argument is the count including the new value, starting at 1. The mean goes 2,
    // then 2 + (4 - 2) / 2 = 3, then 3 + (6 - 3) / 3 = 4.
    mean = running_mean(mean, 1, 2);
    mean = running_mean(mean, 2, 4);
    mean = running_mean(mean, 3, 6);
    EXPECT_FLOAT_EQ(mean, 4.0f);
}

TEST(RandomFill, NormalValuesHaveTheirMomentsAndDifferPerCall)
{
    std::vector<float> a(100000), b(100000);
    normal_random_fill(a.data(), unsigned(a.size()), 0.0f, 0.1f);
    normal_random_fill(b.data(), unsigned(b.size()), 0.0f, 0.1f);
    double sum = 0, squares = 0;
    for (float v : a)
        sum += v;
    const double mean = sum / a.size();
    for (float v : a)
        squares += (v - mean) * (v - mean);
    const double sigma = std::sqrt(squares / (a.size() - 1));
    // With 100000 unseeded draws the mean has a standard error of about 0.0003 and sigma one of
    // about 0.0002, so both bounds leave several standard errors of room.
    EXPECT_LT(std::fabs(mean), 0.002);
    EXPECT_NEAR(sigma, 0.1, 0.001);
    EXPECT_NE(a, b);
    // A fixed starting seed repeats the draws.
    setRandomEngineSeed(1234u);
    normal_random_fill(a.data(), 1000, 0.0f, 0.1f);
    setRandomEngineSeed(1234u);
    normal_random_fill(b.data(), 1000, 0.0f, 0.1f);
    setRandomEngineSeed(std::nullopt);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 1000, b.begin()));
    std::vector<float> filled(5);
    fill_value(filled.data(), 5, 1.5f);
    EXPECT_EQ(filled, std::vector<float>(5, 1.5f));
}

TEST(RandomFill, UniformAndXavierStayInsideTheirBounds)
{
    std::vector<float> values(50000);
    uniform_random_fill(values.data(), unsigned(values.size()), -0.25f, 0.75f);
    // The range is half open: the lower bound may occur, the upper one may not.
    EXPECT_GE(*std::min_element(values.begin(), values.end()), -0.25f);
    EXPECT_LT(*std::max_element(values.begin(), values.end()), 0.75f);
    // The expected mean is the middle of the range, (-0.25 + 0.75) / 2 = 0.25.
    EXPECT_NEAR(std::accumulate(values.begin(), values.end(), 0.0) / values.size(), 0.25, 0.01);
    xavier_uniform_fill(values.data(), unsigned(values.size()), 100, 50);
    // The bound is sqrt(6 / (100 + 50)) = 0.2, from the two counts passed to the fill.
    const float r = std::sqrt(6.0f / 150.0f);
    EXPECT_GE(*std::min_element(values.begin(), values.end()), -r);
    EXPECT_LT(*std::max_element(values.begin(), values.end()), r);
    // Guards against a range that is too narrow: among 50000 uniform draws, one above 0.9 r is
    // practically certain.
    EXPECT_GT(*std::max_element(values.begin(), values.end()), 0.9f * r);
}
