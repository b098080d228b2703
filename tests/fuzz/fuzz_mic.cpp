// A MIC scan file on any bytes: labels, groups and points as the import receives
// them; each point holds its group's value count, rows and columns count from 1.
#include "FuzzSupport.h"
#include "fileformats/MicScanReader.h"

#include <QBuffer>

#include <cstring>

namespace {
class Checks : public MicScanReader::Handler
{
public:
    void group(const MicScanReader::Labels &, MicScanReader::Axis axis, const QVector<double> &x, int row,
               int column) override
    {
        FUZZ_CHECK(axis != MicScanReader::Axis::Unset);
        FUZZ_CHECK(row >= 0 && column >= 0);
        groupSize = x.size();
        ++groups;
    }
    void point(const MicScanReader::Labels &, int row, int column, QVector<double> &y) override
    {
        FUZZ_CHECK(groups > 0 && y.size() == groupSize);
        FUZZ_CHECK(row >= 1 && column >= 1);
        for (double &v : y)
            v = -v; // the handler may change them
        ++points;
    }
    int groupSize = -1;
    int groups = 0;
    long points = 0;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Checks checks;
    const char *notice = MicScanReader::read(buffer, checks);
    if (notice)
        FUZZ_CHECK(notice == MicScanReader::MissingAxis || notice == MicScanReader::MissingColumn ||
                   notice == MicScanReader::MissingRow);
    FUZZ_CHECK(checks.points <= long(size)); // one line per point
    return 0;
}
