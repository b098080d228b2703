/*
 * Does the arithmetic of the network's layers on plain float arrays that the caller owns and
 * sizes. A convolution lays each sample out as a matrix of kernel taps by output positions, so
 * that the forward pass and both gradients come down to one matrix product per sample;
 * Geometry::span decides which values meet, in both directions. The fully connected functions can
 * work on a range of outputs or inputs, so that separate calls fill separate parts of one result.
 * Activations and element-wise helpers are simple loops, some with an SSE2 path that must agree
 * with its scalar tail. The unfold buffer is kept per thread and overwritten by the next
 * convolution call on that thread.
 */
#include "identification/cnn/NumericKernels.h"

#include "app/BlasThreads.h"

#include <Eigen/Core>

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace EasyCNN {

namespace {

using Row = Eigen::Map<Eigen::ArrayXf>;
using ConstRow = Eigen::Map<const Eigen::ArrayXf>;

// The geometry both padding forms share: which input row a kernel tap of an
// output row reads, and which output columns meet input columns (the input
// columns start at inputColumn and step by inputStep).
struct Geometry
{
    // The output size comes from the caller and is not derived here; span relies on it fitting the
    // input, kernel and stride.
    unsigned width, height, kernelWidth, kernelHeight, strideX, strideY, outputWidth, outputHeight;
    // 0 keeps the kernel inside the input, any other value centres it on the output position. The
    // functions below let only 0 and 1 through.
    int paddingType;

    // False when the tap's input row lies outside the input or no column meets it.
    bool span(unsigned y, unsigned ky, unsigned kx, unsigned &inputRow, unsigned &first, unsigned &last,
              unsigned &inputColumn, unsigned &inputStep) const
    {
        // With strideY 2, output row 3 and tap row 1 read input row 7; with strideX 2, tap column
        // 1 reads input columns 1, 3, 5 and so on. Only the row is tested against the input, so
        // the caller's outputWidth must keep (outputWidth - 1) * strideX + kernelWidth within
        // width.
        if (paddingType == 0) {
            inputRow = y * strideY + ky;
            first = 0;
            last = outputWidth;
            inputColumn = kx;
            inputStep = strideX;
            return inputRow < height && outputWidth > 0;
        }
        // Signed, because a centred kernel reaches above the input: with kernelHeight 3, output
        // row 0 and tap row 0 give row -1, which counts as zero padding. An even height of 4
        // reaches two rows up and one down.
        const long row = long(y) - long(kernelHeight / 2) + long(ky);
        if (row < 0 || row >= long(height))
            return false;
        inputRow = unsigned(row);
        const long shift = long(kx) - long(kernelWidth / 2); // input column = output column + shift
        // For width and outputWidth 5 and kernelWidth 3, tap column 0 has shift -1 and meets
        // output columns 1 to 4, starting at input column 0; tap column 2 has shift 1 and meets
        // output columns 0 to 3, starting at input column 1.
        const long begin = std::max<long>(0, -shift);
        const long end = std::min<long>(long(outputWidth), long(width) - shift);
        // Happens when the input is narrower than the kernel's reach: with width and outputWidth 1
        // and kernelWidth 3, tap column 0 gives begin 1 and end 1.
        if (end <= begin)
            return false;
        first = unsigned(begin);
        last = unsigned(end);
        inputColumn = unsigned(begin + shift);
        inputStep = 1;
        return true;
    }
};

// The products below are OpenBLAS's single-precision ones, whose kernels are those
// of the processor the program runs on; each runs on the calling worker's thread.
void useBlas()
{
    BlasThreads::useOneUnlessAsked();
}

// One sample's input unfolded (im2col): row r = (c·kH + ky)·kW + kx holds, for every
// output position oy·outputWidth + ox, the input value that tap meets there, 0 where
// it meets none. The convolution is then one product of the kernels (kernelCount x rows)
// with this matrix (rows x output positions).
struct Unfolded
{
    // Row-major. Resizing keeps what the previous sample or call left, so whoever fills the matrix
    // must write every entry.
    std::vector<float> values;
    size_t rows = 0, columns = 0;
};

// One buffer per thread, so workers can convolve at the same time without locking, and its memory
// is reused from call to call. The reference is good for one user at a time on a thread: the next
// convolution function overwrites the contents.
Unfolded &unfoldBuffer()
{
    thread_local Unfolded buffer;
    return buffer;
}

// For a 3 x 3 input holding 1 to 9 in reading order, a 2 x 2 kernel, stride 1 and no padding, the
// row of tap (0, 0) is 1, 2, 4, 5 and that of tap (1, 1) is 5, 6, 8, 9.
void unfold(const float *sampleIn, unsigned channels, const Geometry &g, Unfolded &u)
{
    u.rows = size_t(channels) * g.kernelHeight * g.kernelWidth;
    u.columns = size_t(g.outputWidth) * g.outputHeight;
    u.values.resize(u.rows * u.columns);
    const size_t inPlane = size_t(g.width) * g.height;
    for (unsigned c = 0; c < channels; ++c) {
        const float *channelIn = sampleIn + size_t(c) * inPlane;
        for (unsigned ky = 0; ky < g.kernelHeight; ++ky)
            for (unsigned kx = 0; kx < g.kernelWidth; ++kx) {
                // The row number follows the order of a kernel's weights (channel, row, column),
                // which lets the kernel array serve as the left matrix as it is. For a 3 x 3
                // kernel, c = 1, ky = 2, kx = 1 gives row (1 * 3 + 2) * 3 + 1 = 16.
                float *row = u.values.data() + ((size_t(c) * g.kernelHeight + ky) * g.kernelWidth + kx) * u.columns;
                for (unsigned y = 0; y < g.outputHeight; ++y) {
                    float *to = row + size_t(y) * g.outputWidth;
                    unsigned inputRow, first, last, column, step;
                    if (!g.span(y, ky, kx, inputRow, first, last, column, step)) {
                        // The other results of span may be unset after a false, so the whole
                        // stretch is cleared and none of them is read.
                        std::fill_n(to, g.outputWidth, 0.0f);
                        continue;
                    }
                    // Only the positions the tap does not meet are cleared (the buffer is reused).
                    std::fill(to, to + first, 0.0f);
                    std::fill(to + last, to + g.outputWidth, 0.0f);
                    // column already belongs to output column first, which is why the offsets
                    // below count from x - first and not from x.
                    const float *from = channelIn + size_t(inputRow) * g.width + column;
                    if (step == 1)
                        std::copy(from, from + (last - first), to + first);
                    else
                        for (unsigned x = first; x < last; ++x)
                            to[x] = from[size_t(x - first) * step];
                }
            }
    }
}

// The reverse of unfold: each entry of the unfolded gradient is added to the input
// value it was taken from.
void fold(const Unfolded &u, unsigned channels, const Geometry &g, float *sampleDiff)
{
    // Nothing is cleared here, so sampleDiff must hold zeros, or a sum to be continued, on entry.
    const size_t inPlane = size_t(g.width) * g.height;
    for (unsigned c = 0; c < channels; ++c) {
        float *channelDiff = sampleDiff + size_t(c) * inPlane;
        for (unsigned ky = 0; ky < g.kernelHeight; ++ky)
            for (unsigned kx = 0; kx < g.kernelWidth; ++kx) {
                // Must stay the same index as in unfold, or gradients would land on the inputs of
                // another tap.
                const float *row =
                    u.values.data() + ((size_t(c) * g.kernelHeight + ky) * g.kernelWidth + kx) * u.columns;
                for (unsigned y = 0; y < g.outputHeight; ++y) {
                    unsigned inputRow, first, last, column, step;
                    // Entries that met padding have no input value to go back to and are dropped.
                    if (!g.span(y, ky, kx, inputRow, first, last, column, step))
                        continue;
                    // Neighbouring output positions share inputs, hence the adding: with a 2 x 2
                    // kernel over a 3 x 3 input at stride 1, the centre value collects four
                    // contributions.
                    float *to = channelDiff + size_t(inputRow) * g.width + column;
                    const float *from = row + size_t(y) * g.outputWidth;
                    if (step == 1) {
                        // Contiguous on both sides: a loop the compiler runs four values at a time.
                        const float *source = from + first;
                        const unsigned n = last - first;
                        for (unsigned i = 0; i < n; ++i)
                            to[i] += source[i];
                    } else {
                        for (unsigned x = first; x < last; ++x)
                            to[size_t(x - first) * step] += from[x];
                    }
                }
            }
    }
}

// Both padding forms end here. For each sample, kernels (kernelCount x taps) times the unfolded
// input (taps x positions) gives the output planes one after another, the layout the next layer
// reads as channels.
void convolve(const float *input, const float *kernels, const float *bias, float *output, unsigned samples,
              unsigned channels, const Geometry &g, unsigned kernelCount)
{
    const size_t inPlane = size_t(g.width) * g.height;
    const size_t outPlane = size_t(g.outputWidth) * g.outputHeight;
    // There is nothing to write then, and BLAS does not accept a leading dimension of 0.
    if (outPlane == 0 || kernelCount == 0)
        return;
    useBlas();
    Unfolded &u = unfoldBuffer();
    for (unsigned s = 0; s < samples; ++s) {
        float *planes = output + size_t(s) * kernelCount * outPlane;
        unfold(input + size_t(s) * channels * inPlane, channels, g, u);
        // The bias is laid down first and the product added to it by a beta of 1: a bias of 0.5
        // and a weighted sum of 2 give 2.5. Without a bias, beta 0 overwrites the planes, so their
        // old contents do not matter.
        if (bias) {
            for (unsigned k = 0; k < kernelCount; ++k)
                std::fill_n(planes + size_t(k) * outPlane, outPlane, bias[k]);
        }
        // BLAS takes its sizes as int here, so taps and output positions must each fit one.
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, int(kernelCount), int(outPlane), int(u.rows), 1.0f,
                    kernels, int(u.rows), u.values.data(), int(outPlane), bias ? 1.0f : 0.0f, planes, int(outPlane));
    }
}

// The values are matched to Geometry's fields by position; reordering the fields means reordering
// this list, since nearly all are unsigned and the compiler would not notice a swap.
Geometry makeGeometry(unsigned width, unsigned height, unsigned kernelWidth, unsigned kernelHeight, unsigned strideX,
                      unsigned strideY, unsigned outputWidth, unsigned outputHeight, int paddingType)
{
    return Geometry{width, height, kernelWidth, kernelHeight, strideX, strideY, outputWidth, outputHeight, paddingType};
}

} // namespace

