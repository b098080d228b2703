// The dark calibration file (pixel count, then slope, offset, R² and factor per
// pixel) on any content: four columns of one length, and the dark model read from
// it is whole (as many slopes as its pixel count) or refused.
#include "acquisition/DarkCalibrationFile.h"
#include "FuzzSupport.h"
#include "calibration/LightCalibration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QString::fromStdString(fuzzFile("dark.txt", data, size));
    int count = -1;
    QVector<double> slope, offset, rSquared, factor;
    if (loadDarkCalibrationPath(path, count, slope, offset, rSquared, factor)) {
        FUZZ_CHECK(slope.size() == offset.size() && offset.size() == rSquared.size() &&
                   rSquared.size() == factor.size());
    }
    DarkModel model;
    if (readDarkModel(path, &model) == DarkModelRead::Read)
        FUZZ_CHECK(model.pixelCount >= 1 && model.slope.size() == model.pixelCount);
    else
        FUZZ_CHECK(model.pixelCount == 0 && model.slope.isEmpty());
    QVector<double> wavelengths, values;
    parseStandardLine(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)), wavelengths, values);
    FUZZ_CHECK(wavelengths.size() == values.size() && wavelengths.size() <= 1);
    return 0;
}
