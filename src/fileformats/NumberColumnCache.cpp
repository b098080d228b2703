#include "fileformats/NumberColumnCache.h"

#include "fileformats/DelimitedNumberFile.h"

#include <QFile>

#include <sys/stat.h>
#include <time.h>

bool NumberColumnCache::stampOf(const QString &path, Stamp *stamp)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp->device = uint64_t(st.st_dev);
    stamp->inode = uint64_t(st.st_ino);
    stamp->size = int64_t(st.st_size);
    stamp->modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp->changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

QVector<double> NumberColumnCache::column(const QString &path)
{
    Stamp stamp;
    if (!stampOf(path, &stamp)) {
        entries.remove(path);
        return {};
    }
    auto it = entries.find(path);
    if (it != entries.end() && it->stamp == stamp)
        return it->values;
    Entry entry{stamp, readNumberColumn(path)};
    // A file changed while it was read, or changed so recently that a second write could still
    // carry the same time stamp (file times move in coarse ticks), is read again next time.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t nowNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    Stamp after;
    if (!stampOf(path, &after) || !(after == stamp) || nowNs - stamp.changedNs < 1000000000) {
        entries.remove(path);
        return entry.values;
    }
    entries.insert(path, entry);
    return entry.values;
}