// A paddingType other than 0 or 1 leaves output untouched.
void convolution2d(const float *input, const float *kernels, const float *bias, float *output, unsigned samples,
                   unsigned channels, unsigned width, unsigned height, unsigned kernelCount, unsigned kernelWidth,
                   unsigned kernelHeight, unsigned strideX, unsigned strideY, unsigned outputWidth,
                   unsigned outputHeight, int paddingType)
{
    if (paddingType == 0)
        convolution2d_valid(input, kernels, bias, output, samples, channels, width, height, kernelCount, kernelWidth,
                            kernelHeight, strideX, strideY, outputWidth, outputHeight);
    else if (paddingType == 1)
        convolution2d_same(input, kernels, bias, output, samples, channels, width, height, kernelCount, kernelWidth,
                           kernelHeight, strideX, strideY, outputWidth, outputHeight);
}

// The largest fitting outputWidth is (width - kernelWidth) / strideX + 1: width 7, kernelWidth 3
// and stride 2 give 3, whose last tap reads input column 6. The height follows the same rule.
void convolution2d_valid(const float *input, const float *kernels, const float *bias, float *output,
                         unsigned samples, unsigned channels, unsigned width, unsigned height, unsigned kernelCount,
                         unsigned kernelWidth, unsigned kernelHeight, unsigned strideX, unsigned strideY,
                         unsigned outputWidth, unsigned outputHeight)
{
    convolve(input, kernels, bias, output, samples, channels,
             makeGeometry(width, height, kernelWidth, kernelHeight, strideX, strideY, outputWidth, outputHeight, 0),
             kernelCount);
}

