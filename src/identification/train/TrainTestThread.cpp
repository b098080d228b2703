/*
 * Trains a small convolutional network on library spectra in a worker thread and uses the saved
 * model to find the records behind a spectrum. run() filters the handed records into rows of equal
 * width, the pure or mixture path makes one labelled sample per class, and trainSamples trains,
 * saves and then tests the model read back from disk. Class numbers rest on the order of
 * keptRecords, which is saved beside the model. predict and classify run on the caller's thread
 * and must prepare input exactly as training does. Records have to be handed over before a run
 * starts.
 */
#include "identification/train/TrainTestThread.h"
#include "app/RegularFileReading.h"

#include "app/AppPaths.h"
#include "app/ConfigManager.h"
#include "identification/search/LibraryArrays.h"
#include "app/ReplacementFile.h"
#include "identification/train/TrainingRoutines.h"

#include "identification/cnn/ActivationLayer.h"
#include "identification/cnn/ConvolutionLayer.h"
#include "identification/cnn/DataBucket.h"
#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/FullconnectLayer.h"
#include "identification/cnn/InputLayer.h"
#include "identification/cnn/LossFunctor.h"
#include "identification/cnn/NetWork.h"
#include "identification/cnn/Optimizer.h"
#include "identification/cnn/PoolingLayer.h"
#include "identification/cnn/RandomFill.h"
#include "identification/cnn/SoftmaxLayer.h"
#include "identification/cnn/ThreadPool.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>
#include <fstream>
#include <iostream>
#include <new>

using namespace EasyCNN;

namespace {

const QString pureMaterial = QStringLiteral("纯净物");

// Six significant digits: 0.123456789 becomes 0.123457 and 1234567 becomes 1.23457e+06.
QString number(float value)
{
    return QString::number(double(value), 'g', 6);
}

// The model's records list: one "id,name" line per training position.
QByteArray recordsText(const std::vector<TrainedRecord> &records)
{
    QByteArray text;
    for (const TrainedRecord &r : records) {
        QString name = r.name;
        // A line break inside a name would split the record into two lines for readTrainedRecords.
        // Commas may stay, because the reader splits at the first one only.
        name.replace('\n', ' ').replace('\r', ' ');
        text += QByteArray::number(r.id) + ',' + name.toUtf8() + '\n';
    }
    return text;
}

} // namespace

TrainTestThread::TrainTestThread(QObject *parent) : QThread(parent), modelPath(defaultModelPath())
{
}

TrainTestThread::~TrainTestThread()
{
    // The training and evaluation loops look at this request between batches, so wait() need not
    // last for the whole run. Destroying a QThread that is still running would abort the program.
    requestInterruption();
    wait();
}

QString TrainTestThread::defaultModelPath()
{
    return QDir(AppPaths::applicationDir()).filePath(QStringLiteral("Raman.modelx"));
}

