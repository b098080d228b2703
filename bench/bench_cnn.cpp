// The network library's hot paths: convolutions, the fully connected product,
// the worker dispatch, and (as they arrive) the layers and the whole network.
#include "identification/cnn/ActivationLayer.h"
#include "identification/cnn/ConvolutionLayer.h"
#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/FullconnectLayer.h"
#include "identification/cnn/InputLayer.h"
#include "identification/cnn/NetWork.h"
#include "identification/cnn/NumericKernels.h"
#include "identification/cnn/PoolingLayer.h"
#include "identification/cnn/SoftmaxLayer.h"
#include "identification/cnn/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <memory>
#include <random>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

using namespace EasyCNN;

namespace {

// Times a neural network library at several depths: bare numeric kernels, the worker dispatch,
// single layers, and a complete classifier that is run, trained, saved and loaded. Inputs are
// pseudo-random from fixed seeds, so runs repeat on the same data. A layer timed on its own is set
// up in a fixed order: parameters if it has them, input size, solveInnerParams, and only then
// getOutputSize to size its buffers. The worker count is shared by the whole process, so
// benchmarks that depend on it set it first. The last part sends synthetic spectra through the
// trainer to time an epoch and a classification.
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
// The second shape follows from the first: 2 x 2 pooling with stride 2 rounds 1801 x 4 up to 901 x
// 2, and the 6 kernels become 6 channels. A change to layer2 has to be carried into layer5 by
// hand.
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
    // Counts nine products per output value and input channel, borders included: for layer2 at
    // batch 8 that is 8 * 6 * 1 * 9 * 1801 * 4 = 3,112,128. The rate counter multiplies this by
    // the iterations and divides by the time.
    const double macs = double(batch) * shape.kernels * shape.channels * 9 * shape.width * shape.height;
    state.counters["GMAC/s"] = benchmark::Counter(macs * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Convolution2dSameLayer2(benchmark::State &state) { runConvolution(state, layer2, 8); }
void BM_Convolution2dSameLayer5(benchmark::State &state) { runConvolution(state, layer5, 8); }

void BM_FullconnectProduct(benchmark::State &state)
{
    // 5412 is what the second pooling leaves in the classifier, 12 channels of 451 x 1, so this is
    // the size of its first fully connected layer.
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
                // start and end count samples, end excluded, so both pointers move by whole
                // samples: start = 2 skips 2 * 10,812 input and 2 * 21,624 output floats. Disjoint
                // slices therefore write to separate parts of output, while kernels and bias are
                // shared for reading.
                convolution2d_same(input.data() + start * inSample, kernels.data(), bias.data(),
                                   output.data() + start * outSample, end - start, s.channels, s.width, s.height,
                                   s.kernels, 3, 3, 1, 1, s.width, s.height);
            },
            batch);
        benchmark::ClobberMemory();
    }
    const double macs = double(batch) * s.kernels * s.channels * 9 * s.width * s.height;
    state.counters["GMAC/s"] = benchmark::Counter(macs * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
    // The worker count outlives this function, so it is put back to 4 for benchmarks that follow
    // without setting it, such as the pooling ones.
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
    // Values from 0 to 1, because pooling follows a ReLU in the classifier and meets no negative
    // input there. In the timed loop forward has to come first, as backward is given its output.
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
    // Forward runs once, untimed, to put real probabilities into next, which backward is given
    // together with the incoming gradient.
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

// ---- convolution layers and the whole classifier ----

// Convolution layer 2 (1 x 1801 x 4 -> 6) or 5 (6 x 901 x 2 -> 12) of the classifier; args: batch, workers.
void runConvolutionLayer(benchmark::State &state, const ConvShape &shape, bool backward)
{
    const uint32_t batch = uint32_t(state.range(0));
    set_thread_num(unsigned(state.range(1)));
    const DataSize in(batch, shape.channels, shape.width, shape.height);
    ConvolutionLayer layer;
    // The kernel shape is kernels x input channels x 3 x 3, so its second number must equal the
    // channels of the input size set next; for layer5 that is 12 x 6 x 3 x 3 on a 6-channel input.
    layer.setParamaters(DataSize(shape.kernels, shape.channels, 3, 3), 1, 1, true, Same);
    layer.setInputSize(in);
    layer.solveInnerParams();
    auto prev = benchBucket(in, 13);
    auto next = std::make_shared<DataBucket>(layer.getOutputSize());
    BucketPtr prevDiff = std::make_shared<DataBucket>(in), nextDiff = benchBucket(layer.getOutputSize(), 14);
    layer.forward(prev, next);
    for (auto _ : state) {
        if (backward)
            layer.backward(prev, next, prevDiff, nextDiff);
        else
            layer.forward(prev, next);
        benchmark::ClobberMemory();
    }
    set_thread_num(4);
}
void BM_ConvolutionLayer2Forward(benchmark::State &state) { runConvolutionLayer(state, layer2, false); }
void BM_ConvolutionLayer2Backward(benchmark::State &state) { runConvolutionLayer(state, layer2, true); }
void BM_ConvolutionLayer5Forward(benchmark::State &state) { runConvolutionLayer(state, layer5, false); }
void BM_ConvolutionLayer5Backward(benchmark::State &state) { runConvolutionLayer(state, layer5, true); }

// Stacks two rounds of convolution, ReLU and max pooling, then two fully connected layers and a
// softmax. The data shrinks from 1 x 1801 x 4 to 6 x 901 x 2 and 12 x 451 x 1, then to 128 and
// finally classes values. The input size is given before the layers are added, and their order
// here is the order of the network.
void buildBenchClassifier(NetWork &net, uint32_t batch, uint32_t classes)
{
    net.setInputSize(batch, 1, 1801, 4);
    net.addayer(std::make_shared<InputLayer>());
    for (const ConvShape &s : {layer2, layer5}) {
        auto conv = std::make_shared<ConvolutionLayer>();
        conv->setParamaters(DataSize(s.kernels, s.channels, 3, 3), 1, 1, true, Same);
        net.addayer(conv);
        net.addayer(std::make_shared<ReluLayer>());
        auto pool = std::make_shared<PoolingLayer>();
        pool->setParamaters(MaxPooling, 1, s.kernels, 2, 2, 2, 2, Same);
        net.addayer(pool);
    }
    auto fc1 = std::make_shared<FullconnectLayer>();
    fc1->setParamaters(DataSize(1, 128, 1, 1), true);
    net.addayer(fc1);
    net.addayer(std::make_shared<ReluLayer>());
    auto fc2 = std::make_shared<FullconnectLayer>();
    fc2->setParamaters(DataSize(1, classes, 1, 1), true);
    net.addayer(fc2);
    net.addayer(std::make_shared<SoftmaxLayer>());
    net.setLossFunctor(std::make_shared<CrossEntropyFunctor>());
    net.setOptimizer(std::make_shared<SGD>(0.01f));
}

// Widens the floats, which a double holds exactly, and writes them as raw doubles in the machine's
// byte order without a header, so the reader must know the count. A file that cannot be opened is
// passed over silently.
void writeDoubles(const std::string &path, const float *values, size_t count)
{
    std::vector<double> wide(values, values + count);
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(wide.data(), sizeof(double), wide.size(), f);
        std::fclose(f);
    }
}

