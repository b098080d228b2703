/*
 * Checks the window that stores the width and height of the camera picture in millimetres for each
 * microscope objective. Its table is read from a CSV file when the window is built, so a test
 * prepares the path before calling make(). Confirming first hands the typed values to the host,
 * then checks them and saves the row of the chosen objective. The tests follow that order through
 * a recording host, a scripted prompter and the bytes of the file, including the cases where a
 * later step is refused or fails.
 */
#include "CameraStandardizationProbe.h"
#include "ui/imaging/CameraStandardization.h"
#include "imaging/camera/CameraStandardizationHost.h"
#include "ScriptedPrompter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The previews as the window's host reaches them: each applied field of view in order.
class RecordingHost : public CameraStandardizationHost
{
public:
    // Keeps repeated calls, so a test can also see that a confirmation applied its values just
    // once.
    std::vector<std::pair<double, double>> applied;
    void applyFieldOfView(double x, double y) override { applied.emplace_back(x, y); }
};

} // namespace

class CameraStandardizationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The prompter belongs to the fixture and is registered by address, so TearDown() has to
        // withdraw it before the fixture is destroyed.
        Prompter::setInstance(&prompter);
        path = TestSupport::makeTempDir("lens") + "/ObjectiveLensData.csv";
    }
    void TearDown() override
    {
        window.reset();
        Prompter::setInstance(nullptr);
    }
    // The assertion leaves this helper alone when it fails; the calling test is marked as failed
    // but runs on.
    void writeFile(const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray fileBytes()
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    CameraStandardization *make()
    {
        window = std::make_unique<CameraStandardization>(host, path);
        return window.get();
    }

    ScriptedPrompter prompter;
    RecordingHost host;
    QString path;
    // Declared last and therefore destroyed first, while the host it was given still exists.
    std::unique_ptr<CameraStandardization> window;
};

TEST_F(CameraStandardizationTest, WindowLayoutAndValidators)
{
    CameraStandardization *w = make();
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("显微镜图像标尺"));
    QStringList items;
    for (int i = 0; i < CameraStandardizationProbe::objectiveBox(*w)->count(); ++i)
        items << CameraStandardizationProbe::objectiveBox(*w)->itemText(i);
    // The position in this list is also the position of the row in the table: 50X is entry 3 and
    // so uses the fourth line.
    EXPECT_EQ(items, QStringList({"10X", "20X", "40X", "50X", "100X", "200X"}));
    QStringList labels;
    for (QLabel *label : w->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("当前画幅长度（mm）")));
    EXPECT_TRUE(labels.contains(QString::fromUtf8("当前画幅宽度（mm）")));
    EXPECT_TRUE(labels.contains(QString::fromUtf8("当前物镜倍数")));
    EXPECT_EQ(CameraStandardizationProbe::okButton(*w)->text(), QString::fromUtf8("确定"));
    EXPECT_EQ(CameraStandardizationProbe::cancelButton(*w)->text(), QString::fromUtf8("取消"));
    // The accepted numbers run from 0 to 100 with at most two decimals, without sign or exponent.
    // 1.234 fails for its third decimal, 100.5 for its size.
    const struct
    {
        QString text;
        bool acceptable;
    } cases[] = {{"0", true}, {"12.34", true}, {"100", true}, {"1.234", false}, {"100.5", false}, {"-1", false}, {"1e2", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // validate() takes its text and position by reference and may change them, so it gets
        // copies.
        QString text = c.text;
        int pos = 0;
        EXPECT_EQ(CameraStandardizationProbe::lengthEdit(*w)->validator()->validate(text, pos) == QValidator::Acceptable, c.acceptable);
    }
    EXPECT_FALSE(w->rulerSet);
}

