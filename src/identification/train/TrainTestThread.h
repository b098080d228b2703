#pragma once

// Trains the Raman identification network on the spectral library, saves it
// (with the list of records its classes stand for), tests the saved model, and
// classifies a measured spectrum with it.

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace EasyCNN {
class DataBucket;
class NetWork;
}

struct TrainingSample
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    std::vector<float> data;
};

struct PredictSample
{
    int32_t label = 0;
    std::vector<float> data;
};

struct CnnPrediction
{
    int32_t classIndex = 0;
    float probability = 0.0f;
};

struct ClassifyResult
{
    std::vector<int32_t> recordIndices;
    float probability = 0.0f;
    // False when no class could be named; error then tells why.
    bool ok = false;
    QString error;
};

// One training position as the model's records file keeps it.
struct TrainedRecord
{
    int id = 0;
    QString name;
};

class TrainTestThread : public QThread
{
    Q_OBJECT
public:
    explicit TrainTestThread(QObject *parent = nullptr);
    // Asks a running training to stop and waits for it.
    ~TrainTestThread() override;

    // The settings the training panel fills in before a start.
    float learningRate = 0.1f;
    float minLearningRate = 0.1f;
    int32_t batchSize = 5;
    int32_t max_epoch = 50;
    int32_t testAfterBatches = 2;
    float decayRate = 0.8f;
    int32_t classCount = -1;
    QString materialType;
    int32_t recordCount = 0;
    std::vector<std::vector<double>> trainingRows;

    static constexpr int32_t channels = 1;
    static constexpr int32_t width = 1801;
    static constexpr int32_t height = 4;
    static constexpr int32_t tileCount = 4;
    static constexpr int32_t maxBatchIndex = 10000;
    static constexpr float inputScale = 1.0f;
    // Mixture trainings above this many classes are refused (their samples outgrow memory).
    static constexpr int64_t maxMixtureClasses = 10000;

    // ---- what the thread reaches outside (set on the GUI thread) ----
    // The model file; its records list is the same path with ".records".
    QString modelPath;

    static QString defaultModelPath();
    static QString recordsPath(const QString &model);
    // Saves a trained network as the model file and its records list beside it,
    // each through a temporary file; false with the cause in *error, the old files
    // kept and no temporary file left.
    static bool saveTrainedModel(const EasyCNN::NetWork &network, const QString &path, const QByteArray &records,
                                 QString *error);

    // Hands over the library records (read on the calling GUI thread) and starts
    // the run; false (nothing changes) while a run is going on.
    bool startRun(const QList<QVariantMap> &records);
    // The library records loadTrainingData works on when it is called outside a run; ignored
    // while a run is going on.
    void setLibraryRecords(const QList<QVariantMap> &records);
    // The settings a run needs: batch and report interval at least 1, epochs not negative.
    bool settingsValid() const;

    // ---- the steps of a run ----
    std::vector<std::vector<double>> loadTrainingData();
    bool trainPureModel();
    bool trainMixtureModel();
    std::unique_ptr<EasyCNN::NetWork> buildNetwork(int32_t batch, int32_t channels, int32_t width, int32_t height);
    // True when the model (and its records list) were written.
    // Shuffles the caller's samples and labels (the order the test then uses).
    bool train(std::vector<TrainingSample> &samples, std::vector<int32_t> &labels, const QString &path);
    bool fetchBatch(const std::vector<TrainingSample> &samples, std::shared_ptr<EasyCNN::DataBucket> &input,
                    const std::vector<int32_t> &labels, std::shared_ptr<EasyCNN::DataBucket> &label, size_t start,
                    int32_t batch) const;
    // (accuracy, loss); cancelled set when an interruption stopped it.
    std::pair<float, float> evaluate(EasyCNN::NetWork &network, int32_t batch, const std::vector<TrainingSample> &samples,
                                     const std::vector<int32_t> &labels, bool *cancelled = nullptr);
    bool test(const std::vector<TrainingSample> &samples, const std::vector<int32_t> &labels, const QString &path);

    // ---- classification on the caller's thread ----
    ClassifyResult classify(const std::vector<double> &spectrum, int recordCount);
    // Empty (error set) when the model cannot be read or does not fit the samples.
    std::vector<CnnPrediction> predict(const std::vector<PredictSample> &samples, const QString &path,
                                       QString *error = nullptr);
    std::shared_ptr<EasyCNN::DataBucket> makePredictInput(const std::vector<PredictSample> &samples) const;
    std::vector<std::vector<double>> trainingSpectra(int n);
    // The records the last training stood for (the model's records list); false when there is none.
    static bool readTrainedRecords(const QString &model, std::vector<TrainedRecord> *records);
    // Index of the largest value; on equal values the later index.
    static int32_t argmaxLater(const float *values, int32_t count);

    // The records the last loadTrainingData kept, by training position.
    std::vector<TrainedRecord> keptRecords;
    // Outputs per sample of the last predict's network.
    int32_t lastOutputCount = 0;

signals:
    // A message for the operator (text, hold in ms), emitted on the training thread; the owner
    // connects it to what shows tips, which then runs on its own thread.
    void tipRequested(const QString &text, int ms);
    // Every display line, sent from the thread that runs the work; a display connects with itself
    // as the context, so it receives the line in its own thread.
    void lineReady(const QString &line);

protected:
    void run() override;

private:
    void report(const QString &line);
    void tip(const QString &text);
    bool trainSamples(std::vector<TrainingSample> samples, std::vector<int32_t> labels);

    // The library records of the run (or of the next loadTrainingData); emptied when a run ends.
    QList<QVariantMap> handedRecords;
};
