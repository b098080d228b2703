// The concentration tab and its project dialog over a recording host: the dialog's form and
// what confirming stores and applies, the table filled from a scan group, the fit shown, the
// whole automatic sequence driven by the tab's own timer (waits scaled down), and the export.
#include "app/FixedWaits.h"
#include "ui/imaging/MotorNewProjectWidget.h"
#include "RecordingSlopeHost.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "ui/imaging/SlopeGraphWidget.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

// The wait scale, the prompter and the settings reach beyond one test, so SetUp replaces them and
// TearDown undoes them in reverse order.
class SlopePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("slopepanel");
        Prompter::setInstance(&prompter);
        // At this scale a wait of one second takes one millisecond; TearDown must set 1.0 again or
        // later tests would run with shortened waits.
        FixedWaits::setScale(0.001);
    }
    void TearDown() override
    {
        FixedWaits::setScale(1.0);
        Prompter::setInstance(nullptr);
        sandbox.reset();
    }

    // The field must exist: findChild gives null for an unknown name, and for each name as long as
    // the dialog has never been shown and so has no form.
    static void type(QWidget *dialog, const char *name, const QString &text)
    {
        dialog->findChild<QLineEdit *>(name)->setText(text);
    }
    // Only the point count varies between callers. The other entries are fixed, and the expected
    // setting and host calls repeat them, so a change here must be made there as well.
    static void fill(MotorNewProjectWidget &dialog, const QString &points)
    {
        type(&dialog, "sampleNameEdit", "A");
        type(&dialog, "leSlopeIntTime", "100");
        type(&dialog, "leSlopeAvg", "3");
        type(&dialog, "wavelengthEdit", "280");
        type(&dialog, "leBeginAbs", "0.1");
        type(&dialog, "leEndAbs", "1");
        type(&dialog, "lePixelCount", points);
        type(&dialog, "leSlopeXNeon", "2");
        dialog.findChild<QCheckBox *>("checkBox")->setChecked(true);
    }
    // A cell that was never given an item reads as empty text instead of dereferencing null.
    static QString cell(const QTableWidget *table, int row, int column)
    {
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text() : QString();
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    RecordingSlopeHost host;
};

TEST_F(SlopePanelTest, ProjectDialogFormAndWhatConfirmingDoes)
{
    MotorNewProjectWidget dialog(host, host);
    EXPECT_EQ(dialog.objectName(), QString("MotorNewProjectWidget"));
    EXPECT_EQ(dialog.size(), QSize(496, 421));
    EXPECT_EQ(dialog.windowTitle(), QString("设置测试参数"));
    EXPECT_TRUE(dialog.toolTip().isEmpty());
    // The form is made when the dialog is first shown.
    EXPECT_TRUE(dialog.findChildren<QLineEdit *>().isEmpty());
    dialog.show();
    // Building the form on first show must leave the size as it was.
    EXPECT_EQ(dialog.size(), QSize(496, 421));
    EXPECT_EQ(dialog.findChild<QLineEdit *>("wavelengthEdit")->toolTip(), QString("同时测多个波长值时用‘，’间隔"));
    EXPECT_TRUE(dialog.findChild<QLineEdit *>("sampleNameEdit")->text().isEmpty());  // the default setting
    EXPECT_EQ(dialog.values().pointCount, 0);

    fill(dialog, "30");
    // Showing a dialog that is already visible must keep the typed text, since OK reads it next.
    dialog.show();
    dialog.findChild<QPushButton *>("okButton")->click();
    EXPECT_FALSE(dialog.isVisible());
    // The setting holds name, wavelength, start, end and point count, in that order. Time, average
    // and flashes are not in it; they go to the host.
    EXPECT_EQ(ConfigManager::getInstance()->getConcentrationParam(), QString("A,280,0.1,1,30"));
    // The time typed as 100 reaches the host as 100000, a factor of 1000.
    EXPECT_EQ(host.take(), (QStringList { "grid 30 1 5 1", "time 100000", "average 3", "flashes 2", "xenon box on" }));
    EXPECT_EQ(dialog.values().pointCount, 30);
    EXPECT_DOUBLE_EQ(dialog.values().wavelength, 280);

    // This dialog shares only the settings and the host with the first one, so the project it
    // shows must come from what confirming stored.
    MotorNewProjectWidget next(host, host);
    // The stored project before the form is made, and in the form once it is shown.
    EXPECT_EQ(next.values().pointCount, 30);
    EXPECT_DOUBLE_EQ(next.values().wavelength, 280);
    EXPECT_TRUE(next.findChildren<QLineEdit *>().isEmpty());
    next.show();
    EXPECT_EQ(next.findChild<QLineEdit *>("sampleNameEdit")->text(), QString("A"));
    EXPECT_EQ(next.findChild<QLineEdit *>("lePixelCount")->text(), QString("30"));
    EXPECT_DOUBLE_EQ(next.values().endAbsorbance, 1);
}

TEST_F(SlopePanelTest, CancelAndRefusalChangeNothing)
{
    MotorNewProjectWidget dialog(host, host);
    dialog.show();
    fill(dialog, "30");
    dialog.findChild<QPushButton *>("cancelButton")->click();
    // The form survives the cancel and can be filled while hidden. Only the point count is invalid
    // here, so the refusal must come from the 0.
    fill(dialog, "0");
    dialog.show();
    dialog.findChild<QPushButton *>("okButton")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompter.titles(), QStringList { "警告" });
    EXPECT_EQ(prompter.texts(), QStringList { "输入无效！请检查您的输入。" });
    // Still the default: neither the cancelled 30 nor the refused 0 was stored.
    EXPECT_EQ(ConfigManager::getInstance()->getConcentrationParam(), QString("sample,263,10,10"));
    EXPECT_TRUE(host.take().isEmpty());
}

