// A PLS model file on any bytes: refused with a reason and the model untouched,
// or read with every block of the size its header gives.
#include "FuzzSupport.h"
#include "quantitative/pls/PlsModelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QString::fromStdString(fuzzFile("input.pls", data, size));
    PlsModel model;
    model.sumSquaresX = 7;
    const PlsModelFile::ReadError error = PlsModelFile::read(path, &model);
    if (error != PlsModelFile::ReadError::None) {
        FUZZ_CHECK(!PlsModelFile::readErrorText(error).isEmpty());
        FUZZ_CHECK(model.sumSquaresX == 7 && model.weights.size() == 0);
        return 0;
    }
    // W, P, B and q agree on points and latent variables.
    FUZZ_CHECK(model.xLoadings.rows() == model.weights.rows() && model.xLoadings.cols() == model.weights.cols());
    FUZZ_CHECK(model.coefficients.size() == model.weights.rows());
    FUZZ_CHECK(model.yLoadings.size() == model.weights.cols());
    // Every element came from the file: no block is larger than its bytes.
    FUZZ_CHECK(std::size_t(model.scores.size() + model.weights.size() + model.xLoadings.size()) <= size);
    return 0;
}
