/*
 * Allocates, fills and copies the float array behind a tensor.
 */
#include "identification/cnn/DataBucket.h"

#include <algorithm>

namespace EasyCNN {

DataBucket::DataBucket(uint32_t number, uint32_t channels, uint32_t width, uint32_t height)
    : DataBucket(DataSize(number, channels, width, height))
{
}

// An empty size still gets one element, so the data pointer is never null.
DataBucket::DataBucket(const DataSize &size)
    : size(size), data(new float[std::max<size_t>(size.totalSize(), 1)], std::default_delete<float[]>())
{
}

DataBucket::~DataBucket() = default;

void DataBucket::fillData(float value)
{
    std::fill_n(data.get(), size.totalSize(), value);
}

void DataBucket::cloneTo(const std::shared_ptr<DataBucket> &target) const
{
    if (target.get() == this)
        return;
    // Only the size changes; the target's array is not reallocated.
    target->size = size;
    std::copy_n(data.get(), size.totalSize(), target->data.get());
}

} // namespace EasyCNN