// Taps beyond the border contribute 0, so with an output as large as the input, border outputs sum
// fewer values than inner ones.
void convolution2d_same(const float *input, const float *kernels, const float *bias, float *output,
                        unsigned samples, unsigned channels, unsigned width, unsigned height, unsigned kernelCount,
                        unsigned kernelWidth, unsigned kernelHeight, unsigned strideX, unsigned strideY,
                        unsigned outputWidth, unsigned outputHeight)
{
    convolve(input, kernels, bias, output, samples, channels,
             makeGeometry(width, height, kernelWidth, kernelHeight, strideX, strideY, outputWidth, outputHeight, 1),
             kernelCount);
}

// Runs convolve backwards: the transposed kernels spread each output gradient over its taps, and
// fold adds the result into inputDiff. Since it adds, the caller has to clear inputDiff before the
// first call of a pass.
void convolution2d_input_gradient(const float *kernels, const float *outputDiff, float *inputDiff, unsigned samples,
                                  unsigned channels, unsigned width, unsigned height, unsigned kernelCount,
                                  unsigned kernelWidth, unsigned kernelHeight, unsigned strideX, unsigned strideY,
                                  unsigned outputWidth, unsigned outputHeight, int paddingType)
{
    if (paddingType != 0 && paddingType != 1)
        return;
    const Geometry g = makeGeometry(width, height, kernelWidth, kernelHeight, strideX, strideY, outputWidth,
                                    outputHeight, paddingType);
    const size_t inPlane = size_t(width) * height;
    const size_t outPlane = size_t(outputWidth) * outputHeight;
    const size_t taps = size_t(channels) * kernelHeight * kernelWidth;
    if (outPlane == 0 || kernelCount == 0 || taps == 0)
        return;
    useBlas();
    Unfolded &u = unfoldBuffer();
    // unfold is not called on this path, so the buffer is shaped here. The product's beta of 0
    // then writes every entry, whatever an earlier call left behind.
    u.rows = taps;
    u.columns = outPlane;
    u.values.resize(taps * outPlane);
    for (unsigned s = 0; s < samples; ++s) {
        // The unfolded gradient kernelsᵀ · outputDiff (taps x positions), folded back.
        cblas_sgemm(CblasRowMajor, CblasTrans, CblasNoTrans, int(taps), int(outPlane), int(kernelCount), 1.0f,
                    kernels, int(taps), outputDiff + size_t(s) * kernelCount * outPlane, int(outPlane), 0.0f,
                    u.values.data(), int(outPlane));
        // Each sample touches only its own slice of inputDiff, so calls for different samples do
        // not disturb each other.
        fold(u, channels, g, inputDiff + size_t(s) * channels * inPlane);
    }
}

