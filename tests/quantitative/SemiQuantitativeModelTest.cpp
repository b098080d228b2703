/*
 * Runs the semi-quantitative model over small folders of made-up spectra and checks the table, the
 * side files, the records and the signals it produces. The fixture gives each test its own app and
 * save folder and points the environment variable at the former. run() builds a model, calls
 * handle() and keeps the results in the fixture, where the tests compare them. A few tests call
 * the static helpers for window maxima, score and axis index directly, with numbers that can be
 * checked by hand.
 */
#include "quantitative/semiquant/DataSemiQuantitative.h"
#include "SemiQuantitativeTestData.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace SemiQuantitativeTestData;

namespace {

class SemiQuantitativeModel : public ::testing::Test
{
protected:
    // The environment belongs to the whole process, so the previous value is kept here and put
    // back in TearDown(). The variable has to be set before run() creates the model.
    void SetUp() override
    {
        root = TestSupport::makeTempDir("semiquant");
        appDir = root + "/app";
        saveDir = root + "/save";
        QDir().mkpath(appDir);
        QDir().mkpath(saveDir);
        previousAppDir = qgetenv("TARVEX_APP_DIR");
        qputenv("TARVEX_APP_DIR", appDir.toUtf8());
    }
    void TearDown() override
    {
        // qgetenv() gives an empty array for an unset variable, so a variable that was set but
        // empty is removed as well.
        if (previousAppDir.isEmpty())
            qunsetenv("TARVEX_APP_DIR");
        else
            qputenv("TARVEX_APP_DIR", previousAppDir);
    }

    // Runs one model over the folders; the signals in order in `signals`.
    bool run(const QString &name, const MarkerPeakMap &markers, const QString &modelFolder,
             const QVector<TestDataSet> &sets, const QString &save = QString("<save>"), double snr = 1000,
             double concentration = 10)
    {
        // The model lives only inside this call, so records and POD path are copied out before it
        // ends. The save text "<save>" stands for saveDir, which a default argument cannot name.
        // That leaves the empty string free as a real test value.
        DataSemiQuantitative model(snr, name, markers, {concentration, modelFolder}, sets);
        bool ok = false;
        // A test may call run() several times, and each call must show its own signals only.
        signalsSeen.clear();
        QObject::connect(&model, &DataSemiQuantitative::signalProgressBarvalue,
                         [&](int v) { signalsSeen << QString("progress %1").arg(v); });
        QObject::connect(&model, &DataSemiQuantitative::signalExportPdf, [&] { signalsSeen << "export"; });
        // The return value comes from this signal alone, so a run that never reports its finish
        // counts as failed.
        QObject::connect(&model, &DataSemiQuantitative::signalHandleFinish, [&](bool result) {
            signalsSeen << QString("finish %1").arg(result ? "true" : "false");
            ok = result;
        });
        model.handle(save == "<save>" ? saveDir : save);
        records = model.markerRecords();
        // Always asked for saveDir, even if handle() got another folder, so that tests can check
        // that no table appeared there.
        podPath = model.podFilePath(saveDir);
        return ok;
    }

    // The table ends in a line feed, so the last element is an empty string. Element 0 is the
    // header and element 1 the first marker.
    QStringList podLines() const { return sqFileText(podPath).split('\n'); }

    QString root, appDir, saveDir, podPath;
    QByteArray previousAppDir;
    QStringList signalsSeen;
    QVector<MarkerPeakRecord> records;
};

} // namespace

TEST_F(SemiQuantitativeModel, OnlyMarkersStrictlyInsideTheModelAxisGetARow)
{
    const QVector<double> x = sqRamanAxis();
    const QString model = sqFolder(root, "model", x, {sqSpectrum(x, 100, {{620, 900}, {1001, 800}})});
    const QString test = sqFolder(root, "lot1", x, {sqSpectrum(x, 100, {{620, 950}, {1001, 700}})});
    ASSERT_TRUE(run("A", {{620, false}, {1001, true}, {3200, false}}, model, {{1, test}}));
    // The test peak 950 is above 900, which gives a POD of 1 and a score of 100. 700 is not above
    // 800, which gives 0 and 50. 3200 lies beyond the axis and has no row.
    EXPECT_EQ(podLines(), (QStringList{" ,X1ppm,score,standard peak", "620,1,100,900", "1001,0,50,800", ""}));
    ASSERT_EQ(records.size(), 2);
    // The axis starts at 200 in steps of 1, so the index is the marker less 200.
    EXPECT_EQ(records.at(0).index, 420);
    EXPECT_EQ(records.at(1).index, 801);
}

