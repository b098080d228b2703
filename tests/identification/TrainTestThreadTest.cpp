/*
 * Trains, saves and queries small models through TrainTestThread, using a temporary folder and
 * synthetic spectra put into the fixture's library. A typical test adds records, sets the thread's
 * public fields, calls runThread, and then checks the report lines, the tips and the files left on
 * disk. Report lines and tips arrive through queued signals on the test's own thread, while log
 * messages come in directly from the logging thread and need a mutex. The later tests use no
 * library: they write a tiny network straight to disk to check how the model and its records list
 * are saved together.
 */
#include "LibraryPanelFixture.h"
#include "TestSupport.h"
#include "identification/train/TrainTestThread.h"
#include "identification/train/TrainingRoutines.h"

#include "identification/cnn/DataBucket.h"
#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/RandomFill.h"
#include "WriterTargetChecks.h"
#include "identification/cnn/FullconnectLayer.h"
#include "identification/cnn/InputLayer.h"
#include "identification/cnn/NetWork.h"
#include "identification/cnn/SoftmaxLayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <cstdlib>
#include <map>
#include <random>

namespace {

// Receives the tips as the main window does: queued onto the GUI thread.
class TipCatcher : public QObject
{
    Q_OBJECT
public:
    // Runs on the thread that owns the catcher, because the connection names it as receiver. The
    // three lists therefore need no lock, but a tip emitted by the training thread appears in them
    // only once this thread has processed its events.
    void showTip(const QString &text, int ms)
    {
        tips << text;
        durations << ms;
        threads << QThread::currentThread();
    }
    QList<QThread *> threads;
    QStringList tips;
    QList<int> durations;
};

// Well-separated substances: peaks far apart on the 200 ... 2000 axis.
const QVector<QVector<double>> substancePeaks = {{350, 900}, {600, 1400}, {1000, 1750}, {1250, 450}};

// The default 1801 points run from 200 to 2000 in steps of 1; 1500 points stop at 1699, which
// makes a record too short for training.
QVector<double> trainingAxis(int points = 1801)
{
    return SearchTestSupport::axis(200.0, 1.0, points);
}

// A file that cannot be opened yields the text <missing>, so a comparison tells an absent file
// from an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Gives each test a fresh thread, folder and set of captured output on top of the library fixture.
// Settings are written to the thread's fields before runThread.
class TrainThreadTest : public LibraryPanelTest
{
protected:
    void SetUp() override
    {
        LibraryPanelTest::SetUp();
        // Both random sources are set to fixed seeds before any training, so a test starts from
        // the same random state each time it runs.
        EasyCNN::setRandomEngineSeed(20240601u);
        std::srand(4242);
        dir = TestSupport::makeTempDir("train");
        thread = std::make_unique<TrainTestThread>();
        thread->modelPath = dir + "/Raman.modelx";
        QObject::connect(thread.get(), &TrainTestThread::tipRequested, &catcher, &TipCatcher::showTip);
        // Naming the catcher as context object makes the lambda run on the catcher's thread.
        // Without it the lambda would run on the training thread and append to lines while the
        // test reads them.
        QObject::connect(thread.get(), &TrainTestThread::lineReady, &catcher,
                         [this](const QString &line) { lines << line; });
        // The log sink is a plain function with no Qt receiver, so it is called on whichever
        // thread logs. That is why logLines has a mutex and lines has none.
        EasyCNN::setLogSink([this](EasyCNN::LogLevel, const std::string &message) {
            QMutexLocker lock(&logMutex);
            logLines << QString::fromStdString(message);
        });
    }
    void TearDown() override
    {
        // The thread object goes before the sink, since the sink captures this fixture and a
        // thread that still exists could log through it. The seed and the sink are global, so they
        // are put back for the tests that follow.
        thread.reset();
        EasyCNN::setLogSink({});
        EasyCNN::setRandomEngineSeed(std::nullopt);
        LibraryPanelTest::TearDown();
    }

