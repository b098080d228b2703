/*
 * Checks the in-memory frame store and the CSV writer that reads from it. The store is sized first
 * by allocate, then filled slot by slot with pixel values and a pair of 16-bit numbers, and
 * finally released. The writer tests pin the exact header and row text, then send a partly filled
 * run through a file and let Python's csv module parse it independently. The last test covers
 * targets that cannot be opened.
 */
#include "acquisition/SuperSpeedStore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

TEST(SuperSpeedStore, AllocationIsZeroFilledAndBounded)
{
    SuperSpeedStore store;
    EXPECT_EQ(store.allocate(30001, 8), SuperSpeedStore::TooManyFrames);
    EXPECT_FALSE(store.hasBuffers());
    EXPECT_EQ(store.allocate(0, 8), SuperSpeedStore::NothingToAllocate);
    EXPECT_EQ(store.allocate(4, 0), SuperSpeedStore::NothingToAllocate);
    ASSERT_EQ(store.allocate(3, 4), SuperSpeedStore::Allocated);
    EXPECT_EQ(store.frameCount.load(), 3);
    EXPECT_EQ(store.pixelCount.load(), 4);
    for (int slot = 0; slot < 3; ++slot)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(store.frame(slot)[k], 0.0);
    // With three frames allocated the valid slots are 0 to 2, so both neighbours of that range
    // give null rather than a pointer outside the buffer.
    EXPECT_EQ(store.batchFrame(-1), nullptr);
    EXPECT_EQ(store.batchFrame(3), nullptr);
    // A limit below the need refuses and leaves nothing taken.
    store.setAllocationLimitBytes(SuperSpeedStore::bytesFor(10, 4) - 1);
    // Ten frames of four pixels need 10 * (4 * 8 + 4) = 360 bytes, so the limit of 359 is one byte
    // short. The 3 by 4 buffers from the earlier success are gone after the refusal too.
    EXPECT_EQ(store.allocate(10, 4), SuperSpeedStore::NoMemory);
    EXPECT_FALSE(store.hasBuffers());
    EXPECT_EQ(SuperSpeedStore::bytesFor(30000, 2048), qint64(30000) * (2048 * 8 + 4));
}

TEST(SuperSpeedStore, SlotsKeepWhatFitsAndTheirNumbers)
{
    SuperSpeedStore store;
    ASSERT_EQ(store.allocate(2, 3), SuperSpeedStore::Allocated);
    const double longer[] = {1, 2, 3, 4};
    const double shorter[] = {7};
    store.storeFrame(0, longer, 4);
    store.storeFrame(1, shorter, 1);
    store.storeFrame(2, longer, 4); // outside: nothing
    // 65535 is the largest 16-bit value and must come back unsigned, not as -1.
    store.setFrameNumbers(1, 65535, 250);
    store.setFrameNumbers(5, 1, 1);
    EXPECT_EQ(std::vector<double>(store.frame(0), store.frame(0) + 3), std::vector<double>({1, 2, 3}));
    EXPECT_EQ(std::vector<double>(store.frame(1), store.frame(1) + 3), std::vector<double>({7, 0, 0}));
    EXPECT_EQ(store.frameNumber(1), 65535);
    EXPECT_EQ(store.frameInterval(1), 250);
    EXPECT_EQ(store.frameNumber(0), 0);
    store.release();
    EXPECT_EQ(store.frame(0), nullptr);
}

