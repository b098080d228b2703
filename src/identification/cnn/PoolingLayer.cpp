/*
 * Shrinks the planes of a batch by taking the maximum or the mean of sliding windows, and on the
 * way back carries each output gradient to the input cells behind it. Both passes run a begin step
 * once, then hand disjoint ranges of samples to the worker pool. Max pooling ties the passes
 * together through indexBucket: forward records which cell of a window won and backward reads it,
 * so a training forward over the same batch has to come first. The output size is worked out
 * separately, from an input size that must already be set.
 */
#include "identification/cnn/PoolingLayer.h"

#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ModelLine.h"
#include "identification/cnn/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace EasyCNN {

std::string PoolingLayer::getLayerType() const
{
    return LayerTypeName::Pooling;
}

// Only stores the settings; the output size and the index bucket follow from solveInnerParams.
// kernelCount must be 1 because pooling works on each channel by itself and has no kernels to
// count.
void PoolingLayer::setParamaters(PoolingType poolingType, uint32_t kernelCount, uint32_t channels,
                                 uint32_t kernelWidth, uint32_t kernelHeight, uint32_t strideWidth,
                                 uint32_t strideHeight, PaddingType paddingType)
{
    EASYCNN_CHECK("EasyCNN::PoolingLayer::setParamaters",
                  kernelCount == 1 && channels > 0 && kernelWidth >= 2 && kernelHeight >= 2 && strideWidth > 0
                      && strideHeight > 0,
                  "parameters invalidate.");
    this->poolingType = poolingType;
    this->kernelCount = kernelCount;
    this->channels = channels;
    this->kernelWidth = kernelWidth;
    this->kernelHeight = kernelHeight;
    this->strideWidth = strideWidth;
    this->strideHeight = strideHeight;
    this->paddingType = paddingType;
}

// The order of the fields is the format: serializeFromString reads them back by position, so a
// change here needs the same change there.
std::string PoolingLayer::serializeToString() const
{
    std::string line = getLayerType() + " ";
    ModelLine::appendInt(line, poolingType);
    ModelLine::appendUnsigned(line, kernelCount);
    ModelLine::appendUnsigned(line, channels);
    ModelLine::appendUnsigned(line, kernelWidth);
    ModelLine::appendUnsigned(line, kernelHeight);
    ModelLine::appendUnsigned(line, strideWidth);
    ModelLine::appendUnsigned(line, strideHeight);
    ModelLine::appendInt(line, paddingType);
    return line;
}

void PoolingLayer::serializeFromString(const std::string &line)
{
    static const char *function = "EasyCNN::PoolingLayer::serializeFromString";
    ModelLine reader(line);
    std::string type;
    reader.readToken(type);
    EASYCNN_CHECK(function, type == getLayerType(), "layer type is invalidate.");
    // The values go straight into the members and the chain stops at the first one that fails, so
    // the members before it have already changed by then. atEnd makes a line with surplus fields
    // count as incomplete.
    const bool complete = reader.readInt(poolingType) && reader.readUnsigned(kernelCount)
                          && reader.readUnsigned(channels) && reader.readUnsigned(kernelWidth)
                          && reader.readUnsigned(kernelHeight) && reader.readUnsigned(strideWidth)
                          && reader.readUnsigned(strideHeight) && reader.readInt(paddingType) && reader.atEnd();
    EASYCNN_CHECK(function, complete, "model line is invalidate.");
    EASYCNN_CHECK(function, poolingType == MaxPooling || poolingType == MeanPooling, "pooling type is invalidate.");
    // The line does not carry the input size, so inputSize must be set before this method is
    // called.
    solveInnerParams();
}