// For the side-by-side comparison (scripts/bench-peers.sh, which names the folder in
// TARVEX_PEER_INPUTS): the model as saved, its input and labels, and what the network read
// back from that file gives on them: the class probabilities of the forward pass, or the loss
// of one training step and the weights it left (saved beside). The peer computes the same from
// the same file.
void writePeerOutputs(const NetWork &net, const char *name, int workers, const std::shared_ptr<DataBucket> &input,
                      const std::shared_ptr<DataBucket> &label, bool train)
{
    const char *folder = std::getenv("TARVEX_PEER_INPUTS");
    if (!folder || !*folder)
        return;
    // With the name cnnTrain and 4 workers the files are cnnTrain-4.modelx, cnnTrain-4-input.bin
    // and cnnTrain-4-label.bin, and the result is ours-cnnTrain-4.bin. The worker count in the
    // name keeps the runs of one benchmark apart.
    const std::string stem = std::string(folder) + "/" + name + "-" + std::to_string(workers);
    if (!net.saveModel(stem + ".modelx"))
        return;
    writeDoubles(stem + "-input.bin", input->values(), input->getSize().totalSize());
    writeDoubles(stem + "-label.bin", label->values(), label->getSize().totalSize());
    // The results come from a second network loaded from the file, so the training step below
    // changes its weights and leaves net, which the caller goes on to time, as it was.
    NetWork read;
    if (!read.loadModel(stem + ".modelx"))
        return;
    const std::string out = std::string(folder) + "/ours-" + name + "-" + std::to_string(workers) + ".bin";
    if (train) {
        read.setLossFunctor(std::make_shared<CrossEntropyFunctor>());
        read.setOptimizer(std::make_shared<SGD>(0.01f));
        const float loss = read.trainBatch(input, label);
        writeDoubles(out, &loss, 1);
        // The weights that step left, for the peer to compare with its own step's.
        read.saveModel(stem + "-after.modelx");
    } else {
        const auto probabilities = read.testBatch(input);
        writeDoubles(out, probabilities->values(), probabilities->getSize().totalSize());
    }
}

