// The convolution and fully connected layers against PyTorch (conv2d, linear
// and their autograd), a float64 NumPy transcription and finite differences.
#include "CnnOracle.h"
#include "identification/cnn/ConvolutionLayer.h"
#include "identification/cnn/FullconnectLayer.h"
#include "LayerTestSupport.h"
#include "identification/cnn/ThreadPool.h"

#include <cmath>

using namespace EasyCNN;

namespace {

// One convolution set-up, from which both the layer and its script are built. The number in input
// is the batch size N, which the script also uses to turn summed gradients into means.
struct ConvCase
{
    std::string name;
    DataSize input;
    uint32_t kernels, kernelWidth, kernelHeight, strideX, strideY;
    PaddingType padding;
    bool bias;
};

const std::vector<ConvCase> &convCases()
{
    // The outputs are 9x5, 5x3 and 4x3 (width x height). In valid3 the width gives (13 - 3) / 3 +
    // 1 = 4, so the windows end at column 11 and column 12 is not read; with kernel height 2 and
    // stride 3, rows 2 and 5 are skipped as well. Those inputs must get a gradient of 0.
    static const std::vector<ConvCase> cases = {
        {"same", DataSize(3, 2, 9, 5), 4, 3, 3, 1, 1, Same, true},
        {"valid2", DataSize(3, 3, 11, 7), 2, 3, 3, 2, 2, Valid, true},
        {"valid3", DataSize(3, 2, 13, 8), 3, 3, 2, 3, 3, Valid, false},
    };
    return cases;
}

// The kernel size is passed as a DataSize: number is the count of kernels, channels must match the
// input's channels, then width and height. Callers read the output size and the kernel values
// straight after this, so the layer has to be prepared here.
std::shared_ptr<ConvolutionLayer> convLayer(const ConvCase &c)
{
    auto layer = std::make_shared<ConvolutionLayer>();
    layer->setParamaters(DataSize(c.kernels, c.input.channels, c.kernelWidth, c.kernelHeight), c.strideX, c.strideY,
                         c.bias, c.padding);
    prepareLayer(*layer, c.input);
    return layer;
}

// Copies of what one forward and backward pass produced: output, input gradient, kernel or weight
// gradient, bias gradient. db stays empty for a layer without bias, so two such passes still
// compare equal.
struct Pass
{
    std::vector<float> y, dx, dk, db;
};

// Runs forward on x, then backward with g as the gradient of the output. The buffers start with
// values that would show up in the result: an output element that forward skips stays NaN and
// makes worstScaled infinite, and a prevDiff that backward adds to instead of overwriting is off
// by 3.
Pass runConv(ConvolutionLayer &layer, const DataSize &in, const std::vector<float> &x, const std::vector<float> &g)
{
    auto prev = bucketWith(in, x);
    auto next = filledBucket(layer.getOutputSize(), NAN);
    layer.forward(prev, next);
    BucketPtr prevDiff = filledBucket(in, 3), nextDiff = bucketWith(layer.getOutputSize(), g);
    layer.backward(prev, next, prevDiff, nextDiff);
    Pass p{contents(next), contents(prevDiff), contents(layer.getKernelDiff()), {}};
    if (layer.getBiasDiff())
        p.db = contents(layer.getBiasDiff());
    return p;
}

// Builds the layers and inputs of all cases once, joins their Python code into one script and runs
// it a single time for the suite. The layers stay in data(), because the expected results hold
// just for the kernels and biases that were sent to the script.
class ConvOracle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        set_thread_num(4);
        oracle = std::make_unique<CnnOracle>();
        std::string script = "import torch\nimport torch.nn.functional as F\ntorch.set_default_dtype(torch.float64)\n";
        // Each random array takes the next seed, so x, g and bias differ from one another. Adding
        // a case or a bias in the middle shifts the data of the cases after it.
        unsigned seed = 300;
        for (const ConvCase &c : convCases()) {
            auto layer = convLayer(c);
            Data &d = data()[c.name];
            d.layer = layer;
            d.x = randomValues(c.input.totalSize(), -1, 1, seed++);
            d.g = randomValues(layer->getOutputSize().totalSize(), -1, 1, seed++);
            // The temporary vector lives until the end of the whole expression, so its data
            // pointer stays valid during the copy. This has to happen before the bias is written
            // for the oracle below.
            if (c.bias)
                std::copy_n(randomValues(c.kernels, -0.5, 0.5, seed++).data(), c.kernels, layer->getBiasData()->values());
            const DataSize o = layer->getOutputSize();
            oracle->input(c.name + "_x", d.x);
            oracle->input(c.name + "_g", d.g);
            oracle->input(c.name + "_k", contents(layer->getKernelData()));
            if (c.bias)
                oracle->input(c.name + "_b", contents(layer->getBiasData()));
            // Gives the NumPy shape with height before width, the reverse of the DataSize
            // constructor, because width is the fastest running index in the flat data.
            // DataSize(3, 2, 9, 5) becomes "3,2,5,9".
            auto shape = [](const DataSize &s) {
                return std::to_string(s.number) + "," + std::to_string(s.channels) + "," + std::to_string(s.height)
                       + "," + std::to_string(s.width);
            };
            const std::string n = c.name;
            script += "x = torch.tensor(load('" + n + "_x').astype(np.float64).reshape(" + shape(c.input) + "), requires_grad=True)\n";
            // The kernel array is laid out as kernel, input channel, row, column, the order that
            // conv2d expects for its weights.
            script += "k = torch.tensor(load('" + n + "_k').astype(np.float64).reshape(" + std::to_string(c.kernels) + ","
                      + std::to_string(c.input.channels) + "," + std::to_string(c.kernelHeight) + ","
                      + std::to_string(c.kernelWidth) + "), requires_grad=True)\n";
            script += std::string("b = ") + (c.bias ? "torch.tensor(load('" + n + "_b').astype(np.float64), requires_grad=True)" : "None") + "\n";
            script += "g = torch.tensor(load('" + n + "_g').astype(np.float64).reshape(" + shape(o) + "))\n";
            // Half the kernel size on both sides keeps the input size for an odd kernel at stride
            // 1: width 9 with kernel 3 gives 9 + 2 * 1 - 3 + 1 = 9. PyTorch takes stride and
            // padding as (vertical, horizontal), hence Y before X.
            script += "y = F.conv2d(x, k, b, stride=(" + std::to_string(c.strideY) + "," + std::to_string(c.strideX)
                      + "), padding=" + (c.padding == Same ? "(" + std::to_string(c.kernelHeight / 2) + "," + std::to_string(c.kernelWidth / 2) + ")" : std::string("0")) + ")\n";
            // Dividing the loss by the batch size makes the kernel and bias gradients means over
            // the samples, as the layer reports them.
            script += "((y * g).sum() / " + std::to_string(c.input.number) + ").backward()\n";
            // The layer hands back input gradients per sample without averaging, so the division
            // by N in the loss is undone here by multiplying x.grad with N.
            script += "save('" + n + "_y', y.detach().numpy()); save('" + n + "_dx', x.grad.numpy() * "
                      + std::to_string(c.input.number) + "); save('" + n + "_dk', k.grad.numpy())\n";
            if (c.bias)
                script += "save('" + n + "_db', b.grad.numpy())\n";
            // The float64 NumPy transcription of the forward sum.
            script += "xn = x.detach().numpy(); kn = k.detach().numpy(); N, C, H, W = xn.shape; K, _, kh, kw = kn.shape\n";
            // H and W were read from the unpadded input, so they are still the output size after
            // np.pad has enlarged xn.
            if (c.padding == Same)
                script += "xn = np.pad(xn, ((0,0),(0,0),(kh//2,kh//2),(kw//2,kw//2))); sy = sx = 1; Ho, Wo = H, W\n";
            else
                script += "sy, sx = " + std::to_string(c.strideY) + ", " + std::to_string(c.strideX) + "; Ho, Wo = (H-kh)//sy+1, (W-kw)//sx+1\n";
            // Each output element is the sum over channels, rows and columns of the window times
            // the kernel, without flipping the kernel. This repeats the forward result without
            // using conv2d, so the two references check each other as well.
            script += "yn = np.zeros((N, K, Ho, Wo))\n"
                      "for oy in range(Ho):\n"
                      "    for ox in range(Wo):\n"
                      "        yn[:, :, oy, ox] = np.einsum('nchw,kchw->nk', xn[:, :, oy*sy:oy*sy+kh, ox*sx:ox*sx+kw], kn)\n";
            if (c.bias)
                script += "yn += b.detach().numpy()[None, :, None, None]\n";
            script += "save('" + n + "_numpy', yn)\n";
        }
        // The result is kept for the tests, which assert it first; without that check a failed
        // script would show up as infinite errors from empty outputs.
        ran = oracle->run(script);
    }
    static void TearDownTestSuite()
    {
        oracle.reset();
        data().clear();
    }
    struct Data
    {
        std::shared_ptr<ConvolutionLayer> layer;
        std::vector<float> x, g;
    };
    static std::map<std::string, Data> &data()
    {
        static std::map<std::string, Data> d;
        return d;
    }
    static std::unique_ptr<CnnOracle> oracle;
    static bool ran;
};
std::unique_ptr<CnnOracle> ConvOracle::oracle;
bool ConvOracle::ran = false;

} // namespace

