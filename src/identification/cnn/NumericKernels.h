#pragma once

// The array routines the layers run on one slice of samples: raw float arrays
// already offset to the slice's first sample, counts, no allocation, no state.
// Images hold (s, c, y, x) at ((s * Nc + c) * H + y) * W + x; kernels hold
// (k, c, ky, kx) at ((k * Nc + c) * kH + ky) * kW + kx; fully connected weights
// hold (o, i) at o * n + i.

#include <cstddef>

namespace EasyCNN {

// Cross-correlation dispatched by padding type: 0 valid, 1 same, anything else writes nothing.
void convolution2d(const float *input, const float *kernels, const float *bias, float *output,
                   unsigned samples, unsigned channels, unsigned width, unsigned height,
                   unsigned kernelCount, unsigned kernelWidth, unsigned kernelHeight,
                   unsigned strideX, unsigned strideY, unsigned outputWidth, unsigned outputHeight,
                   int paddingType);
// out(s,k,oy,ox) = sum over c, ky, kx of in(s,c,oy*strideY+ky,ox*strideX+kx) * kernel(k,c,ky,kx), + bias[k].
void convolution2d_valid(const float *input, const float *kernels, const float *bias, float *output,
                         unsigned samples, unsigned channels, unsigned width, unsigned height,
                         unsigned kernelCount, unsigned kernelWidth, unsigned kernelHeight,
                         unsigned strideX, unsigned strideY, unsigned outputWidth, unsigned outputHeight);
// The window centred on (oy, ox): in(s,c,oy-kH/2+ky,ox-kW/2+kx), terms outside the input
// left out; the output is as large as the input and the strides are not used.
void convolution2d_same(const float *input, const float *kernels, const float *bias, float *output,
                        unsigned samples, unsigned channels, unsigned width, unsigned height,
                        unsigned kernelCount, unsigned kernelWidth, unsigned kernelHeight,
                        unsigned strideX, unsigned strideY, unsigned outputWidth, unsigned outputHeight);
// The input gradient of convolution2d: inputDiff(s,c,iy,ix) += kernel(k,c,ky,kx) * outputDiff(s,k,y,x)
// over the pairs the forward pass formed (inputDiff is accumulated, not cleared).
void convolution2d_input_gradient(const float *kernels, const float *outputDiff, float *inputDiff,
                                  unsigned samples, unsigned channels, unsigned width, unsigned height,
                                  unsigned kernelCount, unsigned kernelWidth, unsigned kernelHeight,
                                  unsigned strideX, unsigned strideY, unsigned outputWidth,
                                  unsigned outputHeight, int paddingType);
// The kernel gradient summed over the samples: kernelDiff(k,c,ky,kx) += in(s,c,iy,ix) * outputDiff(s,k,y,x).
void convolution2d_kernel_gradient(const float *input, const float *outputDiff, float *kernelDiff,
                                   unsigned samples, unsigned channels, unsigned width, unsigned height,
                                   unsigned kernelCount, unsigned kernelWidth, unsigned kernelHeight,
                                   unsigned strideX, unsigned strideY, unsigned outputWidth,
                                   unsigned outputHeight, int paddingType);
// out[s*m+o] = sum over i < n of in[s*n+i] * weight[o*n+i], + bias[o].
void fullconnect_product(const float *input, const float *weights, const float *bias, float *output,
                         unsigned samples, unsigned inputs, unsigned outputs);
// fullconnect_product for the outputs firstOutput <= o < endOutput of the m outputs only.
void fullconnect_product_outputs(const float *input, const float *weights, const float *bias, float *output,
                                 unsigned samples, unsigned inputs, unsigned outputs, unsigned firstOutput,
                                 unsigned endOutput);
// inputDiff[s*n+j] = sum over o of weight[o*n+j] * outputDiff[s*m+o] (written, not accumulated)
// for the inputs firstInput <= j < endInput of the n inputs.
void fullconnect_input_gradient_columns(const float *weights, const float *outputDiff, float *inputDiff,
                                        unsigned samples, unsigned inputs, unsigned outputs, unsigned firstInput,
                                        unsigned endInput);
// weightDiff[o*n+j] = (sum over s of input[s*n+j] * outputDiff[s*m+o]) / samples (written, not
// accumulated) for the outputs firstOutput <= o < endOutput of the m outputs.
void fullconnect_weight_gradient_mean(const float *input, const float *outputDiff, float *weightDiff,
                                      unsigned samples, unsigned inputs, unsigned outputs, unsigned firstOutput,
                                      unsigned endOutput);

// x when x > 0, else 0; derivative from the output: 1 where it is > 0, else 0.01.
void relu_forward(const float *source, float *destination, unsigned count);
void relu_derivative(const float *values, float *destination, unsigned count);
// destination[i] = relu_derivative(values[i]) * gradient[i], in one pass.
void relu_gradient(const float *values, const float *gradient, float *destination, unsigned count);
// 1 / (1 + e), e = exp(-x) in double rounded to float; derivative (1 - v) * v.
void sigmoid_forward(const float *source, float *destination, unsigned count);
void sigmoid_derivative(const float *values, float *destination, unsigned count);
// Hyperbolic tangent in float (saturates to +-1); derivative 1 - v * v.
void tanh_forward(const float *source, float *destination, unsigned count);
void tanh_derivative(const float *values, float *destination, unsigned count);
// a[i] = b[i] * a[i]
void multiply_in_place(float *a, const float *b, unsigned count);
// c[i] = a[i] * b[i]
void multiply_into(const float *a, const float *b, float *c, unsigned count);
// The sum of count values, in eight running sums (value i in sum i mod 8) added pairwise at
// the end: the order is fixed by count alone, and the eight sums run side by side.
float plane_sum(const float *values, size_t count);
// values[i] = values[i] / divisor
void divide_by_scalar(float *values, float divisor, unsigned count);

} // namespace EasyCNN
