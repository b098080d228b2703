// The JCAMP-DX reader on any bytes: it either fails with a cause and leaves the
// object as it was, or gives equal numbers of finite x and y values.
#include "FuzzSupport.h"
#include "fileformats/JcampDx.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    JcampDx file;
    if (!file.readText(text)) {
        FUZZ_CHECK(!file.errorString().empty());
        FUZZ_CHECK(file.x.empty() && file.y.empty() && file.labels.empty());
        return 0;
    }
    FUZZ_CHECK(file.errorString().empty());
    FUZZ_CHECK(!file.x.empty());
    FUZZ_CHECK(file.x.size() == file.y.size());
    for (std::size_t i = 0; i < file.x.size(); ++i)
        FUZZ_CHECK(std::isfinite(file.x[i]) && std::isfinite(file.y[i]));
    return 0;
}