TEST_F(ConvOracle, ForwardAndGradientsMatchTorch)
{
    ASSERT_TRUE(ran);
    for (const ConvCase &c : convCases()) {
        Data &d = data()[c.name];
        // Uses the stored layer rather than a fresh one, since its kernels and biases are those
        // that were written to the oracle.
        const Pass p = runConv(*d.layer, c.input, d.x, d.g);
        EXPECT_LT(worstScaled(p.y, oracle->output(c.name + "_y")), 1e-5) << c.name;
        EXPECT_LT(worstScaled(p.y, oracle->output(c.name + "_numpy")), 1e-5) << c.name;
        EXPECT_LT(worstScaled(p.dx, oracle->output(c.name + "_dx")), 1e-5) << c.name;
        EXPECT_LT(worstScaled(p.dk, oracle->output(c.name + "_dk")), 1e-5) << c.name;
        if (c.bias) {
            EXPECT_LT(worstScaled(p.db, oracle->output(c.name + "_db")), 1e-5) << c.name;
        }
        // Central differences of the batch-mean loss sum(g * y) / N in a few kernel values.
        for (size_t i = 0; i < p.dk.size(); i += 5) {
            const float original = d.layer->getKernelData()->values()[i];
            double values[2];
            for (int side = 0; side < 2; ++side) {
                // Side 0 raises the value by 0.05 and side 1 lowers it, so the two losses lie 0.1
                // apart, the divisor used below. The loss is linear in a kernel value, which is
                // why such a large step adds no truncation error and keeps float rounding small.
                d.layer->getKernelData()->values()[i] = original + (side ? -0.05f : 0.05f);
                const Pass q = runConv(*d.layer, c.input, d.x, d.g);
                double sum = 0;
                for (size_t j = 0; j < q.y.size(); ++j)
                    sum += double(q.y[j]) * d.g[j];
                values[side] = sum / c.input.number;
            }
            // The value has to be restored before the next index, or later differences and later
            // users of this shared layer would work with changed kernels.
            d.layer->getKernelData()->values()[i] = original;
            EXPECT_NEAR(p.dk[i], (values[0] - values[1]) / 0.1, 1e-3 * std::max(1.0, std::fabs(double(p.dk[i])))) << c.name << " " << i;
        }
    }
}