TEST_F(CameraStandardizationTest, NoFileStartsWithSixZeroRowsWrittenByTheFirstConfirmation)
{
    CameraStandardization *w = make();
    EXPECT_EQ(CameraStandardizationProbe::lengthEdit(*w)->text(), "0");
    EXPECT_EQ(CameraStandardizationProbe::widthEdit(*w)->text(), "0");
    w->cameraPictureRuler();
    // One row for each of the six objectives, as position, length and width.
    EXPECT_EQ(fileBytes(), QByteArray("0,0,0\n1,0,0\n2,0,0\n3,0,0\n4,0,0\n5,0,0\n"));
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0], std::make_pair(0.0, 0.0));
    // rulerSet records that a confirmation went through, even with zeros. Whether the values can
    // serve as a scale is a separate question, answered by bothFieldsPositive().
    EXPECT_TRUE(w->rulerSet);
    EXPECT_FALSE(w->bothFieldsPositive());
}

TEST_F(CameraStandardizationTest, ObjectiveFiftyConfirmedWritesTheFourthLine)
{
    CameraStandardization *w = make();
    w->show();
    CameraStandardizationProbe::objectiveBox(*w)->setCurrentIndex(3);
    CameraStandardizationProbe::lengthEdit(*w)->setText("0.45");
    // Set from code, so the limit of two decimals for typed text does not apply and all four are
    // stored.
    CameraStandardizationProbe::widthEdit(*w)->setText("0.3375");
    CameraStandardizationProbe::okButton(*w)->click();
    EXPECT_EQ(fileBytes().split('\n').value(3), QByteArray("3,0.45,0.3375"));
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0], std::make_pair(0.45, 0.3375));
    EXPECT_TRUE(w->bothFieldsPositive());
    EXPECT_FALSE(w->isVisible());
    // Choosing the objective again shows its row.
    CameraStandardizationProbe::objectiveBox(*w)->setCurrentIndex(0);
    EXPECT_EQ(CameraStandardizationProbe::lengthEdit(*w)->text(), "0");
    CameraStandardizationProbe::objectiveBox(*w)->setCurrentIndex(3);
    EXPECT_EQ(CameraStandardizationProbe::lengthEdit(*w)->text(), "0.45");
    EXPECT_EQ(CameraStandardizationProbe::widthEdit(*w)->text(), "0.3375");
}

TEST_F(CameraStandardizationTest, ShortLineCopiesThePreviousRow)
{
    // The second line has two parts instead of three, so nothing of it is used, not even its
    // number 7.
    writeFile("1,0.4,0.3\n7,0.5\n");
    CameraStandardization *w = make();
    ASSERT_EQ(w->table().rows().size(), 2);
    // The fields show the first row although it is numbered 1.
    EXPECT_EQ(CameraStandardizationProbe::lengthEdit(*w)->text(), "0.4");
    EXPECT_EQ(CameraStandardizationProbe::widthEdit(*w)->text(), "0.3");
    // The number is copied together with the sizes, which is why it is 1 and not 7.
    EXPECT_EQ(w->table().rows()[1].index, 1);
    EXPECT_DOUBLE_EQ(w->table().rows()[1].lengthMm, 0.4);
    EXPECT_DOUBLE_EQ(w->table().rows()[1].widthMm, 0.3);
}

TEST_F(CameraStandardizationTest, ObjectiveWithoutRowChangesNothingButStillApplies)
{
    writeFile("0,0.5,0.375\n1,0.25,0.1875\n");
    CameraStandardization *w = make();
    CameraStandardizationProbe::objectiveBox(*w)->setCurrentIndex(2); // "40X": no row
    // With no row to show, the fields keep the values of the objective chosen before and are not
    // cleared.
    EXPECT_EQ(CameraStandardizationProbe::lengthEdit(*w)->text(), "0.5");
    EXPECT_EQ(CameraStandardizationProbe::widthEdit(*w)->text(), "0.375");
    CameraStandardizationProbe::lengthEdit(*w)->setText("0.9");
    w->cameraPictureRuler();
    ASSERT_EQ(host.applied.size(), 1u);
    // The previews get the typed length with the width that was left standing, while the file
    // below stays unchanged because there is no row to save into.
    EXPECT_EQ(host.applied[0], std::make_pair(0.9, 0.375));
    EXPECT_EQ(fileBytes(), QByteArray("0,0.5,0.375\n1,0.25,0.1875\n"));
}

