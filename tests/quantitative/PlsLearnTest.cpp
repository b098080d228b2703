/*
 * Drives PLS training and prediction from spectrum files on disk to the numbers in the result
 * table. The tests write folders of CSV files, build a model through PlsLearnThread or the
 * PlsLearnDlg dialog, then read the model file back or load it into PlsPred. Message boxes and
 * path pickers go to a scripted prompter, which hands out queued paths in order and records what
 * was shown, so answers must be queued before the click that asks for them. Most of the data are
 * multiples of a single spectrum, for which a one-component model is exact and the right
 * prediction is the multiple itself.
 */
#include "ui/quantitative/PlsLearnDlg.h"
#include "PlsLearnDlgProbe.h"
#include "quantitative/pls/PlsLearnThread.h"
#include "quantitative/pls/PlsModelFile.h"
#include "quantitative/pls/PlsTraining.h"
#include "quantitative/SpectrumFolderReading.h"
#include "ui/quantitative/PlsPred.h"

#include "app/ConfigManager.h"
#include "ScriptedPrompter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <cmath>

namespace {

// A base spectrum of 40 points; every training spectrum is a multiple of it.
QVector<double> baseSpectrum()
{
    // The sine takes at most 150 off the 200, so the values stay positive and no multiple of the
    // spectrum can vanish.
    QVector<double> s;
    for (int j = 0; j < 40; ++j)
        s << 200 + 150 * std::sin(0.3 * j) + 3 * j;
    return s;
}

// Writes lines such as "500,200". With columns = 1 the intensity is left out and only the x value
// remains; a value above 2 appends ",7" for each further column. Seventeen significant digits let
// a double survive the trip through text unchanged.
void writeSpectrum(const QString &path, const QVector<double> &y, int columns = 2)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text;
    for (int j = 0; j < y.size(); ++j) {
        text += QByteArray::number(500 + j);
        if (columns >= 2)
            text += "," + QByteArray::number(y.at(j), 'g', 17);
        for (int c = 2; c < columns; ++c)
            text += ",7";
        text += "\n";
    }
    ASSERT_EQ(f.write(text), text.size());
}

// A folder of `count` spectra of the given multiple of the base spectrum.
QString makeFolder(const QString &root, const QString &name, double factor, int count = 4)
{
    // mkpath also creates missing parents, so a name or root with several levels works.
    const QString folder = root + "/" + name;
    QDir().mkpath(folder);
    QVector<double> s = baseSpectrum();
    for (double &v : s)
        v *= factor;
    for (int i = 0; i < count; ++i)
        writeSpectrum(folder + QString("/s%1.csv").arg(i), s);
    return folder;
}

// A file that cannot be opened reads as empty text, so a comparison with expected content fails
// rather than passes.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Fixture that puts the scripted prompter in place of real dialogs and gives each test a folder of
// its own. The prompter is a member, so TearDown has to unregister it before the fixture is
// destroyed; otherwise the global instance would point at a dead object.
class PlsLearn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prompter::setInstance(&prompter);
        root = TestSupport::makeTempDir("plslearn");
    }
    void TearDown() override { Prompter::setInstance(nullptr); }

    // Clicks the insert button until the row exists, so rows can be filled in any order. The row
    // list is fetched again after each change instead of being kept across clicks.
    void fillRow(PlsLearnDlg &dlg, int row, const QString &concentration, const QString &folder)
    {
        while (PlsLearnDlgProbe::learnRows(dlg).size() <= row)
            dlg.insertButtonWidget()->click();
        PlsLearnDlgProbe::learnRows(dlg).at(row).concentrationEdit->setText(concentration);
        PlsLearnDlgProbe::learnRows(dlg).at(row).folderEdit->setText(folder);
    }

    // Runs a build without a dialog and returns its status texts in order. QSignalSpy connects
    // directly, so the texts are recorded while this thread blocks in wait() and no event loop is
    // needed. The spy and the result are read only after wait(), when the worker no longer writes
    // to them.
    QStringList runThread(const PlsTrainingSet &set, const QString &path, bool *ok)
    {
        PlsLearnThread thread(set, path);
        QSignalSpy spy(&thread, &PlsLearnThread::stateChange);
        thread.start();
        EXPECT_TRUE(thread.wait(120000));
        QStringList texts;
        for (const QList<QVariant> &args : spy)
            texts << args.at(0).toString();
        *ok = thread.succeeded();
        return texts;
    }

    ScriptedPrompter prompter;
    QString root;
};

} // namespace

