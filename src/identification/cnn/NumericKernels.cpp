#include "NumericKernels.h"

#include <Eigen/Core>

#include <algorithm>
#include <cmath>

namespace EasyCNN {

namespace {

using Row = Eigen::Map<Eigen::ArrayXf>;
using ConstRow = Eigen::Map<const Eigen::ArrayXf>;
using StridedRow = Eigen::Map<Eigen::ArrayXf, 0, Eigen::InnerStride<>>;
using ConstStridedRow = Eigen::Map<const Eigen::ArrayXf, 0, Eigen::InnerStride<>>;

// The geometry both padding forms share: which input row a kernel tap of an
// output row reads, and which output columns meet input columns (the input
// columns start at inputColumn and step by inputStep).
struct Geometry
{
    unsigned width, height, kernelWidth, kernelHeight, strideX, strideY, outputWidth, outputHeight;
    int paddingType;

    // False when the tap's input row lies outside the input or no column meets it.
    bool span(unsigned y, unsigned ky, unsigned kx, unsigned &inputRow, unsigned &first, unsigned &last,
              unsigned &inputColumn, unsigned &inputStep) const
    {
        if (paddingType == 0) {
            inputRow = y * strideY + ky;
            first = 0;
            last = outputWidth;
            inputColumn = kx;
            inputStep = strideX;
            return inputRow < height && outputWidth > 0;
        }
        const long row = long(y) - long(kernelHeight / 2) + long(ky);
        if (row < 0 || row >= long(height))
            return false;
        inputRow = unsigned(row);
        const long shift = long(kx) - long(kernelWidth / 2); // input column = output column + shift
        const long begin = std::max<long>(0, -shift);
        const long end = std::min<long>(long(outputWidth), long(width) - shift);
        if (end <= begin)
            return false;
        first = unsigned(begin);
        last = unsigned(end);
        inputColumn = unsigned(begin + shift);
        inputStep = 1;
        return true;
    }
};

// target[0..len) += weight * source[0..len) with either side possibly strided.
inline void axpy(float *target, unsigned targetStep, const float *source, unsigned sourceStep, unsigned length,
                 float weight)
{
    if (targetStep == 1 && sourceStep == 1)
        Row(target, length) += weight * ConstRow(source, length);
    else if (targetStep == 1)
        Row(target, length) += weight * ConstStridedRow(source, length, Eigen::InnerStride<>(sourceStep));
    else
        StridedRow(target, length, Eigen::InnerStride<>(targetStep)) += weight * ConstRow(source, length);
}

inline float dot(const float *a, unsigned aStep, const float *b, unsigned length)
{
    if (aStep == 1)
        return (ConstRow(a, length) * ConstRow(b, length)).sum();
    return (ConstStridedRow(a, length, Eigen::InnerStride<>(aStep)) * ConstRow(b, length)).sum();
}

void convolve(const float *input, const float *kernels, const float *bias, float *output, unsigned samples,
              unsigned channels, const Geometry &g, unsigned kernelCount)
{
    const size_t inPlane = size_t(g.width) * g.height;
    const size_t outPlane = size_t(g.outputWidth) * g.outputHeight;
    const size_t kernelPlane = size_t(g.kernelWidth) * g.kernelHeight;
    for (unsigned s = 0; s < samples; ++s) {
        const float *sampleIn = input + size_t(s) * channels * inPlane;
        for (unsigned k = 0; k < kernelCount; ++k) {
            float *plane = output + (size_t(s) * kernelCount + k) * outPlane;
            std::fill_n(plane, outPlane, 0.0f);
            // Each tap adds its weight times a whole shifted input row to an output
            // row, so every element still sums over c, ky, kx in that order.
            for (unsigned c = 0; c < channels; ++c) {
                const float *kernel = kernels + (size_t(k) * channels + c) * kernelPlane;
                const float *channelIn = sampleIn + size_t(c) * inPlane;
                for (unsigned ky = 0; ky < g.kernelHeight; ++ky) {
                    for (unsigned kx = 0; kx < g.kernelWidth; ++kx) {
                        const float weight = kernel[ky * g.kernelWidth + kx];
                        for (unsigned y = 0; y < g.outputHeight; ++y) {
                            unsigned row, first, last, column, step;
                            if (!g.span(y, ky, kx, row, first, last, column, step))
                                continue;
                            axpy(plane + size_t(y) * g.outputWidth + first, 1,
                                 channelIn + size_t(row) * g.width + column, step, last - first, weight);
                        }
                    }
                }
            }
            if (bias)
                Row(plane, Eigen::Index(outPlane)) += bias[k];
        }
    }
}

Geometry makeGeometry(unsigned width, unsigned height, unsigned kernelWidth, unsigned kernelHeight, unsigned strideX,
                      unsigned strideY, unsigned outputWidth, unsigned outputHeight, int paddingType)
{
    return Geometry{width, height, kernelWidth, kernelHeight, strideX, strideY, outputWidth, outputHeight, paddingType};
}

} // namespace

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

void convolution2d_valid(const float *input, const float *kernels, const float *bias, float *output,
                         unsigned samples, unsigned channels, unsigned width, unsigned height, unsigned kernelCount,
                         unsigned kernelWidth, unsigned kernelHeight, unsigned strideX, unsigned strideY,
                         unsigned outputWidth, unsigned outputHeight)
{
    convolve(input, kernels, bias, output, samples, channels,
             makeGeometry(width, height, kernelWidth, kernelHeight, strideX, strideY, outputWidth, outputHeight, 0),
             kernelCount);
}

void convolution2d_same(const float *input, const float *kernels, const float *bias, float *output,
                        unsigned samples, unsigned channels, unsigned width, unsigned height, unsigned kernelCount,
                        unsigned kernelWidth, unsigned kernelHeight, unsigned strideX, unsigned strideY,
                        unsigned outputWidth, unsigned outputHeight)
{
    convolve(input, kernels, bias, output, samples, channels,
             makeGeometry(width, height, kernelWidth, kernelHeight, strideX, strideY, outputWidth, outputHeight, 1),
             kernelCount);
}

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
    const size_t kernelPlane = size_t(kernelWidth) * kernelHeight;
    for (unsigned s = 0; s < samples; ++s) {
        float *sampleDiff = inputDiff + size_t(s) * channels * inPlane;
        for (unsigned k = 0; k < kernelCount; ++k) {
            const float *plane = outputDiff + (size_t(s) * kernelCount + k) * outPlane;
            for (unsigned c = 0; c < channels; ++c) {
                const float *kernel = kernels + (size_t(k) * channels + c) * kernelPlane;
                float *channelDiff = sampleDiff + size_t(c) * inPlane;
                for (unsigned ky = 0; ky < kernelHeight; ++ky) {
                    for (unsigned kx = 0; kx < kernelWidth; ++kx) {
                        const float weight = kernel[ky * kernelWidth + kx];
                        for (unsigned y = 0; y < outputHeight; ++y) {
                            unsigned row, first, last, column, step;
                            if (!g.span(y, ky, kx, row, first, last, column, step))
                                continue;
                            axpy(channelDiff + size_t(row) * width + column, step,
                                 plane + size_t(y) * outputWidth + first, 1, last - first, weight);
                        }
                    }
                }
            }
        }
    }
}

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
    const size_t kernelPlane = size_t(kernelWidth) * kernelHeight;
    for (unsigned s = 0; s < samples; ++s) {
        const float *sampleIn = input + size_t(s) * channels * inPlane;
        for (unsigned k = 0; k < kernelCount; ++k) {
            const float *plane = outputDiff + (size_t(s) * kernelCount + k) * outPlane;
            for (unsigned c = 0; c < channels; ++c) {
                float *kernel = kernelDiff + (size_t(k) * channels + c) * kernelPlane;
                const float *channelIn = sampleIn + size_t(c) * inPlane;
                for (unsigned ky = 0; ky < kernelHeight; ++ky) {
                    for (unsigned kx = 0; kx < kernelWidth; ++kx) {
                        float sum = 0.0f;
                        for (unsigned y = 0; y < outputHeight; ++y) {
                            unsigned row, first, last, column, step;
                            if (!g.span(y, ky, kx, row, first, last, column, step))
                                continue;
                            sum += dot(channelIn + size_t(row) * width + column, step,
                                       plane + size_t(y) * outputWidth + first, last - first);
                        }
                        kernel[ky * kernelWidth + kx] += sum;
                    }
                }
            }
        }
    }
}