// Adds the sum over the given samples to kernelDiff, neither clearing it first nor dividing by the
// sample count. All samples go into the same array, so concurrent calls need a kernelDiff each.
void convolution2d_kernel_gradient(const float *input, const float *outputDiff, float *kernelDiff, unsigned samples,
                                   unsigned channels, unsigned width, unsigned height, unsigned kernelCount,
                                   unsigned kernelWidth, unsigned kernelHeight, unsigned strideX, unsigned strideY,
                                   unsigned outputWidth, unsigned outputHeight, int paddingType)
{
    if (paddingType != 0 && paddingType != 1)
        return;
    const Geometry g = makeGeometry(width, height, kernelWidth, kernelHeight, strideX, strideY, outputWidth,
                                    outputHeight, paddingType);
    const size_t inPlane = size_t(width) * height;
    const size_t outPlane = size_t(outputWidth) * outputHeight;
    if (outPlane == 0 || kernelCount == 0)
        return;
    useBlas();
    Unfolded &u = unfoldBuffer();
    for (unsigned s = 0; s < samples; ++s) {
        // kernelDiff += outputDiff (kernels x positions) · unfoldedᵀ (positions x taps).
        unfold(input + size_t(s) * channels * inPlane, channels, g, u);
        // One entry is the dot product of a kernel's output gradient plane with the input values
        // one tap met, so the result has the layout of the kernels.
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, int(kernelCount), int(u.rows), int(outPlane), 1.0f,
                    outputDiff + size_t(s) * kernelCount * outPlane, int(outPlane), u.values.data(), int(outPlane),
                    1.0f, kernelDiff, int(u.rows));
    }
}

void fullconnect_product(const float *input, const float *weights, const float *bias, float *output,
                         unsigned samples, unsigned inputs, unsigned outputs)
{
    fullconnect_product_outputs(input, weights, bias, output, samples, inputs, outputs, 0, outputs);
}

