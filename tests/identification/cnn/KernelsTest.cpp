// The numeric kernels against worked examples, a float64 NumPy transcription
// and PyTorch's conv2d and linear.
#include "CnnOracle.h"
#include "identification/cnn/NumericKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace EasyCNN;

namespace {

// One call of convolution2d with its sizes. Padding 1 keeps the input size and 0 uses whole
// windows alone. The arithmetic is unsigned, so a case with padding 0 must not have a kernel
// larger than its input: the difference would wrap to a huge size.
struct KernelConvCase
{
    std::string name;
    unsigned samples, channels, width, height, kernels, kernelWidth, kernelHeight, strideX, strideY;
    int padding;
    bool bias;
    unsigned outWidth() const { return padding == 1 ? width : (width - kernelWidth) / strideX + 1; }
    unsigned outHeight() const { return padding == 1 ? height : (height - kernelHeight) / strideY + 1; }
};

const std::vector<KernelConvCase> &kernelConvCases()
{
    // "wide" has a kernel 5 wide and 3 high, so mixing up width and height shows. In valid3 the
    // stride of 3 is larger than the kernel height of 2, so some rows are skipped, and the width
    // gives (10 - 3) / 3 + 1 = 3.
    static const std::vector<KernelConvCase> cases = {
        {"layer2", 3, 1, 1801, 4, 6, 3, 3, 1, 1, 1, true},
        {"layer5", 3, 6, 901, 2, 12, 3, 3, 1, 1, 1, true},
        {"borders", 2, 2, 5, 4, 3, 3, 3, 1, 1, 1, false},
        {"wide", 2, 2, 7, 6, 2, 5, 3, 1, 1, 1, true},
        {"valid2", 2, 3, 11, 7, 4, 3, 3, 2, 2, 0, true},
        {"valid3", 2, 2, 10, 9, 3, 3, 2, 3, 3, 0, false},
    };
    return cases;
}

struct ConvData
{
    std::vector<float> input, kernels, bias, output;
};

// Prepares the inputs of all cases and of the fully connected product, then gets all expected
// results from a single script run. The tests call the kernels on the same stored arrays.
class KernelOracle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        oracle = std::make_unique<CnnOracle>();
        // numpy_conv adds up tap by tap rather than window by window: for one tap, patch holds the
        // inputs it meets at all output positions, and the slice ends are chosen to give exactly
        // Ho rows and Wo columns. With pad 1 the border is split into kw//2 before and the rest
        // after, 2 and 2 for a kernel 5 wide.
        std::string script = "import torch\nimport torch.nn.functional as F\ntorch.set_default_dtype(torch.float64)\n"
                             "def numpy_conv(x, k, b, sx, sy, pad):\n"
                             "    N, C, H, W = x.shape; K, _, kh, kw = k.shape\n"
                             "    if pad == 1:\n"
                             "        x = np.pad(x, ((0,0),(0,0),(kh//2, kh-1-kh//2),(kw//2, kw-1-kw//2)))\n"
                             "        Ho, Wo, sx, sy = H, W, 1, 1\n"
                             "    else:\n"
                             "        Ho, Wo = (H-kh)//sy+1, (W-kw)//sx+1\n"
                             "    out = np.zeros((N, K, Ho, Wo))\n"
                             "    for c in range(C):\n"
                             "        for ky in range(kh):\n"
                             "            for kx in range(kw):\n"
                             "                patch = x[:, c, ky:ky+sy*(Ho-1)+1:sy, kx:kx+sx*(Wo-1)+1:sx]\n"
                             "                out += k[None, :, c, ky, kx, None, None] * patch[:, None]\n"
                             "    return out + (b[None, :, None, None] if b is not None else 0)\n";
        unsigned seed = 1;
        for (const KernelConvCase &c : kernelConvCases()) {
            ConvData &d = data()[c.name];
            d.input = randomValues(size_t(c.samples) * c.channels * c.width * c.height, -1, 1, seed++);
            d.kernels = randomValues(size_t(c.kernels) * c.channels * c.kernelWidth * c.kernelHeight, -0.5, 0.5, seed++);
            if (c.bias)
                d.bias = randomValues(c.kernels, -0.3, 0.3, seed++);
            oracle->input(c.name + "_x", d.input);
            oracle->input(c.name + "_k", d.kernels);
            if (c.bias)
                oracle->input(c.name + "_b", d.bias);
            // The flat arrays run fastest along the width, so the NumPy shapes name height before
            // width.
            const std::string shapeX = std::to_string(c.samples) + "," + std::to_string(c.channels) + ","
                                       + std::to_string(c.height) + "," + std::to_string(c.width);
            const std::string shapeK = std::to_string(c.kernels) + "," + std::to_string(c.channels) + ","
                                       + std::to_string(c.kernelHeight) + "," + std::to_string(c.kernelWidth);
            // x, k and b are reused by every case, so the results of a case have to be saved
            // before the next one overwrites them.
            script += "x = load('" + c.name + "_x').astype(np.float64).reshape(" + shapeX + ")\n";
            script += "k = load('" + c.name + "_k').astype(np.float64).reshape(" + shapeK + ")\n";
            script += std::string("b = ") + (c.bias ? "load('" + c.name + "_b').astype(np.float64)" : "None") + "\n";
            script += "save('" + c.name + "_numpy', numpy_conv(x, k, b, " + std::to_string(c.strideX) + ", "
                      + std::to_string(c.strideY) + ", " + std::to_string(c.padding) + "))\n";
            // Stride and padding go in as (vertical, horizontal). Padding by half the kernel on
            // both sides matches numpy_conv because the kernel sizes are odd in the cases with
            // padding 1.
            script += "save('" + c.name + "_torch', F.conv2d(torch.tensor(x), torch.tensor(k), "
                      + "None if b is None else torch.tensor(b), stride=(" + std::to_string(c.strideY) + ", "
                      + std::to_string(c.strideX) + "), padding="
                      + (c.padding == 1 ? "(" + std::to_string(c.kernelHeight / 2) + ", "
                                              + std::to_string(c.kernelWidth / 2) + ")"
                                        : std::string("0"))
                      + ").numpy())\n";
        }
        // The fully connected product: 5412 inputs to 128 outputs on 3 samples, with and without bias.
        fcInput = randomValues(3 * 5412, -1, 1, 100);
        // One row of 5412 weights per output, 128 rows in all, matching the reshape in the script.
        fcWeights = randomValues(128 * 5412, -0.1f, 0.1f, 101);
        fcBias = randomValues(128, -1, 1, 102);
        oracle->input("fc_x", fcInput);
        oracle->input("fc_w", fcWeights);
        oracle->input("fc_b", fcBias);
        script += "x = torch.tensor(load('fc_x').astype(np.float64).reshape(3, 5412))\n"
                  "w = torch.tensor(load('fc_w').astype(np.float64).reshape(128, 5412))\n"
                  "b = torch.tensor(load('fc_b').astype(np.float64))\n"
                  "save('fc_bias', F.linear(x, w, b).numpy())\n"
                  "save('fc_bare', F.linear(x, w).numpy())\n"
                  "save('fc_numpy', x.numpy() @ w.numpy().T + b.numpy())\n";
        oracleRan = oracle->run(script);
    }
    static void TearDownTestSuite() { oracle.reset(); }
    static std::map<std::string, ConvData> &data()
    {
        static std::map<std::string, ConvData> d;
        return d;
    }
    static std::unique_ptr<CnnOracle> oracle;
    static bool oracleRan;
    static std::vector<float> fcInput, fcWeights, fcBias;
};
std::unique_ptr<CnnOracle> KernelOracle::oracle;
bool KernelOracle::oracleRan = false;
std::vector<float> KernelOracle::fcInput, KernelOracle::fcWeights, KernelOracle::fcBias;

} // namespace

