// The CSV/TXT spectrum text readers: the matrix reader in both orientations and
// the (x, y) line parser on every line.
#include "FuzzSupport.h"
#include "fileformats/SpectrumCsvText.h"

#include <QByteArray>
#include <QList>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    for (int orientation : {0, 1}) {
        QVector<QVector<double>> matrix;
        const bool read = SpectrumCsvText::parseCsvText(bytes, matrix, orientation);
        FUZZ_CHECK(read == !matrix.isEmpty());
        for (const QVector<double> &vector : matrix) {
            for (double v : vector)
                FUZZ_CHECK(std::isfinite(v) && v >= -10000);
        }
    }
    QVector<double> xs, ys;
    for (const QByteArray &line : bytes.split('\n')) {
        const int before = xs.size();
        const bool added = SpectrumCsvText::parseXYLine(xs, ys, QString::fromUtf8(line));
        FUZZ_CHECK(xs.size() == ys.size() && xs.size() == before + (added ? 1 : 0));
    }
    return 0;
}