// A convolution whose input gradient nobody wants (the first layer after the input)
// leaves prevDiff all 0 and makes the same kernel and bias gradients to the bit.
TEST(ConvolutionLayer, UnwantedInputGradientIsLeftZero)
{
    for (const ConvCase &c : convCases()) {
        auto wanted = convLayer(c);
        auto unwanted = convLayer(c);
        // The layers are prepared separately, so the kernels are copied to make bitwise comparison
        // possible. The biases are not copied; the equal outputs below rely on both layers
        // starting with the same ones.
        std::copy_n(wanted->getKernelData()->values(), wanted->getKernelData()->getSize().totalSize(),
                    unwanted->getKernelData()->values());
        unwanted->setInputGradientWanted(false);
        const std::vector<float> x = randomValues(c.input.totalSize(), -1, 1, 80);
        const std::vector<float> g = randomValues(wanted->getOutputSize().totalSize(), -1, 1, 81);
        const Pass a = runConv(*wanted, c.input, x, g), b = runConv(*unwanted, c.input, x, g);
        EXPECT_EQ(b.y, a.y) << c.name;
        EXPECT_EQ(b.dk, a.dk) << c.name;
        EXPECT_EQ(b.db, a.db) << c.name;
        // runConv filled prevDiff with 3, so zeros here mean that backward cleared it and did not
        // merely leave it alone.
        EXPECT_EQ(b.dx, std::vector<float>(a.dx.size(), 0.0f)) << c.name;
        // Makes sure the wanted gradient is not all 0 itself, in which case the check above would
        // tell nothing.
        EXPECT_NE(a.dx, b.dx) << c.name;
    }
}

