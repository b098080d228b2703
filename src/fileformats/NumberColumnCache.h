#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <cstdint>

// The first column of calibration files read for every spectrum, kept between spectra: a file is
// parsed again only when it is no longer the same file (another inode or device, size, change or
// modification time), so a replaced, rewritten or removed file takes effect with the next call.
// A file changed less than a second ago is not kept (its time stamp could still repeat).
// Anything but a regular file reads as missing.
class NumberColumnCache
{
public:
    // readNumberColumn(path), from the cache while the file is unchanged.
    QVector<double> column(const QString &path);

private:
    struct Stamp
    {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t modifiedNs = 0;
        int64_t changedNs = 0;
        bool operator==(const Stamp &o) const
        {
            return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs
                   && changedNs == o.changedNs;
        }
    };
    struct Entry
    {
        Stamp stamp;
        QVector<double> values;
    };
    static bool stampOf(const QString &path, Stamp *stamp);

    QHash<QString, Entry> entries;
};
