/*
 * Works the semi-quantitative panel through its own buttons and fields, reached by probe classes,
 * while a recording host and a scripted prompter note what the panel does to its surroundings. The
 * start button checks the inputs, computes a model from folders of spectra, writes Info.txt, runs
 * the script pdf.sh in the application folder and then reports. The judge button counts the
 * spectra in which the marker peaks are found and saves a table. Both work on the markers and test
 * sets held by the panel, which the two editor dialogs read when opened and replace on OK. The
 * rule that decides on a single spectrum is tested as a plain function.
 */
#include "DialogSemiQuantitativeDataTestProbe.h"
#include "DialogSemiQuantitativePeakProbe.h"
#include "WidgetSemiQuantitativeProbe.h"
#include "ui/quantitative/DialogSemiQuantitativeDataTest.h"
#include "ui/quantitative/DialogSemiQuantitativePeak.h"
#include "quantitative/semiquant/SemiQuantitativeHost.h"
#include "quantitative/semiquant/SemiQuantitativeJudge.h"
#include "SemiQuantitativeTestData.h"
#include "ui/quantitative/WidgetSemiQuantitative.h"

#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "ScriptedPrompter.h"
#include "TestSupport.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QValidator>

#include <cmath>
#include <functional>
#include <memory>

using namespace SemiQuantitativeTestData;

namespace {

// The window as a recording: collection controls, progress and the spinner as the panel left them.
class RecordingHost : public SemiQuantitativeHost
{
public:
    // Events keep the order of the calls, controlsEnabled the state they end in; the tests look at
    // either.
    void disableCollectControls() override
    {
        events << "disable";
        controlsEnabled = false;
    }
    void enableCollectControls() override
    {
        events << "enable";
        controlsEnabled = true;
    }
    void updateProgress(int value) override
    {
        // The spinner is asked at the moment of the call, because it has stopped again by the time
        // a click returns. The callback is tested first, as it is empty until the fixture has made
        // the panel.
        events << QString("progress %1%2").arg(value).arg(spinnerShown && spinnerShown() ? " spinning" : "");
    }
    // Hands out the current value of peaks, so a test can change the settings between two clicks.
    SamplePeakSettings peakSettings() const override { return peaks; }

    QStringList events;
    bool controlsEnabled = true;
    SamplePeakSettings peaks;
    std::function<bool()> spinnerShown;
};

// Notes, with each box, whether the report script had left its mark by then.
class MarkPrompter : public ScriptedPrompter
{
public:
    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons) override
    {
        // Looked up before the box is handed on, so the entry tells whether the script had
        // finished when the report came. An empty markPath gives false.
        markAtBox << (!markPath.isEmpty() && QFileInfo::exists(markPath));
        return ScriptedPrompter::information(parent, title, text, buttons);
    }
    QString markPath;
    QList<bool> markAtBox;
};

// One line per prompt in the form "kind: title / text". The save chooser has neither title nor
// text and so reads "save:  / ".
QStringList promptTexts(const ScriptedPrompter &p)
{
    QStringList out;
    for (const auto &prompt : p.prompts)
        out << prompt.kind + ": " + prompt.title + " / " + prompt.text;
    return out;
}

void writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\n" + body);
    // Has to be closed before it is run: the text must be on disk, and Linux refuses to start a
    // file that is still open for writing.
    f.close();
    // The execute permission lets the script be started directly through its #! line.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A spectrum of Lorentz peaks of height 5000 and half width 4 cm-1 over a base of 100.
QVector<double> peaksAt(const QVector<double> &x, const QVector<double> &centres)
{
    // Peaks add up over the base: 5100 at a lone centre, 5000/2 + 100 = 2600 at 4 cm-1 from it,
    // and about 150 at 40 cm-1.
    QVector<double> y(x.size(), 100.0);
    for (int i = 0; i < x.size(); ++i)
        for (double c : centres)
            y[i] += 5000.0 / (1.0 + std::pow((x.at(i) - c) / 4.0, 2));
    return y;
}

