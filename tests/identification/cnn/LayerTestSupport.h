#pragma once

// Small helpers the layer tests share.

#include "identification/cnn/DataBucket.h"
#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/Layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline std::shared_ptr<EasyCNN::DataBucket> bucketWith(const EasyCNN::DataSize &size, const std::vector<float> &values)
{
    auto bucket = std::make_shared<EasyCNN::DataBucket>(size);
    bucket->fillData(0.0f);
    std::copy(values.begin(), values.begin() + std::min(values.size(), size.totalSize()), bucket->values());
    return bucket;
}

inline std::shared_ptr<EasyCNN::DataBucket> filledBucket(const EasyCNN::DataSize &size, float value)
{
    auto bucket = std::make_shared<EasyCNN::DataBucket>(size);
    bucket->fillData(value);
    return bucket;
}

inline std::vector<float> contents(const std::shared_ptr<EasyCNN::DataBucket> &bucket)
{
    return std::vector<float>(bucket->values(), bucket->values() + bucket->getSize().totalSize());
}

// Gives the layer its phase and input size and lets it derive the rest, as the network does.
inline void prepareLayer(EasyCNN::Layer &layer, const EasyCNN::DataSize &input, EasyCNN::Phase phase = EasyCNN::TrainPhase)
{
    layer.setPhase(phase);
    layer.setInputSize(input);
    layer.solveInnerParams();
}

// The function name and message of the check the call fails ("" when it does not fail).
inline std::string failedCheck(const std::function<void()> &call)
{
    EasyCNN::setLogSink([](EasyCNN::LogLevel, const std::string &) {});
    std::string result;
    try {
        call();
    } catch (const EasyCNN::CheckFailure &failure) {
        result = failure.function() + ": " + failure.message();
    }
    EasyCNN::setLogSink(nullptr);
    return result;
}
