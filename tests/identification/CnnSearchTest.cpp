/*
 * Exercises the CNN search from its numeric helpers up to the result panel, then the mixture
 * search that asks a separate analysis service. The helper tests need no fixture. The CNN panel
 * tests fill a library, train a small model where one is needed, and search the spectrum in rawX
 * and rawY; the service tests script a reply and search sampleX and sampleY. Outcomes are read
 * back from the panel's results and label and from the prompts, toasts and progress values the
 * fixture collects. Library records have to be in place before training, since the model's classes
 * are matched to them afterwards.
 */
#include "AnalysisServiceFixture.h"
#include "processing/Baselines.h"
#include "identification/search/CnnSearch.h"
#include "LibraryPanelFixture.h"
#include "identification/PythonProcess.h"
#include "TestSupport.h"
#include "identification/train/TrainTestThread.h"

#include "identification/cnn/RandomFill.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>

#include <cstdlib>

using namespace SearchTestSupport;

TEST(CnnSearchRoutines, GridReachesFromTwoHundredToTwoThousandAtMost)
{
    // This axis runs from 100 to about 3000 in steps of 0.7, so both limits cut it: whole numbers
    // from 200 to 2000 inclusive make 1801 points.
    const QVector<double> wide = CnnSearch::grid(axis(100.0, 0.7, 4144));
    ASSERT_EQ(wide.size(), 1801);
    EXPECT_EQ(wide.first(), 200.0);
    EXPECT_EQ(wide.last(), 2000.0);
    // The axis starts above 200, so the grid begins at the axis instead: 250 to 2000 inclusive is
    // 1751 points.
    const QVector<double> narrow = CnnSearch::grid(axis(250.0, 1.0, 2751));
    ASSERT_EQ(narrow.size(), 1751);
    EXPECT_EQ(narrow.first(), 250.0);
    // A fractional start is rounded up, 249.5 to 250, which keeps the first grid point inside the
    // measured range.
    EXPECT_EQ(CnnSearch::grid(axis(249.5, 1.0, 10)).first(), 250.0);
    EXPECT_TRUE(CnnSearch::grid({}).isEmpty());
    EXPECT_TRUE(CnnSearch::grid(axis(2100.0, 1.0, 10)).isEmpty());
}

TEST(CnnSearchRoutines, InterpolationMatchesNumpyInterp)
{
    // The steps vary from 0.5 to 2.96, so no grid spacing is favoured. The 900 points cover
    // roughly 230 to 1783, which leaves grid points outside the data at both ends; there np.interp
    // holds the first and last y, and the routine has to do the same.
    QVector<double> x, y;
    double position = 230.3;
    for (int i = 0; i < 900; ++i) {
        x << position;
        y << std::sin(i * 0.37) * 1000.0 + i;
        position += 0.5 + (i % 7) * 0.41;
    }
    const QVector<double> grid = axis(200.0, 1.0, 1801);
    const QVector<double> got = CnnSearch::interpolate(x, y, grid);
    const QString dir = TestSupport::makeTempDir("interp");
    const QString xs = TestSupport::writeNumbers(dir + "/x.txt", std::vector<double>(x.cbegin(), x.cend()));
    const QString ys = TestSupport::writeNumbers(dir + "/y.txt", std::vector<double>(y.cbegin(), y.cend()));
    const std::vector<double> want = TestSupport::pythonNumbers(
        "import numpy as np,sys\n"
        "x=np.loadtxt(sys.argv[1]); y=np.loadtxt(sys.argv[2])\n"
        "for v in np.interp(np.arange(200.0,2001.0,1.0),x,y): print(repr(float(v)))\n",
        {xs, ys});
    ASSERT_EQ(int(want.size()), got.size());
    // The tolerance grows with the expected value, because y reaches well over a thousand and an
    // absolute 1e-9 alone would be needlessly tight there.
    for (int i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], want[size_t(i)], 1e-9 * (1.0 + std::fabs(want[size_t(i)]))) << "grid " << grid[i];
}

TEST(CnnSearchRoutines, IntegerTotalTruncatesEveryPartialSum)
{
    // The running total is cut to an integer after each addition: 0 + 0.6 becomes 0 three times
    // over, whereas truncating the full sum 1.8 would give 1.
    EXPECT_EQ(CnnSearch::truncatedTotal({0.6, 0.6, 0.6}), 0);
    EXPECT_EQ(CnnSearch::truncatedTotal({1.5, 1.5}), 2);
    // Truncation goes towards zero: -2.7 becomes -2, then -2 + 0.5 = -1.5 becomes -1. Rounding
    // down would end at -3.
    EXPECT_EQ(CnnSearch::truncatedTotal({-2.7, 0.5}), -1);
    // The total does not fit 32 bits, so the sum has to be carried in a 64-bit integer.
    EXPECT_EQ(CnnSearch::truncatedTotal({3e9, 3e9}), int64_t(6000000000));
    EXPECT_EQ(CnnSearch::truncatedTotal({}), 0);
}