void PoolingLayer::solveInnerParams()
{
    static const char *function = "EasyCNN::PoolingLayer::solveInnerParams";
    // Repeats part of the checks in setParamaters because values read from a model line never went
    // through them.
    EASYCNN_CHECK(function, kernelCount > 0 && channels > 0 && kernelWidth >= 2 && kernelHeight >= 2,
                  "poolingKernelSize parameters invalidate.");
    kernelCount = 1;
    // The channel count of the input replaces the one set or read earlier, since pooling keeps the
    // number of channels.
    channels = inputSize.channels;
    // The window must fit into the input at least once; otherwise the unsigned subtraction for
    // valid padding would wrap round to a huge width or height.
    EASYCNN_CHECK(function,
                  inputSize.number > 0 && inputSize.width >= kernelWidth && inputSize.height >= kernelHeight,
                  "poolingKernelSize parameters invalidate.");
    // A stride of 0 read from a model line would divide by zero below.
    EASYCNN_CHECK(function, strideWidth > 0 && strideHeight > 0, "poolingKernelSize parameters invalidate.");
    outputSize.number = inputSize.number;
    outputSize.channels = inputSize.channels;
    if (paddingType == Valid) {
        // Counts only windows that lie wholly inside: width 5 with a kernel of 2 and a stride of 2
        // gives (5 - 2) / 2 + 1 = 2, and the last input column goes unused.
        outputSize.width = (inputSize.width - kernelWidth) / strideWidth + 1;
        outputSize.height = (inputSize.height - kernelHeight) / strideHeight + 1;
    } else if (paddingType == Same) {
        // Counts every window that starts inside the input: width 5 at a stride of 2 gives
        // ceil(2.5) = 3. The windows are not centred; the third starts at column 4 and is cut at
        // the edge by the loops below.
        outputSize.width = uint32_t(std::ceil(float(inputSize.width) / float(strideWidth)));
        outputSize.height = uint32_t(std::ceil(float(inputSize.height) / float(strideHeight)));
    } else {
        outputSize.width = 0;
        outputSize.height = 0;
    }
    // Mean pooling needs no record, since its gradient goes to the whole window whatever the
    // values were.
    if (phase == TrainPhase && poolingType == MaxPooling)
        indexBucket = std::make_shared<DataBucket>(outputSize);
}

namespace {
// What a slice of planes needs, by value, so that the loops keep it in registers.
struct PoolPass
{
    uint32_t kernelWidth, kernelHeight, strideWidth, strideHeight;
    int32_t type;
    DataSize in, out;
};

// The classifier's pooling, 2 x 2 windows at a stride of 2, with its own loops for the
// windows that lie wholly inside the plane: the general loop spends most of its time
// on the bounds of a window it has to work out for each one.
bool twoByTwoMax(const PoolPass &g)
{
    return g.type == MaxPooling && g.kernelWidth == 2 && g.kernelHeight == 2 && g.strideWidth == 2
           && g.strideHeight == 2;
}

// Planes [first, end) of the batch (plane p = n * channels + c in both buckets).
void poolForward(const PoolPass g, const float *input, float *output, float *positions, size_t first, size_t end)
{
    // Planes are addressed by p alone, which works because input and output have the same number
    // of channels.
    const size_t inPlane = size_t(g.in.width) * g.in.height;
    // The mean divides by the full window even where the edge cuts it: a 2 x 2 window with a
    // single cell of 8 inside gives 2, not 8. poolBackward uses the same divisor.
    const float windowSize = float(g.kernelWidth * g.kernelHeight);
    // Output columns and rows whose 2 x 2 window is whole (none without the special form).
    const bool quick = twoByTwoMax(g);
    // With an input width of 5 and an output width of 3 this is min(3, 2) = 2, so the third, cut
    // window is left to the general loop.
    const uint32_t wholeColumns = quick ? std::min(g.out.width, g.in.width / 2) : 0;
    for (size_t p = first; p < end; ++p) {
        const float *plane = input + p * inPlane;
        for (uint32_t y = 0; y < g.out.height; ++y) {
            const uint32_t top = y * g.strideHeight;
            // Rows of the window inside the plane: height 5, kernel 2 and top 4 leave 1. Testing
            // top first keeps the unsigned subtraction from wrapping.
            const uint32_t rows = top < g.in.height ? std::min(g.kernelHeight, g.in.height - top) : 0;
            const size_t rowStart = (p * g.out.height + y) * g.out.width;
            // Shared by the three loops below: each one goes on at the column where the one before
            // it stopped.
            uint32_t x = 0;
            // A window row cut at the bottom has no lower line to read, so it goes through the
            // general loop from column 0.
            if (rows == 2 && wholeColumns > 0) {
                // The same choice as below: from 0, only a strictly greater value replaces,
                // in the order (0,0) (0,1) (1,0) (1,1).
                const float *upper = plane + size_t(top) * g.in.width;
                const float *lower = upper + g.in.width;
                float *out = output + rowStart;
                float *at = positions ? positions + rowStart : nullptr;
#if defined(__SSE2__)
                // Four windows at a time: the selects of the loop below, lane by lane.
                const __m128 zero = _mm_setzero_ps();
                for (; x + 4 <= wholeColumns; x += 4) {
                    // Eight values of each line cover four windows. The loop condition keeps 2 * x
                    // + 8 within 2 * wholeColumns, and so within the input width.
                    const __m128 a = _mm_loadu_ps(upper + 2 * x), b = _mm_loadu_ps(upper + 2 * x + 4);
                    const __m128 c = _mm_loadu_ps(lower + 2 * x), d = _mm_loadu_ps(lower + 2 * x + 4);
                    // The shuffles split even from odd columns, so v[k] holds cell k of all four
                    // windows: 0 and 1 from the upper line, 2 and 3 from the lower. The index k is
                    // thus the position to record.
                    const __m128 v[4] = {_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)),
                                         _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)),
                                         _mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0)),
                                         _mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1))};
                    __m128 best = zero, position = zero;
                    for (int k = 0; k < 4; ++k) {
                        // Each lane of the mask is all ones or all zeros, so the and/andnot pairs
                        // pick the new or the old value per window. A NaN compares false and is
                        // never picked, as in the scalar loops.
                        const __m128 greater = _mm_cmpgt_ps(v[k], best);
                        position = _mm_or_ps(_mm_and_ps(greater, _mm_set1_ps(float(k))), _mm_andnot_ps(greater, position));
                        best = _mm_or_ps(_mm_and_ps(greater, v[k]), _mm_andnot_ps(greater, best));
                    }
                    _mm_storeu_ps(out + x, best);
                    if (at)
                        _mm_storeu_ps(at + x, position);
                }