    // A failed ASSERT here leaves only this helper; the calling test goes on, with the failure
    // recorded.
    void addRecord(const QString &name, const QVector<double> &centres, int points = 1801)
    {
        const QVector<double> x = trainingAxis(points);
        const QVector<double> y = SearchTestSupport::lorentzians(x, centres, 8.0, 10000.0);
        ASSERT_TRUE(manager->insertSpectrum(LibraryPanelFixture::storedRecord(name, x, y, {})));
    }
    void addSubstances(int count)
    {
        // The four base peak sets repeat from the fifth record on, so a third peak keeps the
        // records distinct. Integer division gives 300 for i = 0 to 3, 400 for 4 to 7 and 500 for
        // 8 to 11; record 5, for example, gets 600, 1400 and 400.
        for (int i = 0; i < count; ++i)
            addRecord(QString("substance-%1").arg(i), substancePeaks[i % substancePeaks.size()]
                                                        + QVector<double>{300.0 + 100.0 * (i / 4)});
    }

    // Starts one run as the panel does and waits for its end and its last lines.
    void runThread()
    {
        ASSERT_TRUE(thread->startRun(manager->getAllSpectra()));
        ASSERT_TRUE(TestSupport::waitFor([this] { return thread->isFinished(); }));
        // Lines emitted just before the thread ended may still wait in the event queue. Without
        // this call lines.last() could be an earlier line than the real last one.
        QCoreApplication::processEvents();
    }

    QString joinedLines() const { return lines.join(QString()); }

    QString dir;
    TipCatcher catcher;
    std::unique_ptr<TrainTestThread> thread;
    QStringList lines;
    // Guards logLines, which the sink fills from the training thread.
    QMutex logMutex;
    QStringList logLines;
};

TEST_F(TrainThreadTest, InitialValuesOfTheThread)
{
    TrainTestThread fresh;
    EXPECT_FLOAT_EQ(fresh.learningRate, 0.1f);
    EXPECT_FLOAT_EQ(fresh.minLearningRate, 0.1f);
    EXPECT_EQ(fresh.batchSize, 5);
    EXPECT_EQ(fresh.max_epoch, 50);
    EXPECT_EQ(fresh.testAfterBatches, 2);
    EXPECT_FLOAT_EQ(fresh.decayRate, 0.8f);
    // No run has set a class count yet; a run replaces -1 with its own number, such as 4 for four
    // pure records.
    EXPECT_EQ(fresh.classCount, -1);
    EXPECT_EQ(QFileInfo(fresh.modelPath).fileName(), QString("Raman.modelx"));
    // The folder is compared in absolute form, so a relative appDir still matches.
    EXPECT_EQ(QFileInfo(fresh.modelPath).absolutePath(), QFileInfo(appDir).absoluteFilePath());
}

TEST_F(TrainThreadTest, PureModelOfFourRecordsClassifiesEverySampleRight)
{
    // For pure material one record is one class, so four records give four classes, and the run
    // also stores 4 as the end point in the configuration.
    addSubstances(4);
    thread->materialType = QString("纯净物");
    thread->batchSize = 2;
    thread->max_epoch = 20;
    // Sparse synthetic peaks drive this network into dead units at the panel's 0.1.
    thread->learningRate = 0.05f;
    // The minimum moves together with the start value; left at its default of 0.1 it would lie
    // above the rate the run starts with.
    thread->minLearningRate = 0.05f;
    runThread();
    EXPECT_EQ(thread->classCount, 4);
    EXPECT_EQ(thread->recordCount, 4);
    EXPECT_EQ(ConfigManager::getInstance()->getSqliteEndPoint(), 4);
    EXPECT_TRUE(lines.contains("accuracy : 100%\n")) << joinedLines().toStdString();
    EXPECT_EQ(lines.last(), QString("finished test.\n"));
    EXPECT_TRUE(catcher.tips.isEmpty());

    // The records list names every training position in library order.
    std::vector<TrainedRecord> records;
    ASSERT_TRUE(TrainTestThread::readTrainedRecords(thread->modelPath, &records));
    const QList<QVariantMap> stored = manager->getAllSpectra();
    ASSERT_EQ(records.size(), 4u);
    // Classification answers with positions in the records list, so the expected position of each
    // name is looked up here instead of being assumed equal to the substance number.
    std::map<QString, int32_t> position;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[size_t(i)].name, stored[i].value("name").toString());
        EXPECT_EQ(records[size_t(i)].id, stored[i].value("id").toInt());
        position[records[size_t(i)].name] = i;
    }

    // Noisy copies of each training record are named right by a fresh classification.
    std::mt19937 engine(5);
    // The noise has mean 0 and standard deviation 150, drawn from an engine with a fixed seed.
    std::normal_distribution<double> noise(0.0, 150.0);
    TrainTestThread classifier;
    classifier.modelPath = thread->modelPath;
    for (int i = 0; i < 4; ++i) {
        const QVector<double> clean =
            SearchTestSupport::lorentzians(trainingAxis(), substancePeaks[i] + QVector<double>{300.0}, 8.0, 10000.0);
        // The clean curve above repeats what addSubstances stored: for i below 4 the third peak is
        // at 300, and the last two arguments are those of addRecord.
        std::vector<double> noisy(clean.cbegin(), clean.cend());
        for (double &v : noisy)
            v += noise(engine);
        // The classifier is a separate object that shares nothing with the trained thread but the
        // model path, so the answer has to come from the saved files. The 4 is the number of
        // stored records.
        const ClassifyResult result = classifier.classify(noisy, 4);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.recordIndices, std::vector<int32_t>({position[QString("substance-%1").arg(i)]}));
        EXPECT_GT(result.probability, 0.5f);
    }
}

