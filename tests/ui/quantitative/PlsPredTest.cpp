/*
 * Drives the PLS prediction window without a user: a scripted prompter takes the place of message
 * boxes and file choosers, answers from a queue and keeps each prompt for the assertions. Models
 * are fitted on random matrices and saved to a temporary folder, so the expected amounts can be
 * computed from the same coefficients. An analysis needs a model loaded first, then a folder of
 * spectra, then calcPLSPred, which fills the result table. The spectrum line parser and the result
 * format are checked alone, without the fixture.
 */
#include "quantitative/pls/PlsModelFile.h"
#include "ui/quantitative/PlsPred.h"
#include "PlsTestData.h"

#include "ScriptedPrompter.h"
#include "app/AppPaths.h"
#include "app/ConfigManager.h"
#include "app/FileDialogFolders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// A failed ASSERT returns from this helper only; the calling test is marked failed but runs on.
// The file is closed, and so flushed, when f goes out of scope, so callers can read it at once.
void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text), text.size());
}

class PlsPrediction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prompter::setInstance(&prompter);
        root = TestSupport::makeTempDir("plspred");
    }
    // The prompter is a member and dies with the fixture, so the global pointer to it has to be
    // dropped first.
    void TearDown() override { Prompter::setInstance(nullptr); }

    ScriptedPrompter prompter;
    QString root;
};

} // namespace

TEST(PlsSpectrumLine, ParserTable)
{
    struct Case { const char *line; bool added; double x, y; };
    // The rule the build reads its files with: separators at the end count for nothing, a title,
    // comment or blank line holds no point, a third column is not read.
    const Case cases[] = {
        {"500.5,1200", true, 500.5, 1200},
        {"500.5\t1200", true, 500.5, 1200},
        {"500.5, 1200", true, 500.5, 1200},
        {"500.5,1200\n", true, 500.5, 1200},
        {"500.5,1200\r\n", true, 500.5, 1200},
        {"400.000,77.58,", true, 400, 77.58},
        {"400.000,77.58,,\r\n", true, 400, 77.58},
        {"400;77.58;", true, 400, 77.58},
        {"  400   77.58  ", true, 400, 77.58},
        {"1,2,3", true, 1, 2},
        {"1 2 3", true, 1, 2},
        // Column titles and comments hold no point.
        {"wavelength,intensity", false, 0, 0},
        {"wavelength intensity", false, 0, 0},
        {"wavelength,1200", false, 0, 0},
        {"# 500,1200", false, 0, 0},
        {"// 500,1200", false, 0, 0},
        {"; 500,1200", false, 0, 0},
        // A point without its intensity is none.
        {"12", false, 0, 0},
        {"400,", false, 0, 0},
        {"400,nan", false, 0, 0},
        {"400,,77.58", false, 0, 0},
        {"", false, 0, 0},
        {"   \t", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Fresh lists for each line: the parser appends, so one point gives size 1 and a refused
        // line leaves both empty.
        QVector<double> xs, ys;
        parsePlsSpectrumLine(QString::fromUtf8(c.line), xs, ys);
        if (!c.added) {
            // Both lists are looked at because a line like "400," has a readable x; adding that
            // alone would put xs and ys out of step.
            EXPECT_TRUE(xs.isEmpty());
            EXPECT_TRUE(ys.isEmpty());
            continue;
        }
        ASSERT_EQ(xs.size(), 1);
        ASSERT_EQ(ys.size(), 1);
        EXPECT_EQ(xs[0], c.x);
        EXPECT_EQ(ys[0], c.y);
    }
}

TEST(PlsSpectrumLine, ResultFormat)
{
    // Six significant digits: 12.3456789 rounds to 12.3457, small numbers go to exponent form and
    // 2 gets no trailing zeros.
    EXPECT_EQ(PlsPred::formatResult(12.3456789), "12.3457");
    EXPECT_EQ(PlsPred::formatResult(0.000012345678), "1.23457e-05");
    EXPECT_EQ(PlsPred::formatResult(2), "2");
}

TEST_F(PlsPrediction, LayoutAndStartWithoutModel)
{
    PlsPred pred;
    EXPECT_EQ(pred.windowTitle(), "PLS定量分析");
    EXPECT_EQ(pred.resultTable()->columnCount(), 2);
    EXPECT_EQ(pred.resultTable()->horizontalHeaderItem(0)->text(), "文件名");
    EXPECT_EQ(pred.resultTable()->horizontalHeaderItem(1)->text(), "分析结果(含量)");
    EXPECT_FALSE(pred.modelPathEdit()->isEnabled());
    EXPECT_EQ(pred.startButtonWidget()->text(), "启动定量分析");
    QTest::mouseClick(pred.startButtonWidget(), Qt::LeftButton);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts.at(0).title, "PLS定量分析");
    EXPECT_EQ(prompter.prompts.at(0).text, "请先加载PLS模型");
    // Cancelled choices change nothing.
    QTest::mouseClick(pred.modelButtonWidget(), Qt::LeftButton);
    // No path is queued, so both choosers act as cancelled. They are recorded as prompts too: one
    // notice and two choosers make three.
    QTest::mouseClick(pred.folderButtonWidget(), Qt::LeftButton);
    EXPECT_EQ(prompter.prompts.size(), 3);
    EXPECT_EQ(prompter.prompts.at(1).title, "加载PLS模型");
    EXPECT_EQ(prompter.prompts.at(2).title, "选择文件夹");
    EXPECT_FALSE(pred.hasModel());
    EXPECT_TRUE(pred.modelPathEdit()->text().isEmpty());
}

