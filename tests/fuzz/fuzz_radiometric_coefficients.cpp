// The coefficient file of a stored radiometric calibration on any content: it
// appends as many coefficients as wavelengths to what the vectors held.
#include "FuzzSupport.h"
#include "calibration/RadiometricCalibrationStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QVector<double> wavelengths{500}, coefficients{1};
    if (RadiometricCalibrationStore::readCoefficientFile(QString::fromStdString(fuzzFile("coef.csv", data, size)),
                                                         wavelengths, coefficients))
        FUZZ_CHECK(wavelengths.size() == coefficients.size() && wavelengths.size() >= 1);
    else
        FUZZ_CHECK(wavelengths.size() == 1 && coefficients.size() == 1);
    return 0;
}
