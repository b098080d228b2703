#pragma once

#include <atomic>

// The process-wide normalisation method of the processing chain:
// 0 max → 10000, 1 Euclidean norm, 2 standard normal variate, 3 log10,
// 4 internal-standard peak, 5 none (the value at start).
extern std::atomic<int> NormalizationType;