TEST(CnnSearchRoutines, SharesOfTheFittedWeights)
{
    // Six library rows with one peak each at 300, 550, 800 and so on up to 1550, far enough apart
    // for the fit to separate them.
    QVector<QVector<double>> rows;
    for (int r = 0; r < 6; ++r)
        rows << lorentzians(axis(200.0, 1.0, 1801), {300.0 + 250.0 * r}, 8.0, 1000.0);
    QVector<double> v(1801);
    for (int i = 0; i < 1801; ++i)
        v[i] = 3.0 * rows[2][i] + 1.0 * rows[5][i];
    // The last argument picks the rows to fit. The weights 3 and 1 come back as percentages of
    // their sum, 3 / 4 = 75 and 1 / 4 = 25, in the order of that list.
    const QVector<double> shares = CnnSearch::shares(rows, v, {2, 5});
    ASSERT_EQ(shares.size(), 2);
    EXPECT_DOUBLE_EQ(shares[0], 75.0);
    EXPECT_DOUBLE_EQ(shares[1], 25.0);
    // An all-zero spectrum has weights that sum to zero; the shares must then be 0 and not the NaN
    // of a division by that sum.
    EXPECT_EQ(CnnSearch::shares(rows, QVector<double>(1801, 0.0), {1, 2}), QVector<double>({0.0, 0.0}));
}

namespace {

// Peak centres by substance number. The same index is used to name the library record, to build
// its spectrum and to simulate a measurement of it, so the order matters.
const QVector<QVector<double>> peaks = {{350, 900}, {600, 1400}, {1000, 1750}, {1250, 450}};

} // namespace

// Adds a seeded random state to the library panel fixture, with helpers to store records, train a
// model on them and simulate a measurement.
class CnnPanelTest : public LibraryPanelTest
{
protected:
    void SetUp() override
    {
        LibraryPanelTest::SetUp();
        // Training depends on random numbers, so the engine seed is fixed to make the trained
        // model repeatable.
        EasyCNN::setRandomEngineSeed(20240601u);
        std::srand(4242);
    }
    void TearDown() override
    {
        // The seed outlives the fixture object; clearing it keeps later tests in the same process
        // from inheriting it.
        EasyCNN::setRandomEngineSeed(std::nullopt);
        LibraryPanelTest::TearDown();
    }

    // The record starts at 200 with a step of 1, so points sets where it ends: 1801 reaches 2000,
    // 1500 stops at 1699. A failed ASSERT in here leaves this helper but not the calling test.
    void addRecord(const QString &name, const QVector<double> &centres, int points = 1801)
    {
        const QVector<double> x = axis(200.0, 1.0, points);
        ASSERT_TRUE(manager->insertSpectrum(
            LibraryPanelFixture::storedRecord(name, x, lorentzians(x, centres, 8.0, 10000.0), {})));
    }
    // Trains the pure model of the library into the program folder, as the training tab does.
    void train()
    {
        // The trainer is local and works in the background, so the wait below must succeed before
        // the function returns. Equal start and minimum learning rates keep the rate constant over
        // the 20 epochs.
        TrainTestThread trainer;
        trainer.materialType = QString("纯净物");
        trainer.batchSize = 2;
        trainer.max_epoch = 20;
        trainer.learningRate = 0.05f;
        trainer.minLearningRate = 0.05f;
        ASSERT_TRUE(trainer.startRun(manager->getAllSpectra()));
        ASSERT_TRUE(TestSupport::waitFor([&trainer] { return trainer.isFinished(); }));
        ASSERT_TRUE(QFileInfo::exists(TrainTestThread::defaultModelPath()));
    }
    // A measured spectrum of the substance from 100 to 3000 cm-1 with noise and a sloping baseline.
    void measure(int substance, double from = 100.0)
    {
        rawX = axis(from, 1.0, int(3000.0 - from) + 1);
        rawY = lorentzians(rawX, peaks[substance], 8.0, 9000.0);
        // Reseeding by substance gives each one the same noise every time, however many random
        // numbers were drawn before.
        std::srand(unsigned(substance + 1));
        for (int i = 0; i < rawY.size(); ++i)
            rawY[i] += 200.0 + 0.05 * rawX[i] + (std::rand() % 101 - 50);
    }
};