#endif
                // Takes the up to three whole windows left over by the vector loop, or all of them
                // where SSE2 is not available.
                for (; x < wholeColumns; ++x) {
                    const float v0 = upper[2 * x], v1 = upper[2 * x + 1], v2 = lower[2 * x], v3 = lower[2 * x + 1];
                    float best = 0.0f, position = 0.0f;
                    // position is chosen before best in each pair, because both tests need the old
                    // best. The window 1, 3, 3, 2 ends with best 3 at position 1: the second 3 is
                    // not strictly greater.
                    position = v0 > best ? 0.0f : position;
                    best = v0 > best ? v0 : best;
                    position = v1 > best ? 1.0f : position;
                    best = v1 > best ? v1 : best;
                    position = v2 > best ? 2.0f : position;
                    best = v2 > best ? v2 : best;
                    position = v3 > best ? 3.0f : position;
                    best = v3 > best ? v3 : best;
                    out[x] = best;
                    if (at)
                        at[x] = position;
                }
            }
            // Handles every window without the special form, and with it those cut by the right or
            // bottom edge.
            for (; x < g.out.width; ++x) {
                const uint32_t left = x * g.strideWidth;
                const uint32_t columns = left < g.in.width ? std::min(g.kernelWidth, g.in.width - left) : 0;
                const float *window = plane + size_t(top) * g.in.width + left;
                float result = 0.0f;
                if (g.type == MaxPooling) {
                    // Starts from 0; only a strictly greater value replaces it, so the first of equal values wins.
                    float best = 0.0f;
                    uint32_t position = 0;
                    // Chosen by selects, not branches: which value wins is data, and a
                    // mispredicted branch per window cost more than the rest of the pass.
                    for (uint32_t ky = 0; ky < rows; ++ky) {
                        const float *row = window + size_t(ky) * g.in.width;
                        for (uint32_t kx = 0; kx < columns; ++kx) {
                            const float v = row[kx];
                            const bool greater = v > best;
                            best = greater ? v : best;
                            // Uses the full kernel width even when the window is cut, so that
                            // backward can split it again: with a width of 3, row 1 and column 2
                            // give 5, and 5 / 3 = 1, 5 % 3 = 2.
                            position = greater ? ky * g.kernelWidth + kx : position;
                        }
                    }
                    result = best;
                    if (positions)
                        positions[rowStart + x] = float(position);
                } else if (g.type == MeanPooling) {
                    float sum = 0.0f;
                    for (uint32_t ky = 0; ky < rows; ++ky)
                        for (uint32_t kx = 0; kx < columns; ++kx)
                            sum += window[size_t(ky) * g.in.width + kx];
                    result = sum / windowSize;
                }
                output[rowStart + x] = result;
            }
        }
    }
}