TEST_F(PlsPrediction, ShortSpectraLongSpectraAndFiveComponentModels)
{
    // A model of 5 components on 8 points.
    const Eigen::MatrixXd X = PlsTestData::randomMatrix(10, 8, 81, 0, 5);
    const Eigen::VectorXd y = PlsTestData::randomMatrix(10, 1, 82, 0, 5);
    const PlsModel five = fitPlsModel(X, y, 5);
    ASSERT_EQ(five.components(), 5);
    const QString modelPath = root + "/five.dat";
    ASSERT_TRUE(savePlsModelFile(five, modelPath, nullptr));

    const QString folder = root + "/spectra";
    QDir().mkpath(folder);
    QByteArray longer, shorter, exact;
    // Twelve points for a model of eight. Points 8 to 11 repeat the values of 0 to 3, so a sum
    // that ran past the eighth point would miss the expected amount. 17 significant digits bring
    // each double back exactly.
    for (int j = 0; j < 12; ++j)
        longer += QByteArray::number(j) + "," + QByteArray::number(X(2, j % 8), 'g', 17) + "\n";
    // Seven points, one fewer than the model needs.
    for (int j = 0; j < 7; ++j)
        shorter += QByteArray::number(j) + "\t" + QByteArray::number(X(3, j), 'g', 17) + "\n";
    for (int j = 0; j < 8; ++j)
        exact += QByteArray::number(j) + " " + QByteArray::number(X(4, j), 'g', 17) + "\n";
    writeText(folder + "/a_long.csv", longer);
    writeText(folder + "/b_short.csv", shorter);
    writeText(folder + "/c_exact.csv", exact);
    writeText(folder + "/ignored.txt", "1,2\n");

    PlsPred pred;
    // The queue is used in order: importLearnFile takes the model path, importPredFile the folder.
    prompter.pathAnswers << modelPath << folder;
    pred.importLearnFile();
    pred.importPredFile();
    // The names' first letters fix the row order that the checks below count on, and the .txt file
    // is left out.
    EXPECT_EQ(pred.spectrumFileNames(), (QStringList{"a_long.csv", "b_short.csv", "c_exact.csv"}));
    pred.calcPLSPred();
    QTableWidget *t = pred.resultTable();
    ASSERT_EQ(t->rowCount(), 3);
    // Coefficients from the five components the file holds (written with 20 decimals or 4 above 10).
    const Eigen::VectorXd b = five.coefficients;
    // The expected amount is the bare sum of intensity times coefficient over the model's eight
    // points, with no constant added.
    double expectLong = 0, expectExact = 0;
    for (int j = 0; j < 8; ++j) {
        expectLong += X(2, j) * b[j];
        expectExact += X(4, j) * b[j];
    }
    // Rounding to six significant digits moves a value by at most 5e-6 of itself, which 1e-5
    // covers; the 1e-9 is for amounts near zero.
    EXPECT_NEAR(t->item(0, 1)->text().toDouble(), expectLong, 1e-5 * std::fabs(expectLong) + 1e-9);
    // A spectrum that is too short keeps its row and gets a text there, and the file after it is
    // still analysed.
    EXPECT_EQ(t->item(1, 1)->text(), "数据点数不足");
    EXPECT_NEAR(t->item(2, 1)->text().toDouble(), expectExact, 1e-5 * std::fabs(expectExact) + 1e-9);
    EXPECT_EQ(t->columnWidth(0), 200);
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "分析结果(含量)");

    // The same analysis again gives the same table.
    const QString first = t->item(0, 1)->text();
    pred.calcPLSPred();
    EXPECT_EQ(t->item(0, 1)->text(), first);
}

