// The readers of the calibration files a user picks or puts in place refuse a pipe, a
// device or a folder without opening it (a pipe with no writer would hold the page,
// and this test, for good) and read nothing from it.
#include "calibration/LampCalibrationFile.h"
#include "calibration/LightCalibration.h"
#include "calibration/RadiometricCalibrationStore.h"
#include "ReaderTargetChecks.h"
#include "calibration/TwoLampCalibration.h"

#include <gtest/gtest.h>

TEST(CalibrationReaderTargets, PipesDevicesAndFoldersAreNotRead)
{
    const std::vector<ReaderTargetChecks::Reader> readers = {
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
    ReaderTargetChecks::expectSpecialFilesNotRead(readers, "lamp.txt");
}