// The panel reads settings of the whole process: the prompter, the application folder in the
// environment, the x-axis type and the scale of waits. All four are put back in TearDown, so that
// the tests do not depend on their order.
class SemiQuantitativePanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prompter::setInstance(&prompter);
        root = TestSupport::makeTempDir("semiquantpanel");
        appDir = root + "/app";
        QDir().mkpath(appDir);
        // Saved before it is overwritten. An unset variable reads as empty, which TearDown takes
        // as the sign to unset it again.
        previousAppDir = qgetenv("TARVEX_APP_DIR");
        qputenv("TARVEX_APP_DIR", appDir.toUtf8());
        previousAxisType = ConfigManager::getInstance()->getXAxisType();
        ConfigManager::getInstance()->setXAxisType(XAXIS_WAVELENGTH);
        panel = std::make_unique<WidgetSemiQuantitative>(host);
        // Can only be set now, since it asks the panel made on the line before.
        host.spinnerShown = [this] { return panel->waitingSpinner()->isSpinning(); };
        // With marking on, the judge finds peaks in the spectra; one test turns it off to show
        // that nothing is detected then.
        host.peaks.markingOn = true;
        host.peaks.snrSelected = true;
        host.peaks.snr = 50;
    }
    void TearDown() override
    {
        // The panel holds a reference to host and may use the prompter, so it goes while both
        // still exist.
        panel.reset();
        Prompter::setInstance(nullptr);
        // Needed by the test that shortens the waits; for the others it changes nothing.
        FixedWaits::setScale(1.0);
        ConfigManager::getInstance()->setXAxisType(previousAxisType);
        if (previousAppDir.isEmpty())
            qunsetenv("TARVEX_APP_DIR");
        else
            qputenv("TARVEX_APP_DIR", previousAppDir);
    }

    // Every input of a run that computes: a model of one spectrum and sets 5 and 1.
    void fillRun()
    {
        const QVector<double> x = sqRamanAxis();
        WidgetSemiQuantitativeProbe::snrEdit(*panel)->setText("1000");
        WidgetSemiQuantitativeProbe::substanceNameEdit(*panel)->setText("N");
        WidgetSemiQuantitativeProbe::modelConcentrationEdit(*panel)->setText("10");
        // Markers and test sets go in through setters: their fields on the panel are disabled and
        // only show what is set.
        panel->setMarkerPeaks({{1001, true}});
        WidgetSemiQuantitativeProbe::modelFolderEdit(*panel)->setText(sqFolder(root, "model", x, {sqSpectrum(x, 100, {{1001, 800}})}));
        // Handed over as 5, then 1, so the ascending order in Info.txt and in the table is the
        // panel's work. Only the set for 5 has a peak at the marker.
        panel->setTestDataSets({{5, sqFolder(root, "five", x, {sqSpectrum(x, 100, {{1001, 900}})})},
                                {1, sqFolder(root, "one", x, {sqSpectrum(x, 100)})}});
        WidgetSemiQuantitativeProbe::saveFolderEdit(*panel)->setText(root);
    }

    MarkPrompter prompter;
    RecordingHost host;
    std::unique_ptr<WidgetSemiQuantitative> panel;
    QString root, appDir;
    QByteArray previousAppDir;
    int previousAxisType = 0;
};

} // namespace