namespace {
// Writes the bytes into the replacement's temporary file, which is left for the caller to commit.
bool fillTrainedModelFile(ReplacementFile &file, const char *data, std::size_t size, QString *error)
{
    if (!file.prepare()) {
        *error = QString::fromStdString(file.errorString());
        return false;
    }
    // The replacement holds its path as encoded bytes, so it is decoded here as the counterpart of
    // encodeName in saveTrainedModel.
    QFile out(QFile::decodeName(file.workPath().c_str()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = out.fileName() + ": " + out.errorString();
        return false;
    }
    // A short write counts as a failure. The flush hands Qt's buffer to the system, so that a full
    // disk is noticed before the caller commits.
    const bool written = out.write(data, qint64(size)) == qint64(size) && out.flush();
    out.close();
    // Closing can fail by itself, so error() is asked after close() in addition to the result of
    // the writes.
    if (!written || out.error() != QFileDevice::NoError) {
        *error = QFile::decodeName(file.workPath().c_str()) + ": " + out.errorString();
        return false;
    }
    return true;
}
} // namespace

bool TrainTestThread::saveTrainedModel(const EasyCNN::NetWork &network, const QString &path, const QByteArray &records,
                                       QString *error)
{
    QString why;
    // Both files are written whole before either replaces its old one; the records
    // list takes its place only after the model did, so a model never stands beside
    // the list of another training. The model is prepared first: a target it refuses
    // (a device, a pipe) gets no temporary records file beside it.
    ReplacementFile model(QFile::encodeName(path).toStdString());
    ReplacementFile list(QFile::encodeName(recordsPath(path)).toStdString());
    const std::string text = network.modelText();
    bool saved = fillTrainedModelFile(model, text.data(), text.size(), &why)
                 && fillTrainedModelFile(list, records.constData(), std::size_t(records.size()), &why);
    if (saved && !model.commit()) {
        why = QString::fromStdString(model.errorString());
        saved = false;
    }
    if (saved && !list.commit()) {
        why = QString::fromStdString(list.errorString());
        saved = false;
    }
    // On success error stays untouched; callers that need no reason may pass null.
    if (!saved && error)
        *error = why;
    return saved;
}

QString TrainTestThread::recordsPath(const QString &model)
{
    return model + QStringLiteral(".records");
}

bool TrainTestThread::settingsValid() const
{
    // A batch size of 0 would keep evaluate() from ever advancing, and an interval of 0 would
    // divide by zero in train(). Zero epochs are allowed: the network is then evaluated and saved
    // with its starting weights.
    return batchSize >= 1 && testAfterBatches >= 1 && max_epoch >= 0;
}

bool TrainTestThread::startRun(const QList<QVariantMap> &records)
{
    if (isRunning())
        return false;
    // The library's record cache belongs to the GUI thread: the caller reads it there, the thread
    // filters its own copy.
    handedRecords = records;
    // The records must be in place before this call, because the new thread reads them without a
    // lock.
    start();
    return true;
}

void TrainTestThread::setLibraryRecords(const QList<QVariantMap> &records)
{
    // A run going on reads its records: they stay as they are.
    if (!isRunning())
        handedRecords = records;
}

void TrainTestThread::report(const QString &line)
{
    // Called on the worker thread: with Qt's default connection type, a receiver living in another
    // thread gets the line through its own event loop.
    emit lineReady(line);
}

void TrainTestThread::tip(const QString &text)
{
    emit tipRequested(text, 500);
}

void TrainTestThread::run()
{
    // An exception that left run() would end the whole program, so it is turned into a report line
    // instead.
    try {
        if (!settingsValid()) {
            report(QStringLiteral("settings failed: the batch size and the report interval must be at least 1 "
                                  "and the epochs not negative\n"));
            return;
        }
        // Any type other than the pure one trains as a mixture.
        if (materialType == pureMaterial)
            trainPureModel();
        else
            trainMixtureModel();
    } catch (const std::bad_alloc &) {
        report(QStringLiteral("training failed: out of memory\n"));
    } catch (const std::exception &e) {
        report(QStringLiteral("training failed: %1\n").arg(QString::fromUtf8(e.what())));
    }
    // Frees the copy of the library after a finished, failed or cancelled training. A later
    // trainingSpectra() finds no records until they are handed over again.
    handedRecords.clear();
}

// Rebuilds keptRecords in the same pass, so keptRecords[i] describes rows[i]. Rejected records are
// skipped without leaving a gap: if the second of three is dropped, the third gets index 1. These
// indices, not library positions or ids, are what the class numbers refer to.
std::vector<std::vector<double>> TrainTestThread::loadTrainingData()
{
    std::vector<std::vector<double>> rows;
    keptRecords.clear();
    const QList<QVariantMap> records = handedRecords;
    if (records.isEmpty()) {
        tip(QCoreApplication::translate("TrainTestThread", "数据库为空"));
        return rows;
    }
    for (const QVariantMap &record : records) {
        const int n = record.value("prelength").toInt();
        const QVariant x = record.value("prewavelength");
        const QVariant y = record.value("preintensity");
        if (LibraryArrays::isZeroValue(x) || LibraryArrays::isZeroValue(y))
            continue;
        // The wavelengths must match the stated length exactly, while the intensities may be
        // longer: a length of 2000 needs 2000 wavelengths and at least 2000 intensities.
        if (n <= 0 || LibraryArrays::doubleCount(x) != n || LibraryArrays::doubleCount(y) < n)
            continue;
        if (n < width) {
            tip(QCoreApplication::translate("TrainTestThread", "数据库有某个物质拉曼图谱点数少于1801个点"));
            continue;
        }
        QVector<double> values;
        // Only width values are asked for, so spectra of different lengths all give rows of the
        // same size.
        if (!LibraryArrays::readDoubles(y, width, &values))
            continue;
        // A row with a value that is not finite cannot be scaled; it is left out like a short one.
        if (std::any_of(values.cbegin(), values.cend(), [](double v) { return !std::isfinite(v); }))
            continue;
        rows.emplace_back(values.cbegin(), values.cend());
        keptRecords.push_back({record.value("id").toInt(), record.value("name").toString()});
    }
    return rows;
}

bool TrainTestThread::trainPureModel()
{
    set_thread_num(4);
    trainingRows = loadTrainingData();
    if (trainingRows.empty())
        return false;
    recordCount = int32_t(trainingRows.size());
    // The count is passed on before training starts, so it stands even if the training is then
    // cancelled or fails.
    ConfigManager::getInstance()->setSqliteEndPoint(recordCount);
    std::vector<TrainingSample> samples;
    std::vector<int32_t> labels;
    samples.reserve(trainingRows.size());
    for (size_t i = 0; i < trainingRows.size(); ++i) {
        // classify() tiles and scales its spectrum in the same order. A change to either step has
        // to be made there and in the mixture path too, and saved models then need retraining.
        const std::vector<double> scaled =
            TrainingData::minMaxNormalize(TrainingData::tileSpectrum(trainingRows[i], tileCount));
        samples.push_back({width, height, channels, std::vector<float>(scaled.begin(), scaled.end())});
        // The label is the row index, so three kept records give the labels 0, 1 and 2 and a
        // classCount of 3.
        labels.push_back(int32_t(i));
    }
    // Has to be set before trainSamples, because buildNetwork sizes the last layer from it and
    // fetchBatch the label rows.
    classCount = int32_t(samples.size());
    return trainSamples(std::move(samples), std::move(labels));
}

bool TrainTestThread::trainMixtureModel()
{
    set_thread_num(4);
    trainingRows = loadTrainingData();
    if (trainingRows.empty())
        return false;
    // Singles, pairs and triples each form a class, so the number grows with the cube of the
    // records: 4 records give 4 + 6 + 4 = 14 classes, 100 records give 100 + 4950 + 161700 =
    // 166750. The count is checked before any sample is built, as each class holds a full image in
    // memory.
    const int64_t classes = TrainingData::labelCombinationCount(int64_t(trainingRows.size()));
    if (classes > maxMixtureClasses) {
        tip(QCoreApplication::translate("TrainTestThread", "混合物模型类别数%1超过上限%2,请减少谱库物质")
                .arg(classes)
                .arg(maxMixtureClasses));
        report(QStringLiteral("training failed: %1 mixture classes exceed %2\n").arg(classes).arg(maxMixtureClasses));
        return false;
    }
    recordCount = int32_t(trainingRows.size());
    ConfigManager::getInstance()->setSqliteEndPoint(recordCount);
    std::vector<std::vector<float>> tiles;
    tiles.reserve(trainingRows.size());
    // Each record is scaled by itself before mixing, so a strong spectrum does not drown a weak
    // one in the mean.
    for (const std::vector<double> &row : trainingRows)
        tiles.push_back(TrainingData::minMaxNormalizeToFloat(TrainingData::tileSpectrum(row, tileCount)));
    const TrainingData::ClassList list = TrainingData::labelCombinations(int(trainingRows.size()));
    std::vector<TrainingSample> samples;
    std::vector<int32_t> labels;
    samples.reserve(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        const TrainingData::Combination &c = list[k];
        // Starts as a copy of the first member's tile, which is already the sample for a single.
        // Pairs and triples become the plain mean, point by point: 0.2 and 0.6 give 0.4; 0.3, 0.6
        // and 0.9 give 0.6.
        std::vector<float> data = tiles[size_t(c[0])];
        if (c.size() == 2) {
            const std::vector<float> &v = tiles[size_t(c[1])];
            for (size_t j = 0; j < data.size(); ++j)
                data[j] = (data[j] + v[j]) * 0.5f;
        } else if (c.size() == 3) {
            const std::vector<float> &v = tiles[size_t(c[1])];
            const std::vector<float> &w = tiles[size_t(c[2])];
            for (size_t j = 0; j < data.size(); ++j)
                data[j] = (data[j] + v[j] + w[j]) / 3.0f;
        }
        samples.push_back({width, height, channels, std::move(data)});
        // The label is the position in the combination list. classify() turns it back into records
        // with labelCombinationAt, so both must number the combinations alike.
        labels.push_back(int32_t(k));
    }
    classCount = int32_t(samples.size());
    return trainSamples(std::move(samples), std::move(labels));
}

// The test reads the model back from modelPath instead of using the network in memory, so a file
// that was written but cannot be loaded makes the run fail.
bool TrainTestThread::trainSamples(std::vector<TrainingSample> samples, std::vector<int32_t> labels)
{
    if (!train(samples, labels, modelPath))
        return false;
    // The test uses the training samples themselves, in the order train() left them. Its accuracy
    // tells how well the classes were learnt, not how the model does on new spectra.
    const std::vector<TrainingSample> testSamples = samples;
    const std::vector<int32_t> testLabels = labels;
    return test(testSamples, testLabels, modelPath);
}

// Two rounds of convolution, ReLU and pooling are followed by two fully connected layers and a
// softmax. Layers are applied in the order they are added, and the channel numbers have to agree
// from one to the next.
std::unique_ptr<NetWork> TrainTestThread::buildNetwork(int32_t batch, int32_t ch, int32_t w, int32_t h)
{
    auto network = std::make_unique<NetWork>();
    network->setInputSize(uint32_t(batch), uint32_t(ch), uint32_t(w), uint32_t(h));
    network->addayer(std::make_shared<InputLayer>());
    auto conv1 = std::make_shared<ConvolutionLayer>();
    // Six 3x3 kernels over one input channel, so this layout expects ch to be 1.
    conv1->setParamaters(DataSize(6, 1, 3, 3), 1, 1, true, Same);
    network->addayer(conv1);
    network->addayer(std::make_shared<ReluLayer>());
    auto pool1 = std::make_shared<PoolingLayer>();
    // The 6 is the channel count coming out of conv1. A window and step of 2 halve width and
    // height.
    pool1->setParamaters(MaxPooling, 1, 6, 2, 2, 2, 2, Same);
    network->addayer(pool1);
    auto conv2 = std::make_shared<ConvolutionLayer>();
    // The 6 must again equal the kernels of conv1, and the 12 returns in pool2; changing one means
    // changing the other.
    conv2->setParamaters(DataSize(12, 6, 3, 3), 1, 1, true, Same);
    network->addayer(conv2);
    network->addayer(std::make_shared<ReluLayer>());
    auto pool2 = std::make_shared<PoolingLayer>();
    pool2->setParamaters(MaxPooling, 1, 12, 2, 2, 2, 2, Same);
    network->addayer(pool2);
    auto full1 = std::make_shared<FullconnectLayer>();
    full1->setParamaters(DataSize(1, 128, 1, 1), true);
    network->addayer(full1);
    network->addayer(std::make_shared<ReluLayer>());
    auto full2 = std::make_shared<FullconnectLayer>();
    // One output per class, which the softmax turns into probabilities that sum to 1.
    full2->setParamaters(DataSize(1, uint32_t(classCount), 1, 1), true);
    network->addayer(full2);
    network->addayer(std::make_shared<SoftmaxLayer>());
    return network;
}

// Copies the samples from start on into input and label, and returns false once start is past the
// end, which is how train() notices the end of an epoch. The last batch may be short: 23 samples
// in batches of 5 leave n = 3 at start 20.
bool TrainTestThread::fetchBatch(const std::vector<TrainingSample> &samples, std::shared_ptr<DataBucket> &input,
                                 const std::vector<int32_t> &labels, std::shared_ptr<DataBucket> &label, size_t start,
                                 int32_t batch) const
{
    const size_t total = samples.size();
    if (start >= total)
        return false;
    const size_t n = std::min(size_t(batch), total - start);
    const TrainingSample &first = samples.front();
    // The buckets are reused while the size fits. Both are always replaced together, so checking
    // the input is enough, provided the caller passes them as a pair.
    if (!input || input->getSize().number != n) {
        input = std::make_shared<DataBucket>(uint32_t(n), uint32_t(first.channels), uint32_t(first.width),
                                             uint32_t(first.height));
        label = std::make_shared<DataBucket>(uint32_t(n), uint32_t(classCount), 1, 1);
    }
    const size_t per = input->getSize().sampleSize();
    float *in = input->values();
    float *out = label->values();
    for (size_t j = 0; j < n; ++j) {
        const std::vector<float> &data = samples[start + j].data;
        // Data shorter than a sample is filled up with 0. makePredictInput pads and scales in the
        // same way, and the two must stay alike or the model sees other values than it was trained
        // on.
        for (size_t v = 0; v < per; ++v)
            in[j * per + v] = (v < data.size() ? data[v] : 0.0f) * inputScale;
        float *row = out + j * size_t(classCount);
        std::fill(row, row + classCount, 0.0f);
        // One-hot row: label 2 of 4 classes gives 0 0 1 0. The label must be below classCount, or
        // the write lands outside its row.
        row[labels[start + j]] = 1.0f;
    }
    return true;
}

// Returns the accuracy first and the mean loss second, without changing any weights. After an
// interruption the figures cover only the batches done so far, so callers must look at cancelled
// before using them.
std::pair<float, float> TrainTestThread::evaluate(NetWork &network, int32_t batch,
                                                  const std::vector<TrainingSample> &samples,
                                                  const std::vector<int32_t> &labels, bool *cancelled)
{
    int correct = 0;
    float mean = 0.0f;
    int c = 0;
    const size_t total = labels.size();
    for (size_t start = 0; start < total; start += size_t(batch)) {
        if (isInterruptionRequested()) {
            if (cancelled)
                *cancelled = true;
            break;
        }
        std::shared_ptr<DataBucket> input, label;
        fetchBatch(samples, input, labels, label, start, batch);
        const size_t n = input->getSize().number;
        ++c;
        const std::shared_ptr<DataBucket> output = network.testBatch(input);
        const float loss = network.getLoss(label, output);
        mean = running_mean(mean, c, loss);
        const size_t per = output->getSize().sampleSize();
        for (size_t j = 0; j < n; ++j) {
            // Output row j belongs to sample start + j, as fetchBatch fills the batch in sample
            // order.
            if (argmaxLater(output->values() + j * per, int32_t(per)) == labels[start + j])
                ++correct;
        }
    }
    return {total ? float(correct) / float(total) : 0.0f, mean};
}

// Of equal values the later one wins: 0.4, 0.4, 0.2 gives index 1. Evaluation and prediction share
// this function, so ties fall the same way in both. A count of 0 also gives 0, so callers need at
// least one value before they read the element.
int32_t TrainTestThread::argmaxLater(const float *values, int32_t count)
{
    int32_t best = 0;
    for (int32_t i = 1; i < count; ++i) {
        if (values[i] >= values[best])
            best = i;
    }
    return best;
}

// Shuffles the caller's samples and labels in place, as pairs, then trains on a copy and validates
// against the originals. Returns true only when the model has been saved.
bool TrainTestThread::train(std::vector<TrainingSample> &samples, std::vector<int32_t> &labels, const QString &path)
{
    setLogLevel(1);
    logCritical("loading training data...");
    TrainingData::shuffleSamples(samples, labels);
    // A copy, because each epoch shuffles the training set again while the validation references
    // keep pointing at the caller's vectors.
    std::vector<TrainingSample> trainSet = samples;
    std::vector<int32_t> trainLabels = labels;
    const std::vector<TrainingSample> &validateSet = samples;
    const std::vector<int32_t> &validateLabels = labels;
    logCritical("load training data done. train set's size is %d,validate set's size is %d", int(trainSet.size()),
                int(validateSet.size()));
    if (trainSet.empty())
        return false;

    float rate = learningRate;
    const float minRate = minLearningRate;
    const int32_t batch = batchSize;
    const int32_t epochs = max_epoch;
    const int32_t interval = testAfterBatches;
    const float decay = decayRate;
    const TrainingSample &first = trainSet.front();
    logCritical("max_epoch:%d,testAfterBatches:%d", epochs, interval);
    logCritical("learningRate:%f ,decayRate:%f , minLearningRate:%f", double(rate), double(decay), double(minRate));
    logCritical("channels:%d , width:%d , height:%d", first.channels, first.width, first.height);

    logCritical("construct network begin...");
    std::unique_ptr<NetWork> network = buildNetwork(batch, first.channels, first.width, first.height);
    network->setLossFunctor(std::make_shared<CrossEntropyFunctor>());
    network->setOptimizer(std::make_shared<SGD>(rate));
    network->setLearningRate(rate);
    logCritical("construct network done.");
    logCritical("begin training...");
    report(QStringLiteral("begin training...\n"));

    std::shared_ptr<DataBucket> input = std::make_shared<DataBucket>(uint32_t(batch), uint32_t(first.channels),
                                                                     uint32_t(first.width), uint32_t(first.height));
    std::shared_ptr<DataBucket> label = std::make_shared<DataBucket>(uint32_t(batch), uint32_t(classCount), 1, 1);
    float m = 0.0f;
    int k = 0;
    bool cancelled = false;
    bool ended = false;
    // e is raised in the body, after the epoch's evaluation, so an epoch that was cut short is not
    // counted.
    for (int32_t e = 0; e < epochs && !ended && !cancelled; ) {
        TrainingData::shuffleSamples(trainSet, trainLabels);
        int32_t i = 0;
        for (;; ++i) {
            if (isInterruptionRequested()) {
                cancelled = true;
                break;
            }
            // i counts batches within the epoch: with a batch size of 16, i = 3 starts at sample
            // 48.
            const size_t start = size_t(i) * size_t(batch);
            if (!fetchBatch(trainSet, input, trainLabels, label, start, batch))
                break;
            const float loss = network->trainBatch(input, label);
            ++k;
            m = running_mean(m, k, loss);
            // With an interval of 10, reports come at i = 10, 20, 30; the first batch alone gives
            // none. An epoch with too few batches gets only its closing report.
            if (i > 0 && i % interval == 0) {
                const auto [accuracy, valLoss] = evaluate(*network, batch, validateSet, validateLabels, &cancelled);
                if (cancelled)
                    break;
                logCritical("sample : %d/%d , learningRate : %f , train_loss : %f , val_loss : %f , val_accuracy : %.4f%%",
                            int(start), int(trainSet.size()), double(rate), double(m), double(valLoss),
                            double(100.0f * accuracy));
                report(QStringLiteral("sample:") + QString::number(start) + "/" + QString::number(trainSet.size())
                       + ", " + "learningRate: " + number(rate) + ",  " + "train_loss: " + number(m) + ", "
                       + "val_loss: " + number(valLoss) + ",  " + " val_accuracy: " + number(100.0f * accuracy)
                       + "%\n");
                // Starts a new mean, so train_loss covers the batches since the previous report.
                // It is not reset between epochs and may therefore span the end of one.
                m = 0.0f;
                k = 0;
            }
            // Reaching the limit ends the whole training, not just this epoch. Unlike a
            // cancellation, it still leads to the final evaluation and the saving of the model.
            if (i >= maxBatchIndex) {
                ended = true;
                break;
            }
        }
        if (cancelled || ended)
            break;
        // If the samples run out just as i reaches the limit, fetchBatch ends the inner loop while
        // ended is still false, so the limit is tested once more.
        if (i >= maxBatchIndex)
            break;
        const auto [accuracy, valLoss] = evaluate(*network, batch, validateSet, validateLabels, &cancelled);
        if (cancelled)
            break;
        // The rate shrinks once per completed epoch and stops at the minimum: 0.1 with a decay of
        // 0.5 and a minimum of 0.03 runs 0.1, 0.05, 0.03.
        rate = std::max(minRate, decay * rate);
        network->setLearningRate(rate);
        logCritical("epoch[%d] val_loss : %f , val_accuracy : %.4f%%", e, double(valLoss), double(100.0f * accuracy));
        // Raised between the two outputs, so the log counts epochs from 0 and the reported line
        // from 1.
        ++e;
        report(QStringLiteral("epoch[") + QString::number(e) + "]: val_loss:" + number(valLoss)
               + ", val_accuracy: " + number(100.0f * accuracy) + "%\n");
    }
    // Returning here, before anything is saved, leaves the previous model and its records list in
    // place.
    if (cancelled) {
        report(QStringLiteral("training cancelled.\n"));
        return false;
    }
    const auto [accuracy, valLoss] = evaluate(*network, batch, validateSet, validateLabels, &cancelled);
    if (cancelled) {
        report(QStringLiteral("training cancelled.\n"));
        return false;
    }
    logCritical("final val_loss : %f , final val_accuracy : %.4f%%", double(valLoss), double(100.0f * accuracy));
    report(QStringLiteral("final val_loss: ") + number(valLoss) + ", final val_accuracy: "
           + number(100.0f * accuracy) + "%\n");

    QString why;
    // keptRecords still has the loading order that the labels refer to; the shuffles moved only
    // samples and labels. For a mixture model the list holds the single records, and a class
    // stands for positions in it.
    if (!saveTrainedModel(*network, path, recordsText(keptRecords), &why)) {
        logCritical("save model failed: %s", why.toUtf8().constData());
        report(QStringLiteral("save model failed.\n"));
        report(why + "\n");
        return false;
    }
    logCritical("finished training.");
    report(QStringLiteral("finished training....\n"));
    return true;
}

// Needs the classCount of the training that wrote the model, because fetchBatch sizes the label
// rows from it and they are compared with the model's outputs.
bool TrainTestThread::test(const std::vector<TrainingSample> &samples, const std::vector<int32_t> &labels,
                           const QString &path)
{
    setLogLevel(1);
    logCritical("loading test data...");
    logCritical("load test data done. images' size is %d,validate labels' size is %d", int(samples.size()),
                int(labels.size()));
    if (samples.empty())
        return false;
    logCritical("channels:%d , width:%d , height:%d", samples.front().channels, samples.front().width,
                samples.front().height);
    logCritical("construct network begin...");
    NetWork network;
    if (!network.loadModel(path.toStdString())) {
        report(QStringLiteral("test failed: the model \"%1\" cannot be read\n").arg(path));
        return false;
    }
    logCritical("construct network done.");
    logCritical("begin test...");
    report(QStringLiteral("begin test...") + "\n");
    bool cancelled = false;
    const float accuracy = evaluate(network, 5, samples, labels, &cancelled).first;
    if (cancelled) {
        report(QStringLiteral("test cancelled.\n"));
        return false;
    }
    logCritical("accuracy : %.4f%%", double(100.0f * accuracy));
    report(QStringLiteral("accuracy : ") + number(100.0f * accuracy) + "%\n");
    logCritical("finished test.");
    report(QStringLiteral("finished test.\n"));
    return true;
}

// Puts all samples into a single batch, laid out one after the other.
std::shared_ptr<DataBucket> TrainTestThread::makePredictInput(const std::vector<PredictSample> &samples) const
{
    auto input = std::make_shared<DataBucket>(uint32_t(samples.size()), uint32_t(channels), uint32_t(width),
                                              uint32_t(height));
    const size_t per = input->getSize().sampleSize();
    for (size_t s = 0; s < samples.size(); ++s) {
        for (size_t v = 0; v < per; ++v)
            input->values()[s * per + v] = (v < samples[s].data.size() ? samples[s].data[v] : 0.0f) * inputScale;
    }
    return input;
}

// Gives one prediction per sample in the same order, or an empty list. The list is empty without
// an error for no samples, and with one when the model cannot be loaded or the network throws.
std::vector<CnnPrediction> TrainTestThread::predict(const std::vector<PredictSample> &samples, const QString &path,
                                                    QString *error)
{
    std::vector<CnnPrediction> out;
    setLogLevel(1);
    logCritical("construct network begin...");
    if (samples.empty())
        return out;
    try {
        NetWork network;
        if (!network.loadModel(path.toStdString())) {
            if (error)
                *error = QCoreApplication::translate("TrainTestThread", "模型文件无法读取");
            return out;
        }
        logCritical("construct network done.");
        logCritical("begin test...");
        const std::shared_ptr<DataBucket> output = network.testBatch(makePredictInput(samples));
        const size_t per = output->getSize().sampleSize();
        for (size_t s = 0; s < samples.size(); ++s) {
            const float *row = output->values() + s * per;
            const int32_t index = argmaxLater(row, int32_t(per));
            out.push_back({index, row[index]});
            logCritical("predict %d : %.4f%% , label %d", index, double(row[index] * 100.0f), samples[s].label);
        }
        // Set only after a complete prediction. classify() reads it right after the call to tell
        // which kind of model answered.
        lastOutputCount = int32_t(per);
    } catch (const std::exception &e) {
        // Drops predictions already collected, so the caller gets either all of them or none.
        out.clear();
        if (error)
            *error = QCoreApplication::translate("TrainTestThread", "模型与输入不符: %1").arg(QString::fromUtf8(e.what()));
        return out;
    }
    logCritical("finished test.");
    return out;
}

// Takes one spectrum of exactly width values and the number of records the model should have been
// trained on. The result is ok only if the model loads, runs and has an output count that fits
// that number; otherwise error holds the reason.
ClassifyResult TrainTestThread::classify(const std::vector<double> &spectrum, int count)
{
    ClassifyResult result;
    if (int(spectrum.size()) != width) {
        // The panel that asked warns the operator with this reason.
        result.error = QCoreApplication::translate("TrainTestThread", "输入的数据不符合格式要求");
        return result;
    }
    set_thread_num(4);
    const std::vector<float> data =
        TrainingData::minMaxNormalizeToFloat(TrainingData::tileSpectrum(spectrum, tileCount));
    QString error;
    const std::vector<CnnPrediction> predictions = predict({PredictSample{0, data}}, modelPath, &error);
    if (predictions.empty()) {
        result.error = error;
        return result;
    }
    const CnnPrediction &p = predictions.front();
    std::cout << "material:" << p.classIndex << ", " << p.probability << std::endl;
    // The model's outputs must be the class list of count records: one per
    // record (pure) or every single, pair and triple (mixture).
    const int64_t outputs = lastOutputCount;
    // For a count of 4, a model with 4 outputs passes as pure and one with 14 as mixture; 5
    // outputs are refused. A count of 0 never fits.
    const bool fits = count > 0 && (outputs == count || outputs == TrainingData::labelCombinationCount(count));
    // One lookup serves both kinds of model. This needs the singles to come first in the
    // numbering, so that class 2 of a pure model means record 2. A model that does not fit gets an
    // empty combination and ends in the error below.
    const TrainingData::Combination members =
        fits ? TrainingData::labelCombinationAt(count, p.classIndex) : TrainingData::Combination();
    if (members.empty()) {
        result.error = QCoreApplication::translate("TrainTestThread", "模型与谱库不一致,请重新训练模型");
        return result;
    }
    // These are training positions, matching the lines of the records list, not database ids.
    result.recordIndices = members;
    result.probability = p.probability;
    result.ok = true;
    return result;
}

// A negative n, or one beyond the number of rows, gives them all. The call rebuilds keptRecords
// too, which a training needs unchanged until it has saved, so use it only while no run is going
// on.
std::vector<std::vector<double>> TrainTestThread::trainingSpectra(int n)
{
    std::vector<std::vector<double>> rows = loadTrainingData();
    if (n >= 0 && size_t(n) < rows.size())
        rows.resize(size_t(n));
    return rows;
}

// Reads the list back so that entry i is the record at training position i. If the file cannot be
// opened, records keeps its old content; after a malformed line it holds the entries read up to
// there.
bool TrainTestThread::readTrainedRecords(const QString &model, std::vector<TrainedRecord> *records)
{
    QFile file(recordsPath(model));
    if (!openRegularFile(file, QIODevice::ReadOnly))
        return false;
    records->clear();
    while (!file.atEnd()) {
        // Removing the carriage return as well lets a list with Windows line ends read the same.
        const QString line = QString::fromUtf8(file.readLine()).remove('\n').remove('\r');
        if (line.isEmpty())
            continue;
        // Only the first comma separates: "17,Acid, dilute" gives the id 17 and the name "Acid,
        // dilute".
        const int comma = line.indexOf(',');
        bool ok = false;
        const int id = line.left(comma).toInt(&ok);
        // The comma has to be tested as well as the number: without one, left(-1) returns the
        // whole line, and a bare "17" would pass as an id.
        if (comma < 0 || !ok)
            return false;
        records->push_back({id, line.mid(comma + 1)});
    }
    return true;
}
