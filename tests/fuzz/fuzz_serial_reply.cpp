// A reply frame of the serial spectrometer: unescaped, then read as a spectrum
// payload for any pixel and value count the first bytes choose.
#include "FuzzSupport.h"
#include "devices/spectrometer/SerialSpectrometer.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int pixels = SerialSpectrometer::pixelCountForSensorCode(char(data[0]));
    const int count = int(data[1]) * 40;
    const QByteArray frame(reinterpret_cast<const char *>(data + 2), int(size - 2));
    const QByteArray payload = SerialSpectrometer::unescapeFrame(frame);
    std::vector<double> out(std::size_t(std::max(0, std::min(pixels, count))) + 1, -1.0);
    const int held = SerialSpectrometer::decodeSpectrum(payload, out.data(), pixels, count);
    FUZZ_CHECK(held >= 0 && held <= payload.size());
    FUZZ_CHECK(out.back() == -1.0); // nothing written past min(pixels, count)
    return 0;
}
