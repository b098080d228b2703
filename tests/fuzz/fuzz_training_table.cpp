// The numeric tables of the network training on any content: a fixed number of
// rows, and a second column no longer than the lines of the file.
#include "FuzzSupport.h"
#include "identification/train/TrainingRoutines.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzzFile("table.txt", data, size);
    const std::vector<std::vector<double>> rows = TrainingData::readNumericTextFile(path);
    FUZZ_CHECK(rows.size() == 5001);
    const std::vector<double> second = TrainingData::readSecondColumn(path);
    const size_t lines = size_t(std::count(data, data + size, uint8_t('\n'))) + 1;
    FUZZ_CHECK(second.size() <= lines);
    return 0;
}
