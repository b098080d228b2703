#pragma once

// The small routines that turn library spectra into network samples and
// classes: repeating a row, scaling it to 0 ... 1 on a 0.00001 grid, the class
// list of the mixture model (singles, pairs, triples) and one entry of it
// computed directly, the joint shuffle of samples and labels, and three
// routines for numeric text files.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace TrainingData {

using Combination = std::vector<int32_t>;
using ClassList = std::vector<Combination>;

// copies >= 1 whole copies of the values, one after another.
std::vector<double> tileSpectrum(const std::vector<double> &values, int copies);

// Scales to 0 ... 1 in the single-precision steps the network was trained
// with; a constant row gives zeros; an empty row an empty one.
std::vector<double> minMaxNormalize(const std::vector<double> &values);
std::vector<float> minMaxNormalizeToFloat(const std::vector<double> &values);

// All k-element combinations of the elements, lexicographic for ascending elements.
ClassList combinations(const std::vector<int32_t> &elements, int k);
// Singles, then pairs, then triples of 0 ... n - 1.
ClassList labelCombinations(int n);
// n + n(n-1)/2 + n(n-1)(n-2)/6; 0 for n < 1.
int64_t labelCombinationCount(int64_t n);
// The entry at index of labelCombinations(n), computed without the list; an
// empty combination when the index lies outside it.
Combination labelCombinationAt(int n, int64_t index);

// A uniform integer in 0 ... upper from std::rand.
int randomUpTo(int upper);

// One joint Fisher-Yates permutation (numbers from std::rand): sample i becomes
// the old sample p[i], label i the old label p[i]. Lists of unequal length stay as they are.
template <typename Sample, typename Label>
void shuffleSamples(std::vector<Sample> &samples, std::vector<Label> &labels)
{
    const size_t n = samples.size();
    if (n != labels.size() || n < 2)
        return;
    std::vector<size_t> p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = i;
    for (size_t i = 1; i < n; ++i) {
        const size_t j = size_t(randomUpTo(int(i)));
        if (j != i)
            std::swap(p[i], p[j]);
    }
    std::vector<Sample> newSamples;
    std::vector<Label> newLabels;
    newSamples.reserve(n);
    newLabels.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        newSamples.push_back(std::move(samples[p[i]]));
        newLabels.push_back(std::move(labels[p[i]]));
    }
    samples.swap(newSamples);
    labels.swap(newLabels);
}

// 5001 rows; line L of the file fills row L with its comma-separated integers
// (read as strtol does), later rows empty. "open file is fail" on standard
// output when the file does not open.
std::vector<std::vector<double>> readNumericTextFile(const std::string &path);
// The second value of every row that came from a line of the file; a line with
// fewer than two values is left out.
std::vector<double> readSecondColumn(const std::string &path);
// One line "200 + i,value" per value; true only when the file was written.
bool writeIndexedValues(const std::string &path, const std::vector<float> &values);

} // namespace TrainingData