TEST_F(CameraStandardizationTest, RewriteWithShorterNumbersLeavesNoOldText)
{
    // The first line shrinks from 17 characters to 5. Writing over the old bytes without cutting
    // the file would leave a tail, which the comparison of the whole contents would reveal.
    writeFile("0,12.3456,98.7654\n1,0,0\n");
    CameraStandardization *w = make();
    CameraStandardizationProbe::lengthEdit(*w)->setText("1");
    CameraStandardizationProbe::widthEdit(*w)->setText("2");
    w->cameraPictureRuler();
    EXPECT_EQ(fileBytes(), QByteArray("0,1,2\n1,0,0\n"));
}

TEST_F(CameraStandardizationTest, EmptyFieldIsRefusedAfterThePreviewsGotTheValues)
{
    CameraStandardization *w = make();
    // A first confirmation writes the file and sets rulerSet, so the checks below can show that
    // the refused one changes neither.
    w->cameraPictureRuler();
    const QByteArray before = fileBytes();
    w->show();
    CameraStandardizationProbe::objectiveBox(*w)->setCurrentIndex(1);
    CameraStandardizationProbe::lengthEdit(*w)->setText("0.5");
    CameraStandardizationProbe::widthEdit(*w)->clear();
    prompter.prompts.clear();
    CameraStandardizationProbe::okButton(*w)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("问题"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("参数不能为空"));
    EXPECT_EQ(fileBytes(), before);
    // The empty width counts as 0 for the previews, which are served before the check for empty
    // fields.
    EXPECT_EQ(host.applied.back(), std::make_pair(0.5, 0.0));
    EXPECT_TRUE(w->rulerSet);
    // The window stays open so that the missing value can still be entered.
    EXPECT_TRUE(w->isVisible());
}

TEST_F(CameraStandardizationTest, UnwritableFileIsReportedAndTheWindowStaysOpen)
{
    // The removal below has to succeed, so building the window must already have left a file at
    // the path.
    CameraStandardization *w = make();
    // The file turned into a folder after it was read: it cannot be replaced.
    ASSERT_TRUE(QFile::remove(path));
    // A directory cannot be opened for writing as a file, which makes the save fail without
    // relying on file permissions.
    ASSERT_TRUE(QDir().mkdir(path));
    w->show();
    CameraStandardizationProbe::lengthEdit(*w)->setText("0.5");
    CameraStandardizationProbe::widthEdit(*w)->setText("0.4");
    CameraStandardizationProbe::okButton(*w)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("显微镜图像标尺"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("文件保存失败"));
    EXPECT_TRUE(w->isVisible());
    // The failed save must not have removed or replaced what stood at the path.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(CameraStandardizationTest, UnreadableFileOnlyAppliesToThePreviews)
{
    // Here the folder is there before the window reads. That leaves the table empty, unlike a
    // missing file, which gives six zero rows.
    ASSERT_TRUE(QDir().mkdir(path));
    CameraStandardization *w = make();
    EXPECT_TRUE(w->table().rows().isEmpty());
    CameraStandardizationProbe::lengthEdit(*w)->setText("0.5");
    CameraStandardizationProbe::widthEdit(*w)->setText("0.4");
    w->cameraPictureRuler();
    ASSERT_EQ(host.applied.size(), 1u);
    // With no row for the objective the confirmation ends after the previews: nothing is saved, so
    // there is no failure to report and rulerSet stays false.
    EXPECT_FALSE(w->rulerSet);
    EXPECT_TRUE(prompter.prompts.isEmpty());
}
