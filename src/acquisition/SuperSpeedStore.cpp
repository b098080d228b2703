/*
 * Keeps the frames of one ultra-fast run in a single mapped block with two uint16 arrays beside
 * it, and writes them out as CSV. A slot can be used only after allocate() has succeeded;
 * storeFrame() and setFrameNumbers() then fill it by its index from 0, and SuperSpeedFile::write()
 * reads the slots back in order, numbering the rows from 1. Slot calls outside the store do
 * nothing or return null or 0. Nothing here locks the buffers, so callers must keep writing and
 * reading apart.
 */
#include "acquisition/SuperSpeedStore.h"

#include "app/AppendFile.h"
#include "app/ReplacementFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

void SuperSpeedBlockRelease::operator()(double *p) const
{
    if (p)
        ::munmap(p, bytes);
}

qint64 SuperSpeedStore::bytesFor(int frames, int pixels)
{
    // Multiplies in 64 bits, so large sizes do not overflow int: 1000 frames of 2048 pixels need
    // 1000 * (16384 + 4) = 16388000 bytes.
    return qint64(frames) * (qint64(pixels) * qint64(sizeof(double)) + 2 * qint64(sizeof(uint16_t)));
}

SuperSpeedStore::Allocation SuperSpeedStore::allocate(int frames, int pixels)
{
    // The old buffers go first, so old and new never take memory together, and each failing return
    // below leaves the store empty.
    release();
    if (pixels <= 0 || frames <= 0)
        return NothingToAllocate;
    if (frames > MaxFrames)
        return TooManyFrames;
    if (limitBytes >= 0 && bytesFor(frames, pixels) > limitBytes)
        return NoMemory;
    // One mapping for the frames, on large pages where the system offers them, written through
    // now: the acquisition loop then never waits for a page of the store.
    const size_t bytes = size_t(frames) * size_t(pixels) * sizeof(double);
    void *block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return NoMemory;
    ::madvise(block, bytes, MADV_HUGEPAGE);
    // Comes after madvise because the system can pick a large page when memory is first touched.
    std::memset(block, 0, bytes);
    std::unique_ptr<double[], SuperSpeedBlockRelease> v(static_cast<double *>(block), SuperSpeedBlockRelease{bytes});
    std::unique_ptr<uint16_t[]> a(new (std::nothrow) uint16_t[size_t(frames)]());
    std::unique_ptr<uint16_t[]> b(new (std::nothrow) uint16_t[size_t(frames)]());
    // The buffers still belong to locals here, so this return unmaps the block and frees whichever
    // array was obtained.
    if (!a || !b)
        return NoMemory;
    // The move takes the deleter along, so the length munmap needs stays with the block.
    values = std::move(v);
    numbers = std::move(a);
    intervals = std::move(b);
    slotCount = frames;
    width = pixels;
    frameCount.store(frames);
    pixelCount.store(pixels);
    return Allocated;
}

// frameCount and pixelCount keep their last values; hasBuffers() tells whether slots exist.
void SuperSpeedStore::release()
{
    values.reset();
    numbers.reset();
    intervals.reset();
    slotCount = 0;
    width = 0;
}

double *SuperSpeedStore::batchFrame(int slot)
{
    return values && slot >= 0 && slot < slotCount ? values.get() + size_t(slot) * size_t(width) : nullptr;
}

const double *SuperSpeedStore::frame(int slot) const
{
    return values && slot >= 0 && slot < slotCount ? values.get() + size_t(slot) * size_t(width) : nullptr;
}

void SuperSpeedStore::storeFrame(int slot, const double *data, int count)
{
    double *out = batchFrame(slot);
    if (!out || !data)
        return;
    // Clamps the count to 0..width: with width 2048, a count of 3000 copies 2048 values and -1
    // copies none.
    std::memcpy(out, data, sizeof(double) * size_t(std::min(std::max(count, 0), width)));
}

void SuperSpeedStore::setFrameNumbers(int slot, uint16_t number, uint16_t interval)
{
    if (!numbers || slot < 0 || slot >= slotCount)
        return;
    numbers[slot] = number;
    intervals[slot] = interval;
}

uint16_t SuperSpeedStore::frameNumber(int slot) const
{
    // 0 also stands for a slot whose number was not set, since the array starts zeroed.
    return numbers && slot >= 0 && slot < slotCount ? numbers[slot] : 0;
}

uint16_t SuperSpeedStore::frameInterval(int slot) const
{
    return intervals && slot >= 0 && slot < slotCount ? intervals[slot] : 0;
}

namespace SuperSpeedFile {

QByteArray header(const QString &caption, const QStringList &labels, bool frameNumbers)
{
    // The three leading commas put the caption above the first label, past the three frame
    // columns.
    QByteArray out = frameNumbers ? (",,," + caption + ",\nframe,real frame,interval pre frame,").toUtf8()
                                  : (caption + ",").toUtf8();
    for (const QString &label : labels)
        out += label.toUtf8() + ',';
    out += '\n';
    return out;
}

// Appends to out without clearing it, so rows can be batched. Frame 3 with number 7, interval 120
// and values 1.5 and 0 gives "3,7,120us,1.5,0,".
void appendRow(QByteArray &out, int i, const double *values, int count, bool frameNumbers, uint16_t number,
               uint16_t interval)
{
    if (frameNumbers) {
        out += QByteArray::number(i) + ',' + QByteArray::number(number) + ',' + QByteArray::number(interval) + "us,";
    } else {
        out += "frame:" + QByteArray::number(i) + ',';
    }
    for (int k = 0; k < count; ++k) {
        appendGeneral6(out, values[k]);
        out += ',';
    }
    out += '\n';
}

bool write(const QString &path, const QString &caption, const QStringList &labels, const SuperSpeedStore &store,
           int frames, bool frameNumbers, const std::function<void(int, int)> &progress, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    ReplacementFile file(QFile::encodeName(path).toStdString());
    if (!file.prepare())
        return fail(QString::fromStdString(file.errorString()));
    AppendFile out;
    QString openError;
    if (!out.open(QFile::decodeName(file.workPath().c_str()), &openError))
        return fail(openError);
    const int pixels = store.pixelCount.load();
    QByteArray text = header(caption, labels, frameNumbers);
    // At 2048 pixels this reserves 21 * 2048 * 12 = 516096 bytes; the 64 MiB bound keeps the cast
    // to int in range.
    text.reserve(int(std::min<qint64>(qint64(21) * pixels * 12, 64 << 20)));
    for (int i = 1; i <= frames; ++i) {
        const double *values = store.frame(i - 1);
        // Asking for more frames than the store has slots ends the file at the last slot, without
        // an error.
        if (!values)
            break;
        appendRow(text, i, values, pixels, frameNumbers, store.frameNumber(i - 1), store.frameInterval(i - 1));
        if (progress)
            progress(i, frames);
        // With 45 frames the text goes out after rows 1, 20 and 40; the append below the loop
        // carries rows 41 to 45.
        if (i == 1 || i % 20 == 0) {
            QString why;
            if (!out.append(text, &why))
                return fail(why);
            text.clear();
        }
    }
    QString why;
    if (!text.isEmpty() && !out.append(text, &why))
        return fail(why);
    out.close();
    if (!file.commit())
        return fail(QString::fromStdString(file.errorString()));
    return true;
}

} // namespace SuperSpeedFile
