#include "library/LibraryRecords.h"

#include <QtEndian>

#include <cstring>

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && defined(__linux__)
#define TARVEX_X86_SWAP 1
#include <immintrin.h>
#endif

namespace {

// The byte swaps of a library read (six arrays a record, thousands of records)
// are the bulk of its work: where the compiler can, they are also built for
// AVX2 (a byte shuffle swaps four doubles at once) and the processor's best is
// chosen when the program loads; any x86-64 runs the baseline build. The
// doubles, most of the bytes, go through the AVX2 kernels below whichever
// compiler built them, chosen at run time the same way.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define TARVEX_SWAP_KERNEL __attribute__((target_clones("avx2", "default"), optimize("tree-vectorize")))
#else
#define TARVEX_SWAP_KERNEL
#endif

template <typename Word>
TARVEX_SWAP_KERNEL void swapEach(const char *stored, char *to, int bytes)
{
    for (int offset = 0; offset < bytes; offset += int(sizeof(Word))) {
        Word value;
        std::memcpy(&value, stored + offset, sizeof(Word));
        value = qbswap(value);
        std::memcpy(to + offset, &value, sizeof(Word));
    }
}

#ifdef TARVEX_X86_SWAP
inline void swapOne64(const char *stored, char *to)
{
    quint64 value;
    std::memcpy(&value, stored, sizeof value);
    value = qbswap(value);
    std::memcpy(to, &value, sizeof value);
}

__attribute__((target("avx2"))) inline __m256i reverseDoubles(__m256i v)
{
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3,
                                             2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    return _mm256_shuffle_epi8(v, reverse);
}

// Doubles swapped four at a time and written past the cache: a whole-library read
// writes hundreds of megabytes nothing reads again before the read ends, and a
// plain store first fetches every line it writes, a third of the read's memory
// traffic. Only for arrays of a few pages, whose lines the cache could not keep
// anyway; the caller has checked that the processor has AVX2 and that the
// destination is aligned to whole doubles.
__attribute__((target("avx2"))) void streamSwap64(const char *stored, char *to, int bytes)
{
    int offset = 0;
    // Up to the first cache line of the destination one by one, then whole vectors:
    // a streamed line is taken out of the cache, and the array's first line also
    // holds its header, which is read again as soon as the array is stored.
    for (; offset < bytes && (reinterpret_cast<quintptr>(to + offset) & 63) != 0; offset += 8)
        swapOne64(stored + offset, to + offset);
    for (; offset + 32 <= bytes; offset += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(stored + offset));
        _mm256_stream_si256(reinterpret_cast<__m256i *>(to + offset), reverseDoubles(v));
    }
    _mm_sfence();
    for (; offset < bytes; offset += 8)
        swapOne64(stored + offset, to + offset);
}

// The same through the cache, for short arrays and destinations of any alignment.
__attribute__((target("avx2"))) void vectorSwap64(const char *stored, char *to, int bytes)
{
    int offset = 0;
    for (; offset + 32 <= bytes; offset += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(stored + offset));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + offset), reverseDoubles(v));
    }
    for (; offset < bytes; offset += 8)
        swapOne64(stored + offset, to + offset);
}

bool hasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init(); // also when first asked before the constructors that would have run it
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
const int streamingBytes = 8192;
#endif

} // namespace

namespace LibraryRecords {

const QStringList &spectraInsertColumns()
{
    static const QStringList columns = {
        "peakshift",   "uuid",        "catenumber",    "name",          "iupacname",  "cateid",     "catename",
        "casno",       "inchikey",    "formula",       "weight",        "molecular",  "provider",   "hsnumber",
        "purity",      "properties",  "toxicology",    "purpose",       "storage",    "remark",     "upload",
        "username",    "imgs",        "gpsinfo",       "laserlength",   "laserlevel", "intgrtime",  "orglength",
        "orgwavelength", "orgintensity", "prelength",  "prewavelength", "preintensity", "peakrshitidx",
        "peakintensity", "feature",   "devicename",    "serrialnumber", "comment",    "modifydate", "createdate"};
    return columns;
}

const QStringList &arrayKeys()
{
    static const QStringList keys = {"peakshift",    "orgwavelength", "orgintensity", "prewavelength",
                                     "preintensity", "peakrshitidx",  "peakintensity"};
    return keys;
}

QByteArray arrayBytes(const QVector<double> &values)
{
    return QByteArray(reinterpret_cast<const char *>(values.constData()), int(values.size() * int(sizeof(double))));
}

QByteArray arrayBytes(const QVector<int> &values)
{
    QVector<qint32> wide(values.size());
    for (int i = 0; i < values.size(); ++i)
        wide[i] = qint32(values[i]);
    return QByteArray(reinterpret_cast<const char *>(wide.constData()), int(wide.size() * int(sizeof(qint32))));
}

void swapDoubles(const char *stored, char *to, int count)
{
    if (count <= 0)
        return;
    const int bytes = count * 8;
#ifdef TARVEX_X86_SWAP
    if (hasAvx2()) {
        if (bytes >= streamingBytes && (reinterpret_cast<quintptr>(to) & 7) == 0)
            streamSwap64(stored, to, bytes);
        else
            vectorSwap64(stored, to, bytes);
        return;
    }
#endif
    swapEach<quint64>(stored, to, bytes);
}

QByteArray hostOrderArray(const char *stored, int bytes, int elementSize, QSysInfo::Endian host)
{
    if (elementSize <= 0 || bytes <= 0 || bytes % elementSize != 0)
        return QByteArray();
    QByteArray out(bytes, Qt::Uninitialized);
    char *to = out.data();
    if (host == QSysInfo::BigEndian) {
        std::memcpy(to, stored, size_t(bytes));
    } else if (elementSize == 8) {
        swapDoubles(stored, to, bytes / 8);
    } else if (elementSize == 4) {
        swapEach<quint32>(stored, to, bytes);
    } else {
        for (int offset = 0; offset < bytes; offset += elementSize)
            for (int k = 0; k < elementSize; ++k)
                to[offset + k] = stored[offset + elementSize - 1 - k];
    }
    return out;
}

} // namespace LibraryRecords
