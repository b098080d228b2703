/*
 * Drives the export-format dialog through its own widgets and checks what ends up in the stored
 * settings. An edit starts a save timer, and the tests either let it fire or end the dialog while
 * it is pending. Settings are then read through a newly created ConfigManager, or from the ini
 * file by Python, so a value held only in memory does not count as saved.
 */
#include "ui/records/ExportDataFotmatDlg.h"

#include "app/ConfigManager.h"
#include "TestSupport.h"
#include "ui_ExportDataFotmatDlg.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

class ExportFormatDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TestSupport::makeTempDir("exportformat");
        // Both variables are set before the reset, so the instance created next finds this test's
        // empty directories.
        qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
        ConfigManager::resetInstance();
    }
    void TearDown() override { ConfigManager::resetInstance(); }

    // The stored group as a fresh reader sees it.
    QVariant stored(const QString &key) const
    {
        // Dropping the singleton makes getInstance() build a new one. This also happens while a
        // dialog is still open, so a dialog's later write comes after the reset.
        ConfigManager::resetInstance();
        double start = 0, end = 0;
        int mode = 0;
        ConfigManager *s = ConfigManager::getInstance();
        const bool clip = s->getXAxisClip(&start, &end);
        const bool rounding = s->getYAxisRounding(&mode);
        if (key == "clip")
            return clip;
        if (key == "start")
            return start;
        if (key == "end")
            return end;
        if (key == "rounding")
            return rounding;
        // Any key not matched above, "mode" included, gets the rounding mode.
        return mode;
    }
    static bool waitSaved(ExportDataFotmatDlg &d)
    {
        // qWait runs the event loop, without which the timer could not fire. The loop gives up
        // after 1000 rounds of 10 ms, and the result is then false.
        for (int waited = 0; waited < 10000 && d.saveTimerId != 0; waited += 10)
            QTest::qWait(10);
        return d.saveTimerId == 0;
    }

    QString root;
};

} // namespace

TEST_F(ExportFormatDialogTest, freshDefaultsAndForm)
{
    ExportDataFotmatDlg d;
    EXPECT_EQ(d.windowTitle(), "导出数据格式设置");
    EXPECT_EQ(d.size(), QSize(305, 186));
    EXPECT_FALSE(d.ui->XAxisClip->isChecked());
    EXPECT_FALSE(d.ui->YAxisDataRounding->isChecked());
    EXPECT_EQ(d.ui->xClipStart->value(), 0);
    EXPECT_EQ(d.ui->xClipEnd->value(), 4096);
    EXPECT_EQ(d.ui->xClipEnd->maximum(), 5000);
    EXPECT_EQ(d.ui->roundingMode->currentIndex(), 0);
    ASSERT_EQ(d.ui->roundingMode->count(), 4);
    const QStringList texts = {"向上取整", "向下取整", "四舍五入", "截断（朝零方向）"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.ui->roundingMode->itemText(i), texts[i]);
        EXPECT_EQ(d.ui->roundingMode->itemData(i).toInt(), i);
    }
    EXPECT_EQ(d.saveTimerId, 0);
}

TEST_F(ExportFormatDialogTest, clipIsWrittenWhenTheTimerFires)
{
    ExportDataFotmatDlg d;
    d.ui->XAxisClip->setChecked(true);
    // setChecked() does not emit clicked, so the signal is sent by hand.
    Q_EMIT d.ui->XAxisClip->clicked(true);
    d.ui->xClipStart->setValue(400);
    d.ui->xClipEnd->setValue(900);
    EXPECT_NE(d.saveTimerId, 0);
    ASSERT_TRUE(waitSaved(d));
    // soft.ini read back by Python's configparser.
    const QString ini = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/TarvexPlus/soft.ini";
    // The flag is compared as raw text, so it must be lowercase "true", while float() accepts 400
    // and 400.0 alike.
    const QString out = TestSupport::runPython(
        "import configparser,sys\nc=configparser.ConfigParser()\nc.read(sys.argv[1])\n"
        "g=c['Export_Data_Format']\nprint(g['x_axis_clip_enable'], float(g['x_axis_clip_start']), "
        "float(g['x_axis_clip_end']))",
        {ini});
    EXPECT_EQ(out.trimmed(), "true 400.0 900.0");
}

TEST_F(ExportFormatDialogTest, startAboveEndWarnsWritesAndReadsAsOff)
{
    ExportDataFotmatDlg d;
    Q_EMIT d.ui->XAxisClip->clicked(true);
    d.ui->xClipStart->setValue(900);
    d.ui->xClipEnd->setValue(400);
    EXPECT_EQ(d.ui->statusTipLabel->text(), "起始点大于截止点配置将不生效");
    ASSERT_TRUE(waitSaved(d));
    // Start 900 lies above end 400, so the getter must report clipping as off although the click
    // turned it on.
    EXPECT_FALSE(stored("clip").toBool());
    d.ui->xClipEnd->setValue(1000);
    EXPECT_TRUE(d.ui->statusTipLabel->text().isEmpty());
}

TEST_F(ExportFormatDialogTest, quickChangesGiveOneWriteAndClosingWritesAPendingChange)
{
    ExportDataFotmatDlg d;
    const int firstTimer = [&] {
        d.ui->roundingMode->setCurrentIndex(1);
        return d.saveTimerId;
    }();
    Q_EMIT d.ui->YAxisDataRounding->clicked(true);
    d.ui->roundingMode->setCurrentIndex(3);
    EXPECT_NE(firstTimer, 0);
    EXPECT_NE(d.saveTimerId, 0);
    // Nothing written before the timer fires.
    EXPECT_FALSE(stored("rounding").toBool());
    d.close();
    EXPECT_EQ(d.saveTimerId, 0);
    EXPECT_TRUE(stored("rounding").toBool());
    EXPECT_EQ(stored("mode").toInt(), 3);

    ExportDataFotmatDlg again;
    EXPECT_TRUE(again.ui->YAxisDataRounding->isChecked());
    EXPECT_EQ(again.ui->roundingMode->currentIndex(), 3);
    // Emitting the signal does not tick the box itself; the true value travels in the argument.
    Q_EMIT again.ui->XAxisClip->clicked(true);
    again.reject();
    // Ending the dialog writes the pending clip flag (0 .. 4096, so it reads as on).
    EXPECT_TRUE(stored("clip").toBool());
}
