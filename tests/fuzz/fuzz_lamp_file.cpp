// The lamp data file of the radiometric calibration on any content: equal lengths,
// the same from memory and from disk, and an interpolation onto a grid that stays
// on the grid's length.
#include "FuzzSupport.h"
#include "calibration/LampCalibrationFile.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    QVector<double> wavelengths, values;
    LampCalibrationFile::parseLampData(content, wavelengths, values);
    FUZZ_CHECK(wavelengths.size() == values.size());
    QVector<double> fileWavelengths, fileValues;
    if (LampCalibrationFile::readLampDataFile(QString::fromStdString(fuzzFile("lamp.dat", data, size)), fileWavelengths,
                                              fileValues)) {
        FUZZ_CHECK(fileWavelengths.size() == fileValues.size());
    }
    const QVector<double> grid{350, 400.5, 500, 650.25, 800, 1000};
    const QVector<double> onGrid = LampCalibrationFile::interpolateLampData(wavelengths, values, grid);
    FUZZ_CHECK(onGrid.isEmpty() || onGrid.size() == grid.size());
    return 0;
}