namespace {
using ConstSamples = Eigen::Map<const Eigen::MatrixXf>; // one column per sample
using Samples = Eigen::Map<Eigen::MatrixXf>;
using ConstWeights = Eigen::Map<const Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>;
using Weights = Eigen::Map<Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>;
} // namespace

void fullconnect_product(const float *input, const float *weights, const float *bias, float *output,
                         unsigned samples, unsigned inputs, unsigned outputs)
{
    if (samples == 0 || outputs == 0)
        return;
    Samples result(output, outputs, samples);
    result.noalias() = ConstWeights(weights, outputs, inputs) * ConstSamples(input, inputs, samples);
    if (bias)
        result.colwise() += Eigen::Map<const Eigen::VectorXf>(bias, outputs);
}

void fullconnect_input_gradient(const float *weights, const float *outputDiff, float *inputDiff, unsigned samples,
                                unsigned inputs, unsigned outputs)
{
    if (samples == 0 || inputs == 0)
        return;
    Samples(inputDiff, inputs, samples).noalias() +=
        ConstWeights(weights, outputs, inputs).transpose() * ConstSamples(outputDiff, outputs, samples);
}

void fullconnect_weight_gradient(const float *input, const float *outputDiff, float *weightDiff, unsigned samples,
                                 unsigned inputs, unsigned outputs)
{
    if (samples == 0 || inputs == 0 || outputs == 0)
        return;
    Weights(weightDiff, outputs, inputs).noalias() +=
        ConstSamples(outputDiff, outputs, samples) * ConstSamples(input, inputs, samples).transpose();
}

void relu_forward(const float *source, float *destination, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        destination[i] = source[i] > 0.0f ? source[i] : 0.0f;
}

void relu_derivative(const float *values, float *destination, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        destination[i] = values[i] > 0.0f ? 1.0f : 0.01f;
}

void sigmoid_forward(const float *source, float *destination, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        const float e = static_cast<float>(std::exp(static_cast<double>(-source[i])));
        destination[i] = 1.0f / (e + 1.0f);
    }
}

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

void tanh_derivative(const float *values, float *destination, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        destination[i] = 1.0f - values[i] * values[i];
}

void multiply_in_place(float *a, const float *b, unsigned count)
{
    Row(a, count) *= ConstRow(b, count);
}

void multiply_into(const float *a, const float *b, float *c, unsigned count)
{
    Row(c, count) = ConstRow(a, count) * ConstRow(b, count);
}

void divide_by_scalar(float *values, float divisor, unsigned count)
{
    Row(values, count) /= divisor;
}

} // namespace EasyCNN