// Pins the order of equal concentrations, which decides the order of the rows in the model. In the
// first set, exchanging the 1 at the end with the 2 at the front moves "first" behind "second"; a
// stable sort would keep them the other way round.
TEST_F(PlsLearn, SortIsTheUnstableSelectionSort)
{
    PlsTrainingSet set{{2, "first"}, {2, "second"}, {1, "third"}};
    sortPlsTrainingSet(set);
    EXPECT_EQ(set, (PlsTrainingSet{{1, "third"}, {2, "second"}, {2, "first"}}));
    PlsTrainingSet ordered{{3, "c"}, {1, "a"}, {2, "b"}, {1, "d"}};
    sortPlsTrainingSet(ordered);
    EXPECT_EQ(ordered, (PlsTrainingSet{{1, "a"}, {1, "d"}, {2, "b"}, {3, "c"}}));
}

TEST_F(PlsLearn, TickerText)
{
    // Each step is fed the previous result, so the list shows one full turn: three dots are added,
    // then all three go at once.
    QStringList seen{"text"};
    for (int i = 0; i < 4; ++i)
        seen << PlsLearnDlg::tickText(seen.last());
    EXPECT_EQ(seen, (QStringList{"text", "text.", "text..", "text...", "text"}));
    // The first "." of the text is the one that moves, even in a path.
    EXPECT_EQ(PlsLearnDlg::tickText("读取光谱文件:/a.b/c"), "读取光谱文件:/ac");
    // Only two characters, ".y", run from the first dot to the end, so a dot is appended. In the
    // path above there are more, and the three characters ".b/" are cut out of "/a.b/c", leaving
    // "/ac".
    EXPECT_EQ(PlsLearnDlg::tickText("x.y"), "x.y.");
}

TEST_F(PlsLearn, ThreadReportsEveryStep)
{
    const QString a = makeFolder(root, "a", 2.0);
    const QString b = makeFolder(root, "b", 1.0);
    const QString path = root + "/model.dat";
    bool ok = false;
    // The folders are passed with concentration 2 first, yet the expected texts name b before a,
    // because the thread sorts by concentration before it reads.
    const QStringList texts = runThread({{2, a}, {1, b}}, path, &ok);
    EXPECT_TRUE(ok);
    QStringList expected{"开始计算", "读取光谱文件:" + b, "读取光谱文件:" + a, "光谱文件读取完成", "解析光谱文件",
                         "建立模型", "开始保存模型", "创建模型"};
    for (int i = 1; i <= 11; ++i)
        expected << QString("写入模型数据(%1/11)").arg(i);
    expected << "模型建立完成";
    EXPECT_EQ(texts, expected);
    PlsModel model;
    ASSERT_EQ(PlsModelFile::read(path, &model), PlsModelFile::ReadError::None);
    // Two folders of four spectra give eight score rows.
    EXPECT_EQ(model.scores.rows(), 8);
    EXPECT_EQ(model.components(), 1); // the spectra are multiples of one another
    EXPECT_EQ(model.points(), 40);
}