// Adds each output gradient to where it came from, into planes [first, end) of diff,
// which the caller has cleared.
void poolBackward(const PoolPass g, const float *grad, const float *recorded, float *diff, size_t first, size_t end)
{
    const size_t inPlane = size_t(g.in.width) * g.in.height;
    const float windowSize = float(g.kernelWidth * g.kernelHeight);
    // The window row and column of each recorded position, without a division per element.
    const uint32_t window = g.kernelWidth * g.kernelHeight;
    // Built once per slice and indexed by position; for a width of 3, position 5 maps to row 1,
    // column 2.
    std::vector<uint32_t> rowOf(window), columnOf(window);
    for (uint32_t position = 0; position < window; ++position) {
        rowOf[position] = position / g.kernelWidth;
        columnOf[position] = position % g.kernelWidth;
    }
    for (size_t p = first; p < end; ++p) {
        float *plane = diff + p * inPlane;
        for (uint32_t y = 0; y < g.out.height; ++y) {
            const uint32_t top = y * g.strideHeight;
            const uint32_t rows = top < g.in.height ? std::min(g.kernelHeight, g.in.height - top) : 0;
            const size_t rowStart = (p * g.out.height + y) * g.out.width;
            for (uint32_t x = 0; x < g.out.width; ++x) {
                const uint32_t left = x * g.strideWidth;
                const float gradient = grad[rowStart + x];
                if (g.type == MaxPooling) {
                    // Positions are stored as floats because they share the bucket type of the
                    // data; the cast brings back the whole number.
                    const uint32_t position = uint32_t(recorded[rowStart + x]);
                    if (position >= window)
                        continue; // not a position of the window: nothing it came from
                    const uint32_t iy = top + rowOf[position], ix = left + columnOf[position];
                    // Keeps the write inside the plane if the position lies in a part of the
                    // window beyond the edge. The sum is needed because windows overlap when the
                    // stride is smaller than the kernel: with kernel 3 and stride 2, column 2
                    // belongs to windows 0 and 1.
                    if (iy < g.in.height && ix < g.in.width)
                        plane[size_t(iy) * g.in.width + ix] += gradient;
                } else if (g.type == MeanPooling) {
                    const uint32_t columns = left < g.in.width ? std::min(g.kernelWidth, g.in.width - left) : 0;
                    float *cells = plane + size_t(top) * g.in.width + left;
                    // Each cell had a weight of 1 / windowSize in the mean, so each gets that
                    // share of the gradient; cells beyond the edge get none.
                    for (uint32_t ky = 0; ky < rows; ++ky)
                        for (uint32_t kx = 0; kx < columns; ++kx)
                            cells[size_t(ky) * g.in.width + kx] += gradient / windowSize;
                }
            }
        }
    }
}

