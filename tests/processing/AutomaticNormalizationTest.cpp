// The normalisation step as automatic processing runs it: the setting, the
// settings panel's boxes and the method in force decide whether and how.
#include "AutomaticNormalization.h"
#include "ConfigManager.h"
#include "NormalizationPanel.h"
#include "NormalizationType.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

namespace {

struct FakePanel : NormalizationPanel
{
    bool master = true;
    bool box = true;
    double peak = 500.0;
    double width = 20.0;
    bool isAutoProcessingChecked() const override { return master; }
    bool isNormalizationChecked() const override { return box; }
    double normalizationPeak() const override { return peak; }
    double normalizationWidth() const override { return width; }
};

class AutomaticNormalizationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString root = TestSupport::makeTempDir("normalization");
        qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
        ConfigManager::resetInstance();
        ConfigManager::getInstance()->setNormalization(true, 0, 500, 20);
        NormalizationPanel::registerPanel(&panel);
    }
    void TearDown() override
    {
        NormalizationPanel::registerPanel(nullptr);
        NormalizationType = 5;
        ConfigManager::resetInstance();
    }
    FakePanel panel;
};

} // namespace

TEST_F(AutomaticNormalizationTest, SwitchesAreReadOnEveryCall)
{
    NormalizationType = 0;
    QVector<double> y { 1, 2, 4 };

    ConfigManager::getInstance()->setNormalization(false, 0, 500, 20);
    normalizeAsConfigured({}, y);
    EXPECT_EQ(y, QVector<double>({ 1, 2, 4 }));

    // The setting lives in soft.ini on disk; a fresh store reads it back.
    ConfigManager::getInstance()->setNormalization(true, 3, 1, 2);
    const QString ini = ConfigManager::getInstance()->getDataDir() + "/soft.ini";
    ASSERT_TRUE(QFile::exists(ini));
    EXPECT_TRUE(QSettings(ini, QSettings::IniFormat).value("algorithms/Normalization_enable").toBool());
    ConfigManager::resetInstance();
    normalizeAsConfigured({}, y);  // the method is NormalizationType, not the saved 3
    EXPECT_EQ(y, QVector<double>({ 2500, 5000, 10000 }));

    y = { 1, 2, 4 };
    panel.master = false;
    normalizeAsConfigured({}, y);
    EXPECT_EQ(y, QVector<double>({ 1, 2, 4 }));

    panel.master = true;
    NormalizationPanel::registerPanel(nullptr);  // no panel: the master switch counts as off
    normalizeAsConfigured({}, y);
    EXPECT_EQ(y, QVector<double>({ 1, 2, 4 }));

    QVector<double> empty;
    NormalizationPanel::registerPanel(&panel);
    normalizeAsConfigured({}, empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(AutomaticNormalizationTest, ThePeakMethodTakesThePanelsFieldsAndNeedsItsBox)
{
    const QVector<double> axis { 100, 110, 120, 130, 140 };
    const QVector<double> peaks { 50, 4, 8, 2, 100 };
    NormalizationType = 4;
    panel.peak = 118;  // 120 ± 10 holds 110..130, whose maximum is 8
    panel.width = 10;
    QVector<double> y = peaks;
    normalizeAsConfigured(axis, y);
    EXPECT_EQ(y, (QVector<double> { 62500, 5000, 10000, 2500, 125000 }));

    panel.box = false;
    y = peaks;
    normalizeAsConfigured(axis, y);
    EXPECT_EQ(y, peaks);
}