TEST_F(PlsLearn, RowsAreReadInSortedOrder)
{
    // One spectrum per folder, each of its own shape, so the score rows tell the order.
    const QString first = root + "/first", second = root + "/second", third = root + "/third";
    const QString folders[] = {first, second, third};
    QVector<QVector<double>> shapes;
    // Level, slope and phase all depend on f, so no shape is a multiple of another and swapped
    // rows give different scores. For f = 1 and j = 2 the value is 1 + 1 + 0.1·2·2 + 0 = 2.4.
    for (int f = 0; f < 3; ++f) {
        QDir().mkpath(folders[f]);
        QVector<double> s;
        for (int j = 0; j < 10; ++j)
            s << 1 + f + 0.1 * j * (f + 1) + ((j + f) % 3);
        shapes << s;
        writeSpectrum(folders[f] + "/s.csv", s);
    }
    bool ok = false;
    const QString path = root + "/order.dat";
    const QStringList texts = runThread({{2, first}, {2, second}, {1, third}}, path, &ok);
    ASSERT_TRUE(ok);
    // Skips the opening text and takes the three folder messages. The two folders of concentration
    // 2 come out reversed, as the sort leaves them.
    EXPECT_EQ(texts.mid(1, 3), (QStringList{"读取光谱文件:" + third, "读取光谱文件:" + second, "读取光谱文件:" + first}));
    PlsModel model;
    ASSERT_EQ(PlsModelFile::read(path, &model), PlsModelFile::ReadError::None);
    // First score column: t = X w with w ∝ Xᵀy, X in the order third, second, first.
    Eigen::MatrixXd X(3, 10);
    // Indices into shapes in reading order: third, second, first. The y vector below follows the
    // same order, 1, 2, 2.
    const int order[] = {2, 1, 0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 10; ++j)
            X(i, j) = shapes[order[i]][j];
    const Eigen::Vector3d y(1, 2, 2);
    Eigen::VectorXd w = X.transpose() * y;
    w.normalize();
    const Eigen::VectorXd t = X * w;
    // No sign correction is made here, so the stored component must point along +Xᵀy. The scores
    // have been written to the model file and read back, and the tolerance covers that trip too.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(model.scores(i, 0), t[i], 1e-4) << i;
}

TEST_F(PlsLearn, RowsValidationAndDeletion)
{
    PlsLearnDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "PLS建立模型");
    // A new dialog starts with one empty row. A build with nothing filled in gets a different
    // warning from one with a row half filled.
    ASSERT_EQ(PlsLearnDlgProbe::learnRows(dlg).size(), 1);
    dlg.buildButtonWidget()->click();
    EXPECT_EQ(prompter.texts(), QStringList{"没有数据"});
    EXPECT_EQ(prompter.titles(), QStringList{"警告"});

    // The prompter keeps collecting, so earlier messages are cleared before the next exact
    // comparison.
    prompter.prompts.clear();
    fillRow(dlg, 0, "1", "");
    dlg.buildButtonWidget()->click();
    EXPECT_EQ(prompter.texts(), QStringList{"信息请输入完整"});

    // Three rows; deleting the middle one renumbers the rest.
    fillRow(dlg, 0, "1", "/a");
    fillRow(dlg, 1, "2", "/b");
    fillRow(dlg, 2, "3", "/c");
    // The row list is fetched again after the deletion, since the deleted row's widgets must not
    // be used any more. The labels close up to 1 and 2 while the contents stay with their rows, so
    // "/c" is now in the second.
    QTest::mouseClick(PlsLearnDlgProbe::learnRows(dlg).at(1).deleteButton, Qt::LeftButton);
    ASSERT_EQ(PlsLearnDlgProbe::learnRows(dlg).size(), 2);
    EXPECT_EQ(PlsLearnDlgProbe::learnRows(dlg).at(0).indexLabel->text(), "1");
    EXPECT_EQ(PlsLearnDlgProbe::learnRows(dlg).at(1).indexLabel->text(), "2");
    EXPECT_EQ(PlsLearnDlgProbe::learnRows(dlg).at(1).folderEdit->text(), "/c");

    // The folder button asks for a folder and keeps it as the last export path.
    prompter.pathAnswers << root;
    QTest::mouseClick(PlsLearnDlgProbe::learnRows(dlg).at(1).folderButton, Qt::LeftButton);
    EXPECT_EQ(PlsLearnDlgProbe::learnRows(dlg).at(1).folderEdit->text(), root);
    EXPECT_EQ(ConfigManager::getInstance()->getLastExportPath(), root);
    // A cancelled picker changes nothing.
    QTest::mouseClick(PlsLearnDlgProbe::learnRows(dlg).at(0).folderButton, Qt::LeftButton);
    // No path was queued for this click, which the prompter treats as a cancelled picker.
    EXPECT_EQ(PlsLearnDlgProbe::learnRows(dlg).at(0).folderEdit->text(), "/a");
}