TEST(ConvolutionLayer, EdgeCases)
{
    const std::string solve = "EasyCNN::ConvolutionLayer::solveInnerParams: ";
    // Height 1 with same padding: only the middle kernel row meets values.
    {
        ConvolutionLayer layer;
        layer.setParamaters(DataSize(2, 1, 3, 3), 1, 1, true, Same);
        prepareLayer(layer, DataSize(2, 1, 6, 1));
        EXPECT_EQ(layer.getOutputSize(), DataSize(2, 2, 6, 1));
        const Pass p = runConv(layer, DataSize(2, 1, 6, 1), randomValues(12, -1, 1, 5), randomValues(24, -1, 1, 6));
        for (uint32_t k = 0; k < 2; ++k)
            for (uint32_t kx = 0; kx < 3; ++kx) {
                // The flat index is kernel * 9 + row * 3 + column; kernel 1, row 2, column 1 is 9
                // + 6 + 1 = 16. Rows 0 and 2 lie over the padding for every output, so their
                // gradient is exactly 0 and not just small.
                EXPECT_EQ(p.dk[k * 9 + 0 * 3 + kx], 0.0f);
                EXPECT_EQ(p.dk[k * 9 + 2 * 3 + kx], 0.0f);
                EXPECT_NE(p.dk[k * 9 + 1 * 3 + kx], 0.0f);
            }
        ConvolutionLayer valid;
        valid.setParamaters(DataSize(2, 1, 3, 3), 1, 1, true, Valid);
        // Without padding a window of height 3 does not fit into height 1, and the layer must
        // refuse this instead of working out a size.
        EXPECT_EQ(failedCheck([&] { prepareLayer(valid, DataSize(2, 1, 6, 1)); }), solve + "output size is invalidate.");
    }
    {
        ConvolutionLayer layer;
        layer.setParamaters(DataSize(1, 1, 3, 3), 2, 1, true, Valid);
        prepareLayer(layer, DataSize(1, 1, 10, 3));
        // (10 - 3) / 2 + 1 = 4 after integer division: windows start at columns 0, 2, 4 and 6, and
        // column 9 is left over.
        EXPECT_EQ(layer.getOutputSize().width, 4u);
    }
    {
        ConvolutionLayer layer;
        layer.setInputSize(DataSize(1, 1, 10, 3));
        // The fields after the name are the four kernel sizes, both strides, the bias flag, the
        // padding and the values. All nine values are there and the kernel would fit, so it is the
        // padding field of 2 that is refused. The message shows that reading a line also solves
        // the sizes, which is why the input size is set first.
        EXPECT_EQ(failedCheck([&] { layer.serializeFromString("ConvolutionLayer 1 1 3 3 1 1 0 2 1 2 3 4 5 6 7 8 9"); }),
                  solve + "output size is invalidate.");
        // A stride of 0 is refused as soon as it is set, before any output size would be divided
        // by it.
        EXPECT_EQ(failedCheck([&] { layer.setParamaters(DataSize(1, 1, 3, 3), 0, 1, true, Same); }),
                  "EasyCNN::ConvolutionLayer::setParamaters: kernel size or step is invalidate.");
    }
    {
        ConvolutionLayer layer;
        layer.setParamaters(DataSize(2, 1, 3, 3), 1, 1, false, Same);
        prepareLayer(layer, DataSize(1, 1, 5, 2));
        EXPECT_EQ(layer.getParams().size(), 1u);
        EXPECT_EQ(layer.getDiffs().size(), 1u);
        const std::string line = layer.serializeToString();
        EXPECT_EQ(line.rfind("ConvolutionLayer 2 1 3 3 1 1 0 1 ", 0), 0u);
        size_t values = 0;
        for (char ch : line)
            values += ch == ' ';
        // Each token is followed by one blank, so blanks count tokens: the name, 8 header fields
        // and 2 * 1 * 3 * 3 = 18 kernel values, with nothing written for the absent bias.
        EXPECT_EQ(values, 1u + 8u + 18u);
        // Without a bias the output is the bare sum.
        layer.getKernelData()->fillData(0.0f);
        auto next = filledBucket(layer.getOutputSize(), NAN);
        layer.forward(filledBucket(DataSize(1, 1, 5, 2), 1), next);
        EXPECT_EQ(contents(next), std::vector<float>(20, 0.0f));
    }
    {
        // A batch of 4: the kernel gradient is the mean, prevDiff the per-sample sums.
        ConvolutionLayer layer;
        layer.setParamaters(DataSize(1, 1, 3, 3), 1, 1, true, Same);
        prepareLayer(layer, DataSize(4, 1, 3, 3));
        layer.getKernelData()->fillData(1.0f);
        std::vector<float> x(36);
        for (int n = 0; n < 4; ++n)
            std::fill_n(x.begin() + n * 9, 9, float(n + 1));
        const Pass p = runConv(layer, DataSize(4, 1, 3, 3), x, std::vector<float>(36, 1.0f));
        // The centre tap meets all 9 positions: mean over samples of 9 * value = 9 * 2.5.
        EXPECT_FLOAT_EQ(p.dk[4], 22.5f);
        // Every sample adds its 9 output gradients of 1 to the bias: 36 over the batch, divided by
        // 4 samples.
        EXPECT_FLOAT_EQ(p.db[0], 9.0f);
        // Each input element receives one unit per output it meets: 9 at the centre, 4 at a corner.
        EXPECT_FLOAT_EQ(p.dx[4], 9.0f);
        EXPECT_FLOAT_EQ(p.dx[0], 4.0f);
        // Index 27 + 4 is the centre of the fourth sample. It is 9 as in the first sample, though
        // the inputs differ, and is not divided by the batch size.
        EXPECT_FLOAT_EQ(p.dx[27 + 4], 9.0f);
    }
    {
        // Input column 0 gets gradient only from output columns 0 (kernel column 1) and 1 (kernel column 0).
        ConvolutionLayer layer;
        layer.setParamaters(DataSize(1, 1, 3, 3), 1, 1, false, Same);
        prepareLayer(layer, DataSize(1, 1, 6, 1));
        // The middle row 100, 10, 1 makes the sum tell which tap met which gradient. Output 0
        // reaches input 0 through the tap 10 and output 1 through the tap 100, so the expected
        // value is 1 * 10 + 1000 * 100 = 100010; a mirrored kernel would give 1010.
        std::copy_n(std::vector<float>{0, 0, 0, 100, 10, 1, 0, 0, 0}.data(), 9, layer.getKernelData()->values());
        const Pass p = runConv(layer, DataSize(1, 1, 6, 1), std::vector<float>(6, 1), {1, 1000, 0, 0, 0, 0});
        EXPECT_FLOAT_EQ(p.dx[0], 1 * 10 + 1000 * 100);
    }
    ConvolutionLayer phased;
    phased.setParamaters(DataSize(1, 1, 3, 3), 1, 1, true, Same);
    // All sizes in this block agree, so the phase is the one thing left for backward to refuse.
    prepareLayer(phased, DataSize(1, 1, 4, 4), TestPhase);
    BucketPtr pd = filledBucket(DataSize(1, 1, 4, 4), 0), nd = filledBucket(DataSize(1, 1, 4, 4), 0);
    EXPECT_EQ(failedCheck([&] { phased.backward(filledBucket(DataSize(1, 1, 4, 4), 0), filledBucket(DataSize(1, 1, 4, 4), 0), pd, nd); }),
              "EasyCNN::ConvolutionLayer::backward: backward only in train phase.");
}