TEST_F(SlopePanelTest, ScanGroupFillsTheTableAndTheFitIsShown)
{
    SlopeGraphWidget page(host.hosts());
    // A path of 5 over 10 points gives steps of 0.5, so row 0 stands at 0.500 and row 8 at 4.500.
    page.projectDialog()->values().pathLength = 5;
    page.projectDialog()->values().pointCount = 10;
    // The first of the ten points gets no row. Its 9 stands far off the line of the others, so it
    // would show at once in the table or the fit.
    host.group = slopeScanGroup({ 9, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45 });
    page.showSlopeAtWavelength(280);
    QTableWidget *table = page.table();
    ASSERT_EQ(table->rowCount(), 9);
    EXPECT_EQ(cell(table, 0, 0), QString("0.500"));
    EXPECT_EQ(cell(table, 0, 1), QString("0.0500"));
    EXPECT_EQ(table->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(cell(table, 8, 0), QString("4.500"));

    page.findChild<QLineEdit *>("extinctionEdit")->setText("2");
    page.analyzeFunc();
    EXPECT_EQ(page.findChild<QLineEdit *>("slopeEdit")->text(), QString("0.080000"));  // 0.1 × 0.8
    // The values rise by 0.05 for each 0.5, exactly on a line of slope 0.1, so the fit is perfect.
    EXPECT_EQ(page.findChild<QLineEdit *>("rSquaredEdit")->text(), QString("1.000000"));
    // 0.08 divided by the extinction 2 is 0.04; the label shows ten times that.
    EXPECT_EQ(page.findChild<QLabel *>("concentrationLabel")->text(), QString("0.400"));
    EXPECT_EQ(host.take(), QStringList { "fit" });

    // No group: the table stays.
    host.group.clear();
    page.showSlopeAtWavelength(280);
    EXPECT_EQ(table->rowCount(), 9);
}

TEST_F(SlopePanelTest, WholeSequenceOnTheTimerThenExport)
{
    SlopeGraphWidget page(host.hosts());
    // A reference into the dialog's own values: what is written here is what the sequence uses,
    // and the path length it works out can be read back below.
    SlopeProject &project = page.projectDialog()->values();
    project.wavelength = 280;
    project.startAbsorbance = 0.1;
    project.endAbsorbance = 1;
    page.mAdminFunc();
    page.projectDialog()->hide();
    host.average = 1;

    page.quickCheckFunc();
    // Waiting runs the event loop, without which the tab's timer could not fire. At steps 4 and 8
    // the sequence stands until scanFinished is called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.measurement().sequenceStep == 4; }, 60000));
    EXPECT_EQ(page.stepTimer, 0);
    QVector<double> coarse;
    for (int p = 0; p < 20; ++p)
        coarse << (p - 1) / 10.0;
    // The group is in place before the scan is reported finished, so the sequence finds these
    // values when it goes on.
    host.group = slopeScanGroup(coarse);
    page.scanFinished(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.measurement().sequenceStep == 8; }, 60000));
    EXPECT_NEAR(project.pathLength, 2.95, 1e-12);

    QVector<double> fine;
    for (int p = 0; p < 50; ++p)
        fine << 0.03 * p - 0.06;
    host.group = slopeScanGroup(fine);
    page.scanFinished(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.texts().contains("采集完成"); }, 60000));
    EXPECT_EQ(prompter.titles().last(), QString("完成"));
    QTableWidget *table = page.table();
    // 50 points give 49 rows, as the first point is left out: row 0 holds p = 1, which is -0.03.
    ASSERT_EQ(table->rowCount(), 49);
    EXPECT_EQ(cell(table, 0, 1), QString("0.0000"));  // -0.03: excluded
    EXPECT_EQ(cell(table, 0, 2), QString("0.0000"));  // exported as 0
    // Row 10 holds p = 11: 0.03 × 11 - 0.06 = 0.27.
    EXPECT_EQ(cell(table, 10, 1), QString("0.2700"));
    EXPECT_EQ(cell(table, 10, 3), QString("0.2700"));

    const QString path = TestSupport::makeTempDir("slopeexport") + "/slope.csv";
    // The answer is queued before the export, which asks for its path while it runs.
    prompter.pathAnswers << path;
    page.quickExportFunc();
    EXPECT_EQ(prompter.titles().last(), QString("成功"));
    EXPECT_EQ(prompter.texts().last(), QString("保存成功"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 50);  // 49 lines and the empty rest after the last newline
    EXPECT_EQ(lines[0], QByteArray("0.059,0"));
    EXPECT_EQ(lines[10], QByteArray("0.649,0.27"));
}

TEST_F(SlopePanelTest, ScanThatDidNotFinishStopsTheSequence)
{
    SlopeGraphWidget page(host.hosts());
    page.quickCheckFunc();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.measurement().sequenceStep == 4; }, 60000));
    page.scanFinished(false);
    // A failed scan puts the step back to 0, which is also what makes the next scan one the
    // sequence did not start.
    EXPECT_EQ(page.measurement().sequenceStep, 0);
    EXPECT_EQ(prompter.titles(), QStringList { "错误" });
    EXPECT_EQ(prompter.texts(), QStringList { "扫描未完成，测量已停止" });

    // A scan the sequence did not start (the operator's "斜率测量") ends without a word.
    page.quickSlopeFunc();
    page.scanFinished(false);
    // The prompter keeps its earlier prompts, so the same single text means that nothing was
    // added.
    EXPECT_EQ(prompter.texts(), QStringList { "扫描未完成，测量已停止" });
}
