/*
 * Imports a small calibration text and checks the points and area it yields, then that a failed
 * import empties them.
 */
#include "measurement/ReferenceSpectra.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QMap>

TEST(ReferenceSpectra, RadiometricCalibrationFile)
{
    const QString folder = TestSupport::makeTempDir("cal");
    const QString path = QDir(folder).filePath("calibrate.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Comma, tab and space all separate. A third field is ignored (501), but a fourth drops the
    // line (502). An unreadable value keeps its point with 0 (503).
    file.write("#area 1\r\n500,0.25\n501\t0.26\t7\nnotapoint\n502,0.27,1,2\n503 x\n");
    file.close();
    ReferenceSpectra refs;
    ASSERT_TRUE(refs.importRadiometricCalibration(path));
    EXPECT_EQ(refs.radiaCalibrationX, (QVector<double>{500, 501, 503}));
    EXPECT_EQ(refs.radiaCalibrationY, (QVector<double>{0.25, 0.26, 0}));
    EXPECT_EQ(refs.radiaCalibrationArea, 1);

    // A missing file and a folder fail and leave no stale calibration behind.
    EXPECT_FALSE(refs.importRadiometricCalibration(QDir(folder).filePath("missing.txt")));
    EXPECT_TRUE(refs.radiaCalibrationX.isEmpty());
    // Filled again so that the failing folder import has something to clear.
    ASSERT_TRUE(refs.importRadiometricCalibration(path));
    EXPECT_FALSE(refs.importRadiometricCalibration(folder));
    EXPECT_TRUE(refs.radiaCalibrationY.isEmpty());
}