TEST_F(CnnPanelTest, NamesTheTrainedRecordAlsoAfterTheLibraryChanged)
{
    for (int i = 0; i < 4; ++i)
        addRecord(QString("substance-%1").arg(i), peaks[i]);
    // Ending at 1699, this record does not reach 2000 and is left out of training, so the library
    // holds five records while the model knows four.
    addRecord("short", {700}, 1500);
    train();
    SearchResultWidget panel(hosts(), 0);
    // The entry is looked up by its stored algorithm id, so the test does not depend on the order
    // of the list.
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(panel.findChild<QComboBox *>("algorithmCombo")->findData(int(SearchCnn)));
    ASSERT_EQ(panel.currentAlgorithmId(), int(SearchCnn));
    for (int i = 0; i < 4; ++i) {
        // The open panel picks up the new rawX and rawY on its next search, so one panel serves
        // all four substances.
        measure(i);
        panel.searchCnn();
        ASSERT_EQ(panel.results.size(), 1) << "substance " << i;
        EXPECT_EQ(panel.results[0].value("name").toString(), QString("substance-%1").arg(i));
        EXPECT_EQ(panel.results[0].value("purity"), QVariant(100));
        EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), QString("substance-%1 100%").arg(i));
    }
    EXPECT_TRUE(plot->graphCount() >= 1);
    EXPECT_TRUE(toasts.isEmpty());

    // A record added, the left-out one removed: the records list still maps the positions.
    addRecord("newcomer", {1500});
    int shortId = -1;
    // The database hands out the ids, so the record has to be found by name before it can be
    // deleted.
    for (const QVariantMap &r : manager->getAllSpectra())
        if (r.value("name").toString() == "short")
            shortId = r.value("id").toInt();
    ASSERT_TRUE(manager->deleteSpectrum(shortId));
    // Unlike the searches above, this one runs with a selected record, and the toast about the
    // selected record is expected below.
    recordIndex = 2;
    measure(3);
    panel.searchCnn();
    ASSERT_EQ(panel.results.size(), 1);
    EXPECT_EQ(panel.results[0].value("name").toString(), QString("substance-3"));
    EXPECT_EQ(toasts, QStringList{QString("注意，记录列表选中项非原始数据时会影响匹配度/1000")});
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // A trained record gone from the library: the warning, nothing shown.
    int goneId = -1;
    for (const QVariantMap &r : manager->getAllSpectra())
        if (r.value("name").toString() == "substance-1")
            goneId = r.value("id").toInt();
    ASSERT_TRUE(manager->deleteSpectrum(goneId));
    // Old results are cleared and the label gets a marker text, so that a search that leaves the
    // panel alone can be told from one that shows the previous answer again.
    panel.results.clear();
    panel.findChild<QLabel *>("resultLabel")->setText("before");
    // The spectrum is still that of substance 3, whose record is present. The warning comes all
    // the same, so the missing record blocks the search even when it is not the one measured.
    panel.searchCnn();
    EXPECT_TRUE(panel.results.isEmpty());
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), QString("before"));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("警告"));
    EXPECT_EQ(prompter.prompts[0].text, QString("模型与谱库不一致,请重新训练模型"));
}

TEST_F(CnnPanelTest, ShortRangeOrEmptySpectrumShowsNothing)
{
    addRecord("a", peaks[0]);
    SearchResultWidget panel(hosts(), 0);
    panel.findChild<QLabel *>("resultLabel")->setText("before");
    // The spectrum starts at 250 and so misses the 200 to 249 part of the grid. The search ends
    // without any prompt, not even one about the model, although this test trains none.
    measure(0, 250.0);
    panel.searchCnn();
    EXPECT_TRUE(panel.results.isEmpty());
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), QString("before"));
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // A flat spectrum sums to 0 after its baseline went: the warning, silent as a connected server.
    rawX = axis(100.0, 1.0, 2901);
    rawY = QVector<double>(rawX.size(), 0.0);
    panel.searchCnn();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, QString("数据去基线处理请选择airpls,以保证和数据库数据一致"));
    // With both flags set the same flat spectrum must add no second prompt, hence the count stays
    // at 1.
    remoteServer = true;
    remoteConnected = true;
    panel.searchCnn();
    EXPECT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), QString("before"));
}

