#include "library/LibraryRecords.h"

#include <QtEndian>

#include <cstring>

namespace {

// The byte swaps of a library read (six arrays a record, thousands of records)
// are the bulk of its work: where the compiler can, they are also built for
// AVX2 (a byte shuffle swaps four doubles at once) and the processor's best is
// chosen when the program loads; any x86-64 runs the baseline build.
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

QByteArray hostOrderArray(const char *stored, int bytes, int elementSize, QSysInfo::Endian host)
{
    if (elementSize <= 0 || bytes <= 0 || bytes % elementSize != 0)
        return QByteArray();
    QByteArray out(bytes, Qt::Uninitialized);
    char *to = out.data();
    if (host == QSysInfo::BigEndian) {
        std::memcpy(to, stored, size_t(bytes));
    } else if (elementSize == 8) {
        swapEach<quint64>(stored, to, bytes);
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
