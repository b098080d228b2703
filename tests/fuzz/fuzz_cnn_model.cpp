// A network model file on any bytes: it loads as a complete, consistent network
// or is refused; a loaded network of small input size runs one batch through.
#include "identification/cnn/DataBucket.h"
#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ThreadPool.h"
#include "FuzzSupport.h"
#include "identification/cnn/NetWork.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Quiet: every refused model logs its cause, which over millions of inputs fills
    // the disk with the log. Only the network's own checks stop a run.
    static const bool quiet = [] {
        EasyCNN::setLogLevel(EasyCNN::Fatal + 1);
        EasyCNN::setLogSink([](EasyCNN::LogLevel, const std::string &) {});
        EasyCNN::set_thread_num(1);
        return true;
    }();
    (void)quiet;
    const std::string path = fuzzFile("input.modelx", data, size);
    EasyCNN::NetWork network;
    if (!network.loadModel(path))
        return 0;
    FUZZ_CHECK(!network.getLayers().empty());
    const EasyCNN::DataSize in = network.getLayers().front()->getInputSize();
    if (in.sampleSize() == 0 || in.sampleSize() > 4096)
        return 0;
    auto input = std::make_shared<EasyCNN::DataBucket>(1, in.channels, in.width, in.height);
    input->fillData(0.5f);
    // A network that cannot run the batch says so by a failed check, as its callers expect.
    try {
        const auto output = network.testBatch(input);
        FUZZ_CHECK(output != nullptr);
    } catch (const EasyCNN::CheckFailure &) {
    }
    return 0;
}