TEST(SuperSpeedFile, HeaderAndRowForms)
{
    EXPECT_EQ(SuperSpeedFile::header("波长", {"400.5", "401"}, false), QByteArray("波长,400.5,401,\n"));
    // The three empty cells keep the axis label above the first pixel column, since each row then
    // starts with three number columns.
    EXPECT_EQ(SuperSpeedFile::header("像素", {"0", "1"}, true),
              QByteArray(",,,像素,\nframe,real frame,interval pre frame,0,1,\n"));
    QByteArray row;
    const double values[] = {1523, 1.5e-05, 1234567};
    SuperSpeedFile::appendRow(row, 7, values, 3, true, 65535, 250);
    // Without the number columns the row starts with "frame:8" and the 1 and 2 passed here do not
    // appear. The count of 2 also leaves out the third value.
    SuperSpeedFile::appendRow(row, 8, values, 2, false, 1, 2);
    EXPECT_EQ(row, QByteArray("7,65535,250us,1523,1.5e-05,1.23457e+06,\nframe:8,1523,1.5e-05,\n"));
}

TEST(SuperSpeedFile, ReadsBackWithPythonCsv)
{
    const QString dir = TestSupport::makeTempDir("superspeed");
    SuperSpeedStore store;
    const int frames = 50;
    const int pixels = 6;
    ASSERT_EQ(store.allocate(frames, pixels), SuperSpeedStore::Allocated);
    std::vector<double> flat;
    for (int f = 0; f < frames; ++f) {
        std::vector<double> frame(pixels);
        // Column 3 is scaled down so that exponent notation gets tested: frame 0 gives about
        // 3.08642e-06 there.
        for (int k = 0; k < pixels; ++k)
            frame[k] = (f + 1) * 123.456789 / (k + 1) * (k == 3 ? 1e-7 : 1.0);
        store.storeFrame(f, frame.data(), pixels);
        store.setFrameNumbers(f, uint16_t(1000 + f), uint16_t(300 + f));
        flat.insert(flat.end(), frame.begin(), frame.end());
    }
    const QStringList labels{"0", "1", "2", "3", "4", "5"};
    int lastProgress = 0;
    QString error;
    // 37 of the 50 frames were stored when the run stopped.
    ASSERT_TRUE(SuperSpeedFile::write(dir + "/run.csv", "像素", labels, store, 37, true,
                                      [&](int i, int n) {
                                          EXPECT_EQ(n, 37);
                                          lastProgress = i;
                                      },
                                      &error))
        << qPrintable(error);
    EXPECT_EQ(lastProgress, 37);
    const QString numbers = TestSupport::writeNumbers(dir + "/numbers.txt", flat);
    // Slots count from 0 but rows from 1, so slot 0 is expected as 1, 1000, 300us, 123.457 and so
    // on. The comma ending each line parses as one more empty cell.
    const QString out = TestSupport::runPython(R"(
import csv, sys
vals = [float(v) for v in open(sys.argv[2]).read().split()]
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
ok = len(rows) == 2 + 37
ok = ok and rows[0] == ['', '', '', '像素', '']
ok = ok and rows[1] == ['frame', 'real frame', 'interval pre frame', '0', '1', '2', '3', '4', '5', '']
for f in range(37):
    want = [str(f + 1), str(1000 + f), '%dus' % (300 + f)] + ['%.6g' % v for v in vals[6 * f: 6 * f + 6]] + ['']
    ok = ok and rows[2 + f] == want
print('same' if ok else 'differs')
)",
                                               {dir + "/run.csv", numbers});
    EXPECT_EQ(out.trimmed(), "same");
}

TEST(SuperSpeedFile, AnUnwritableTargetFailsAndLeavesNothing)
{
    const QString dir = TestSupport::makeTempDir("superspeed");
    SuperSpeedStore store;
    ASSERT_EQ(store.allocate(2, 2), SuperSpeedStore::Allocated);
    QString error;
    EXPECT_FALSE(SuperSpeedFile::write(dir + "/missing/run.csv", "像素", {"0", "1"}, store, 2, false, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // Here the target is an existing directory. Only the result is checked, because error still
    // holds the text of the first failure.
    EXPECT_FALSE(SuperSpeedFile::write(dir, "像素", {"0", "1"}, store, 2, false, {}, &error));
    EXPECT_TRUE(store.hasBuffers());
}