// The classifier with 200 classes at batch 8; arg: workers.
void runClassifier(benchmark::State &state, bool train, const char *peerName = nullptr)
{
    set_thread_num(unsigned(state.range(0)));
    setLogLevel(1);
    const uint32_t batch = 8, classes = 200;
    NetWork net;
    buildBenchClassifier(net, batch, classes);
    auto input = benchBucket(DataSize(batch, 1, 1801, 4), 15, 0.0f);
    auto label = std::make_shared<DataBucket>(batch, classes, 1, 1);
    label->fillData(0.0f);
    // One-hot labels: sample n belongs to class n * 17, so sample 7 sets index 7 * 200 + 119 =
    // 1519. The class must stay below classes, which holds for up to 12 samples at 200 classes.
    for (uint32_t n = 0; n < batch; ++n)
        label->values()[n * classes + n * 17] = 1.0f;
    // Has to come before the timed loop, since training there changes the weights of net; the
    // saved model then holds the starting ones.
    if (peerName)
        writePeerOutputs(net, peerName, int(state.range(0)), input, label, train);
    for (auto _ : state) {
        if (train)
            benchmark::DoNotOptimize(net.trainBatch(input, label));
        else
            benchmark::DoNotOptimize(net.testBatch(input));
    }
    state.counters["samples/s"] = benchmark::Counter(double(batch), benchmark::Counter::kIsIterationInvariantRate);
    set_thread_num(4);
}
void BM_ClassifierForward(benchmark::State &state) { runClassifier(state, false); }
void BM_ClassifierTrainBatch(benchmark::State &state) { runClassifier(state, true); }
void peerClassifierForward(benchmark::State &state) { runClassifier(state, false, "cnnForward"); }
void peerClassifierTrain(benchmark::State &state) { runClassifier(state, true, "cnnTrain"); }

// Owns a temporary folder for one benchmark and removes it, with the model in it, at the end of
// the scope. rmdir removes only an empty folder, so a benchmark that leaves other files there must
// delete them before this object is destroyed, as the trainer benchmarks do with
// Raman.modelx.records.
struct ModelFolder
{
    ModelFolder()
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array; if it
        // fails, path falls back to /tmp itself.
        char pattern[] = "/tmp/tarvex-bench-model-XXXXXX";
        path = ::mkdtemp(pattern) ? std::string(pattern) : std::string("/tmp");
    }
    ~ModelFolder()
    {
        ::unlink((path + "/Raman.modelx").c_str());
        ::rmdir(path.c_str());
    }
    std::string path;
};

void BM_SaveModel(benchmark::State &state)
{
    setLogLevel(1);
    ModelFolder folder;
    NetWork net;
    buildBenchClassifier(net, 1, 200);
    for (auto _ : state)
        benchmark::DoNotOptimize(net.saveModel(folder.path + "/Raman.modelx"));
}