TEST_F(TrainThreadTest, ReportLinesCharacterForCharacter)
{
    // Four records in batches of one make four batches, numbered 0 to 3, in the single epoch.
    addSubstances(4);
    thread->materialType = QString("纯净物");
    thread->batchSize = 1;
    thread->testAfterBatches = 2;
    thread->max_epoch = 1;
    runThread();
    // Batches 0 ... 3: one progress report after batch index 2 (start 2), one epoch line.
    ASSERT_EQ(lines.size(), 8) << joinedLines().toStdString();
    EXPECT_EQ(lines[0], QString("begin training...\n"));
    // The number patterns take digits, signs, points and exponents, so a loss printed as nan or
    // inf fails the match. The spacing is part of the expected text, including the two spaces
    // before train_loss and the three before val_accuracy.
    const QRegularExpression progress("^sample:2/4, learningRate: 0\\.1,  train_loss: [-0-9.e]+, val_loss: "
                                      "[-0-9.e]+,   val_accuracy: [0-9.e]+%\\n$");
    EXPECT_TRUE(progress.match(lines[1]).hasMatch()) << lines[1].toStdString();
    const QRegularExpression epoch("^epoch\\[1\\]: val_loss:[-0-9.e]+, val_accuracy: [0-9.e]+%\\n$");
    EXPECT_TRUE(epoch.match(lines[2]).hasMatch()) << lines[2].toStdString();
    const QRegularExpression final("^final val_loss: [-0-9.e]+, final val_accuracy: [0-9.e]+%\\n$");
    EXPECT_TRUE(final.match(lines[3]).hasMatch()) << lines[3].toStdString();
    EXPECT_EQ(lines[4], QString("finished training....\n"));
    EXPECT_EQ(lines[5], QString("begin test...\n"));
    EXPECT_TRUE(lines[6].startsWith("accuracy : ") && lines[6].endsWith("%\n"));
    EXPECT_EQ(lines[7], QString("finished test.\n"));
    // The log counts epochs from 0, the display from 1.
    QMutexLocker lock(&logMutex);
    EXPECT_TRUE(std::any_of(logLines.cbegin(), logLines.cend(),
                            [](const QString &l) { return l.startsWith("epoch[0] val_loss : "); }));
    EXPECT_TRUE(logLines.contains("max_epoch:1,testAfterBatches:2"));
    // Each sample is one channel of 1801 by 4 values, 7204 in all.
    EXPECT_TRUE(logLines.contains("channels:1 , width:1801 , height:4"));
    EXPECT_TRUE(std::any_of(logLines.cbegin(), logLines.cend(), [](const QString &l) {
        // The log prints the rate with six decimals, whereas the displayed line shows it as 0.1.
        return l.startsWith("sample : 2/4 , learningRate : 0.100000 , train_loss : ");
    }));
}

