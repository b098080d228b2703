// The dark spectrum text file on any content: as many wavelengths as intensities.
#include "DarkSpectrumText.h"
#include "FuzzSupport.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    QVector<double> wavelengths;
    const QVector<double> intensities = DarkSpectrumText::parseIntensities(text, &wavelengths);
    FUZZ_CHECK(wavelengths.size() == intensities.size());
    FUZZ_CHECK(DarkSpectrumText::parseIntensities(text) == intensities);
    return 0;
}