// An entirely empty row is no error, unlike a row with only one field filled. It must add neither
// a spectrum nor a warning.
TEST_F(PlsLearn, EmptyRowsBetweenFilledOnesAreSkippedAndTheBuildSucceeds)
{
    const QString a = makeFolder(root, "a", 1.0);
    const QString b = makeFolder(root, "b", 3.0);
    PlsLearnDlg dlg;
    fillRow(dlg, 0, "1", a);
    fillRow(dlg, 1, "", "");
    fillRow(dlg, 2, "3", b);
    const QString path = root + "/built.dat";
    prompter.pathAnswers << path;
    bool busyDuringBuild = false, buttonsDisabled = false;
    // The state during the build can only be seen from inside it, so the flags are taken when
    // buildStarted is emitted and checked after the click returns.
    QObject::connect(&dlg, &PlsLearnDlg::buildStarted, [&] {
        busyDuringBuild = dlg.isBusy();
        buttonsDisabled = !dlg.buildButtonWidget()->isEnabled() && !dlg.insertButtonWidget()->isEnabled() &&
                          !dlg.cancelButtonWidget()->isEnabled();
        dlg.close(); // refused while building
    });
    QTest::mouseClick(dlg.buildButtonWidget(), Qt::LeftButton);
    EXPECT_TRUE(busyDuringBuild);
    EXPECT_TRUE(buttonsDisabled);
    // The click returns only once the build is over, so the dialog must be idle and its button
    // enabled again at this point.
    EXPECT_FALSE(dlg.isBusy());
    EXPECT_TRUE(dlg.buildButtonWidget()->isEnabled());
    // The save picker comes first, then the warning raised by the attempt to close, then the
    // closing notice. A close that went through without a warning would leave only two.
    ASSERT_EQ(prompter.prompts.size(), 3);
    EXPECT_EQ(prompter.prompts.at(0).kind, "save");
    EXPECT_EQ(prompter.prompts.at(0).title, "保存PLS模型");
    EXPECT_EQ(prompter.prompts.at(1).text, "建模不可中断,请耐心等待完成!");
    EXPECT_EQ(prompter.prompts.at(1).title, "警告");
    EXPECT_EQ(prompter.prompts.at(2).title, "通知");
    EXPECT_EQ(prompter.prompts.at(2).text, "操作完成");
    EXPECT_EQ(dlg.status()->text(), "模型建立完成[" + path + "]");
    PlsModel model;
    ASSERT_EQ(PlsModelFile::read(path, &model), PlsModelFile::ReadError::None);
    // Eight rows are the four spectra of each filled row; the empty one adds none.
    EXPECT_EQ(model.scores.rows(), 8);
}