TEST_F(TrainThreadTest, NoEpochsSavesTheUntrainedNetwork)
{
    // With zero epochs the run still saves the model and tests it; it just prints no epoch line.
    // Other tests rely on this to get a model file quickly.
    addSubstances(2);
    thread->materialType = QString("纯净物");
    thread->max_epoch = 0;
    runThread();
    EXPECT_TRUE(QFileInfo::exists(thread->modelPath));
    EXPECT_FALSE(joinedLines().contains("epoch["));
    EXPECT_TRUE(lines.contains("finished training....\n"));
    EXPECT_TRUE(lines.contains("finished test.\n"));
}

TEST_F(TrainThreadTest, ShortRecordTipsAndIsLeftOut)
{
    addRecord("a", {400, 900});
    addRecord("short", {500}, 1500);
    addRecord("b", {1300, 1700});
    thread->materialType = QString("混合物");
    thread->max_epoch = 0;
    runThread();
    // The short record is left out with a tip, and the run goes on with the remaining two.
    EXPECT_EQ(catcher.tips, QStringList{QString("数据库有某个物质拉曼图谱点数少于1801个点")});
    EXPECT_EQ(catcher.durations, QList<int>{500});
    EXPECT_EQ(thread->recordCount, 2);
    // Two usable records as mixtures give three classes: the first alone, the second alone, and
    // both together.
    EXPECT_EQ(thread->classCount, 3);
    std::vector<TrainedRecord> records;
    ASSERT_TRUE(TrainTestThread::readTrainedRecords(thread->modelPath, &records));
    ASSERT_EQ(records.size(), 2u);
    QStringList names{records[0].name, records[1].name};
    // Sorted, so the check depends on which names were kept and not on their order.
    names.sort();
    EXPECT_EQ(names, QStringList({"a", "b"}));
}

TEST_F(TrainThreadTest, EmptyLibraryTipsAndTrainsNothing)
{
    // A value no run here would produce, so the last check can tell an end point left alone from
    // one rewritten to 0 or to a record count.
    ConfigManager::getInstance()->setSqliteEndPoint(9);
    thread->materialType = QString("纯净物");
    runThread();
    EXPECT_EQ(catcher.tips, QStringList{QString("数据库为空")});
    // Emitted on the training thread, shown on the thread of the receiver.
    EXPECT_EQ(catcher.threads, QList<QThread *>{QCoreApplication::instance()->thread()});
    // The run stops before its first report, so not even the begin training line appears.
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(thread->modelPath));
    EXPECT_EQ(ConfigManager::getInstance()->getSqliteEndPoint(), 9);
}

// Outside a run the loader reads what was handed to it, never a library of its own finding.
TEST_F(TrainThreadTest, TheLoaderReadsOnlyTheRecordsHandedToIt)
{
    addSubstances(3);
    addRecord("short", {700}, 1500);
    // The library already holds four records at this point, yet the loader returns nothing until
    // they are handed over.
    EXPECT_TRUE(thread->loadTrainingData().empty());
    thread->setLibraryRecords(manager->getAllSpectra());
    // Three of the four records come back, since the one with 1500 points is dropped; keptRecords
    // names those that remained.
    EXPECT_EQ(thread->loadTrainingData().size(), 3u);
    QStringList names;
    for (const TrainedRecord &r : thread->keptRecords)
        names << r.name;
    names.sort();
    EXPECT_EQ(names, QStringList({"substance-0", "substance-1", "substance-2"}));
}

