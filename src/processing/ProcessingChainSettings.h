#pragma once

#include <QString>

// The processing chain as the automatic-processing panel shows it; the panel announces a new value
// on every change of a control, and the acquisition and the record preprocessing run with it.
struct ProcessingChainSettings
{
    bool autoProcess = false; // "数据处理[采集数据后自动数据处理]"
    bool interpolate = false; // "1 - 插值和剪切"
    bool splineInterpolation = false; // "插值算法:" at "样条插值"
    double interpStart = 0.0;
    double interpEnd = 0.0;
    double interpStep = 1.0;  // the text of "插值间隔:"
    bool baseline = false;    // "2 - 基线处理(去包络)"
    int baselineMethod = 0;   // 0 airPLS, 1 psalsa
    double baselineLambda = 0.0;
    double baselineOrder = 0.0;
    bool smooth = false;      // "3 - 平滑滤波"
    int smoothMethod = 0;     // 0 Whittaker, 1 Savitzky-Golay, 2 11-tap kernel, 3 moving window
    double smoothLambda = 0.0;
    double smoothOrder = 0.0;
    bool derivative = false;  // "4 - 光谱导数"
    int derivativeOrder = 0;  // 0 first, 1 second
    bool normalize = false;   // "5 - 光谱归一化"
    // The normalisation method (stored under "Normalization_type"):
    // 0 max → 10000, 1 Euclidean norm, 2 standard normal variate, 3 log10, 4 internal-standard
    // peak, 5 none. The panel sets 5 while the master switch or the normalisation box is off.
    int normalizationType = 5;
    double normalizationPeak = 0.0;  // "拉曼峰位:" as shown
    double normalizationWidth = 0.0; // "左右冗余:" as shown

    bool operator==(const ProcessingChainSettings &o) const;
    bool operator!=(const ProcessingChainSettings &o) const { return !(*this == o); }
};