TEST(Kernels, ValidStrideTwoReadsColumnsZeroAndTwo)
{
    const float input[5] = {1, 2, 3, 4, 5};
    const float kernel[3] = {1, 10, 100};
    float output[2] = {-1, -1};
    // The powers of ten show which input met which tap: 1 * 1 + 2 * 10 + 3 * 100 = 321, then the
    // same from column 2 on. A mirrored kernel would give 123 for the first output.
    convolution2d(input, kernel, nullptr, output, 1, 1, 5, 1, 1, 3, 1, 2, 1, 2, 1, 0);
    EXPECT_FLOAT_EQ(output[0], 1 + 20 + 300);
    EXPECT_FLOAT_EQ(output[1], 3 + 40 + 500);
}

TEST(Kernels, SameOnOneElementTakesOnlyTheCentreTap)
{
    const float input[1] = {5};
    const float kernel[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const float bias[1] = {0.25f};
    float output[1] = {-1};
    // Eight of the nine taps lie over the zero border, so 5 * 1 is all that remains; repeating the
    // edge value instead would give 45.
    convolution2d(input, kernel, nullptr, output, 1, 1, 1, 1, 1, 3, 3, 1, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ(output[0], 5.0f);
    convolution2d_same(input, kernel, bias, output, 1, 1, 1, 1, 1, 3, 3, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ(output[0], 5.25f);
}

TEST(Kernels, UnknownPaddingWritesNothing)
{
    std::vector<float> input(12, 1.0f), kernel(9, 1.0f), output(12, -7.5f);
    // The final argument, 2, is neither of the padding modes used above. The output must keep its
    // -7.5, so a caller cannot expect zeros in this case.
    convolution2d(input.data(), kernel.data(), nullptr, output.data(), 1, 1, 4, 3, 1, 3, 3, 1, 1, 4, 3, 2);
    for (float v : output)
        EXPECT_EQ(v, -7.5f);
}

TEST_F(KernelOracle, ConvolutionMatchesNumpyAndTorch)
{
    ASSERT_TRUE(oracleRan);
    for (const KernelConvCase &c : kernelConvCases()) {
        ConvData &d = data()[c.name];
        // An element the kernel fails to write stays NaN, which worstScaled turns into infinity,
        // so the comparison fails.
        std::vector<float> output(size_t(c.samples) * c.kernels * c.outWidth() * c.outHeight(), NAN);
        convolution2d(d.input.data(), d.kernels.data(), c.bias ? d.bias.data() : nullptr, output.data(), c.samples,
                      c.channels, c.width, c.height, c.kernels, c.kernelWidth, c.kernelHeight, c.strideX, c.strideY,
                      c.outWidth(), c.outHeight(), c.padding);
        EXPECT_LT(worstScaled(output, oracle->output(c.name + "_numpy")), 1e-5) << c.name;
        EXPECT_LT(worstScaled(output, oracle->output(c.name + "_torch")), 1e-5) << c.name;
    }
}

TEST_F(KernelOracle, FullyConnectedProductMatchesTorchLinear)
{
    ASSERT_TRUE(oracleRan);
    std::vector<float> output(3 * 128, NAN);
    fullconnect_product(fcInput.data(), fcWeights.data(), fcBias.data(), output.data(), 3, 5412, 128);
    EXPECT_LT(worstScaled(output, oracle->output("fc_bias")), 1e-5);
    EXPECT_LT(worstScaled(output, oracle->output("fc_numpy")), 1e-5);
    // Writes into the buffer that still holds the biased result, so a routine that added to its
    // output instead of setting it would fail here.
    fullconnect_product(fcInput.data(), fcWeights.data(), nullptr, output.data(), 3, 5412, 128);
    EXPECT_LT(worstScaled(output, oracle->output("fc_bare")), 1e-5);
}

TEST(Kernels, ActivationTable)
{
    struct Case { const char *name; void (*routine)(const float *, float *, unsigned); float in, out; };
    // The sigmoid and tanh derivatives take the activated value, not the original input: 0.5 * (1
    // - 0.5) = 0.25 and 1 - 0.5 * 0.5 = 0.75. The relu derivative is 0.01 at 0 itself and 1 for
    // any value above it, however small.
    const Case cases[] = {
        {"relu_derivative 0", relu_derivative, 0.0f, 0.01f},
        {"relu_derivative 1e-9", relu_derivative, 1e-9f, 1.0f},
        {"relu_derivative -3", relu_derivative, -3.0f, 0.01f},
        {"relu_forward -2", relu_forward, -2.0f, 0.0f},
        {"relu_forward 3", relu_forward, 3.0f, 3.0f},
        {"sigmoid 0", sigmoid_forward, 0.0f, 0.5f},
        {"sigmoid -100", sigmoid_forward, -100.0f, 0.0f},
        {"sigmoid 100", sigmoid_forward, 100.0f, 1.0f},
        {"sigmoid_derivative 0.5", sigmoid_derivative, 0.5f, 0.25f},
        {"tanh_derivative -0.5", tanh_derivative, -0.5f, 0.75f},
        {"tanh 0", tanh_forward, 0.0f, 0.0f},
        {"tanh 100", tanh_forward, 100.0f, 1.0f},
        {"tanh -100", tanh_forward, -100.0f, -1.0f},
        {"tanh 1", tanh_forward, 1.0f, float(std::tanh(1.0))},
    };
    for (const Case &c : cases) {
        float out = NAN;
        c.routine(&c.in, &out, 1);
        EXPECT_FLOAT_EQ(out, c.out) << c.name;
    }
}

TEST(Kernels, ElementWiseRoutines)
{
    float a[3] = {1, -2, 3};
    const float b[3] = {4, 5, -6};
    float c[3] = {0, 0, 0};
    multiply_into(a, b, c, 3);
    EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{4, -10, -18}));
    // The steps build on each other: a now takes the products, and the division by 4 below works
    // on them. The quotients 1, -2.5 and -4.5 are exact in float, which allows the plain
    // comparison.
    multiply_in_place(a, b, 3);
    EXPECT_EQ(std::vector<float>(a, a + 3), (std::vector<float>{4, -10, -18}));
    divide_by_scalar(a, 4.0f, 3);
    EXPECT_EQ(std::vector<float>(a, a + 3), (std::vector<float>{1, -2.5f, -4.5f}));
}

// Every element of a longer array follows the rule of a single one, also -0, NaN and
// the smallest values: x when x > 0, else +0; the gradient times 1 or 0.01.
TEST(Kernels, ReluOverArraysKeepsTheRuleOfOneElement)
{
    // Eleven elements do not fill whole groups of 4 or 8, so a loop that works in such groups has
    // to treat the rest by the same rule. 1e-40 is below the normal float range yet greater than
    // 0, so it must pass through and not be flushed to 0.
    const std::vector<float> x = {-0.0f, 0.0f, NAN, 1e-40f, -1e-40f, 2.5f, -3.0f, INFINITY, -INFINITY, 7.0f, -0.5f};
    const std::vector<float> g = {1.5f, -2.0f, 3.0f, 4.0f, -0.0f, 6.0f, 7.0f, 8.0f, 9.0f, -10.0f, 11.0f};
    std::vector<float> y(x.size(), NAN), d(x.size(), NAN);
    relu_forward(x.data(), y.data(), unsigned(x.size()));
    relu_gradient(x.data(), g.data(), d.data(), unsigned(x.size()));
    for (size_t i = 0; i < x.size(); ++i) {
        // NaN > 0 is false, so NaN gives an output of 0 and the slope 0.01.
        const float expectedY = x[i] > 0.0f ? x[i] : 0.0f;
        const float expectedD = (x[i] > 0.0f ? 1.0f : 0.01f) * g[i];
        // Compares the bits because == takes -0 and +0 as equal. For x = -0 the output must be +0,
        // while a gradient of -0 times 0.01 must stay -0.
        EXPECT_EQ(std::memcmp(&y[i], &expectedY, sizeof(float)), 0) << i;
        EXPECT_EQ(std::memcmp(&d[i], &expectedD, sizeof(float)), 0) << i;
    }
}
