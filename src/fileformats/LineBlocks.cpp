/*
 * Cuts a device's bytes into lines by searching one reused block for LF, pointing into that block
 * where a line lies whole in it and copying only lines that cross a block end.
 */
#include "fileformats/LineBlocks.h"

#include <QIODevice>
#include <QtGlobal>

#include <cstring>

// The lower bound leaves room to read even when the device reports size 0.
LineBlocks::LineBlocks(QIODevice &device)
    : device(device), block(int(qBound<qint64>(4096, device.size(), 1 << 20)), Qt::Uninitialized)
{
}

bool LineBlocks::next(const char *&begin, const char *&end)
{
    // A line that ran across blocks is handed out from its own buffer.
    auto takeCarried = [&] {
        // The swap keeps the bytes alive in joined while carry is emptied for the next line.
        joined.swap(carry);
        carry.clear();
        begin = joined.constData();
        end = begin + joined.size();
    };
    while (true) {
        const char *nl = static_cast<const char *>(memchr(block.constData() + pos, '\n', size_t(filled - pos)));
        if (nl) {
            const char *start = block.constData() + pos;
            pos = int(nl - block.constData()) + 1;
            if (carry.isEmpty()) {
                begin = start;
                end = nl;
            } else {
                carry.append(start, int(nl - start));
                takeCarried();
            }
            // Checked after joining, since CR and LF may fall in different blocks: "ab\r" then
            // "\n" gives "ab".
            if (end > begin && end[-1] == '\r')
                --end;
            return true;
        }
        // The unfinished tail must be saved before read overwrites the block.
        carry.append(block.constData() + pos, filled - pos);
        pos = filled = 0;
        const qint64 got = atEnd ? 0 : device.read(block.data(), block.size());
        if (got <= 0) {
            atEnd = true;
            // A last line without LF is still handed out; after a final LF no extra empty line
            // follows.
            if (carry.isEmpty())
                return false;
            takeCarried();
            if (end > begin && end[-1] == '\r')
                --end;
            return true;
        }
        filled = int(got);
    }
}