// Computes only the outputs in [firstOutput, endOutput) while rows stay outputs apart, so calls
// with disjoint ranges can fill one array side by side. With 10 outputs and the range 4 to 7,
// count is 3 and sample 1 starts at output + 14.
void fullconnect_product_outputs(const float *input, const float *weights, const float *bias, float *output,
                                 unsigned samples, unsigned inputs, unsigned outputs, unsigned firstOutput,
                                 unsigned endOutput)
{
    // Lets a caller cut the outputs into equal blocks: blocks of 4 over 10 outputs ask for 8 to 12
    // at the end and get 8 to 10.
    endOutput = std::min(endOutput, outputs);
    if (samples == 0 || firstOutput >= endOutput)
        return;
    const unsigned count = endOutput - firstOutput;
    float *columns = output + firstOutput;
    const float *rowBias = bias ? bias + firstOutput : nullptr;
    // An empty sum leaves just the bias, and BLAS would refuse a leading dimension of 0.
    if (inputs == 0) {
        for (unsigned s = 0; s < samples; ++s)
            for (unsigned o = 0; o < count; ++o)
                columns[size_t(s) * outputs + o] = rowBias ? rowBias[o] : 0.0f;
        return;
    }
    useBlas();
    // Each sample's row starts as the bias, to which the product is added with beta 1; without
    // one, beta 0 overwrites the row.
    if (rowBias)
        for (unsigned s = 0; s < samples; ++s)
            std::copy(rowBias, rowBias + count, columns + size_t(s) * outputs);
    // output (samples x outputs) = input (samples x inputs) · weightsᵀ, + bias.
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, int(samples), int(count), int(inputs), 1.0f, input,
                int(inputs), weights + size_t(firstOutput) * inputs, int(inputs), rowBias ? 1.0f : 0.0f, columns,
                int(outputs));
}

// Fills the columns [firstInput, endInput) of every sample's row and overwrites them, unlike
// convolution2d_input_gradient, which adds. Stepping through weights by inputs from weights +
// firstInput picks the same columns out of each output's weights.
void fullconnect_input_gradient_columns(const float *weights, const float *outputDiff, float *inputDiff,
                                        unsigned samples, unsigned inputs, unsigned outputs, unsigned firstInput,
                                        unsigned endInput)
{
    endInput = std::min(endInput, inputs);
    if (samples == 0 || firstInput >= endInput)
        return;
    const unsigned count = endInput - firstInput;
    float *columns = inputDiff + firstInput;
    // No output means a zero gradient; it is written out because callers count on the range being
    // overwritten.
    if (outputs == 0) {
        for (unsigned s = 0; s < samples; ++s)
            std::fill_n(columns + size_t(s) * inputs, count, 0.0f);
        return;
    }
    useBlas();
    // inputDiff (samples x inputs) = outputDiff (samples x outputs) · weights (outputs x inputs).
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, int(samples), int(count), int(outputs), 1.0f, outputDiff,
                int(outputs), weights + firstInput, int(inputs), 0.0f, columns, int(inputs));
}

// Overwrites the weight rows of the given outputs with the mean over the samples, where the
// convolution's kernel gradient is a plain running sum. For one weight, inputs 1 and 3 with output
// gradients of 0.5 each give (0.5 + 1.5) / 2 = 1.
void fullconnect_weight_gradient_mean(const float *input, const float *outputDiff, float *weightDiff,
                                      unsigned samples, unsigned inputs, unsigned outputs, unsigned firstOutput,
                                      unsigned endOutput)
{
    endOutput = std::min(endOutput, outputs);
    if (inputs == 0 || firstOutput >= endOutput)
        return;
    // A block of outputs owns a contiguous stretch of whole rows, so disjoint ranges never write
    // the same weight.
    float *rows = weightDiff + size_t(firstOutput) * inputs;
    const unsigned count = endOutput - firstOutput;
    // Handled apart because the scale below divides by samples.
    if (samples == 0) {
        std::fill_n(rows, size_t(inputs) * count, 0.0f);
        return;
    }
    useBlas();
    // Each weight's sum runs over the samples in order, whichever rows a call makes.
    cblas_sgemm(CblasRowMajor, CblasTrans, CblasNoTrans, int(count), int(inputs), int(samples),
                1.0f / float(samples), outputDiff + firstOutput, int(outputs), input, int(inputs), 0.0f, rows,
                int(inputs));
}