TEST_F(CnnPanelTest, WithoutAModelTheReasonIsShown)
{
    addRecord("a", peaks[0]);
    // The stored count agrees with the single record in the library, so the search gets past the
    // comparison and on to the model that was never trained.
    ConfigManager::getInstance()->setSqliteEndPoint(1);
    SearchResultWidget panel(hosts(), 0);
    measure(0);
    panel.searchCnn();
    EXPECT_TRUE(panel.results.isEmpty());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("警告"));
    // A stored count that no longer fits the library: the mismatch, no classification.
    ConfigManager::getInstance()->setSqliteEndPoint(3);
    panel.searchCnn();
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].text, QString("模型与谱库不一致,请重新训练模型"));
}

// Runs the mixture search against a scripted analysis service, with sample data and measuring
// conditions set up front.
class ServiceMixtureTest : public LibraryPanelTest
{
protected:
    void SetUp() override
    {
        LibraryPanelTest::SetUp();
        service = std::make_unique<AnalysisServiceFixture>();
        laserPower = 7;
        integrationUs = 1500;
        sampleX = axis(200.0, 1.0, 300);
        // The peak sits on a baseline rising from 100 to 249.5. Without that slope the corrected
        // and the displayed y could hardly be told apart in the request.
        sampleY = lorentzians(sampleX, {320.0}, 6.0, 500.0);
        for (int i = 0; i < sampleY.size(); ++i)
            sampleY[i] += 100.0 + 0.5 * i;
    }
    void TearDown() override
    {
        // The service is shut down first, while the library fixture beneath it is still in place.
        service.reset();
        LibraryPanelTest::TearDown();
    }
    std::unique_ptr<AnalysisServiceFixture> service;
};

TEST_F(ServiceMixtureTest, RequestAndReplyBecomeTheResults)
{
    ASSERT_TRUE(service->startService());
    // The reply is a flat list of name and fraction pairs with a trailing comma; the fractions
    // become percentages, 0.3 to 30.
    service->reply("mixtureMatch", "A,0.3,B,0.7,");
    SearchResultWidget panel(hosts(), 0);
    panel.searchPythonMixture();
    ASSERT_EQ(panel.results.size(), 2);
    EXPECT_EQ(panel.results[0].value("name").toString(), QString("A"));
    EXPECT_DOUBLE_EQ(panel.results[0].value("purity").toDouble(), 30.0);
    EXPECT_EQ(panel.results[1].value("name").toString(), QString("B"));
    EXPECT_DOUBLE_EQ(panel.results[1].value("purity").toDouble(), 70.0);
    EXPECT_EQ(progress.last(), 100);
    EXPECT_EQ(panel.progressTimerId, 0);
    EXPECT_EQ(libraryPageSwitches, 1);

    // Not both processing groups ticked: the baseline-corrected y goes out, with 1 ms for 1500 us.
    const Eigen::VectorXd y = Eigen::Map<const Eigen::VectorXd>(sampleY.constData(), sampleY.size());
    // The expected y is computed here with the same routine, whose return value is the corrected
    // signal itself.
    const Eigen::VectorXd corrected = computeAirPlsBaseline(y, 100000.0, 2, 0.1, 0.05);
    const QVector<double> correctedY(corrected.data(), corrected.data() + corrected.size());
    QList<QByteArray> sent = service->requests();
    ASSERT_EQ(sent.size(), 1);
    // Whole requests are compared, built by the program's own function; this checks the arguments
    // that were passed and not the format on the wire.
    EXPECT_EQ(sent[0], PythonProcess::mixtureMatchRequest(7, 1, sampleX, correctedY));
    EXPECT_EQ(panel.sampleY, correctedY);

    // Both ticked: the displayed y unchanged.
    baselineFree = true;
    // Microseconds are cut to whole milliseconds, not rounded: 2999 gives 2.
    integrationUs = 2999;
    panel.searchPythonMixture();
    sent = service->requests();
    // The fixture keeps collecting requests, so the second search is found at index 1.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1], PythonProcess::mixtureMatchRequest(7, 2, sampleX, sampleY));
}

TEST_F(ServiceMixtureTest, LabelNamesTheMixture)
{
    ASSERT_TRUE(service->startService());
    // C comes with a share that is not a number; it must be dropped from the results and from the
    // label.
    service->reply("mixtureMatch", "A,0.3,B,0.7,C,nan,");
    SearchResultWidget panel(hosts(), 0);
    // The list offers this entry by itself only after the service's database exists, so it is
    // added by hand here.
    panel.findChild<QComboBox *>("algorithmCombo")->addItem("service", int(SearchServiceMixture));
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(panel.findChild<QComboBox *>("algorithmCombo")->findData(int(SearchServiceMixture)));
    panel.searchPythonMixture();
    ASSERT_EQ(panel.results.size(), 2);
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), QString("A、B混合物"));
}

