// The standard and calibration curve files of the device panel on any content: a
// known kind hands over pairs of equal length, or nothing.
#include "FuzzSupport.h"
#include "fileformats/StdFileReader.h"

#include <QString>
#include <QStringList>

namespace {
struct Pairs : StandardFileSink
{
    void replaceStandardPair(int, const QVector<double> &xs, const QVector<double> &ys, double) override
    {
        FUZZ_CHECK(xs.size() == ys.size());
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const int kinds[] = {11, 21, 31, 33, 53, 0};
    const QString path = QString::fromStdString(fuzzFile("standard.txt", data + 1, size - 1));
    StdFileReader reader;
    Pairs sink;
    reader.loadCalibrationFile({path}, kinds[data[0] % 6], &sink);
    QVector<double> xs, ys;
    reader.parseLine(xs, ys, QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1)));
    FUZZ_CHECK(xs.size() == ys.size());
    return 0;
}
