// The stray-light map (sl_map.csv) on any text: a matrix that says whether it fits
// a frame and corrects one that it fits without reading outside its rows.
#include "devices/spectrometer/CorrectionCoefReaderThread.h"
#include "FuzzSupport.h"
#include "devices/spectrometer/StrayLightMatrix.h"

#include <QByteArray>
#include <QtGlobal>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader logs every cell it leaves out: thousands of lines per second here.
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const StrayLightMatrix matrix = CorrectionCoefReaderThread::parseStrayLightMap(text);
    FUZZ_CHECK(matrix.rowCount() >= 0 && matrix.shortestRow() >= 0);
    const int n = matrix.rowCount();
    if (n > 0 && n <= 256 && matrix.fits(n)) {
        QVector<double> frame(n, 1000.0);
        matrix.correct(frame);
        FUZZ_CHECK(frame.size() == n);
    }
    FUZZ_CHECK(!matrix.fits(n + 1) || n == 0);
    return 0;
}
