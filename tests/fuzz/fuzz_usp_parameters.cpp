// The parameter file of the USB spectrometers on any content: it parses into five
// page texts and its two lines, or is refused and leaves the object as it was; the
// pages built from a parsed file have their fixed size.
#include "FuzzSupport.h"
#include "devices/spectrometer/UspParameterFile.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    UspParameterFile file;
    int line = -1;
    if (file.parse(content, &line) != UspParameterFile::Error::None) {
        FUZZ_CHECK(file.isEmpty());
        return 0;
    }
    const QVector<UspParameterFile::Page> pages = file.pages();
    FUZZ_CHECK(pages.size() == 7);
    for (const UspParameterFile::Page &page : pages)
        FUZZ_CHECK(page.bytes.size() == UspParameterFile::kPageBytes);
    UspParameterFile fromDisk;
    FUZZ_CHECK(fromDisk.read(QString::fromStdString(fuzzFile("parameters.txt", data, size))) == UspParameterFile::Error::None);
    FUZZ_CHECK(fromDisk.texts == file.texts);
    return 0;
}