namespace {
// The line with its token at index replaced.
std::string withToken(const std::string &line, size_t index, const std::string &token)
{
    std::string result;
    size_t start = 0, count = 0;
    while (start < line.size()) {
        const size_t end = line.find(' ', start);
        const std::string current = line.substr(start, end - start);
        result += (count++ == index ? token : current) + " ";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return result;
}
} // namespace

TEST(ConvolutionLayer, ModelLineRoundTripAndStrictReading)
{
    ConvolutionLayer layer;
    layer.setParamaters(DataSize(2, 1, 3, 3), 1, 1, true, Same);
    prepareLayer(layer, DataSize(1, 1, 8, 4));
    // -0.125 is a power of two with a short decimal form, so it survives the text exactly and can
    // be compared with EXPECT_EQ further down.
    layer.getBiasData()->values()[1] = -0.125f;
    const std::string line = layer.serializeToString();
    ConvolutionLayer read;
    read.setInputSize(DataSize(1, 1, 8, 4));
    read.serializeFromString(line);
    const std::vector<float> kernels = contents(read.getKernelData());
    read.solveInnerParams(); // a second call keeps the values read
    EXPECT_EQ(contents(read.getKernelData()), kernels);
    // Rounding to six digits changes a value by at most 5e-6 of itself, the worst case being a
    // leading digit of 1, so a bound of 6e-6 leaves a little room.
    for (size_t i = 0; i < kernels.size(); ++i)
        EXPECT_NEAR(kernels[i], layer.getKernelData()->values()[i], 6e-6 * std::fabs(layer.getKernelData()->values()[i])); // six significant digits
    EXPECT_EQ(read.getBiasData()->values()[1], -0.125f);
    EXPECT_EQ(read.serializeToString(), line);
    const std::string f = "EasyCNN::ConvolutionLayer::serializeFromString: ";
    // Despite its name, lastMissing still holds the last value and lacks just the trailing blank;
    // cut then loses the value too. "A 1 2 " becomes "A 1 2" and then "A 1".
    const std::string lastMissing = line.substr(0, line.find_last_not_of(' ', line.size() - 2) + 1);
    const std::string cut = lastMissing.substr(0, lastMissing.rfind(' '));
    struct Case { std::string text, expected; };
    // One value too few, one too many, a word or nan in place of a number, and a header that stops
    // before the padding are all refused. Token 12 is the fourth kernel value, after the name and
    // 8 header fields. A trailing carriage return is accepted, and the empty expected string
    // stands for no failed check.
    const Case cases[] = {
        {cut, f + "model line is invalidate."},
        {line + "0.5 ", f + "model line is invalidate."},
        {withToken(line, 12, "abc"), f + "model line is invalidate."},
        {withToken(line, 12, "nan"), f + "model line is invalidate."},
        {"ConvolutionLayer 2 1 3 3 1 1 1", f + "model line is invalidate."},
        {"FullconnectLayer 2 1 3 3 1 1 1 1", f + "layer type is invalidate."},
        {line + "\r", ""},
    };
    for (const Case &c : cases) {
        ConvolutionLayer l;
        l.setInputSize(DataSize(1, 1, 8, 4));
        EXPECT_EQ(failedCheck([&] { l.serializeFromString(c.text); }), c.expected) << c.text.substr(0, 60);
    }
}

namespace {
// Runs one layer with 60 inputs and 7 outputs on 3 samples through the script once. The layer, x
// and g are shared with the test, since the expected results depend on these very weights and
// biases.
class FullconnectOracle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        set_thread_num(4);
        oracle = std::make_unique<CnnOracle>();
        layer = std::make_shared<FullconnectLayer>();
        layer->setParamaters(DataSize(1, 7, 1, 1), true);
        prepareLayer(*layer, in);
        std::copy_n(randomValues(7, -0.5, 0.5, 401).data(), 7, layer->getBiasData()->values());
        x = randomValues(in.totalSize(), -1, 1, 402);
        g = randomValues(3 * 7, -1, 1, 403);
        oracle->input("x", x);
        oracle->input("g", g);
        oracle->input("w", contents(layer->getWeightData()));
        oracle->input("b", contents(layer->getBiasData()));
        // The weights form one row of 60 per output. As with the convolution, the loss is divided
        // by the 3 samples to get mean weight and bias gradients, and the input gradient is
        // multiplied by 3 to undo this.
        ran = oracle->run("import torch\nimport torch.nn.functional as F\ntorch.set_default_dtype(torch.float64)\n"
                          "x = torch.tensor(load('x').astype(np.float64).reshape(3, 60), requires_grad=True)\n"
                          "w = torch.tensor(load('w').astype(np.float64).reshape(7, 60), requires_grad=True)\n"
                          "b = torch.tensor(load('b').astype(np.float64), requires_grad=True)\n"
                          "g = torch.tensor(load('g').astype(np.float64).reshape(3, 7))\n"
                          "y = F.linear(x, w, b)\n"
                          "((y * g).sum() / 3).backward()\n"
                          "save('y', y.detach().numpy()); save('dx', x.grad.numpy() * 3)\n"
                          "save('dw', w.grad.numpy()); save('db', b.grad.numpy())\n"
                          "save('numpy', x.detach().numpy() @ w.detach().numpy().T + b.detach().numpy())\n");
    }
    static void TearDownTestSuite()
    {
        oracle.reset();
        layer.reset();
    }
    static const DataSize in;
    static std::unique_ptr<CnnOracle> oracle;
    static std::shared_ptr<FullconnectLayer> layer;
    static std::vector<float> x, g;
    static bool ran;
};
// 3 samples of 3 channels, 5 wide and 4 high: 3 * 5 * 4 = 60 inputs each, the number written into
// the script's reshape calls.
const DataSize FullconnectOracle::in(3, 3, 5, 4);
std::unique_ptr<CnnOracle> FullconnectOracle::oracle;
std::shared_ptr<FullconnectLayer> FullconnectOracle::layer;
std::vector<float> FullconnectOracle::x, FullconnectOracle::g;
bool FullconnectOracle::ran = false;