TEST_F(TrainThreadTest, TwelveRowsGiveTwoHundredNinetyEightMixtureSamples)
{
    addSubstances(12);
    // This text differs from 纯净物, and the run builds mixtures.
    thread->materialType = QString("anything but pure");
    thread->max_epoch = 0;
    runThread();
    EXPECT_EQ(thread->recordCount, 12);
    // Mixtures take one, two or three records at a time: 12 singles, 66 pairs and 220 triples make
    // 298.
    EXPECT_EQ(thread->classCount, 298);
    EXPECT_TRUE(lines.contains("finished test.\n")) << joinedLines().toStdString();
}

TEST_F(TrainThreadTest, BatchesOfFiveAndTwoAndOneHotLabels)
{
    // fetchBatch needs the class count to lay out the labels, and no run sets it here.
    thread->classCount = 298;
    std::vector<TrainingSample> samples;
    std::vector<int32_t> labels;
    for (int i = 0; i < 7; ++i) {
        // Sample i is filled with the value i, so any element read from a batch tells which sample
        // it came from.
        samples.push_back({1801, 4, 1, std::vector<float>(7204, float(i))});
        // Sample 1 gets label 260, so the position of its 1 cannot be confused with the sample's
        // own index.
        labels.push_back(i == 1 ? 260 : i);
    }
    std::shared_ptr<EasyCNN::DataBucket> input = std::make_shared<EasyCNN::DataBucket>(5, 1, 1801, 4);
    std::shared_ptr<EasyCNN::DataBucket> label = std::make_shared<EasyCNN::DataBucket>(5, 298, 1, 1);
    // Remembers the bucket object, because fetchBatch takes the pointer by a name it could
    // reassign; a batch that already fits must fill the existing bucket.
    const auto before = input;
    ASSERT_TRUE(thread->fetchBatch(samples, input, labels, label, 0, 5));
    EXPECT_EQ(input, before);
    // Label rows are 298 wide, so sample 1 starts at 298 and its 1 stands at 558. The next check
    // counts a single 1 in the range 298 to 595.
    EXPECT_EQ(label->values()[298 + 260], 1.0f);
    EXPECT_EQ(std::count(label->values() + 298, label->values() + 596, 1.0f), 1);
    EXPECT_EQ(input->values()[2 * 7204 + 100], 2.0f);
    ASSERT_TRUE(thread->fetchBatch(samples, input, labels, label, 5, 5));
    // Starting at 5 leaves samples 5 and 6 of the seven, so both buckets shrink to two entries
    // instead of keeping old rows.
    EXPECT_EQ(input->getSize(), EasyCNN::DataSize(2, 1, 1801, 4));
    EXPECT_EQ(label->getSize(), EasyCNN::DataSize(2, 298, 1, 1));
    // The second row of the short batch holds sample 6.
    EXPECT_EQ(input->values()[7204 + 5], 6.0f);
    // Start 10 lies past the seven samples, which is how the end of an epoch shows.
    EXPECT_FALSE(thread->fetchBatch(samples, input, labels, label, 10, 5));
    // After a short batch the buckets must grow back to five for the next epoch.
    ASSERT_TRUE(thread->fetchBatch(samples, input, labels, label, 0, 5));
    EXPECT_EQ(input->getSize().number, 5u);
}