// poolBackward of the 2 x 2 windows at a stride of 2 into uncleared planes: the windows
// do not overlap, so each whole window writes its four cells (the gradient added to 0,
// as above, where it came from, 0 elsewhere) and only the cells outside them are
// cleared and gathered into as above.
void poolBackwardTwoByTwo(const PoolPass g, const float *grad, const float *recorded, float *diff, size_t first,
                          size_t end)
{
    const size_t inPlane = size_t(g.in.width) * g.in.height;
    const uint32_t wholeColumns = std::min(g.out.width, g.in.width / 2);
    const uint32_t wholeRows = std::min(g.out.height, g.in.height / 2);
    // True when some window is cut or some input cells lie outside the whole windows. An input of
    // 4 x 4 with an output of 2 x 2 has neither, and the second pass is skipped.
    const bool edges = wholeColumns < g.out.width || wholeRows < g.out.height || 2 * wholeColumns < g.in.width
                       || 2 * wholeRows < g.in.height;
    for (size_t p = first; p < end; ++p) {
        float *plane = diff + p * inPlane;
        for (uint32_t y = 0; y < wholeRows; ++y) {
            const size_t rowStart = (p * g.out.height + y) * g.out.width;
            float *upper = plane + size_t(2 * y) * g.in.width;
            float *lower = upper + g.in.width;
            uint32_t x = 0;
#if defined(__SSE2__)
            // Four windows at a time, as the loop below; the positions are truncated to
            // whole numbers as there.
            const __m128 zero = _mm_setzero_ps();
            for (; x + 4 <= wholeColumns; x += 4) {
                // Adding zero turns a gradient of -0 into +0, the result the general loop gets by
                // adding it to a cleared cell.
                const __m128 gradient = _mm_add_ps(zero, _mm_loadu_ps(grad + rowStart + x));
                const __m128i position = _mm_cvttps_epi32(_mm_loadu_ps(recorded + rowStart + x));
                __m128 cell[4];
                // The mask keeps the gradient in the lanes whose position is k and leaves all bits
                // zero, which is 0.0f, in the others.
                for (int k = 0; k < 4; ++k)
                    cell[k] = _mm_and_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(position, _mm_set1_epi32(k))), gradient);
                // Undoes the split of the forward pass: the low halves interleave to the cells of
                // windows x and x + 1, the high halves to those of x + 2 and x + 3.
                _mm_storeu_ps(upper + 2 * x, _mm_unpacklo_ps(cell[0], cell[1]));
                _mm_storeu_ps(upper + 2 * x + 4, _mm_unpackhi_ps(cell[0], cell[1]));
                _mm_storeu_ps(lower + 2 * x, _mm_unpacklo_ps(cell[2], cell[3]));
                _mm_storeu_ps(lower + 2 * x + 4, _mm_unpackhi_ps(cell[2], cell[3]));
            }
#endif
            for (; x < wholeColumns; ++x) {
                const float gradient = 0.0f + grad[rowStart + x];
                const uint32_t position = uint32_t(recorded[rowStart + x]);
                upper[2 * x] = position == 0 ? gradient : 0.0f;
                upper[2 * x + 1] = position == 1 ? gradient : 0.0f;
                lower[2 * x] = position == 2 ? gradient : 0.0f;
                lower[2 * x + 1] = position == 3 ? gradient : 0.0f;
            }
            // Clears the columns right of the whole windows in both lines; at an input width of 5
            // that is column 4.
            std::fill(upper + 2 * wholeColumns, upper + g.in.width, 0.0f);
            std::fill(lower + 2 * wholeColumns, lower + g.in.width, 0.0f);
        }
        // Clears the rows below the whole windows. After this every cell of the plane has been
        // written, which the sums of the second pass depend on.
        std::fill(plane + size_t(2 * wholeRows) * g.in.width, plane + inPlane, 0.0f);
    }
    if (!edges)
        return;
    // The windows cut by the edges, as the general loop takes them.
    for (size_t p = first; p < end; ++p) {
        float *plane = diff + p * inPlane;
        for (uint32_t y = 0; y < g.out.height; ++y) {
            const size_t rowStart = (p * g.out.height + y) * g.out.width;
            // Rows of whole windows start at the first cut column, as the windows before it
            // already have their gradient and would get it twice; the rows below them start at 0.
            for (uint32_t x = (y < wholeRows ? wholeColumns : 0); x < g.out.width; ++x) {
                const uint32_t position = uint32_t(recorded[rowStart + x]);
                if (position >= 4)
                    continue;
                // For an input width of 5, the cut window x = 2, y = 0 with position 2 leads to
                // row 1, column 4. Position 3 would give column 5, which the next test rejects.
                const uint32_t iy = 2 * y + position / 2, ix = 2 * x + position % 2;
                if (iy < g.in.height && ix < g.in.width)
                    plane[size_t(iy) * g.in.width + ix] += grad[rowStart + x];
            }
        }
    }
}
} // namespace

void PoolingLayer::forward(BucketPtr prev, BucketPtr next)
{
    // Has to finish before the slices start, since it may replace the indexBucket that all of them
    // write to.
    beginForward(prev, next);
    // The samples are sliced over the worker pool; every plane is its own.
    dispatch_worker([&](unsigned start, unsigned stop) { forwardSamples(prev, next, start, stop); },
                    next->getSize().number);
}

