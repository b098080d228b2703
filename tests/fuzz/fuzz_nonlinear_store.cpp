// The intensity (non-linearity) calibration file on any content: eight coefficients per row,
// or eight and the fitted count range, when it is taken; nothing when refused.
#include "FuzzSupport.h"
#include "calibration/nonlinear/NonlinearCalibrationStore.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    QList<QVector<double>> rows;
    if (NonlinearCalibrationStore::parseFile(text, &rows)) {
        for (const QVector<double> &row : rows)
            FUZZ_CHECK(row.size() == 8 || row.size() == 10);
    }
    QStringList cells;
    for (const QByteArray &part : text.split(','))
        cells << QString::fromUtf8(part);
    QList<QByteArray> buffers;
    if (NonlinearCalibrationStore::slotBuffers(cells, &buffers)) {
        FUZZ_CHECK(buffers.size() == 8);
        for (const QByteArray &b : buffers)
            FUZZ_CHECK(b.size() == 15);
    }
    return 0;
}