TEST_F(TrainThreadTest, CancelLeavesTheEarlierModelAndRecordsUntouched)
{
    addSubstances(4);
    QFile model(thread->modelPath), records(TrainTestThread::recordsPath(thread->modelPath));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly) && model.write("earlier model\n") > 0);
    ASSERT_TRUE(records.open(QIODevice::WriteOnly) && records.write("1,earlier\n") > 0);
    // Closing writes out the buffered bytes, so the earlier files are on disk before the run
    // begins.
    model.close();
    records.close();
    thread->materialType = QString("纯净物");
    thread->batchSize = 1;
    // Far more epochs than can finish in the test, so the run is still busy when it is
    // interrupted.
    thread->max_epoch = 100000;
    ASSERT_TRUE(thread->startRun(manager->getAllSpectra()));
    // QThread ignores an interruption request while the thread is not running, so the test first
    // waits for proof that training has begun.
    ASSERT_TRUE(TestSupport::waitFor([this] { return lines.contains("begin training...\n"); }));
    // A second start during a run is refused and leaves the first run going.
    EXPECT_FALSE(thread->startRun(manager->getAllSpectra()));
    thread->requestInterruption();
    ASSERT_TRUE(TestSupport::waitFor([this] { return thread->isFinished(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(lines.last(), QString("training cancelled.\n"));
    EXPECT_EQ(fileBytes(thread->modelPath), QByteArray("earlier model\n"));
    EXPECT_EQ(fileBytes(TrainTestThread::recordsPath(thread->modelPath)), QByteArray("1,earlier\n"));
}

TEST_F(TrainThreadTest, UnwritableModelIsReportedAndNotTested)
{
    addSubstances(2);
    thread->modelPath = dir; // a folder stands where the model should go
    thread->materialType = QString("纯净物");
    thread->max_epoch = 0;
    runThread();
    EXPECT_TRUE(lines.contains("save model failed.\n")) << joinedLines().toStdString();
    // The reason follows on a line of its own.
    EXPECT_TRUE(lines.contains(dir + ": is a folder\n")) << joinedLines().toStdString();
    // A failed save ends the run: the test phase does not start and no records list is written
    // beside the folder.
    EXPECT_FALSE(lines.contains("begin test...\n"));
    EXPECT_FALSE(QFileInfo::exists(TrainTestThread::recordsPath(dir)));
}

TEST_F(TrainThreadTest, SettingsTheTrainerCannotUseAreRefused)
{
    addSubstances(2);
    thread->materialType = QString("纯净物");
    // Each case spoils one setting: a batch size of 0, a test interval of 0, and -1 epochs. Zero
    // epochs would be accepted, as other tests here show.
    for (const auto &[batch, interval, epochs] : std::vector<std::tuple<int, int, int>>{{0, 2, 1}, {2, 0, 1}, {2, 2, -1}}) {
        // The same thread object runs three times, so earlier lines must go before the count of
        // one is checked.
        lines.clear();
        thread->batchSize = batch;
        thread->testAfterBatches = interval;
        thread->max_epoch = epochs;
        runThread();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("settings failed: "));
    }
    EXPECT_FALSE(QFileInfo::exists(thread->modelPath));
}

TEST_F(TrainThreadTest, ClassificationRefusals)
{
    TrainTestThread classifier;
    classifier.modelPath = dir + "/Raman.modelx";
    // 1800 values: refused with the reason the search panel shows as its warning; the
    // classifier itself asks nothing.
    const ClassifyResult shortOne = classifier.classify(std::vector<double>(1800, 1.0), 4);
    // One value fewer than the required 1801 is enough for a refusal, even before any model file
    // exists.
    EXPECT_FALSE(shortOne.ok);
    EXPECT_EQ(shortOne.error, QString("输入的数据不符合格式要求"));
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // No model file, then a damaged one.
    const std::vector<double> spectrum(1801, 3.0);
    // The length is right this time, so the refusal comes from the absent model.
    ClassifyResult missing = classifier.classify(spectrum, 4);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
    QFile damaged(classifier.modelPath);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file exists and starts with layer text, which covers a model that opens but cannot be
    // loaded.
    damaged.write("InputLayer\nConvolutionLayer 6 1 3\n");
    damaged.close();
    EXPECT_FALSE(classifier.classify(spectrum, 4).ok);

    // A model of 2 outputs against a stored count of 4 (neither 4 nor 14 classes).
    addSubstances(2);
    thread->materialType = QString("纯净物");
    thread->max_epoch = 0;
    // Both objects use the same path, so this run replaces the damaged file with a loadable
    // two-class model.
    runThread();
    const ClassifyResult mismatch = classifier.classify(spectrum, 4);
    EXPECT_FALSE(mismatch.ok);
    EXPECT_EQ(mismatch.error, QString("模型与谱库不一致,请重新训练模型"));
    // The same spectrum and model pass once the count is 2, which shows that the count alone
    // caused the refusal above.
    EXPECT_TRUE(classifier.classify(spectrum, 2).ok);
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST(TrainThreadArgmax, TiesGoToTheLaterClass)
{
    // Positions 1 and 2 share the largest value, and the later one wins, giving 2. With four equal
    // values the answer is 3.
    const float values[] = {0.2f, 0.4f, 0.4f, 0.1f};
    EXPECT_EQ(TrainTestThread::argmaxLater(values, 4), 2);
    const float equal[] = {0.25f, 0.25f, 0.25f, 0.25f};
    EXPECT_EQ(TrainTestThread::argmaxLater(equal, 4), 3);
    // The count limits the search: with 1, just the first value is considered.
    EXPECT_EQ(TrainTestThread::argmaxLater(values, 1), 0);
}

#include "TrainTestThreadTest.moc"

// ---- the saved model and its records list under the one writing rule ----------------------------

namespace {

// A small trained-model writer for the target checks: input, fully connected, softmax.
bool saveSmallTrainedModel(const QString &path, QString *cause)
{
    // The network is never trained, since the checks below only need something that can be
    // written. The parameters match the writer signature that WriterTargetChecks calls, a path and
    // a place for the cause.
    EasyCNN::NetWork net;
    net.setInputSize(1, 2, 3, 1);
    net.addayer(std::make_shared<EasyCNN::InputLayer>());
    auto fc = std::make_shared<EasyCNN::FullconnectLayer>();
    fc->setParamaters(EasyCNN::DataSize(1, 4, 1, 1), true);
    net.addayer(fc);
    net.addayer(std::make_shared<EasyCNN::SoftmaxLayer>());
    return TrainTestThread::saveTrainedModel(net, path, "1,乙醇\n2,water\n", cause);
}

} // namespace

TEST(TrainedModelFiles, AModelAndItsRecordsListAreWrittenTogether)
{
    const QString path = TestSupport::makeTempDir("trained") + "/m.modelx";
    QString cause;
    ASSERT_TRUE(saveSmallTrainedModel(path, &cause)) << cause.toStdString();
    QFile records(TrainTestThread::recordsPath(path));
    ASSERT_TRUE(records.open(QIODevice::ReadOnly));
    EXPECT_EQ(records.readAll(), QByteArray("1,乙醇\n2,water\n"));
    EasyCNN::NetWork loaded;
    EXPECT_TRUE(loaded.loadModel(QFile::encodeName(path).toStdString()));
    // Exactly two files may remain, the model and its list; a leftover temporary file would make
    // it three.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files).size(), 2);
}

TEST(TrainedModelFiles, ADeviceNodeOrPipeIsRefusedWithItsCause)
{
    WriterTargetChecks::expectDeviceNodesRefused(saveSmallTrainedModel);
}

TEST(TrainedModelFiles, AFullDiskKeepsTheOldModel)
{
    // The fully connected layer's line alone is longer than 64 bytes.
    WriterTargetChecks::expectFullDiskKeepsOldFile(saveSmallTrainedModel, 64);
}

TEST(TrainedModelFiles, AReadOnlyFolderKeepsTheOldModel)
{
    // Folder permissions do not stop a process that may override them, such as one run by root.
    // The test then repeats itself without those privileges and takes that result as its own.
    if (TestSupport::overridesFilePermissions()) {
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    WriterTargetChecks::expectReadOnlyFolderRefused(saveSmallTrainedModel);
}