// The counterpart of runConv with the same marker values in the buffers; dk carries the weight
// gradient here.
Pass runFc(FullconnectLayer &layer, const DataSize &in, const std::vector<float> &x, const std::vector<float> &g)
{
    auto prev = bucketWith(in, x);
    auto next = filledBucket(layer.getOutputSize(), NAN);
    layer.forward(prev, next);
    BucketPtr prevDiff = filledBucket(in, 3), nextDiff = bucketWith(layer.getOutputSize(), g);
    layer.backward(prev, next, prevDiff, nextDiff);
    Pass p{contents(next), contents(prevDiff), contents(layer.getWeightDiff()), {}};
    if (layer.getBiasDiff())
        p.db = contents(layer.getBiasDiff());
    return p;
}
} // namespace

TEST_F(FullconnectOracle, ForwardAndGradientsMatchTorch)
{
    ASSERT_TRUE(ran);
    const Pass p = runFc(*layer, in, x, g);
    EXPECT_LT(worstScaled(p.y, oracle->output("y")), 1e-5);
    EXPECT_LT(worstScaled(p.y, oracle->output("numpy")), 1e-5);
    EXPECT_LT(worstScaled(p.dx, oracle->output("dx")), 1e-5);
    EXPECT_LT(worstScaled(p.dk, oracle->output("dw")), 1e-5);
    EXPECT_LT(worstScaled(p.db, oracle->output("db")), 1e-5);
    // Steps of 23 through the 420 weights give 19 probes, from 0 to 414, with at least two in the
    // row of each of the 7 outputs.
    for (size_t i = 0; i < p.dk.size(); i += 23) {
        const float original = layer->getWeightData()->values()[i];
        double values[2];
        for (int side = 0; side < 2; ++side) {
            layer->getWeightData()->values()[i] = original + (side ? -0.05f : 0.05f);
            const Pass q = runFc(*layer, in, x, g);
            double sum = 0;
            for (size_t j = 0; j < q.y.size(); ++j)
                sum += double(q.y[j]) * g[j];
            values[side] = sum / 3;
        }
        layer->getWeightData()->values()[i] = original;
        EXPECT_NEAR(p.dk[i], (values[0] - values[1]) / 0.1, 1e-4 * std::max(1.0, std::fabs(double(p.dk[i])))) << i;
    }
}

