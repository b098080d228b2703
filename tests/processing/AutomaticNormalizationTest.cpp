// The normalisation step as automatic processing runs it: the settings value the
// automatic-processing panel gave (its master switch, its box and its method) decides
// whether and how.
#include "processing/AutomaticNormalization.h"
#include "app/ConfigManager.h"
#include "processing/ProcessingChainSettings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

namespace {

ProcessingChainSettings normalizing(int method)
{
    ProcessingChainSettings s;
    s.autoProcess = true;
    s.normalize = true;
    s.normalizationType = method;
    s.normalizationPeak = 500.0;
    s.normalizationWidth = 20.0;
    return s;
}

} // namespace

TEST(AutomaticNormalizationTest, TheValuesSwitchesAndMethodDecide)
{
    QVector<double> y { 1, 2, 4 };
    ProcessingChainSettings s = normalizing(0);
    normalizeAsSet(s, {}, y);
    // The largest value, 4, is brought to 10000, so everything is multiplied by 2500. This method
    // works without an axis.
    EXPECT_EQ(y, QVector<double>({ 2500, 5000, 10000 }));

    y = { 1, 2, 4 };
    s.autoProcess = false;  // the master switch off: nothing
    normalizeAsSet(s, {}, y);
    EXPECT_EQ(y, QVector<double>({ 1, 2, 4 }));

    s = normalizing(5);  // method 5: none
    normalizeAsSet(s, {}, y);
    EXPECT_EQ(y, QVector<double>({ 1, 2, 4 }));

    QVector<double> empty;
    normalizeAsSet(normalizing(0), {}, empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(AutomaticNormalizationTest, TheStoredSwitchIsWrittenToTheSettingsFile)
{
    const QString root = TestSupport::makeTempDir("normalization");
    // The folders are redirected before the reset, so that the instance created afterwards can
    // find the temporary ones instead of the user's own.
    qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
    ConfigManager::resetInstance();
    ConfigManager::getInstance()->setNormalization(true, 3, 1, 2);
    const QString ini = ConfigManager::getInstance()->getDataDir() + "/soft.ini";
    // QSettings opens a missing file as an empty store without complaint, so existence is checked
    // first.
    ASSERT_TRUE(QFile::exists(ini));
    const QSettings file(ini, QSettings::IniFormat);
    EXPECT_TRUE(file.value("algorithms/Normalization_enable").toBool());
    EXPECT_EQ(file.value("algorithms/Normalization_type").toInt(), 3);
    // Drops the instance tied to the temporary folders, so later tests in the same process start
    // with a fresh one.
    ConfigManager::resetInstance();
}

TEST(AutomaticNormalizationTest, ThePeakMethodTakesThePanelsFieldsAndNeedsItsBox)
{
    const QVector<double> axis { 100, 110, 120, 130, 140 };
    const QVector<double> peaks { 50, 4, 8, 2, 100 };
    ProcessingChainSettings s = normalizing(4);
    s.normalizationPeak = 118;  // 120 ± 10 holds 110..130, whose maximum is 8
    s.normalizationWidth = 10;
    QVector<double> y = peaks;
    normalizeAsSet(s, axis, y);
    // The factor is 10000 / 8 = 1250, taken from the window alone. The taller values at 100 and
    // 140 do not count towards it and are still scaled, so 100 becomes 125000, above the target.
    EXPECT_EQ(y, (QVector<double> { 62500, 5000, 10000, 2500, 125000 }));

    // The master switch is still on here, so the step's own box alone is enough to stop it.
    s.normalize = false;
    y = peaks;
    normalizeAsSet(s, axis, y);
    EXPECT_EQ(y, peaks);
}
