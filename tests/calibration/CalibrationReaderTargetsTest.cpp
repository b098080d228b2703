// The readers of the calibration files a user picks or puts in place refuse a pipe, a
// device or a folder without opening it (a pipe with no writer would hold the page,
// and this test, for good) and read nothing from it.
#include "LampCalibrationFile.h"
#include "LightCalibration.h"
#include "RadiometricCalibrationStore.h"
#include "TestSupport.h"
#include "TwoLampCalibration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include <sys/stat.h>

TEST(CalibrationReaderTargets, PipesDevicesAndFoldersAreNotRead)
{
    struct Reader
    {
        const char *name;
        std::function<bool(const QString &path)> read;
    };
    const Reader readers[] = {
        {"lamp data",
         [](const QString &p) {
             QVector<double> w, v;
             return LampCalibrationFile::readLampDataFile(p, w, v) || !w.isEmpty();
         }},
        {"certified lamp",
         [](const QString &p) {
             TwoLampCalibration calibration;
             const bool read = calibration.loadLampFile(1, p, "lamp");
             return read || !calibration.lampWavelengths.value("lamp").isEmpty();
         }},
        {"coefficients",
         [](const QString &p) {
             QVector<double> w, c;
             return RadiometricCalibrationStore::readCoefficientFile(p, w, c) || !w.isEmpty();
         }},
        {"dark model",
         [](const QString &p) {
             DarkModel model;
             return readDarkModel(p, &model) == DarkModelRead::Read;
         }},
    };
    const QString dir = TestSupport::makeTempDir("calibration-reader-targets");
    const QString fifo = dir + "/lamp.txt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir + "/folder.txt";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Reader &r : readers) {
        for (const QString &target : {fifo, QString("/dev/null"), QString("/dev/zero"), folder}) {
            SCOPED_TRACE(std::string(r.name) + " " + target.toStdString());
            if (!QFile::exists(target))
                continue;
            EXPECT_FALSE(r.read(target));
        }
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
