// The network library's hot paths: convolutions, the fully connected product,
// the worker dispatch, and (as they arrive) the layers and the whole network.
#include "ActivationLayer.h"
#include "NumericKernels.h"
#include "PoolingLayer.h"
#include "SoftmaxLayer.h"
#include "ThreadPool.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace EasyCNN;

namespace {

std::vector<float> benchValues(size_t count, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> values(count);
    for (float &v : values)
        v = uniform(engine);
    return values;
}

// One of the classifier's two convolutions: channels x width x height in, kernels out, 3 x 3, same padding.
struct ConvShape
{
    unsigned channels, width, height, kernels;
};
const ConvShape layer2{1, 1801, 4, 6};
const ConvShape layer5{6, 901, 2, 12};

void runConvolution(benchmark::State &state, const ConvShape &shape, unsigned batch)
{
    const auto input = benchValues(size_t(batch) * shape.channels * shape.width * shape.height, 1);
    const auto kernels = benchValues(size_t(shape.kernels) * shape.channels * 9, 2);
    const auto bias = benchValues(shape.kernels, 3);
    std::vector<float> output(size_t(batch) * shape.kernels * shape.width * shape.height);
    for (auto _ : state) {
        convolution2d_same(input.data(), kernels.data(), bias.data(), output.data(), batch, shape.channels,
                           shape.width, shape.height, shape.kernels, 3, 3, 1, 1, shape.width, shape.height);
        benchmark::ClobberMemory();
    }
    const double macs = double(batch) * shape.kernels * shape.channels * 9 * shape.width * shape.height;
    state.counters["GMAC/s"] = benchmark::Counter(macs * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Convolution2dSameLayer2(benchmark::State &state) { runConvolution(state, layer2, 8); }
void BM_Convolution2dSameLayer5(benchmark::State &state) { runConvolution(state, layer5, 8); }

void BM_FullconnectProduct(benchmark::State &state)
{
    const unsigned batch = 8, inputs = 5412, outputs = 128;
    const auto input = benchValues(size_t(batch) * inputs, 4);
    const auto weights = benchValues(size_t(inputs) * outputs, 5);
    const auto bias = benchValues(outputs, 6);
    std::vector<float> output(size_t(batch) * outputs);
    for (auto _ : state) {
        fullconnect_product(input.data(), weights.data(), bias.data(), output.data(), batch, inputs, outputs);
        benchmark::ClobberMemory();
    }
    state.counters["GMAC/s"] = benchmark::Counter(double(batch) * inputs * outputs * 1e-9,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DispatchEmpty(benchmark::State &state)
{
    set_thread_num(4);
    for (auto _ : state)
        dispatch_worker([](unsigned, unsigned) {}, 8);
}

// The 12-kernel convolution of a batch of 8 sliced over the pool's workers.
void BM_Convolution2dDispatched(benchmark::State &state)
{
    set_thread_num(unsigned(state.range(0)));
    const ConvShape &s = layer5;
    const unsigned batch = 8;
    const size_t inSample = size_t(s.channels) * s.width * s.height, outSample = size_t(s.kernels) * s.width * s.height;
    const auto input = benchValues(batch * inSample, 1);
    const auto kernels = benchValues(size_t(s.kernels) * s.channels * 9, 2);
    const auto bias = benchValues(s.kernels, 3);
    std::vector<float> output(batch * outSample);
    for (auto _ : state) {
        dispatch_worker(
            [&](unsigned start, unsigned end) {
                convolution2d_same(input.data() + start * inSample, kernels.data(), bias.data(),
                                   output.data() + start * outSample, end - start, s.channels, s.width, s.height,
                                   s.kernels, 3, 3, 1, 1, s.width, s.height);
            },
            batch);
        benchmark::ClobberMemory();
    }
    const double macs = double(batch) * s.kernels * s.channels * 9 * s.width * s.height;
    state.counters["GMAC/s"] = benchmark::Counter(macs * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
    set_thread_num(4);
}

// ---- parameter-free layers ----

std::shared_ptr<DataBucket> benchBucket(const DataSize &size, unsigned seed, float low = -1.0f)
{
    auto bucket = std::make_shared<DataBucket>(size);
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> uniform(low, 1.0f);
    for (size_t i = 0; i < size.totalSize(); ++i)
        bucket->values()[i] = uniform(engine);
    return bucket;
}

void runPooling(benchmark::State &state, uint32_t channels, uint32_t width, uint32_t height)
{
    const DataSize in(8, channels, width, height);
    PoolingLayer layer;
    layer.setParamaters(MaxPooling, 1, channels, 2, 2, 2, 2, Same);
    layer.setInputSize(in);
    layer.solveInnerParams();
    auto prev = benchBucket(in, 7, 0.0f);
    auto next = std::make_shared<DataBucket>(layer.getOutputSize());
    BucketPtr prevDiff = std::make_shared<DataBucket>(in);
    BucketPtr nextDiff = benchBucket(layer.getOutputSize(), 8);
    for (auto _ : state) {
        layer.forward(prev, next);
        layer.backward(prev, next, prevDiff, nextDiff);
        benchmark::ClobberMemory();
    }
}
void BM_PoolingLayer2(benchmark::State &state) { runPooling(state, 6, 1801, 4); }
void BM_PoolingLayer5(benchmark::State &state) { runPooling(state, 12, 901, 2); }

void BM_SoftmaxBackward(benchmark::State &state)
{
    const DataSize size(8, 4525, 1, 1);
    SoftmaxLayer layer;
    layer.setInputSize(size);
    layer.solveInnerParams();
    auto prev = benchBucket(size, 9);
    auto next = std::make_shared<DataBucket>(size);
    layer.forward(prev, next);
    BucketPtr prevDiff = std::make_shared<DataBucket>(size), nextDiff = benchBucket(size, 10);
    for (auto _ : state) {
        layer.backward(prev, next, prevDiff, nextDiff);
        benchmark::ClobberMemory();
    }
}

void BM_ReluForwardBackward(benchmark::State &state)
{
    set_thread_num(4);
    const DataSize size(8, 6, 1801, 4);
    ReluLayer layer;
    layer.setInputSize(size);
    layer.solveInnerParams();
    auto prev = benchBucket(size, 11);
    auto next = std::make_shared<DataBucket>(size);
    BucketPtr prevDiff = std::make_shared<DataBucket>(size), nextDiff = benchBucket(size, 12);
    for (auto _ : state) {
        layer.forward(prev, next);
        layer.backward(prev, next, prevDiff, nextDiff);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_Convolution2dSameLayer2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convolution2dSameLayer5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullconnectProduct)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchEmpty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convolution2dDispatched)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PoolingLayer2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolingLayer5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftmaxBackward)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReluForwardBackward)->Unit(benchmark::kMicrosecond)->UseRealTime();