TEST_F(SemiQuantitativeModel, MarkersOutsideOrADescendingAxisLeaveTheHeaderAlone)
{
    // In the second case 620 and 1001 are values of the axis, yet they get no row because the axis
    // runs downwards.
    const struct
    {
        const char *what;
        QVector<double> x;
        MarkerPeakMap markers;
    } cases[] = {
        {"every marker outside", sqRamanAxis(), {{100, true}, {200, false}, {3000, false}, {3500, true}}},
        {"descending axis", sqAxis(3000, -1, 2801), {{620, true}, {1001, false}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString model = sqFolder(TestSupport::makeTempDir("m"), "model", c.x, {sqSpectrum(c.x, 100)});
        const QString test = sqFolder(TestSupport::makeTempDir("t"), "t", c.x, {sqSpectrum(c.x, 100)});
        // Removes side files of the previous case, so that the last check speaks for this run.
        QDir(appDir).removeRecursively();
        EXPECT_TRUE(run("A", c.markers, model, {{1, test}, {5, test}}));
        EXPECT_EQ(sqFileText(podPath), " ,X1ppm,X5ppm,score,standard peak\n");
        EXPECT_EQ(signalsSeen, (QStringList{"progress 20", "export", "finish true"}));
        EXPECT_FALSE(QFileInfo::exists(appDir + "/ModelPeak/ModelPeak.csv"));
    }
}

TEST_F(SemiQuantitativeModel, AMarkerThatIsNoAxisValueFailsTheRunAfterTheRecords)
{
    // 1001 lies inside the axis, between 1000.5 and 1001.5, but equals none of its values.
    const QVector<double> x = sqAxis(990.5, 1, 21); // … 1000.5, 1001.5 …
    const QString model = sqFolder(root, "model", x, {sqSpectrum(x, 100)});
    const QString test = sqFolder(root, "test", x, {sqSpectrum(x, 100)});
    EXPECT_FALSE(run("A", {{1001, true}}, model, {{1, test}}));
    // Without "export" in the list, the run stopped after its first progress step.
    EXPECT_EQ(signalsSeen, (QStringList{"progress 20", "finish false"}));
    EXPECT_FALSE(QFileInfo::exists(podPath));
}

TEST_F(SemiQuantitativeModel, InvalidParametersAndUnreadableModelFoldersFailAtOnce)
{
    const QVector<double> x = sqRamanAxis();
    const QString model = sqFolder(root, "model", x, {sqSpectrum(x, 100)});
    const QString test = sqFolder(root, "test", x, {sqSpectrum(x, 100)});
    const QString empty = root + "/empty";
    QDir().mkpath(empty);
    const QString textOnly = root + "/textonly";
    QDir().mkpath(textOnly);
    QFile caption(textOnly + "/a.csv");
    ASSERT_TRUE(caption.open(QIODevice::WriteOnly));
    caption.write("x,y\nno,numbers\n");
    caption.close();

    // Each case spoils one argument and leaves the others valid, so the failure can be put down to
    // that argument.
    const struct
    {
        const char *what;
        QString save;
        double snr;
        double concentration;
        QString model;
        QVector<TestDataSet> sets;
    } cases[] = {
        {"empty save folder", "", 1000, 10, model, {{1, test}}},
        {"negative SNR", "<save>", -1, 10, model, {{1, test}}},
        {"negative model concentration", "<save>", 1000, -0.5, model, {{1, test}}},
        {"empty model folder", "<save>", 1000, 10, "", {{1, test}}},
        {"negative test concentration", "<save>", 1000, 10, model, {{1, test}, {-1, test}}},
        {"test set without folder", "<save>", 1000, 10, model, {{1, ""}}},
        {"no test set", "<save>", 1000, 10, model, {}},
        {"model folder without a .csv file", "<save>", 1000, 10, empty, {{1, test}}},
        {"model file without numbers", "<save>", 1000, 10, textOnly, {{1, test}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(run("A", {{1001, true}}, c.model, c.sets, c.save, c.snr, c.concentration));
        // No progress value comes before the finish, unlike in runs that fail later at a marker.
        EXPECT_EQ(signalsSeen, QStringList{"finish false"});
        EXPECT_FALSE(QFileInfo::exists(podPath));
    }
}

TEST_F(SemiQuantitativeModel, OneModelSpectrumIsItsOwnThresholdAndOnlyHigherTestsCount)
{
    const QVector<double> x = sqRamanAxis();
    // With one spectrum the standard deviation is zero, so the threshold is the peak itself, 5000.
    const QString model = sqFolder(root, "model", x, {sqSpectrum(x, 100, {{1001, 5000}})});
    const QString test = sqFolder(root, "lot", x,
                                {sqSpectrum(x, 100, {{1001, 5000}}), sqSpectrum(x, 100, {{1003, 5001}}),
                                 sqSpectrum(x, 100, {{1001, 4999}}), sqSpectrum(x, 100, {{1001, 5000.9}})});
    ASSERT_TRUE(run("A", {{1001, true}}, model, {{2, test}}));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0).threshold, 5000);
    // 5000.9 counts as 5000: only the spectrum reaching 5001 is above.
    EXPECT_EQ(podLines().value(1), "1001,0.25," + QString::number(50 * std::pow(2, 0.25), 'g', 6) + ",5000");
}

TEST_F(SemiQuantitativeModel, ThresholdIsMeanLessTwoPointThreeThreeStandardDeviationsOverN)
{
    const QVector<double> x = sqRamanAxis();
    // The peaks at 998 and 1004 lie three points from the marker and within its window, so the
    // maxima are 1200, 1300 and 1250.
    const QString model = sqFolder(root, "model", x,
                                 {sqSpectrum(x, 100, {{1001, 1200}}), sqSpectrum(x, 100, {{1004, 1300}}),
                                  sqSpectrum(x, 100, {{998, 1250}})});
    const QString test = sqFolder(root, "t", x, {sqSpectrum(x, 100)});
    ASSERT_TRUE(run("A", {{1001, true}}, model, {{1, test}}));
    // The mean is 1250 and the deviation over N is about 40.82, so the threshold is 1250 - 95.12 =
    // 1154.88. Dividing by N - 1 would give a deviation of 50 and a threshold of 1133.5.
    const std::vector<double> numpy = TestSupport::pythonNumbers(
        "import numpy as np\na = np.array([1200.0, 1300.0, 1250.0])\nprint(repr(a.mean() - 2.33 * a.std(ddof=0)))");
    ASSERT_EQ(numpy.size(), 1u);
    ASSERT_EQ(records.size(), 1);
    EXPECT_NEAR(records.at(0).threshold, numpy.at(0), 1e-9);
    EXPECT_EQ(podLines().value(1).section(',', 3), "1154.88");
    EXPECT_EQ(sqFileText(appDir + "/ModelPeak/ModelPeak.csv"), "1001,1200,1300,1250,\n");
}

TEST_F(SemiQuantitativeModel, WindowMaximaAreTakenOnWholeNumbers)
{
    const QVector<double> x = sqRamanAxis();
    // 1234.9 becomes 1234 and -3.7 becomes -3, so the fraction is dropped towards zero and not
    // rounded down. The -2.2 at 996 sits on the lower edge of the window, five points before the
    // marker.
    const QString model = sqFolder(root, "model", x,
                                 {sqSpectrum(x, 100, {{1001, 1234.9}}), sqSpectrum(x, -3.7), sqSpectrum(x, -3.7, {{996, -2.2}})});
    const QString test = sqFolder(root, "t", x, {sqSpectrum(x, 100)});
    ASSERT_TRUE(run("A", {{1001, true}}, model, {{1, test}}));
    EXPECT_EQ(sqFileText(appDir + "/ModelPeak/ModelPeak.csv"), "1001,1234,-3,-2,\n");
}

TEST_F(SemiQuantitativeModel, WindowMaximaTable)
{
    // The window reaches five points to each side of the index. Index 2 covers 0 to 7 and finds
    // the 50 at the start but not the 60 at 12. Index 10 covers 5 to 12 and finds the 50 at the
    // end but not the 60 at 0. A later spectrum that is too short gets 0 and a false flag while
    // the call succeeds. An index outside the first spectrum fails the call and leaves both
    // results empty.
    const struct
    {
        const char *what;
        QVector<QVector<double>> spectra;
        int index;
        bool ok;
        QVector<double> maxima;
        QVector<bool> hasWindow;
    } cases[] = {
        {"inside", {{1, 2, 3, 9.5, 4, 5, 6, 7, 8, 1, 2, 3, 4}}, 6, true, {9}, {true}},
        {"negative values truncate toward zero", {{-7.9, -3.2, -5}}, 1, true, {-3}, {true}},
        {"clamped at the start", {{50, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 60}}, 2, true, {50}, {true}},
        {"clamped at the end", {{60, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 50}}, 10, true, {50}, {true}},
        {"a shorter spectrum has no window", {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {1, 2}}, 12, true,
         {13, 0}, {true, false}},
        {"index past the first spectrum", {{1, 2, 3}}, 3, false, {}, {}},
        {"no index", {{1, 2, 3}}, -1, false, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QVector<double> maxima;
        QVector<bool> hasWindow;
        EXPECT_EQ(DataSemiQuantitative::windowMaxima(c.spectra, c.index, 5, maxima, &hasWindow), c.ok);
        EXPECT_EQ(maxima, c.maxima);
        EXPECT_EQ(hasWindow, c.hasWindow);
    }
}

TEST_F(SemiQuantitativeModel, AMarkerThreePointsFromTheAxisEndUsesThePointsThere)
{
    // The marker has index 11 of 0 to 14, so its window of 6 to 16 is cut off at 14.
    const QVector<double> x = sqAxis(990, 1, 15); // 990 … 1004
    QVector<double> y = sqSpectrum(x, 10, {{1004, 77}, {996, 90}});
    const QString model = sqFolder(root, "model", x, {y});
    const QString test = sqFolder(root, "t", x, {sqSpectrum(x, 10, {{1004, 78}}), sqSpectrum(x, 10)});
    ASSERT_TRUE(run("A", {{1001, true}}, model, {{1, test}}));
    // 996 … 1004: the last three points past the marker and nothing beyond them.
    EXPECT_EQ(sqFileText(appDir + "/ModelPeak/ModelPeak.csv"), "1001,90,\n");
    // The model's 90 at 996 is the threshold, and neither 78 nor 10 is above it.
    EXPECT_EQ(podLines().value(1).section(',', 1, 1), "0");
}

TEST_F(SemiQuantitativeModel, ATestFolderOfAnotherLengthScoresZeroAndTheRunSucceeds)
{
    const QVector<double> x = sqRamanAxis();
    const QVector<double> shorter = sqAxis(200, 1, 2000);
    const QString model = sqFolder(root, "model", x, {sqSpectrum(x, 100, {{1001, 500}})});
    // 900 would be above the threshold of 500, so the zero below comes from the different length
    // alone.
    const QString test = sqFolder(root, "short", shorter, {sqSpectrum(shorter, 100, {{1001, 900}})});
    ASSERT_TRUE(run("A", {{1001, true}}, model, {{1, test}}));
    EXPECT_EQ(podLines().value(1), "1001,0,50,500");
    // A set that is left out writes no side file either.
    EXPECT_FALSE(QFileInfo::exists(appDir + "/Test/short2.csv"));
}

TEST_F(SemiQuantitativeModel, ASpectrumWithoutPointsAtTheMarkerIsNotDetected)
{
    const QVector<double> x = sqRamanAxis();
    const QString model = sqFolder(root, "model", x, {sqSpectrum(x, 100, {{1001, 500}})});
    const QString test = sqFolder(root, "lot", x, {sqSpectrum(x, 100, {{1001, 900}})});
    // A second file that ends before the marker's window.
    sqWriteSpectrum(test + "/s01.csv", sqAxis(200, 1, 100), QVector<double>(100, 9000));
    ASSERT_TRUE(run("A", {{1001, true}}, model, {{1, test}}));
    // The short spectrum still counts in the divisor, so one detection in two gives 0.5. The side
    // file below lists just the spectrum that had a window.
    EXPECT_EQ(podLines().value(1).section(',', 1, 1), "0.5");
    EXPECT_EQ(sqFileText(appDir + "/Test/lot2.csv"), "1001,900,\n");
}

TEST_F(SemiQuantitativeModel, AModelSpectrumWithoutPointsAtTheMarkerFailsTheRun)
{
    const QVector<double> x = sqRamanAxis();
    const QString model = sqFolder(root, "model", x, {sqSpectrum(x, 100, {{1001, 500}})});
    // The same gap that merely lowers the POD in a test folder is an error here, since the
    // threshold is built from the model spectra.
    sqWriteSpectrum(model + "/s01.csv", sqAxis(200, 1, 100), QVector<double>(100, 900));
    const QString test = sqFolder(root, "lot", x, {sqSpectrum(x, 100)});
    EXPECT_FALSE(run("A", {{1001, true}}, model, {{1, test}}));
    EXPECT_EQ(signalsSeen, (QStringList{"progress 20", "finish false"}));
    EXPECT_FALSE(QFileInfo::exists(podPath));
}

TEST_F(SemiQuantitativeModel, ScoreWeighsTheLastSetAgainstTheOthers)
{
    // 57.4349 is 50 times 2 to the power 0.2, and that exponent equals 1.0 - 0.2 - 0.6. With a
    // single set the exponent is its POD, hence 50, 70.71 and 100 below.
    EXPECT_EQ(QString::number(DataSemiQuantitative::markerScore({0.2, 0.6, 1.0}), 'g', 6), "57.4349");
    const struct
    {
        double pod;
        double score;
    } single[] = {{0, 50}, {0.5, 70.7106781186548}, {1, 100}};
    for (const auto &c : single)
        EXPECT_NEAR(DataSemiQuantitative::markerScore({c.pod}), c.score, 1e-9) << c.pod;

    // The same PODs from three sets of five spectra.
    const QVector<double> x = sqRamanAxis();
    const QString model = sqFolder(root, "model", x, {sqSpectrum(x, 100, {{1001, 1000}})});
    // The threshold is 1000, so 1001 counts and 999 does not. One, three and five of five spectra
    // give the PODs 0.2, 0.6 and 1.
    auto set = [&](const QString &name, int above) {
        QVector<QVector<double>> spectra;
        for (int i = 0; i < 5; ++i)
            spectra << sqSpectrum(x, 100, {{1001, i < above ? 1001.0 : 999.0}});
        return sqFolder(root, name, x, spectra);
    };
    ASSERT_TRUE(run("A", {{1001, false}}, model, {{1, set("a", 1)}, {2, set("b", 3)}, {3, set("c", 5)}}));
    EXPECT_EQ(podLines().value(1), "1001,0.2,0.6,1,57.4349,1000");
}

TEST_F(SemiQuantitativeModel, SignalsComeInOrderAndSideFilesGrowByALinePerMarker)
{
    const QVector<double> x = sqRamanAxis();
    const QString model = sqFolder(root, "model", x,
                                 {sqSpectrum(x, 100, {{620, 700}, {1001, 800}}), sqSpectrum(x, 100, {{620, 710}, {1001, 820}})});
    const QString test = sqFolder(root, "lot5mg", x, {sqSpectrum(x, 100, {{620, 720}})});
    const QString other = sqFolder(root, "lot9mg", x, {sqSpectrum(x, 100, {{1001, 830}})});
    // The second pass uses the same folders, which shows that side files are added to and not
    // replaced.
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        ASSERT_TRUE(run("A", {{620, true}, {1001, false}}, model, {{5, test}, {9, other}}));
        EXPECT_EQ(signalsSeen, (QStringList{"progress 20", "export", "finish true"}));
    }
    const QString modelLines = "620,700,710,\n1001,800,820,\n";
    EXPECT_EQ(sqFileText(appDir + "/ModelPeak/ModelPeak.csv"), modelLines + modelLines);
    // The name is the test folder's name and a number that starts at 2 for the first set, so the
    // second set ends in 3. The 100 is the base level where that set has no peak.
    EXPECT_EQ(sqFileText(appDir + "/Test/lot5mg2.csv"), QString("620,720,\n1001,100,\n").repeated(2));
    EXPECT_EQ(sqFileText(appDir + "/Test/lot9mg3.csv"), QString("620,100,\n1001,830,\n").repeated(2));
}

TEST_F(SemiQuantitativeModel, TheSubstanceNameCannotLeaveTheSaveFolder)
{
    const QVector<double> x = sqRamanAxis();
    const QString model = sqFolder(root, "model", x, {sqSpectrum(x, 100)});
    const QString test = sqFolder(root, "t", x, {sqSpectrum(x, 100)});
    // Joined to the save folder unchanged, "../x" would name a file in root. The table must still
    // be written, directly inside the save folder.
    ASSERT_TRUE(run("../x", {{1001, true}}, model, {{1, test}}));
    EXPECT_EQ(QFileInfo(podPath).absolutePath(), QFileInfo(saveDir).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(podPath));
    EXPECT_FALSE(QFileInfo::exists(root + "/x.csv"));
    EXPECT_FALSE(QFileInfo::exists(root + "/pod_x.csv"));
}

TEST_F(SemiQuantitativeModel, AxisIndexNeedsAnExactValue)
{
    // The comparison has no tolerance: a difference of 1e-9 already gives -1, as does an empty
    // axis. The uneven steps show that the index is not worked out from a fixed spacing.
    const QVector<double> x{1, 2, 3, 4.5, 7};
    EXPECT_EQ(DataSemiQuantitative::findAxisIndex(x, 4.5), 3);
    EXPECT_EQ(DataSemiQuantitative::findAxisIndex(x, 1), 0);
    EXPECT_EQ(DataSemiQuantitative::findAxisIndex(x, 7), 4);
    EXPECT_EQ(DataSemiQuantitative::findAxisIndex(x, 4.5 + 1e-9), -1);
    EXPECT_EQ(DataSemiQuantitative::findAxisIndex({}, 1), -1);
}