// Each bad folder is paired with a good one of lower concentration, so the build fails after it
// has already read valid data. The message must name the file at fault, or the folder if it holds
// no files.
TEST_F(PlsLearn, FailedBuildsNameTheCauseAndKeepTheOldFile)
{
    const QString good = makeFolder(root, "good", 1.0);
    const QString empty = root + "/empty";
    QDir().mkpath(empty);
    const QString shortFolder = makeFolder(root, "short", 2.0);
    // One file of 39 points among files of 40: the rows of X would not have equal length.
    QVector<double> shorter = baseSpectrum();
    shorter.removeLast();
    writeSpectrum(shortFolder + "/s9.csv", shorter);
    // The content of this file is valid; only the capital suffix makes the build refuse it.
    const QString refused = makeFolder(root, "refused", 2.0);
    writeSpectrum(refused + "/upper.CSV", baseSpectrum());
    const QString oneColumn = makeFolder(root, "onecol", 2.0);
    writeSpectrum(oneColumn + "/x.csv", baseSpectrum(), 1);

    struct Case { QString folder; QString subject; };
    const Case cases[] = {
        {empty, empty},
        {shortFolder, shortFolder + "/s9.csv"},
        {refused, refused + "/upper.CSV"},
        {oneColumn, oneColumn + "/x.csv"},
    };
    // The target already holds a file, which lets the test see whether a failed build touches it.
    const QString target = root + "/keep.dat";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older model\n");
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        prompter.prompts.clear();
        PlsLearnDlg dlg;
        fillRow(dlg, 0, "1", good);
        fillRow(dlg, 1, "2", c.folder);
        prompter.pathAnswers << target;
        dlg.buildButtonWidget()->click();
        // The save picker and the failure message, and no closing notice.
        ASSERT_EQ(prompter.prompts.size(), 2);
        EXPECT_EQ(prompter.prompts.at(1).title, "PLS建立模型");
        EXPECT_EQ(prompter.prompts.at(1).text, "建模失败:" + c.subject);
        EXPECT_FALSE(dlg.status()->text().contains("[" + target + "]"));
        EXPECT_EQ(readAll(target), "older model\n");
        // The listing covers files directly in root, so a partly written or temporary file left
        // beside the target would show up here.
        EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList{"keep.dat"});
    }
}

// Goes the whole way through the user interface: train in the dialog, load the model and a folder
// in the prediction panel, read the table. Each training spectrum is its concentration times the
// base, so the exact answer is known, for example 3.0 for the tripled spectrum.
TEST_F(PlsLearn, BuildThenPredictReproducesTheConcentrations)
{
    const double concentrations[] = {1.5, 3.0, 4.5};
    PlsLearnDlg dlg;
    for (int i = 0; i < 3; ++i)
        fillRow(dlg, i, QString::number(concentrations[i]),
                makeFolder(root + "/train", QString("c%1").arg(i), concentrations[i]));
    const QString path = root + "/e2e.dat";
    prompter.pathAnswers << path;
    dlg.buildButtonWidget()->click();
    ASSERT_EQ(prompter.texts().last(), "操作完成");

    // Unknowns: one folder with a spectrum of each concentration.
    const QString unknown = root + "/unknown";
    QDir().mkpath(unknown);
    for (int i = 0; i < 3; ++i) {
        QVector<double> s = baseSpectrum();
        for (double &v : s)
            v *= concentrations[i];
        writeSpectrum(unknown + QString("/u%1.csv").arg(i), s);
    }
    PlsPred pred;
    // The answers are consumed in order: the model button takes the first, the folder button the
    // second. The clicks below must keep that order.
    prompter.pathAnswers << path << unknown;
    QTest::mouseClick(pred.modelButtonWidget(), Qt::LeftButton);
    ASSERT_TRUE(pred.hasModel());
    EXPECT_EQ(pred.modelPathEdit()->text(), path);
    QTest::mouseClick(pred.folderButtonWidget(), Qt::LeftButton);
    EXPECT_EQ(pred.folderPathEdit()->text(), unknown);
    EXPECT_EQ(ConfigManager::getInstance()->getLastImportPath(), unknown);
    QTest::mouseClick(pred.startButtonWidget(), Qt::LeftButton);
    QTableWidget *table = pred.resultTable();
    ASSERT_EQ(table->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table->item(i, 0)->text(), QString("u%1.csv").arg(i));
        EXPECT_NEAR(table->item(i, 1)->text().toDouble(), concentrations[i], 1e-6);
    }
    // Repeats the prediction from the coefficients alone, which checks the numbers without their
    // passage through the table's text. Asking for 20 components is fine, as a model with fewer
    // uses all it has.
    const Eigen::VectorXd b = plsRegressionCoefficients(pred.currentModel(), 20);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(predictPlsConcentration(b, pred.folderSpectra().at(i)), concentrations[i], 1e-6);
}

