// The SPC reader on any bytes: opening, every read of header values, X and Y values,
// texts, labels and the log block either refuses or stays inside the file; arrays it
// gives hold the counts it reports.
#include "FuzzSupport.h"
#include "fileformats/Gramsspc.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        Gramsspc::setDiagnosticSink(nullptr);
        return true;
    }();
    (void)quiet;
    const std::string path = fuzzFile("input.spc", data, size);
    Gramsspc spc;
    if (!spc.open(path))
        return 0;
    const unsigned n = spc.getNumPoints();
    const unsigned subfiles = spc.getNumSubfiles();
    // The X-Y pair layout's own count is read from inside the file only.
    const unsigned pairs = spc.getXYPairPoints();
    FUZZ_CHECK(pairs == 0 || spc.getFileType() == TXYXYS);
    const auto x = spc.getXValues();
    if (x)
        FUZZ_CHECK(n >= 1 && n <= size); // every point has its bytes in the file
    for (unsigned k = 1; k <= 3 && k <= (subfiles ? subfiles : 1); ++k) {
        const auto y = spc.getYValues(k);
        if (y) {
            FUZZ_CHECK(spc.getLastCount() > 0);
            FUZZ_CHECK(std::uint64_t(spc.getLastCount()) * 2 <= size);
            volatile float last = y[spc.getLastCount() - 1];
            (void)last;
        }
        spc.getFexp(k);
    }
    try {
        spc.getYValues(spc.getFirstX() + 1.0, spc.getLastX() - 1.0);
    } catch (const SpcError &) {
    }
    spc.getXIncrement();
    spc.makeEvenX(0.0f, 1.0f);
    spc.getComment();
    spc.getSourceText();
    spc.getMethodText();
    spc.getResolutionText();
    spc.getXLabel();
    spc.getYLabel();
    spc.getZLabel();
    spc.getlogtext();
    try {
        const auto binary = spc.getbinarylog();
        if (binary)
            FUZZ_CHECK(spc.getbinarylogsize() <= size);
    } catch (const std::exception &) {
        // A binary part that does not fit the file is refused before anything is allocated.
    }
    return 0;
}