void BM_LoadModel(benchmark::State &state)
{
    setLogLevel(1);
    ModelFolder folder;
    {
        // The writing network lives only in this scope, so it is gone before the timing starts.
        // The loop then builds a fresh NetWork per iteration, whose construction and destruction
        // count in the time.
        NetWork net;
        buildBenchClassifier(net, 1, 200);
        net.saveModel(folder.path + "/Raman.modelx");
    }
    for (auto _ : state) {
        NetWork net;
        benchmark::DoNotOptimize(net.loadModel(folder.path + "/Raman.modelx"));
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
// Three batch sizes by two worker counts make six runs. Wall time is used because the work is
// spread over worker threads, whose CPU time the default clock of the main thread would not count.
BENCHMARK(BM_ConvolutionLayer2Forward)->ArgsProduct({{2, 5, 8}, {1, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvolutionLayer2Backward)->ArgsProduct({{2, 5, 8}, {1, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvolutionLayer5Forward)->ArgsProduct({{2, 5, 8}, {1, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvolutionLayer5Backward)->ArgsProduct({{2, 5, 8}, {1, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClassifierForward)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClassifierTrainBatch)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
// The rows of the side-by-side comparison with PyTorch (scripts/bench-peers.sh): 1 and 4 workers.
BENCHMARK(peerClassifierTrain)->Name("peers/cnnTrain")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(peerClassifierForward)->Name("peers/cnnForward")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SaveModel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- training and classification of the identification network ----

#include "identification/train/TrainTestThread.h"
#include "identification/train/TrainingRoutines.h"

#include <QByteArray>
#include <QVariantMap>

namespace {

// 200 records of 2048 points, each a few Lorentzian peaks at its own places.
QList<QVariantMap> benchLibrary()
{
    QList<QVariantMap> records;
    for (int r = 0; r < 200; ++r) {
        QVector<double> x(2048), y(2048);
        for (int i = 0; i < 2048; ++i) {
            x[i] = 200.0 + i;
            y[i] = 50.0;
            for (int p = 0; p < 3; ++p) {
                // The centres stay between 250 and 1950, inside the axis of 200 to 2247. Record 0
                // has its peaks at 250, 861 and 1472; record 50 has its first at 250 + fmod(1850,
                // 1700) = 400. Since 37 and 1700 share no factor, no two of the 200 records have
                // the same first centre.
                const double centre = 250.0 + std::fmod(r * 37.0 + p * 611.0, 1700.0);
                const double d = (x[i] - centre) / 8.0;
                y[i] += 10000.0 / (1.0 + d * d);
            }
        }
        QVariantMap record;
        record["id"] = r + 1;
        record["name"] = QString("bench-%1").arg(r);
        record["prelength"] = 2048;
        // QByteArray copies the 2048 * 8 = 16,384 bytes, so the record outlives x and y; the
        // doubles are stored raw, in the machine's byte order.
        record["prewavelength"] = QByteArray(reinterpret_cast<const char *>(x.constData()), 2048 * 8);
        record["preintensity"] = QByteArray(reinterpret_cast<const char *>(y.constData()), 2048 * 8);
        records << record;
    }
    return records;
}

// Passes the library through the trainer's own loading, then tiles and scales the rows into
// samples of 1801 x 4 x 1, the classifier's input shape. Labels are the row indices, so a row is a
// class of its own and callers can take the class count from samples.size(). They are appended to
// the caller's vector, which must therefore come in empty to stay in step with the samples.
std::vector<TrainingSample> benchSamples(TrainTestThread &trainer, std::vector<int32_t> *labels)
{
    const QList<QVariantMap> records = benchLibrary();
    trainer.setLibraryRecords(records);
    const std::vector<std::vector<double>> rows = trainer.loadTrainingData();
    std::vector<TrainingSample> samples;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::vector<double> scaled =
            TrainingData::minMaxNormalize(TrainingData::tileSpectrum(rows[i], TrainTestThread::tileCount));
        samples.push_back({1801, 4, 1, std::vector<float>(scaled.begin(), scaled.end())});
        labels->push_back(int32_t(i));
    }
    return samples;
}

// One epoch of the pure model on the 200 records (with its progress evaluations,
// the final evaluation and the save); args: batch, workers.
void BM_TrainingEpoch(benchmark::State &state)
{
    setLogLevel(3);
    ModelFolder folder;
    TrainTestThread trainer;
    trainer.modelPath = QString::fromStdString(folder.path + "/Raman.modelx");
    std::vector<int32_t> labels;
    const std::vector<TrainingSample> samples = benchSamples(trainer, &labels);
    trainer.classCount = int32_t(samples.size());
    trainer.batchSize = int32_t(state.range(0));
    trainer.testAfterBatches = 2;
    trainer.max_epoch = 1;
    set_thread_num(unsigned(state.range(1)));
    for (auto _ : state) {
        // Gives train vectors of its own, so whatever it does to them, the originals serve a
        // further iteration unchanged. The copying is part of the measured time.
        std::vector<TrainingSample> copy = samples;
        std::vector<int32_t> copyLabels = labels;
        benchmark::DoNotOptimize(trainer.train(copy, copyLabels, trainer.modelPath));
    }
    ::unlink((folder.path + "/Raman.modelx.records").c_str());
}

// classify of one spectrum with a 200-class model, the model's load included.
void BM_Classify(benchmark::State &state)
{
    setLogLevel(3);
    ModelFolder folder;
    TrainTestThread trainer;
    trainer.modelPath = QString::fromStdString(folder.path + "/Raman.modelx");
    std::vector<int32_t> labels;
    std::vector<TrainingSample> samples = benchSamples(trainer, &labels);
    trainer.classCount = int32_t(samples.size());
    // With no epochs to run, train is called for the model file it leaves at modelPath, which the
    // classification below needs; only the time of the answer matters here, not its quality.
    trainer.max_epoch = 0;
    trainer.batchSize = 8;
    trainer.train(samples, labels, trainer.modelPath);
    std::vector<double> spectrum(1801);
    for (int i = 0; i < 1801; ++i)
        spectrum[size_t(i)] = 100.0 + 5000.0 / (1.0 + (i - 600) * (i - 600) / 64.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(trainer.classify(spectrum, 200));
    ::unlink((folder.path + "/Raman.modelx.records").c_str());
}

} // namespace

// Two batch sizes by four worker counts make eight runs, and Iterations(1) holds each to a single
// epoch instead of letting the library repeat it until its minimum time is reached.
BENCHMARK(BM_TrainingEpoch)->ArgsProduct({{2, 8}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Classify)->Unit(benchmark::kMillisecond)->UseRealTime();