// Four folders of three spectra with a column-title line, each spectrum the same band scaled by
// its concentration 1 … 4. The model (no centring, no intercept) is exact on such spectra: with
// X = c·sᵀ the first component gives B = s / (s·s), so c·s predicts c. The prediction must read
// the files as the build did: a title line is no intensity (counted as a first value of 0 it
// shifted every spectrum by a point, and each prediction came out c·(Σ s_j−1 s_j)/(s·s), a fixed
// share low). scikit-learn's PLSRegression on the same files is the oracle.
TEST_F(PlsLearn, TitledFilesPredictTheirOwnConcentrationsAsScikitLearnDoes)
{
    // The band is narrow, about two points wide on each side of point 30, so a shift by a single
    // point lowers the product with the coefficients noticeably. A broad band could hide such a
    // shift within the tolerance.
    QVector<double> band;
    for (int j = 0; j < 60; ++j)
        band << 1000.0 * std::exp(-0.5 * std::pow((j - 30) / 1.8, 2)) + 50.0;
    // Has its own writer because the files need a title line, which writeSpectrum does not
    // produce.
    auto write = [](const QString &path, const QVector<double> &y) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = "wavelength,intensity\n";
        for (int j = 0; j < y.size(); ++j)
            text += QByteArray::number(500 + j) + "," + QByteArray::number(y.at(j), 'g', 17) + "\n";
        ASSERT_EQ(f.write(text), text.size());
    };
    PlsTrainingSet set;
    QStringList folders;
    for (int c = 1; c <= 4; ++c) {
        const QString folder = root + QString("/titled/c%1").arg(c);
        QDir().mkpath(folder);
        for (int i = 0; i < 3; ++i) {
            QVector<double> s = band;
            for (double &v : s)
                v *= c;
            write(folder + QString("/s%1.csv").arg(i), s);
        }
        set << qMakePair(double(c), folder);
        folders << folder;
    }
    const QString path = root + "/titled.dat";
    bool ok = false;
    runThread(set, path, &ok);
    ASSERT_TRUE(ok);

    // The folders travel as one argument joined with "|". The script numbers them from 1, which
    // matches the concentrations, and sorts the files in each, so its output follows the folder
    // and file order used below. This regression centres its data, but on exactly proportional
    // spectra it still predicts c.
    const std::vector<double> oracle = TestSupport::pythonNumbers(
        "import sys, glob\nimport numpy as np\nfrom sklearn.cross_decomposition import PLSRegression\n"
        "folders = sys.argv[1].split('|')\n"
        "X, y = [], []\n"
        "for c, folder in enumerate(folders, 1):\n"
        "    for path in sorted(glob.glob(folder + '/*.csv')):\n"
        "        X.append(np.loadtxt(path, delimiter=',', skiprows=1)[:, 1]); y.append(float(c))\n"
        "model = PLSRegression(n_components=1).fit(np.array(X), np.array(y))\n"
        "print(' '.join(repr(float(v)) for v in model.predict(np.array(X)).ravel()))\n",
        {folders.join('|')});
    ASSERT_EQ(oracle.size(), 12u);

    PlsPred pred;
    for (int c = 1; c <= 4; ++c) {
        // Both paths are queued again for each folder, because importLearnFile and importPredFile
        // each take one per call, the model first.
        prompter.pathAnswers << path << folders[c - 1];
        pred.importLearnFile();
        pred.importPredFile();
        ASSERT_EQ(pred.folderSpectra().size(), 3);
        // The panel reads what the build read: the band, not a 0 before it.
        EXPECT_EQ(pred.folderSpectra().at(0).size(), band.size());
        // The first intensity must be the scaled band value. A title line taken as a point would
        // put a 0 here and lengthen the spectrum by one.
        EXPECT_DOUBLE_EQ(pred.folderSpectra().at(0).at(0), band.at(0) * c);
        pred.calcPLSPred();
        QTableWidget *table = pred.resultTable();
        ASSERT_EQ(table->rowCount(), 3);
        for (int i = 0; i < 3; ++i) {
            // The oracle holds three values per folder: for c = 2 and i = 1 the index is 3·1 + 1 =
            // 4. The second check against c itself guards against both sides sharing the same
            // error.
            EXPECT_NEAR(table->item(i, 1)->text().toDouble(), oracle[size_t(3 * (c - 1) + i)], 1e-4) << c;
            EXPECT_NEAR(table->item(i, 1)->text().toDouble(), double(c), 1e-4) << c;
        }
    }
}

