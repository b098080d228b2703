#include "LibraryRecords.h"

#include <QtEndian>

#include <cstring>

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
        for (int offset = 0; offset < bytes; offset += 8) {
            quint64 value;
            std::memcpy(&value, stored + offset, 8);
            value = qbswap(value);
            std::memcpy(to + offset, &value, 8);
        }
    } else if (elementSize == 4) {
        for (int offset = 0; offset < bytes; offset += 4) {
            quint32 value;
            std::memcpy(&value, stored + offset, 4);
            value = qbswap(value);
            std::memcpy(to + offset, &value, 4);
        }
    } else {
        for (int offset = 0; offset < bytes; offset += elementSize)
            for (int k = 0; k < elementSize; ++k)
                to[offset + k] = stored[offset + elementSize - 1 - k];
    }
    return out;
}

} // namespace LibraryRecords