void relu_forward(const float *source, float *destination, unsigned count)
{
    unsigned i = 0;
#if defined(__SSE2__)
    // maxps gives its second operand for -0 and NaN as the comparison below does.
    const __m128 zero = _mm_setzero_ps();
    // Groups of four with unaligned loads and stores, so the arrays need no special alignment; the
    // loop after it takes the up to three values left over.
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(destination + i, _mm_max_ps(_mm_loadu_ps(source + i), zero));
#endif
    for (; i < count; ++i)
        destination[i] = source[i] > 0.0f ? source[i] : 0.0f;
}

// A value of 0 takes the slope 0.01, as negative ones do. Only the sign counts, so the input and
// the output of relu_forward give the same result.
void relu_derivative(const float *values, float *destination, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        destination[i] = values[i] > 0.0f ? 1.0f : 0.01f;
}

// Gives relu_derivative times gradient in a single pass, without a buffer for the derivative.
void relu_gradient(const float *values, const float *gradient, float *destination, unsigned count)
{
    unsigned i = 0;
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), slope = _mm_set1_ps(0.01f);
    for (; i + 4 <= count; i += 4) {
        // The comparison yields all-ones or all-zeros lanes, which pick 1 or 0.01 without a
        // branch. NaN compares false and gets 0.01, as in the scalar loop.
        const __m128 positive = _mm_cmpgt_ps(_mm_loadu_ps(values + i), zero);
        const __m128 derivative = _mm_or_ps(_mm_and_ps(positive, one), _mm_andnot_ps(positive, slope));
        _mm_storeu_ps(destination + i, _mm_mul_ps(derivative, _mm_loadu_ps(gradient + i)));
    }
#endif
    for (; i < count; ++i)
        destination[i] = (values[i] > 0.0f ? 1.0f : 0.01f) * gradient[i];
}

void sigmoid_forward(const float *source, float *destination, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        // The exponential is taken in double and rounded to float before the quotient; a float
        // exponential could change the last bits of results. A source of 0 gives e = 1 and an
        // output of 0.5.
        const float e = static_cast<float>(std::exp(static_cast<double>(-source[i])));
        destination[i] = 1.0f / (e + 1.0f);
    }
}

// Expects the outputs of sigmoid_forward, not its inputs: an output of 0.5 gives 0.25.
void sigmoid_derivative(const float *values, float *destination, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        destination[i] = (1.0f - values[i]) * values[i];
}

void tanh_forward(const float *source, float *destination, unsigned count)
{
    // std::tanh rather than the quotient of two exponentials, which gives NaN
    // once they overflow the float range (beyond about +-88).
    for (unsigned i = 0; i < count; ++i)
        destination[i] = std::tanh(source[i]);
}

// Also works from outputs, those of tanh_forward: 0 gives 1 and 0.5 gives 0.75.
void tanh_derivative(const float *values, float *destination, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        destination[i] = 1.0f - values[i] * values[i];
}

void multiply_in_place(float *a, const float *b, unsigned count)
{
    // Array maps make this an element-wise product, not a matrix one, done directly in the
    // caller's memory.
    Row(a, count) *= ConstRow(b, count);
}

// c may be the same array as a or b, since each element depends only on its own index, but must
// not overlap them at an offset.
void multiply_into(const float *a, const float *b, float *c, unsigned count)
{
    Row(c, count) = ConstRow(a, count) * ConstRow(b, count);
}

// Spreads the values over eight running sums, which a compiler can keep in vector registers; it
// may not reorder a single float sum by itself. For 10 values, sums[0] takes values 0 and 8 and
// sums[1] takes 1 and 9. A count of 0 gives 0.
float plane_sum(const float *values, size_t count)
{
    float sums[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        for (int lane = 0; lane < 8; ++lane)
            sums[lane] += values[i + lane];
    // At most seven values remain, so lane stays inside sums.
    for (int lane = 0; i < count; ++i, ++lane)
        sums[lane] += values[i];
    // Float addition depends on its order, so another grouping could change the last bits of the
    // result.
    return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
}

// A divisor of 0 raises no error but leaves infinities or NaN in values, so the caller has to rule
// it out.
void divide_by_scalar(float *values, float divisor, unsigned count)
{
    Row(values, count) /= divisor;
}

} // namespace EasyCNN