TEST_F(SemiQuantitativePanel, StartsWithItsRowsAndTexts)
{
    EXPECT_EQ(WidgetSemiQuantitativeProbe::toleranceEdit(*panel)->text(), "5");
    EXPECT_EQ(WidgetSemiQuantitativeProbe::snrEdit(*panel)->text(), "1000");
    // These four are filled by choosers and editors and not by typing, hence disabled and empty at
    // the start.
    for (QLineEdit *e : {WidgetSemiQuantitativeProbe::markerEdit(*panel), WidgetSemiQuantitativeProbe::modelFolderEdit(*panel), WidgetSemiQuantitativeProbe::testEdit(*panel), WidgetSemiQuantitativeProbe::saveFolderEdit(*panel)}) {
        EXPECT_FALSE(e->isEnabled());
        EXPECT_TRUE(e->text().isEmpty());
    }
    EXPECT_EQ(panel->minimumWidth(), 700);
    // Each limit is tried on both sides: a tolerance of 20 passes and 21 does not, a
    // signal-to-noise ratio of 10000 passes and 10001 does not, and a concentration may have six
    // decimals but not seven.
    const struct
    {
        QLineEdit *edit;
        QString text;
        bool acceptable;
    } inputs[] = {
        {WidgetSemiQuantitativeProbe::toleranceEdit(*panel), "20", true},   {WidgetSemiQuantitativeProbe::toleranceEdit(*panel), "21", false},
        {WidgetSemiQuantitativeProbe::snrEdit(*panel), "10000", true},      {WidgetSemiQuantitativeProbe::snrEdit(*panel), "10001", false},
        {WidgetSemiQuantitativeProbe::modelConcentrationEdit(*panel), "100", true}, {WidgetSemiQuantitativeProbe::modelConcentrationEdit(*panel), "0.123456", true},
        {WidgetSemiQuantitativeProbe::modelConcentrationEdit(*panel), "0.1234567", false},
    };
    for (const auto &c : inputs) {
        // validate() takes the text by non-const reference and may change it, so it gets a copy.
        QString text = c.text;
        int pos = 0;
        // An Intermediate result counts as refused here, the same as Invalid.
        EXPECT_EQ(c.edit->validator()->validate(text, pos) == QValidator::Acceptable, c.acceptable)
            << c.text.toStdString();
    }
    const WaitingSpinner *spinner = panel->waitingSpinner();
    // Without a parent the spinner is a window of its own, and its application modality then keeps
    // input from all the other windows while it is up.
    EXPECT_EQ(spinner->parent(), nullptr);
    EXPECT_EQ(spinner->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(spinner->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(spinner->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(spinner->numberOfLines, 12);
    EXPECT_EQ(spinner->color, QColor(81, 4, 71));
}

TEST_F(SemiQuantitativePanel, TheFirstMissingInputIsNamed)
{
    // The order is that of the panel's checks, from the first to the last.
    const QVector<QPair<QLineEdit *, QString>> fields{
        {WidgetSemiQuantitativeProbe::snrEdit(*panel), "请输入信噪比！"},
        {WidgetSemiQuantitativeProbe::substanceNameEdit(*panel), "请输入物质名称！"},
        {WidgetSemiQuantitativeProbe::markerEdit(*panel), "请输入标志峰位！"},
        {WidgetSemiQuantitativeProbe::modelConcentrationEdit(*panel), "请输入物质浓度！"},
        {WidgetSemiQuantitativeProbe::modelFolderEdit(*panel), "请选择Model文件夹！"},
        {WidgetSemiQuantitativeProbe::testEdit(*panel), "请选择测试文件！"},
        {WidgetSemiQuantitativeProbe::saveFolderEdit(*panel), "请选择生成的文件保存路径！"},
    };
    for (int empty = 0; empty < fields.size(); ++empty) {
        SCOPED_TRACE(fields.at(empty).second.toStdString());
        // In round 2 the ratio and the name hold "1" while the marker field and all after it are
        // empty, so only the marker's message may come. This proves the order, not just that each
        // field is checked.
        for (int k = 0; k < fields.size(); ++k)
            fields.at(k).first->setText(k < empty ? "1" : "");
        prompter.prompts.clear();
        WidgetSemiQuantitativeProbe::startButton(*panel)->click();
        EXPECT_EQ(promptTexts(prompter), QStringList{"warning: 提示 / " + fields.at(empty).second});
        // A refused start must leave no trace: no Info.txt, and no call to the host.
        EXPECT_FALSE(QFileInfo::exists(appDir + "/Info.txt"));
        EXPECT_TRUE(host.events.isEmpty());
    }
    WidgetSemiQuantitativeProbe::toleranceEdit(*panel)->clear(); // not asked for by a model run
    for (const auto &field : fields)
        field.first->setText("1");
    prompter.prompts.clear();
    // Called directly and not through the button, which would start a run on these inputs. Only
    // the fields' texts are looked at: the panel has no markers or test sets here, and a "1" in
    // their fields is enough.
    EXPECT_TRUE(panel->validateInputs());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(SemiQuantitativePanel, ARunWritesInfoRunsTheScriptAndThenReports)
{
    fillRun();
    prompter.markPath = root + "/script-ran";
    // The mark appears only after a second, so a panel that reported without waiting for the
    // script would leave false in markAtBox.
    writeScript(appDir + "/pdf.sh", "sleep 1\ntouch '" + prompter.markPath.toUtf8() + "'\n");
    WidgetSemiQuantitativeProbe::startButton(*panel)->click();
    QFile info(appDir + "/Info.txt");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // The concentrations are ascending, each followed by a comma, and Addr is the folder chosen
    // for saving.
    EXPECT_EQ(info.readAll(), "Name,N\nConcentration,1,5,\nAddr," + root.toUtf8() + "\n");
    EXPECT_EQ(promptTexts(prompter), QStringList{"information: 提示 / 模型计算完成"});
    EXPECT_EQ(prompter.markAtBox, QList<bool>{true});
    // One row per marker. At 1001 the set for 1 has no peak and gives 0, the set for 5 has it in
    // its only spectrum and gives 1; 800 is the peak height in the model spectrum.
    EXPECT_EQ(sqFileText(root + "/pod_N.csv"), " ,X1ppm,X5ppm,score,standard peak\n1001,0,1,100,800\n");
    // The controls come back before the final 100, and by then the spinner has stopped: the last
    // entry has no "spinning".
    EXPECT_EQ(host.events, (QStringList{"disable", "progress 0 spinning", "progress 20 spinning", "enable",
                                        "progress 100"}));
    EXPECT_FALSE(panel->waitingSpinner()->isSpinning());
    EXPECT_EQ(panel->progressAccumulated(), 100);
}

// Nothing puts a pdf.sh into the application folder here, and the run still ends like a successful
// one.
TEST_F(SemiQuantitativePanel, AMissingScriptIsPassedOverInSilence)
{
    fillRun();
    WidgetSemiQuantitativeProbe::startButton(*panel)->click();
    EXPECT_EQ(promptTexts(prompter), QStringList{"information: 提示 / 模型计算完成"});
    EXPECT_TRUE(host.controlsEnabled);
}

TEST_F(SemiQuantitativePanel, AScriptThatRunsTooLongIsEnded)
{
    fillRun();
    const QString pidFile = root + "/script-pid";
    // exec puts sleep in the place of the shell under the same process number, so the number
    // written by echo $$ is that of the only process to end. Without exec, sleep would be a child
    // that could outlive the shell.
    writeScript(appDir + "/pdf.sh", "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 600\n");
    // The scale has to leave the script enough time to write its number, which is read back below.
    FixedWaits::setScale(0.002); // only the wait that must run out is shortened
    WidgetSemiQuantitativeProbe::startButton(*panel)->click();
    EXPECT_EQ(promptTexts(prompter), QStringList{"information: 提示 / 模型计算完成"});
    EXPECT_EQ(host.events.last(), "progress 100");
    EXPECT_TRUE(host.controlsEnabled);
    // The script's own process is gone, not left behind.
    const QString pid = sqFileText(pidFile).trimmed();
    // With an empty number the path below would be just "/proc/", which exists, and the failure
    // would point to the wrong cause.
    ASSERT_FALSE(pid.isEmpty());
    // On Linux the entry stays until an ended process has been waited for, so this shows that it
    // was both ended and collected.
    EXPECT_FALSE(QFileInfo::exists("/proc/" + pid));
}

TEST_F(SemiQuantitativePanel, AFailedRunWarnsAndStillLeavesInfo)
{
    fillRun();
    const QString empty = root + "/nothing";
    QDir().mkpath(empty);
    // The folder exists but holds no spectra, so the input check passes and the computation itself
    // fails.
    WidgetSemiQuantitativeProbe::modelFolderEdit(*panel)->setText(empty);
    WidgetSemiQuantitativeProbe::startButton(*panel)->click();
    EXPECT_EQ(promptTexts(prompter), QStringList{"warning: 警告 / 计算出错"});
    // Info.txt is there although the computation failed, so it does not depend on the result.
    EXPECT_TRUE(QFileInfo::exists(appDir + "/Info.txt"));
    // Compared with a good run only "progress 20" is missing; the controls are still enabled and
    // the progress still ends at 100.
    EXPECT_EQ(host.events, (QStringList{"disable", "progress 0 spinning", "enable", "progress 100"}));
    EXPECT_FALSE(panel->waitingSpinner()->isSpinning());
}

TEST(SemiQuantitativeJudgeRule, MatchesArePairsWithinTheTolerance)
{
    // What counts is pairs of a peak and a marker, not different markers. In the first case 998
    // and 1003.5 both pair with 1001, being 3 and 2.5 away, and two pairs are enough although no
    // peak is near 1600; with 998 alone there is one pair and the answer is no. Without must
    // markers one pair is too few and two are enough.
    const struct
    {
        const char *what;
        MarkerPeakMap markers;
        QVector<double> peaks;
        bool detected;
    } cases[] = {
        {"both must markers, one matched twice", {{1001, true}, {1600, true}}, {998.0, 1003.5}, true},
        {"must marker unmatched", {{1001, true}, {1600, true}}, {998.0}, false},
        {"one pair without must markers", {{620, false}, {1001, false}}, {1000}, false},
        {"two pairs without must markers", {{620, false}, {1001, false}}, {1000, 617}, true},
        {"the window's edges match", {{620, false}, {1001, false}}, {615, 1006}, true},
        {"just outside the window", {{620, false}, {1001, false}}, {614.999, 1006.001}, false},
        {"two peaks in one window count twice", {{620, false}, {1001, false}}, {999, 1002}, true},
        {"no peaks", {{620, false}}, {}, false},
    };
    // The tolerance is 5 and the edge belongs to the window: 615 is exactly 5 from 620 and
    // matches, 614.999 does not.
    for (const auto &c : cases)
        EXPECT_EQ(isSampleDetected(c.peaks, c.markers, 5), c.detected) << c.what;
}

TEST_F(SemiQuantitativePanel, TheJudgeFindsPeaksAndSavesTheTable)
{
    const QVector<double> x = sqRamanAxis();
    // With the panel's tolerance of 5 the first spectrum has both markers, and the second has them
    // 2 and 3 off, so both are detected. The third has only one pair and the fourth has none: 2 of
    // 4, or 50%.
    const QString five = sqFolder(root, "five", x,
                                {peaksAt(x, {620, 1001}), peaksAt(x, {618, 1004}), peaksAt(x, {1001}),
                                 peaksAt(x, {1500})});
    // One spectrum with a single pair and one without peaks: 0 of 2.
    const QString one = sqFolder(root, "one", x, {peaksAt(x, {1001}), sqSpectrum(x, 100)});
    panel->setMarkerPeaks({{620, false}, {1001, false}});
    // Given as 5, then 1; the saved table has the lower concentration first.
    panel->setTestDataSets({{5, five}, {1, one}});
    const QString table = root + "/table.csv";
    prompter.pathAnswers << table;
    WidgetSemiQuantitativeProbe::judgeButton(*panel)->click();
    EXPECT_EQ(promptTexts(prompter), (QStringList{"save:  / ", "information: 成功 / 半定量计算结果保存成功!"}));
    EXPECT_EQ(TestSupport::pythonCsvRows(table),
              (QList<QStringList>{{"物质浓度", "检出数量", "样品总数", "POD"}, {"1", "0", "2", "0%"}, {"5", "2", "4", "50%"}}));
    // Unlike a model run, the judge reports no progress to the host.
    EXPECT_EQ(host.events, (QStringList{"disable", "enable"}));
}

TEST_F(SemiQuantitativePanel, TheJudgeWithoutPeakMarkingDetectsNothing)
{
    const QVector<double> x = sqRamanAxis();
    panel->setMarkerPeaks({{620, false}, {1001, false}});
    // Both spectra have peaks at both markers and would be detected with marking on.
    panel->setTestDataSets({{2, sqFolder(root, "two", x, {peaksAt(x, {620, 1001}), peaksAt(x, {620, 1001})})}});
    // Changed after the panel was made and still effective, so the judge takes the settings from
    // the host when it runs.
    host.peaks.markingOn = false;
    prompter.pathAnswers << root + "/t.csv";
    WidgetSemiQuantitativeProbe::judgeButton(*panel)->click();
    // A set without any detection keeps its row, with 0 of 2 and 0%.
    EXPECT_EQ(sqFileText(root + "/t.csv"), "物质浓度,检出数量,样品总数,POD\n2,0,2,0%\n");
}

TEST_F(SemiQuantitativePanel, TheJudgeRefusesMissingInputsAndUnreadableFolders)
{
    const QVector<double> x = sqRamanAxis();
    WidgetSemiQuantitativeProbe::judgeButton(*panel)->click();
    EXPECT_EQ(promptTexts(prompter), QStringList{"warning: 错误 / 标志峰位为空或Test文件夹为空!"});

    panel->setMarkerPeaks({{1001, true}});
    panel->setTestDataSets({{1, sqFolder(root, "one", x, {peaksAt(x, {1001})})}});
    // Markers and test sets are there now, so the empty tolerance is the only thing left to
    // refuse.
    WidgetSemiQuantitativeProbe::toleranceEdit(*panel)->clear();
    prompter.prompts.clear();
    WidgetSemiQuantitativeProbe::judgeButton(*panel)->click();
    EXPECT_EQ(promptTexts(prompter), QStringList{"warning: 错误 / 半定量计算峰位范围错误!"});
    // Both refusals come before the controls are disabled, so the host has heard nothing yet.
    EXPECT_TRUE(host.events.isEmpty());

    WidgetSemiQuantitativeProbe::toleranceEdit(*panel)->setText("5");
    const QString noCsv = root + "/nocsv";
    QDir().mkpath(noCsv);
    QFile other(noCsv + "/a.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("1,2\n");
    // Closed so that the text is on disk before the panel reads the folder.
    other.close();
    // The first set can be read and the second has no CSV file. One such set is enough to drop the
    // whole table.
    panel->setTestDataSets({{1, sqFolder(root, "good", x, {peaksAt(x, {1001})})}, {2, noCsv}});
    prompter.prompts.clear();
    WidgetSemiQuantitativeProbe::judgeButton(*panel)->click();
    // Not even the question where to save is asked; what remains to be seen is that the controls
    // were disabled and enabled again.
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(host.events, (QStringList{"disable", "enable"}));
    EXPECT_FALSE(panel->waitingSpinner()->isSpinning());
}

TEST_F(SemiQuantitativePanel, AnUnwritableTableIsReported)
{
    const QVector<double> x = sqRamanAxis();
    panel->setMarkerPeaks({{1001, true}});
    panel->setTestDataSets({{1, sqFolder(root, "one", x, {peaksAt(x, {1001})})}});
    // The folder does not exist, so the table's file cannot be created.
    prompter.pathAnswers << root + "/no/such/folder/t.csv";
    WidgetSemiQuantitativeProbe::judgeButton(*panel)->click();
    // Prompt 0 is the save question. value() gives an empty string if the warning is missing,
    // where at() would stop the program.
    EXPECT_EQ(promptTexts(prompter).value(1), "warning: 失败 / 半定量计算结果保存失败!");

    // A cancelled question drops the table.
    prompter.prompts.clear();
    WidgetSemiQuantitativeProbe::judgeButton(*panel)->click();
    EXPECT_EQ(promptTexts(prompter), QStringList{"save:  / "});
}

// ---- the editors -------------------------------------------------------------------------

TEST_F(SemiQuantitativePanel, EditorRowsHaveTheirWidthsAndInputRules)
{
    WidgetSemiQuantitativeProbe::testButton(*panel)->click();
    // The click returns while the editor is still open, so the test can go on and find it among
    // the panel's children. Both editors can be open at once.
    auto *tests = panel->findChild<DialogSemiQuantitativeDataTest *>();
    ASSERT_TRUE(tests);
    WidgetSemiQuantitativeProbe::markerButton(*panel)->click();
    auto *peaks = panel->findChild<DialogSemiQuantitativePeak *>();
    ASSERT_TRUE(peaks);
    // An editor opened without any sets or markers has one empty row, which is the one examined
    // here.
    const auto &t = DialogSemiQuantitativeDataTestProbe::testRows(*tests).at(0);
    const auto &p = DialogSemiQuantitativePeakProbe::peakRows(*peaks).at(0);
    const struct
    {
        QWidget *widget;
        int width;
    } widths[] = {{t.indexLabel, 50}, {t.concentrationEdit, 150}, {t.folderEdit, 150}, {t.folderButton, 50},
                  {t.deleteButton, 50}, {p.mustBox, 50},          {p.indexLabel, 50}, {p.positionEdit, 120},
                  {p.deleteButton, 50}};
    for (const auto &w : widths) {
        // Minimum and maximum are equal, so the widget keeps this width whatever the layout has to
        // share out.
        EXPECT_EQ(w.widget->minimumWidth(), w.width);
        EXPECT_EQ(w.widget->maximumWidth(), w.width);
    }
    EXPECT_EQ(t.indexLabel->alignment(), Qt::AlignCenter);
    EXPECT_EQ(p.indexLabel->alignment(), Qt::AlignCenter);
    EXPECT_EQ(t.indexLabel->text(), "1");
    // A concentration goes up to 100 and may have decimals; a peak position is a whole number up
    // to 4000, so 1001.5 is refused.
    const struct
    {
        QLineEdit *edit;
        QString text;
        bool acceptable;
    } inputs[] = {{t.concentrationEdit, "100", true}, {t.concentrationEdit, "100.5", false},
                  {t.concentrationEdit, "2.123456", true}, {p.positionEdit, "4000", true},
                  {p.positionEdit, "4001", false}, {p.positionEdit, "1001.5", false}};
    for (const auto &c : inputs) {
        QString text = c.text;
        int pos = 0;
        EXPECT_EQ(c.edit->validator()->validate(text, pos) == QValidator::Acceptable, c.acceptable)
            << c.text.toStdString();
    }
    EXPECT_EQ(t.concentrationEdit->alignment(), Qt::AlignCenter);
    EXPECT_EQ(p.positionEdit->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(p.mustBox->isChecked());
    EXPECT_EQ(DialogSemiQuantitativePeakProbe::insertButton(*peaks)->text(), "新增一行");
    EXPECT_EQ(DialogSemiQuantitativePeakProbe::okButton(*peaks)->text(), "确定");
    EXPECT_EQ(DialogSemiQuantitativeDataTestProbe::cancelButton(*tests)->text(), "取消");
}

TEST_F(SemiQuantitativePanel, TestSetsAreHandedOverAndShownAscending)
{
    WidgetSemiQuantitativeProbe::testButton(*panel)->click();
    // A QPointer turns null when the dialog is deleted, which is how the tests below see that it
    // has closed for good.
    QPointer<DialogSemiQuantitativeDataTest> dialog = panel->findChild<DialogSemiQuantitativeDataTest *>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Test所需数据及其对应的浓度");
    ASSERT_EQ(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).size(), 1);
    // Out of order on purpose of the check: sorted as numbers they become 1, 2.5, 5. The folder
    // names need not exist, as OK only takes them over.
    const struct
    {
        const char *concentration;
        const char *folder;
    } rows[] = {{"5", "P"}, {"1", "Q"}, {"2.5", "R"}};
    for (int i = 0; i < 3; ++i) {
        // The first row is there from the start, so a row is added only from the second on.
        if (i > 0)
            DialogSemiQuantitativeDataTestProbe::insertButton(*dialog)->click();
        DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(i).concentrationEdit->setText(rows[i].concentration);
        DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(i).folderEdit->setText(rows[i].folder);
    }
    DialogSemiQuantitativeDataTestProbe::okButton(*dialog)->click();
    EXPECT_EQ(panel->testDataSets(), (QVector<TestDataSet>{{1, "Q"}, {2.5, "R"}, {5, "P"}}));
    EXPECT_EQ(WidgetSemiQuantitativeProbe::testEdit(*panel)->text(), "1,2.5,5");
    // The dialog is deleted by the event loop and not by the click. The wait also makes sure that
    // findChild below cannot return the old one.
    EXPECT_TRUE(TestSupport::waitFor([&] { return dialog.isNull(); }));

    // Opened again: the panel's sets, then an empty row.
    WidgetSemiQuantitativeProbe::testButton(*panel)->click();
    dialog = panel->findChild<DialogSemiQuantitativeDataTest *>();
    ASSERT_TRUE(dialog);
    // Three sets and the empty row for the next one.
    ASSERT_EQ(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).size(), 4);
    EXPECT_EQ(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(1).concentrationEdit->text(), "2.5");
    EXPECT_EQ(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(1).folderEdit->text(), "R");
    EXPECT_TRUE(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(3).concentrationEdit->text().isEmpty());
    // The folder field is disabled even in an empty row; the row's folder button fills it.
    EXPECT_FALSE(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(3).folderEdit->isEnabled());
}

TEST_F(SemiQuantitativePanel, AHalfFilledTestRowIsRefused)
{
    panel->setTestDataSets({{3, "S"}});
    WidgetSemiQuantitativeProbe::testButton(*panel)->click();
    QPointer<DialogSemiQuantitativeDataTest> dialog = panel->findChild<DialogSemiQuantitativeDataTest *>();
    ASSERT_TRUE(dialog);
    // Row 0 holds the set for 3 and row 1 was empty. A concentration without a folder makes it
    // half filled, whereas a row with both fields empty is passed over.
    DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(1).concentrationEdit->setText("7");
    DialogSemiQuantitativeDataTestProbe::okButton(*dialog)->click();
    EXPECT_EQ(promptTexts(prompter), QStringList{"warning: 警告 / 信息请输入完整"});
    EXPECT_EQ(panel->testDataSets(), (QVector<TestDataSet>{{3, "S"}}));
    // Carries out any deletion already scheduled, so the next line would notice a dialog that had
    // closed itself in spite of the warning.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog.isNull());

    // The folder comes from the picker; cancelling it leaves the field empty.
    prompter.pathAnswers << root;
    // Uses up the only queued path; the click on the other row's button is then a cancelled
    // choice.
    DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(1).folderButton->click();
    EXPECT_EQ(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(1).folderEdit->text(), root);
    // This row held "S" before, so cancelling does not keep the old folder.
    DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(0).folderButton->click();
    EXPECT_TRUE(DialogSemiQuantitativeDataTestProbe::testRows(*dialog).at(0).folderEdit->text().isEmpty());

    DialogSemiQuantitativeDataTestProbe::cancelButton(*dialog)->click();
    EXPECT_TRUE(TestSupport::waitFor([&] { return dialog.isNull(); }));
    // The dialog's rows were changed to 7 with a folder and 3 without one, and none of it reaches
    // the panel after a cancel.
    EXPECT_EQ(panel->testDataSets(), (QVector<TestDataSet>{{3, "S"}}));
}

TEST_F(SemiQuantitativePanel, MarkersAreHandedOverWithTheLastFlagOfAPosition)
{
    WidgetSemiQuantitativeProbe::markerButton(*panel)->click();
    QPointer<DialogSemiQuantitativePeak> dialog = panel->findChild<DialogSemiQuantitativePeak *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "标志峰位");
    // 1001 is given twice and its later flag, false, wins. The row without a position is dropped
    // although its box is ticked, so five rows make three markers.
    const struct
    {
        const char *position;
        bool must;
    } rows[] = {{"1001", true}, {"1001", false}, {"", true}, {"620", true}, {"3000", false}};
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            DialogSemiQuantitativePeakProbe::insertButton(*dialog)->click();
        DialogSemiQuantitativePeakProbe::peakRows(*dialog).at(i).positionEdit->setText(rows[i].position);
        DialogSemiQuantitativePeakProbe::peakRows(*dialog).at(i).mustBox->setChecked(rows[i].must);
    }
    DialogSemiQuantitativePeakProbe::okButton(*dialog)->click();
    // The map sorts by position, so 620 comes first although it was entered fourth.
    EXPECT_EQ(panel->markerPeaks(), (MarkerPeakMap{{620, true}, {1001, false}, {3000, false}}));
    EXPECT_EQ(WidgetSemiQuantitativeProbe::markerEdit(*panel)->text(), "620,1001,3000");
    EXPECT_TRUE(TestSupport::waitFor([&] { return dialog.isNull(); }));

    WidgetSemiQuantitativeProbe::markerButton(*panel)->click();
    dialog = panel->findChild<DialogSemiQuantitativePeak *>();
    ASSERT_TRUE(dialog);
    // Three markers and an empty row. Row 0 is 620 with its flag, row 3 is the empty one and
    // starts unticked.
    ASSERT_EQ(DialogSemiQuantitativePeakProbe::peakRows(*dialog).size(), 4);
    EXPECT_TRUE(DialogSemiQuantitativePeakProbe::peakRows(*dialog).at(0).mustBox->isChecked());
    EXPECT_EQ(DialogSemiQuantitativePeakProbe::peakRows(*dialog).at(1).positionEdit->text(), "1001");
    EXPECT_FALSE(DialogSemiQuantitativePeakProbe::peakRows(*dialog).at(3).mustBox->isChecked());
}

TEST_F(SemiQuantitativePanel, EmptyEditorsHandOverNothing)
{
    panel->setMarkerPeaks({{1001, true}});
    panel->setTestDataSets({{1, "Q"}});
    WidgetSemiQuantitativeProbe::markerButton(*panel)->click();
    auto *peaks = panel->findChild<DialogSemiQuantitativePeak *>();
    ASSERT_TRUE(peaks);
    // Row 0 held 1001 and the row after it was empty already, so no position is left.
    DialogSemiQuantitativePeakProbe::peakRows(*peaks).at(0).positionEdit->clear();
    DialogSemiQuantitativePeakProbe::okButton(*peaks)->click();
    WidgetSemiQuantitativeProbe::testButton(*panel)->click();
    auto *tests = panel->findChild<DialogSemiQuantitativeDataTest *>();
    ASSERT_TRUE(tests);
    DialogSemiQuantitativeDataTestProbe::testRows(*tests).at(0).concentrationEdit->clear();
    // With the concentration cleared too, the row counts as empty and not as half filled, so OK
    // gives no warning.
    DialogSemiQuantitativeDataTestProbe::testRows(*tests).at(0).folderEdit->clear();
    DialogSemiQuantitativeDataTestProbe::okButton(*tests)->click();
    // Handing over nothing replaces the earlier marker and set; they are not kept.
    EXPECT_TRUE(panel->markerPeaks().isEmpty());
    EXPECT_TRUE(panel->testDataSets().isEmpty());
    EXPECT_TRUE(WidgetSemiQuantitativeProbe::markerEdit(*panel)->text().isEmpty());
    EXPECT_TRUE(WidgetSemiQuantitativeProbe::testEdit(*panel)->text().isEmpty());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(SemiQuantitativePanel, DeletingARowRenumbersTheRest)
{
    panel->setMarkerPeaks({{100, false}, {200, false}, {300, false}});
    WidgetSemiQuantitativeProbe::markerButton(*panel)->click();
    auto *peaks = panel->findChild<DialogSemiQuantitativePeak *>();
    ASSERT_TRUE(peaks);
    panel->setTestDataSets({{1, "a"}, {2, "b"}, {3, "c"}});
    WidgetSemiQuantitativeProbe::testButton(*panel)->click();
    auto *tests = panel->findChild<DialogSemiQuantitativeDataTest *>();
    ASSERT_TRUE(tests);

    ASSERT_EQ(DialogSemiQuantitativePeakProbe::peakRows(*peaks).size(), 4);
    // Takes 200 out of 100, 300 and the empty row that follows them; the set "b" goes from the
    // other editor in the same way.
    DialogSemiQuantitativePeakProbe::peakRows(*peaks).at(1).deleteButton->click();
    ASSERT_EQ(DialogSemiQuantitativeDataTestProbe::testRows(*tests).size(), 4);
    DialogSemiQuantitativeDataTestProbe::testRows(*tests).at(1).deleteButton->click();
    QStringList peakNumbers, testNumbers, positions, folders;
    // The rows are fetched again after the deletion. The numbers must run 1 to 3 without a gap,
    // the empty row included, while positions and folders stay with their rows.
    for (const auto &row : DialogSemiQuantitativePeakProbe::peakRows(*peaks)) {
        peakNumbers << row.indexLabel->text();
        positions << row.positionEdit->text();
    }
    for (const auto &row : DialogSemiQuantitativeDataTestProbe::testRows(*tests)) {
        testNumbers << row.indexLabel->text();
        folders << row.folderEdit->text();
    }
    EXPECT_EQ(peakNumbers, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(positions, (QStringList{"100", "300", ""}));
    EXPECT_EQ(testNumbers, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(folders, (QStringList{"a", "c", ""}));
}
