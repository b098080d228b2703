// The dark spectrum text file on any content: as many wavelengths as intensities, every one finite.
#include "fileformats/DarkSpectrumText.h"
#include "FuzzSupport.h"

#include <QByteArray>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    QVector<double> wavelengths;
    const QVector<double> intensities = DarkSpectrumText::parseIntensities(text, &wavelengths);
    FUZZ_CHECK(wavelengths.size() == intensities.size());
    for (int i = 0; i < intensities.size(); ++i)
        FUZZ_CHECK(std::isfinite(intensities[i]) && std::isfinite(wavelengths[i]));
    FUZZ_CHECK(DarkSpectrumText::parseIntensities(text) == intensities);
    return 0;
}
