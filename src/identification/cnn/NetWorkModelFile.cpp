// The network's model file: one line per layer, each the layer's own
// serializeToString followed by a line feed; the first line the input layer's.
#include "identification/cnn/NetWork.h"

#include "identification/cnn/ActivationLayer.h"
#include "identification/cnn/BatchNormalizationLayer.h"
#include "identification/cnn/ConvolutionLayer.h"
#include "identification/cnn/DropoutLayer.h"
#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/FullconnectLayer.h"
#include "identification/cnn/InputLayer.h"
#include "identification/cnn/ModelLine.h"
#include "identification/cnn/PoolingLayer.h"
#include "app/RegularFile.h"
#include "app/ReplacementFile.h"
#include "identification/cnn/SoftmaxLayer.h"

#include <fstream>


namespace EasyCNN {

// The name is compared with each known type in turn, and the layer returned is
// default-constructed: readModel gives it its size and has it parse its line afterwards. A new
// kind of layer needs a branch here, or a model containing it can be saved but not loaded.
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

// Every line ends in a line feed, the last one too, so the getline loop in readModel gets back one
// line per layer. Without layers the text is empty.
std::string NetWork::modelText() const
{
    std::string text;
    for (const std::shared_ptr<Layer> &layer : layers) {
        text += layer->serializeToString();
        text.push_back('\n');
    }
    return text;
}

bool NetWork::saveModel(const std::string &path, std::string *error) const
{
    // The whole text is made in memory first, so a layer that throws while serializing does so
    // before the target is touched.
    const std::string text = modelText();
    return ReplacementFile::writeWhole(path, text.data(), text.size(), error);
}

bool NetWork::loadModel(const std::string &path)
{
    // Tested before the file is opened, because opening a pipe for reading, for instance, can
    // block until a writer appears.
    if (fileKindOf(path.c_str()) != FileKind::Regular)
        return false;
    // Only a failed check turns into false; other exceptions, such as std::bad_alloc, reach the
    // caller. Layers and buckets made before the failure stay in place, and setInputSize would
    // then refuse a second load into the same network.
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
    // The input layer's line carries the network's input size. The first bucket pair has to exist
    // before addayer, which takes each layer's input size from the last bucket.
    const DataSize size = input->getInputSize();
    setInputSize(size.number, size.channels, size.width, size.height);
    addayer(input);
    while (std::getline(stream, line)) {
        // A CR LF line end counts as the line feed alone, as a text stream that translates it would give.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank or very short lines, such as an empty one at the end, are passed over rather than
        // failing the load.
        if (line.size() < 3)
            continue;
        std::shared_ptr<Layer> layer = createLayerByType(ModelLine::typeOf(line));
        EASYCNN_CHECK(function, layer != nullptr, "layer can't be null.");
        EASYCNN_CHECK(function, !dataBuckets.empty() && dataBuckets.back() != nullptr, "previous bucket is null.");
        // Set before the line is parsed, so the layer knows its input size while it reads its
        // parameters; addayer sets the same size again.
        layer->setInputSize(dataBuckets.back()->getSize());
        layer->serializeFromString(line);
        addayer(layer);
    }
    // getline ends the loop at the end of the file and on a read error alike; without this check a
    // file cut short by an error would pass for a smaller network.
    EASYCNN_CHECK(function, !stream.bad(), "model file can't be read.");
    // Layers were added in the network's phase at that moment, so the switch comes last and
    // reaches all of them.
    setPhase(TestPhase);
}

} // namespace EasyCNN