// A service that cannot answer is told as a failure with its cause: no unknown substance, no
// finished operation, and the request never leaves for a program that is not our service.
TEST_F(ServiceMixtureTest, AFailingServiceIsToldWithItsCause)
{
    const struct
    {
        const char *name;
        QJsonObject control; // the stand-in's script; "start": false leaves it unstarted
        const char *cause;   // what the told failure names
    } cases[] = {
        {"never started", QJsonObject{{"start", false}}, "分析服务未运行"},
        {"missing program", QJsonObject{{"start", false}, {"missing", true}}, "分析服务程序不存在"},
        {"refused connection", QJsonObject{{"listen", false}}, "无法连接分析服务"},
        {"stuck", QJsonObject{{"delayMs", 3000}, {"replies", QJsonObject{{"mixtureMatch", "A,1,"}}}}, "秒内未应答"},
        {"refused request", QJsonObject{{"replies", QJsonObject{{"mixtureMatch", "500"}}}}, "分析服务拒绝了请求"},
        {"not our service", QJsonObject{{"badGreeting", true}, {"replies", QJsonObject{{"mixtureMatch", "A,1,"}}}},
         "不是本程序启动的分析服务"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The old fixture is destroyed before its successor is built. A plain assignment would
        // construct the new one first, and both would exist at once.
        service.reset();
        service = std::make_unique<AnalysisServiceFixture>();
        service->script(c.control);
        // A case without a "start" key counts as started, because toBool(true) supplies that
        // default; the missing program is simulated by a path with nothing behind it.
        if (c.control.value("missing").toBool())
            PythonProcess::getInstance()->setPyExePath(service->serviceDir + "/absent");
        else if (c.control.value("start").toBool(true)) {
            ASSERT_TRUE(service->startService());
        }
        // The wait of 300 ms is far below the 3000 ms delay of the stuck case, so that case times
        // out quickly.
        PythonProcess::getInstance()->setReplyWaitMs(300);
        prompter.prompts.clear();
        progress.clear();
        SearchResultWidget panel(hosts(), 0);
        panel.searchPythonMixture();
        EXPECT_TRUE(panel.results.isEmpty());
        const QString label = panel.findChild<QLabel *>("resultLabel")->text();
        EXPECT_TRUE(label.startsWith(QString::fromUtf8("分析服务失败：")) && label.contains(QString::fromUtf8(c.cause)))
            << label.toStdString();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, QString("warning"));
        EXPECT_EQ(prompter.prompts[0].text, label);
        // Progress must have begun but must not end at 100, the value that marks a finished
        // search; the timer has to be stopped as well.
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_NE(progress.last(), 100);
        EXPECT_EQ(panel.progressTimerId, 0);
        if (c.control.value("badGreeting").toBool()) {
            EXPECT_TRUE(service->requests().isEmpty());
        }
        service.reset();
    }
}

// A first session: the list is made before the service's first start creates its database; the
// service search is offered as soon as the service says it listens, without a restart.
TEST_F(ServiceMixtureTest, TheServiceSearchIsOfferedOnceTheServiceMadeItsDatabase)
{
    // Dropping the helper makes the next use look for the database afresh, here in a folder that
    // has none yet.
    PyMixtureDBHelper::resetInstance();
    SearchResultWidget panel(hosts(), 0);
    auto *combo = panel.findChild<QComboBox *>("algorithmCombo");
    ASSERT_LT(combo->findData(int(SearchServiceMixture)), 0);
    const int chosen = combo->currentIndex();

    const QString db = PyMixtureDBHelper::featureDatabasePath();
    QDir().mkpath(QFileInfo(db).absolutePath());
    bool ok = false;
    // The file is made by hand, before the service starts, to play the part of the service's own
    // first start.
    LibraryTestSupport::sqlite3(db, "CREATE TABLE substance (id INTEGER PRIMARY KEY, name TEXT);", &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(service->startService());
    // The entry is added in response to the service's start and not within that call, so the test
    // has to wait for it.
    EXPECT_TRUE(TestSupport::waitFor([combo] { return combo->findData(int(SearchServiceMixture)) >= 0; }));
    // The late entry goes to the end of the list and must not move the user's current choice.
    EXPECT_EQ(combo->currentIndex(), chosen);
    EXPECT_EQ(combo->findData(int(SearchServiceMixture)), combo->count() - 1);
    EXPECT_TRUE(PyMixtureDBHelper::instance()->opened);
}
