/*
 * Prepares spectra as network input, numbers the classes of the mixture model, draws random
 * indices and reads or writes comma-separated text. The double scaling goes through the float one,
 * so both give the same grid values. The class list is built by recursion, while
 * labelCombinationAt finds a single entry by counting alone. Both must keep the same order,
 * singles before pairs before triples, or an index would name different classes in the two.
 */
#include "identification/train/TrainingRoutines.h"

#include "processing/MinMaxNormalize.h"
#include "app/RegularFile.h"
#include "app/ReplacementFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace TrainingData {

std::vector<double> tileSpectrum(const std::vector<double> &values, int copies)
{
    std::vector<double> out;
    if (copies < 1)
        return out;
    out.reserve(values.size() * size_t(copies));
    for (int c = 0; c < copies; ++c)
        out.insert(out.end(), values.begin(), values.end());
    return out;
}

std::vector<float> minMaxNormalizeToFloat(const std::vector<double> &values)
{
    // The network was trained on the shared single-precision scaling, snapped to a 0.00001 grid.
    std::vector<float> out = ::minMaxNormalizeToFloat(values);
    for (float &t : out) {
        // Rounds in whole steps and divides in double, so the float nearest the decimal value
        // results: 0.123456 becomes 12346 steps and then 0.12346.
        const float steps = std::round(t * 100000.0f);
        t = float(double(steps) / 100000.0);
    }
    return out;
}

std::vector<double> minMaxNormalize(const std::vector<double> &values)
{
    // The unqualified name finds the version in this namespace, so the doubles carry the grid
    // values and not the raw scaling.
    const std::vector<float> f = minMaxNormalizeToFloat(values);
    return std::vector<double>(f.begin(), f.end());
}

ClassList combinations(const std::vector<int32_t> &elements, int k)
{
    ClassList out;
    if (k < 1 || elements.size() < size_t(k))
        return out;
    if (k == 1) {
        for (int32_t e : elements)
            out.push_back({e});
        return out;
    }
    // Each element leads the combinations of those after it, so none repeats: 0, 1, 2 with k = 2
    // gives {0,1}, {0,2}, {1,2}. Near the end too few elements remain and the recursive call
    // returns an empty list.
    for (size_t d = 0; d < elements.size(); ++d) {
        const std::vector<int32_t> rest(elements.begin() + long(d) + 1, elements.end());
        for (Combination &c : combinations(rest, k - 1)) {
            Combination entry{elements[d]};
            entry.insert(entry.end(), c.begin(), c.end());
            out.push_back(std::move(entry));
        }
    }
    return out;
}

ClassList labelCombinations(int n)
{
    ClassList out;
    if (n < 1)
        return out;
    std::vector<int32_t> elements(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        elements[size_t(i)] = i;
    for (int k = 1; k <= 3; ++k) {
        ClassList part = combinations(elements, k);
        out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return out;
}

int64_t labelCombinationCount(int64_t n)
{
    if (n < 1)
        return 0;
    // Both divisions are exact, and the pair and triple terms vanish for small n: 4 gives 4 + 6 +
    // 4 = 14, 1 gives 1.
    return n + n * (n - 1) / 2 + n * (n - 1) * (n - 2) / 6;
}

namespace {

int64_t pairsOf(int64_t m)
{
    return m < 2 ? 0 : m * (m - 1) / 2;
}

// The pair at index (lexicographic) among the elements first ... n - 1.
Combination pairAt(int first, int n, int64_t index)
{
    // Skips the whole block of pairs led by a until index falls inside one. With first 0, n 4 and
    // index 4, the three pairs of 0 leave 1, which gives {1,3}.
    for (int a = first; a < n - 1; ++a) {
        const int64_t withA = n - 1 - a;
        if (index < withA)
            return {a, int32_t(a + 1 + index)};
        index -= withA;
    }
    return {};
}

} // namespace

Combination labelCombinationAt(int n, int64_t index)
{
    if (n < 1 || index < 0)
        return {};
    if (index < n)
        return {int32_t(index)};
    index -= n;
    if (index < pairsOf(n))
        return pairAt(0, n, index);
    index -= pairsOf(n);
    // Triples led by a number as many as the pairs above a. For n = 4, index 12 drops to 2 after 4
    // singles and 6 pairs, and pairAt(1, 4, 2) completes {0,2,3}.
    for (int a = 0; a < n - 2; ++a) {
        const int64_t withA = pairsOf(n - 1 - a);
        if (index < withA) {
            Combination rest = pairAt(a + 1, n, index);
            return {a, rest[0], rest[1]};
        }
        index -= withA;
    }
    return {};
}

int randomUpTo(int upper)
{
    if (upper <= 0)
        return 0;
    // Rejection keeps every value equally likely, as the shuffle needs.
    const long span = long(upper) + 1;
    // The largest multiple of span that the generator covers. With RAND_MAX 32767 and upper 9 it
    // is 32760, and the eight draws from there up are repeated.
    const long limit = (long(RAND_MAX) + 1) / span * span;
    long r;
    do {
        r = std::rand();
    } while (r >= limit);
    return int(r % span);
}

std::vector<std::vector<double>> readNumericTextFile(const std::string &path)
{
    const int rowCount = 5001;
    std::vector<std::vector<double>> rows(rowCount);
    // A pipe or device is no table: it is not opened, so it cannot hold the training.
    std::ifstream in;
    if (fileKindOf(path.c_str()) == FileKind::Regular)
        in.open(path);
    if (!in.is_open()) {
        std::cout << "open file is fail" << std::endl;
        return rows;
    }
    std::string line;
    for (int l = 0; l < rowCount && std::getline(in, line); ++l) {
        std::istringstream pieces(line);
        std::string piece;
        // An empty or non-numeric piece between commas still adds a 0, so later values keep their
        // column: "3,,5" gives 3, 0, 5.
        while (std::getline(pieces, piece, ','))
            rows[size_t(l)].push_back(double(std::strtol(piece.c_str(), nullptr, 10)));
    }
    return rows;
}

std::vector<double> readSecondColumn(const std::string &path)
{
    std::vector<double> out;
    // Lines of the file are the rows that hold values; an empty line ends nothing,
    // but a row without a second value has no value to give.
    for (const std::vector<double> &row : readNumericTextFile(path)) {
        if (row.size() >= 2)
            out.push_back(row[1]);
    }
    return out;
}

bool writeIndexedValues(const std::string &path, const std::vector<float> &values)
{
    std::ostringstream text;
    for (size_t i = 0; i < values.size(); ++i)
        text << 200 + i << "," << values[i] << "\n";
    const std::string bytes = text.str();
    if (!ReplacementFile::writeWhole(path, bytes.data(), bytes.size()))
        return false;
    std::cout << "Data save is sucessful " << std::endl;
    return true;
}

} // namespace TrainingData
