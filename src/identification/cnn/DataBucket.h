#pragma once

// The tensor that flows between the layers: a batch of samples, each of
// channels x height x width floats, element (n, c, y, x) at
// ((n * channels + c) * height + y) * width + x (x runs fastest).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace EasyCNN {

struct DataSize
{
    DataSize() = default;
    DataSize(uint32_t number, uint32_t channels, uint32_t width, uint32_t height)
        : number(number), channels(channels), width(width), height(height)
    {
    }
    // Elements of one sample: channels x width x height.
    size_t sampleSize() const { return size_t(channels) * width * height; }
    // Elements of the whole batch.
    size_t totalSize() const { return size_t(number) * sampleSize(); }
    bool operator==(const DataSize &other) const
    {
        return number == other.number && channels == other.channels && width == other.width
               && height == other.height;
    }
    bool operator!=(const DataSize &other) const { return !(*this == other); }

    uint32_t number = 0;
    uint32_t channels = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Whether number × channels × width × height is at most limit, computed so that
// no product wraps (counts read from a file may be anything).
inline bool elementsWithin(const DataSize &size, uint64_t limit)
{
    uint64_t total = 1;
    for (const uint32_t factor : {size.number, size.channels, size.width, size.height}) {
        if (factor != 0 && total > limit / factor)
            return false;
        total *= factor;
    }
    return true;
}

class DataBucket
{
public:
    // Allocates the element array; its values are undefined until filled or written.
    DataBucket(uint32_t number, uint32_t channels, uint32_t width, uint32_t height);
    explicit DataBucket(const DataSize &size);
    virtual ~DataBucket();

    DataSize getSize() const { return size; }
    std::shared_ptr<float> getData() const { return data; }
    // The element array, for loops that run while the bucket is held.
    float *values() const { return data.get(); }
    void fillData(float value);
    // Writes this size into the target and copies every value into the target's
    // existing array, which must hold at least this bucket's element count.
    void cloneTo(const std::shared_ptr<DataBucket> &target) const;

private:
    DataSize size;
    std::shared_ptr<float> data;
};

} // namespace EasyCNN
