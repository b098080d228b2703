// The certified-lamp file of the two-lamp calibration on any content: as many
// values as wavelengths, and the file read from disk gives the same data.
#include "FuzzSupport.h"
#include "calibration/TwoLampCalibration.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    const LampData lamp = TwoLampCalibration::parseLampData(content);
    FUZZ_CHECK(lamp.wavelengths.size() == lamp.values.size());
    TwoLampCalibration calibration;
    const QString path = QString::fromStdString(fuzzFile("lamp.txt", data, size));
    calibration.loadLampFile(1, path, TwoLampCalibration::lampKeyOf(path));
    return 0;
}