void PoolingLayer::beginForward(const BucketPtr &prev, const BucketPtr &next)
{
    const DataSize in = prev->getSize();
    const DataSize out = next->getSize();
    // A batch of another size gets a new bucket, so the record matches the batch in hand. Outside
    // training, or for mean pooling, the bucket stays as it was.
    if (phase == TrainPhase && poolingType == MaxPooling) {
        // Also when the phase changed to train after the layer was added.
        if (!indexBucket || indexBucket->getSize().number != in.number || indexBucket->getSize().sampleSize() != out.sampleSize())
            indexBucket = std::make_shared<DataBucket>(in.number, out.channels, out.width, out.height);
    }
}

// Slices may run side by side after beginForward: each writes only the planes of its own samples,
// in next and in indexBucket alike.
void PoolingLayer::forwardSamples(const BucketPtr &prev, const BucketPtr &next, unsigned start, unsigned stop) const
{
    const DataSize in = prev->getSize();
    const DataSize out = next->getSize();
    // Positions are kept only in a bucket that has room for this batch.
    float *positions = (indexBucket && indexBucket->getSize().totalSize() >= out.totalSize()
                        && indexBucket->getSize().sampleSize() == out.sampleSize())
                           ? indexBucket->values()
                           : nullptr;
    // The sizes come from the buckets rather than from the layer's own fields, so the batch may
    // differ from the one the layer was set up with.
    const PoolPass pass{kernelWidth, kernelHeight, strideWidth, strideHeight, poolingType, in, out};
    const size_t planes = out.channels;
    // Turns samples into planes: with 3 channels, samples 2 to 4 (end excluded) are planes 6 to
    // 12.
    poolForward(pass, prev->values(), next->values(), positions, start * planes, stop * planes);
}

void PoolingLayer::backward(BucketPtr prev, BucketPtr next, BucketPtr &prevDiff, BucketPtr &nextDiff)
{
    // The checks run once, before the slices that rely on them are handed out.
    beginBackward(prev, next, prevDiff, nextDiff);
    // Every sample of prevDiff is cleared by the thread that has it, then gathered into.
    dispatch_worker(
        [&](unsigned start, unsigned stop) { backwardSamples(prev, next, prevDiff, nextDiff, start, stop); },
        prev->getSize().number);
}

void PoolingLayer::beginBackward(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                                 const BucketPtr &)
{
    static const char *function = "EasyCNN::PoolingLayer::backward";
    const DataSize in = prev->getSize();
    const DataSize out = next->getSize();
    EASYCNN_CHECK(function, phase == TrainPhase, "backward only in train phase.");
    EASYCNN_CHECK(function, prevDiff->getSize() == in, "size of prevDiff and size of prev must be equals");
    if (poolingType == MaxPooling) {
        // The bucket may hold more samples than next, but the sample size must match exactly,
        // because positions are looked up with the offsets of the output.
        EASYCNN_CHECK(function,
                      indexBucket && indexBucket->getSize().sampleSize() == out.sampleSize()
                          && indexBucket->getSize().number >= out.number,
                      "idx size must equals with next data.");
    }
}

void PoolingLayer::backwardSamples(const BucketPtr &prev, const BucketPtr &next, const BucketPtr &prevDiff,
                                   const BucketPtr &nextDiff, unsigned start, unsigned stop) const
{
    const DataSize in = prev->getSize();
    const DataSize out = next->getSize();
    const float *grad = nextDiff->values();
    // Null for mean pooling, where poolBackward does not read it.
    const float *recorded = poolingType == MaxPooling ? indexBucket->values() : nullptr;
    float *diff = prevDiff->values();
    const PoolPass pass{kernelWidth, kernelHeight, strideWidth, strideHeight, poolingType, in, out};
    const size_t planes = out.channels;
    // The special form both clears and fills its planes, so it needs output gradients for every
    // sample of the slice; equal batch sizes ensure that.
    if (twoByTwoMax(pass) && out.number == in.number) {
        poolBackwardTwoByTwo(pass, grad, recorded, diff, start * planes, stop * planes);
        return;
    }
    std::fill_n(diff + start * in.sampleSize(), size_t(stop - start) * in.sampleSize(), 0.0f);
    // Samples that next does not have are only cleared: with 4 samples in prev and 3 in next, the
    // slice 2 to 4 clears both of its samples but gathers into sample 2 alone.
    const unsigned gathered = std::min(stop, out.number);
    // A slice that lies wholly beyond the samples of next has nothing to gather.
    if (start < gathered)
        poolBackward(pass, grad, recorded, diff, start * planes, gathered * planes);
}

} // namespace EasyCNN