TEST_F(PlsPrediction, RefusedFilesKeepThePreviousModelAndEmptyFoldersWarn)
{
    const PlsModel good = fitPlsModel(PlsTestData::randomMatrix(6, 5, 91), PlsTestData::randomMatrix(6, 1, 92), 20);
    const QString goodPath = root + "/good.dat";
    ASSERT_TRUE(savePlsModelFile(good, goodPath, nullptr));
    QFile gf(goodPath);
    ASSERT_TRUE(gf.open(QIODevice::ReadOnly));
    // The damaged files below are built from the first 12 lines of this good one, so it must have
    // at least that many.
    const QList<QByteArray> lines = gf.readAll().split('\n');
    const QString shortPath = root + "/short.dat";
    writeText(shortPath, "1,2,\n3,\n");
    const QString mismatchPath = root + "/mismatch.dat";
    QByteArray broken;
    for (int i = 0; i < 12; ++i)
        broken += (i == 5 ? QByteArray("1,") : lines.at(i)) + "\n";
    writeText(mismatchPath, broken);
    const QString hugePath = root + "/huge.dat";
    // Only the header's first number is changed: "5,3," would become "20000,3,".
    QByteArray huge = "20000," + lines.at(0).mid(lines.at(0).indexOf(',') + 1) + "\n";
    for (int i = 1; i < 12; ++i)
        huge += lines.at(i) + "\n";
    writeText(hugePath, huge);

    PlsPred pred;
    ASSERT_TRUE(pred.loadModelFile(goodPath));
    struct Case { QString path; const char *text; };
    const Case cases[] = {
        {shortPath, "PLS文件数组不完整，需要重新生成PLS学习文件！"},
        {mismatchPath, "头信息与实际数据不匹配"},
        {hugePath, "PLS文件数组越界，需要重新生成PLS学习文件！"},
        {root + "/absent.dat", "PLS文件数组不完整，需要重新生成PLS学习文件！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        prompter.prompts.clear();
        prompter.pathAnswers << c.path;
        pred.importLearnFile();
        // The file chooser is prompt 0, the error box prompt 1.
        ASSERT_EQ(prompter.prompts.size(), 2);
        EXPECT_EQ(prompter.prompts.at(1).title, "错误");
        EXPECT_EQ(prompter.prompts.at(1).text, c.text);
        EXPECT_TRUE(pred.hasModel());
        EXPECT_EQ(pred.currentModel().weights, PlsModel(pred.currentModel()).weights);
        // The sizes are still those of the good model, so nothing of a refused file, such as the
        // 20000, was taken over.
        EXPECT_EQ(pred.currentModel().points(), 5);
        EXPECT_EQ(pred.currentModel().components(), good.components());
    }

    const QString emptyFolder = root + "/nothing";
    QDir().mkpath(emptyFolder);
    prompter.prompts.clear();
    prompter.pathAnswers << emptyFolder;
    pred.importPredFile();
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts.at(1).title, "错误");
    EXPECT_EQ(prompter.prompts.at(1).text, "文件夹为空！");
    pred.calcPLSPred();
    EXPECT_EQ(pred.resultTable()->rowCount(), 0);
}

TEST_F(PlsPrediction, TheModelDialogStartsInTheDocumentsFolderAndThenInTheModelsLast)
{
    // A start folder remembered inside the program's data folder (where the dialogs used to open).
    ConfigManager::getInstance()->setLastImportPath(AppPaths::applicationDir() + "/model.dat");
    ConfigManager::getInstance()->setModelsFolder(AppPaths::applicationDir());
    PlsPred pred;
    pred.importLearnFile(); // cancelled
    ASSERT_EQ(prompter.startFolders.size(), 1);
    EXPECT_EQ(prompter.startFolders.last(), FileDialogFolders::documentsFolder());
    const QString models = TestSupport::makeTempDir("models");
    const QString modelPath = models + "/none.dat";
    // The content is refused as a model, yet its folder is remembered: the next chooser starts
    // there.
    writeText(modelPath, "not a model");
    prompter.pathAnswers << modelPath;
    pred.importLearnFile();
    // Only one path was queued, so this second call is cancelled; it is made for the start folder
    // it records.
    pred.importLearnFile();
    ASSERT_EQ(prompter.startFolders.size(), 3);
    EXPECT_EQ(prompter.startFolders.last(), models);
    // The configuration outlives this test, so it must not keep pointing at the temporary folder.
    ConfigManager::getInstance()->setModelsFolder(FileDialogFolders::documentsFolder());
}
