// The network's model file: one line per layer, each the layer's own
// serializeToString followed by a line feed; the first line the input layer's.
#include "NetWork.h"

#include "ActivationLayer.h"
#include "BatchNormalizationLayer.h"
#include "ConvolutionLayer.h"
#include "DropoutLayer.h"
#include "EasyCnnLog.h"
#include "FullconnectLayer.h"
#include "InputLayer.h"
#include "ModelLine.h"
#include "PoolingLayer.h"
#include "SoftmaxLayer.h"

#include <cstdio>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EasyCNN {

std::shared_ptr<Layer> NetWork::createLayerByType(const std::string &type)
{
    if (type == LayerTypeName::Input)
        return std::make_shared<InputLayer>();
    if (type == LayerTypeName::Convolution)
        return std::make_shared<ConvolutionLayer>();
    if (type == LayerTypeName::Pooling)
        return std::make_shared<PoolingLayer>();
    if (type == LayerTypeName::Fullconnect)
        return std::make_shared<FullconnectLayer>();
    if (type == LayerTypeName::Softmax)
        return std::make_shared<SoftmaxLayer>();
    if (type == LayerTypeName::Sigmod)
        return std::make_shared<SigmodLayer>();
    if (type == LayerTypeName::Tanh)
        return std::make_shared<TanhLayer>();
    if (type == LayerTypeName::Relu)
        return std::make_shared<ReluLayer>();
    if (type == LayerTypeName::Dropout)
        return std::make_shared<DropoutLayer>();
    if (type == LayerTypeName::BatchNormalization)
        return std::make_shared<BatchNormalizationLayer>();
    logVerbose("layer type : %s", type.c_str());
    EASYCNN_CHECK("EasyCNN::NetWork::createLayerByType", false, "can't goto here.");
    return nullptr;
}

std::string NetWork::modelText() const
{
    std::string text;
    for (const std::shared_ptr<Layer> &layer : layers) {
        text += layer->serializeToString();
        text.push_back('\n');
    }
    return text;
}

bool NetWork::saveModel(const std::string &path) const
{
    struct stat existing{};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    // Only a regular file is replaced: never a device, pipe or folder.
    if (exists && !S_ISREG(existing.st_mode))
        return false;
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, exists ? (existing.st_mode & 07777) : 0644);
    FILE *file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    bool ok = true;
    for (const std::shared_ptr<Layer> &layer : layers) {
        std::string line = layer->serializeToString();
        line.push_back('\n');
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) {
            ok = false;
            break;
        }
    }
    ok = ok && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    ok = (std::fclose(file) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

bool NetWork::loadModel(const std::string &path)
{
    {
        struct stat info{};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
    }
    try {
        readModel(path);
        return true;
    } catch (const CheckFailure &) {
        return false;
    }
}

void NetWork::readModel(const std::string &path)
{
    static const char *function = "EasyCNN::NetWork::loadModel";
    std::ifstream stream(path, std::ios::in | std::ios::binary);
    EASYCNN_CHECK(function, stream.is_open(), "model file can't be opened.");
    std::string line;
    std::getline(stream, line);
    const std::string firstType = ModelLine::typeOf(line);
    EASYCNN_CHECK(function, firstType == LayerTypeName::Input, "The first layer must be InputLayer!");
    std::shared_ptr<Layer> input = createLayerByType(firstType);
    EASYCNN_CHECK(function, input != nullptr, "layer can't be null.");
    input->serializeFromString(line);
    const DataSize size = input->getInputSize();
    setInputSize(size.number, size.channels, size.width, size.height);
    addayer(input);
    while (std::getline(stream, line)) {
        // A CR LF line end counts as the line feed alone, as a text stream that translates it would give.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() < 3)
            continue;
        std::shared_ptr<Layer> layer = createLayerByType(ModelLine::typeOf(line));
        EASYCNN_CHECK(function, layer != nullptr, "layer can't be null.");
        EASYCNN_CHECK(function, !dataBuckets.empty() && dataBuckets.back() != nullptr, "previous bucket is null.");
        layer->setInputSize(dataBuckets.back()->getSize());
        layer->serializeFromString(line);
        addayer(layer);
    }
    EASYCNN_CHECK(function, !stream.bad(), "model file can't be read.");
    setPhase(TestPhase);
}

} // namespace EasyCNN
