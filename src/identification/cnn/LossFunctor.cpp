/*
 * Computes the cross-entropy and squared-error losses of a batch and their gradients with respect
 * to the network output. Each loss is one number averaged over the samples, while the gradient
 * keeps a value per output and is not divided by the batch number. Labels and outputs are matched
 * by position, so both must be laid out alike.
 */
#include "identification/cnn/LossFunctor.h"

#include "identification/cnn/RandomFill.h"

#include <algorithm>
#include <cmath>

namespace EasyCNN {

LossFunctor::~LossFunctor() = default;

float CrossEntropyFunctor::getLoss(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output)
{
    const DataSize size = output->getSize();
    const size_t total = size.totalSize();
    const float *y = output->values();
    const float *t = label->values();
    float mean = 0.0f;
    for (size_t k = 0; k < total; ++k) {
        float term = 0.0f;
        if (t[k] != 0.0f) {
            // The floor keeps the logarithm finite: an output of 0 gives -ln(1e-7), about 16.1,
            // times the label.
            const double logValue = std::log(static_cast<double>(std::max(y[k], smallestOutput)));
            term = -t[k] * static_cast<float>(logValue);
        }
        mean = running_mean(mean, static_cast<int>(k + 1), term);
    }
    // The running mean covers all values of the batch; times the values per sample it becomes the
    // mean of the per-sample sums. One sample with label (0, 1) and output (0.5, 0.5) has terms 0
    // and 0.693, mean 0.347, loss 0.693.
    return mean * static_cast<float>(size.sampleSize());
}

void CrossEntropyFunctor::getDiff(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output,
                                  std::shared_ptr<DataBucket> &diff)
{
    // Must come first, as the loop subtracts from what diff holds and skips entries with label 0.
    diff->fillData(0.0f);
    const size_t outSample = output->getSize().sampleSize();
    const size_t labelSample = label->getSize().sampleSize();
    const size_t diffSample = diff->getSize().sampleSize();
    const float *y = output->values();
    const float *t = label->values();
    float *d = diff->values();
    for (uint32_t s = 0; s < output->getSize().number; ++s) {
        for (size_t j = 0; j < diffSample; ++j) {
            const float target = t[s * labelSample + j];
            // Uses the same floor as getLoss: label 1 with output 0.25 gives -4, with output 0
            // about -1e7.
            if (target != 0.0f)
                d[s * diffSample + j] -= target / std::max(y[s * outSample + j], smallestOutput);
        }
    }
}

float SquaredErrorFunctor::getLoss(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output)
{
    const DataSize size = output->getSize();
    const size_t total = size.totalSize();
    const float *y = output->values();
    const float *t = label->values();
    float mean = 0.0f;
    for (size_t k = 0; k < total; ++k) {
        const float e = y[k] - t[k];
        mean = running_mean(mean, static_cast<int>(k + 1), e * e);
    }
    return mean * static_cast<float>(size.sampleSize());
}

void SquaredErrorFunctor::getDiff(const std::shared_ptr<DataBucket> &label, const std::shared_ptr<DataBucket> &output,
                                  std::shared_ptr<DataBucket> &diff)
{
    diff->fillData(0.0f);
    // The size of diff sets the range, so output and label must hold at least as many values.
    // Output 3 with label 1 gives 4.
    const size_t total = diff->getSize().totalSize();
    const float *y = output->values();
    const float *t = label->values();
    float *d = diff->values();
    for (size_t k = 0; k < total; ++k)
        d[k] += 2.0f * (y[k] - t[k]);
}

} // namespace EasyCNN