// One reading rule for training and prediction, over the layouts spectrum files come in. Each
// layout: four folders of three spectra, each the same band scaled by its concentration 1 … 4,
// written in that layout. The build reads them, the panel reads the same files, and both must
// hold exactly the band written (so the exact model, X = c·sᵀ, predicts c); the semi-quantitative
// model's folder read takes the same x axis. A file with a broken point line is read by neither:
// the build names it, the panel says it was not read instead of predicting a part of it.
TEST_F(PlsLearn, EveryFileLayoutReadsTheSameInTrainingAndPrediction)
{
    // The ramp added to the band makes neighbouring points differ even far from the peak, so a
    // lost or doubled line shows up in the exact comparison.
    QVector<double> band;
    for (int j = 0; j < 50; ++j)
        band << 800.0 * std::exp(-0.5 * std::pow((j - 24) / 2.5, 2)) + 40.0 + j;
    // A file is head, then x, separator, intensity and end for each point, then tail. With
    // blankEveryTenth an empty line follows each tenth point.
    const struct Layout
    {
        const char *name;
        QByteArray head, separator, end, tail;
        bool blankEveryTenth;
    } layouts[] = {
        {"plain", "", ",", "\n", "", false},
        {"a trailing comma", "", ",", ",\n", "", false},
        {"two trailing commas", "", ",", ",,\n", "", false},
        {"a title line and trailing commas", "wavelength,intensity,\n", ",", ",\n", "", false},
        {"the program's own table title", "RAMAN,sample 1,\n", ",", ",\n", "", false},
        {"comments and blank lines", "# sample A\n; measured at 25 C\n\n// two columns\n", ",", "\n", "\n# end\n", true},
        {"CR LF, a byte-order mark and tabs", "\xEF\xBB\xBFx\ty\r\n", "\t", "\r\n", "", false},
        {"blanks", "x y\n", "   ", "\n", "", false},
        {"a comma and a blank", "", ", ", "\n", "", false},
        {"semicolons", "x;y;\n", ";", ";\n", "", false},
        {"a third column", "x,y,z\n", ",", ",7\n", "", false},
        {"blank lines between points", "", ",", "\n", "", true},
    };
    // Writes one file in the given layout with the band scaled by c. With broken set, point 20
    // becomes the line "520,", which has an x value but no intensity; the points around it stay
    // valid.
    auto write = [&band](const Layout &layout, const QString &path, double c, bool broken) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = layout.head;
        for (int j = 0; j < band.size(); ++j) {
            if (broken && j == 20) {
                text += QByteArray::number(500 + j) + ",\n";
                continue;
            }
            text += QByteArray::number(500 + j) + layout.separator + QByteArray::number(band.at(j) * c, 'g', 17) + layout.end;
            if (layout.blankEveryTenth && j % 10 == 9)
                text += "\n";
        }
        text += layout.tail;
        // The last line without its line end.
        if (text.endsWith("\r\n"))
            text.chop(2);
        else if (text.endsWith('\n'))
            text.chop(1);
        // With 50 points and blankEveryTenth the last point is followed by two line ends. Only one
        // has been cut, so the layout without a tail still ends in a line break, while the others
        // end within their last line.
        ASSERT_EQ(f.write(text), text.size());
    };
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Each layout gets its own folder tree, so files of one layout are never read with those
        // of another.
        const QString base = root + "/layouts/" + QString(layout.name).replace(' ', '-');
        PlsTrainingSet set;
        QStringList folders;
        for (int c = 1; c <= 4; ++c) {
            const QString folder = base + QString("/c%1").arg(c);
            QDir().mkpath(folder);
            for (int i = 0; i < 3; ++i)
                write(layout, folder + QString("/s%1.csv").arg(i), c, false);
            set << qMakePair(double(c), folder);
            folders << folder;
        }
        const QString path = base + "/model.dat";
        bool ok = false;
        runThread(set, path, &ok);
        ASSERT_TRUE(ok);

        PlsPred pred;
        for (int c = 1; c <= 4; ++c) {
            // Reads the same three files through the folder reader used for training, so the
            // panel's spectra can be compared with it directly.
            QVector<QVector<double>> trained;
            ASSERT_TRUE(readPlsFolderSpectra(folders[c - 1], {"s0.csv", "s1.csv", "s2.csv"}, trained));
            prompter.pathAnswers << path << folders[c - 1];
            pred.importLearnFile();
            pred.importPredFile();
            ASSERT_EQ(pred.folderSpectra().size(), 3);
            for (int i = 0; i < 3; ++i) {
                ASSERT_EQ(pred.folderSpectra().at(i).size(), band.size());
                EXPECT_EQ(pred.folderSpectra().at(i), trained.at(i));
                // Exact equality is fair here: the file was written from the same product
                // band.at(j) * c with 17 digits, so reading it back gives the identical double.
                for (int j = 0; j < band.size(); ++j)
                    EXPECT_EQ(pred.folderSpectra().at(i).at(j), band.at(j) * c) << j;
            }
            pred.calcPLSPred();
            QTableWidget *table = pred.resultTable();
            ASSERT_EQ(table->rowCount(), 3);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(table->item(i, 1)->text().toDouble(), double(c), 1e-4) << table->item(i, 1)->text().toStdString();
        }
        // Column 0 is the x axis. Its 50 values must run from 500 to 549, which shows that title,
        // comment and blank lines are skipped for this column as well.
        QVector<QVector<double>> axis;
        ASSERT_TRUE(SpectrumFolderReading::readFolderColumn(folders[0], {"s0.csv"}, 0, axis,
                                                            SpectrumFolderReading::OnFailure::Stop));
        ASSERT_EQ(axis.at(0).size(), band.size());
        EXPECT_EQ(axis.at(0).first(), 500.0);
        EXPECT_EQ(axis.at(0).last(), 500.0 + band.size() - 1);

        // A point line without its intensity in one file.
        write(layout, folders[1] + "/s1.csv", 2, true);
        // The good model was built and checked before the file was damaged, so it remains usable
        // for the prediction below. This build writes to another path.
        runThread(set, base + "/broken.dat", &ok);
        EXPECT_FALSE(ok);
        QVector<QVector<double>> partial;
        QString failed;
        // Stops at the damaged file and reports its full path, although the files before and after
        // it are readable.
        EXPECT_FALSE(readPlsFolderSpectra(folders[1], {"s0.csv", "s1.csv", "s2.csv"}, partial, &failed));
        EXPECT_EQ(failed, folders[1] + "/s1.csv");
        // A failed build must not leave a model file behind.
        EXPECT_FALSE(QFileInfo::exists(base + "/broken.dat"));
        prompter.pathAnswers << path << folders[1];
        pred.importLearnFile();
        pred.importPredFile();
        pred.calcPLSPred();
        QTableWidget *table = pred.resultTable();
        // The unreadable file keeps its row, so the rows still match the files in the folder. Its
        // result cell carries a message in place of a number, and the first file is still
        // predicted as 2.
        ASSERT_EQ(table->rowCount(), 3);
        EXPECT_EQ(table->item(1, 1)->text(), QString::fromUtf8("文件无法读取"));
        EXPECT_NEAR(table->item(0, 1)->text().toDouble(), 2.0, 1e-4);
    }
}