TEST(FullconnectLayer, SizesChecksAndLine)
{
    FullconnectLayer layer;
    layer.setParamaters(DataSize(1, 5, 1, 1), true);
    prepareLayer(layer, DataSize(4, 8, 100, 1));
    EXPECT_EQ(layer.getOutputSize(), DataSize(4, 5, 1, 1));
    // 8 * 100 inputs times 5 outputs give 4000 weights; the batch size of 4 plays no part in it.
    EXPECT_EQ(layer.getWeightData()->getSize(), DataSize(1, 4000, 1, 1));
    EXPECT_EQ(layer.getBiasData()->getSize(), DataSize(1, 5, 1, 1));
    EXPECT_EQ(layer.serializeToString().rfind("FullconnectLayer 1 5 1 1 1 ", 0), 0u);
    size_t blanks = 0;
    for (char ch : layer.serializeToString())
        blanks += ch == ' ';
    // The name, 5 header fields (the output size and the bias flag), 4000 weights and 5 biases,
    // each followed by a blank.
    EXPECT_EQ(blanks, 1u + 5u + 4000u + 5u);

    FullconnectLayer wide;
    // Outputs are counted in channels alone, so an output size with width 2 must be refused when
    // the sizes are solved.
    wide.setParamaters(DataSize(1, 5, 2, 1), true);
    wide.setInputSize(DataSize(4, 8, 100, 1));
    EXPECT_EQ(failedCheck([&] { wide.solveInnerParams(); }),
              "EasyCNN::FullconnectLayer::solveInnerParams: output size is invalidate.");

    // Two identical samples: the weight gradient is that of one sample, prevDiff each sample's own.
    FullconnectLayer twin;
    twin.setParamaters(DataSize(1, 3, 1, 1), false);
    prepareLayer(twin, DataSize(2, 4, 1, 1));
    EXPECT_EQ(twin.getParams().size(), 1u);
    const std::vector<float> sample = {1, -2, 0.5f, 3}, grad = {0.25f, -1, 2};
    const Pass two = runFc(twin, DataSize(2, 4, 1, 1), {1, -2, 0.5f, 3, 1, -2, 0.5f, 3}, {0.25f, -1, 2, 0.25f, -1, 2});
    FullconnectLayer single;
    single.setParamaters(DataSize(1, 3, 1, 1), false);
    prepareLayer(single, DataSize(1, 4, 1, 1));
    // The input gradient depends on the weights, so both layers need the same 3 * 4 = 12 of them.
    std::copy_n(twin.getWeightData()->values(), 12, single.getWeightData()->values());
    const Pass one = runFc(single, DataSize(1, 4, 1, 1), sample, grad);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_NEAR(two.dk[i], one.dk[i], 1e-6);
        // A weight's gradient is its output's gradient times its input, with output i / 4 and
        // input i % 4. For i = 5 that is -1 * -2 = 2.
        EXPECT_NEAR(one.dk[i], grad[i / 4] * sample[i % 4], 1e-6);
    }
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(two.dx[i], one.dx[i], 1e-6);
        EXPECT_NEAR(two.dx[4 + i], one.dx[i], 1e-6);
    }

    // The backward checks in their order.
    const std::string f = "EasyCNN::FullconnectLayer::backward: ";
    const DataSize in(2, 4, 1, 1);
    BucketPtr pd = filledBucket(in, 0), nd = filledBucket(DataSize(2, 3, 1, 1), 0), wrongPd = filledBucket(DataSize(2, 5, 1, 1), 0);
    EXPECT_EQ(failedCheck([&] { twin.backward(filledBucket(in, 0), filledBucket(DataSize(2, 3, 2, 1), 0), pd, nd); }), f + "use channel only!");
    // 5 inputs times 3 outputs need 15 weights, but the layer has 12. pd does not match this prev
    // either, so the message also shows that the weight check comes before the prevDiff check.
    EXPECT_EQ(failedCheck([&] { twin.backward(filledBucket(DataSize(2, 5, 1, 1), 0), filledBucket(DataSize(2, 3, 1, 1), 0), pd, nd); }),
              f + "weight size is invalidate!");
    EXPECT_EQ(failedCheck([&] { twin.backward(filledBucket(in, 0), filledBucket(DataSize(2, 3, 1, 1), 0), wrongPd, nd); }),
              f + "size of prevDiff and size of prev must be equals");
    FullconnectLayer biased;
    biased.setParamaters(DataSize(1, 3, 1, 1), true);
    prepareLayer(biased, in);
    // 6 inputs times 2 outputs also make 12, so the weight check passes and the bias check is
    // reached, where 3 biases meet 2 outputs.
    EXPECT_EQ(failedCheck([&] { biased.backward(filledBucket(DataSize(2, 6, 1, 1), 0), filledBucket(DataSize(2, 2, 1, 1), 0), pd, nd); }),
              f + "bias size is invalidate!");
    twin.setPhase(TestPhase);
    EXPECT_EQ(failedCheck([&] { twin.backward(filledBucket(in, 0), filledBucket(DataSize(2, 3, 1, 1), 0), pd, nd); }),
              f + "backward only in train phase.");

    // A second solveInnerParams keeps what the line gave.
    FullconnectLayer read;
    read.setInputSize(DataSize(1, 8, 100, 1));
    read.serializeFromString(layer.serializeToString());
    const std::vector<float> weights = contents(read.getWeightData());
    // The batch size may change after reading: the output follows it from 1 to 4 samples, while
    // the weights stay as read.
    read.setInputSize(DataSize(4, 8, 100, 1));
    read.solveInnerParams();
    EXPECT_EQ(contents(read.getWeightData()), weights);
    EXPECT_EQ(read.getOutputSize(), DataSize(4, 5, 1, 1));
    EXPECT_EQ(read.serializeToString(), layer.serializeToString());
    // The header asks for 4000 weights and 5 biases, and a single value follows.
    EXPECT_EQ(failedCheck([&] { FullconnectLayer l; l.setInputSize(DataSize(1, 8, 100, 1)); l.serializeFromString("FullconnectLayer 1 5 1 1 1 0.5"); }),
              "EasyCNN::FullconnectLayer::serializeFromString: model line is invalidate.");
}
