#include "measurement/ReferenceSlots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace {
struct Recorder : ReferenceSaveHost
{
    QString whiteboardFolder() const override { return folder; }
    quint64 storedIntegrationUs(const QString &key) const override
    {
        return key == "A-1" ? 1000 : key == "B-2" ? 2000 : 3000;
    }
    void writeDeviceKey(const QString &key, quint64 v) override { keys[key] = v; }
    void refreshDeviceRanges() override { ++rangeRefreshes; }

    QString folder;
    QMap<QString, quint64> keys;
    int rangeRefreshes = 0;
};

// The values of the context; the recorder answers from the folder.
ReferenceSaveContext contextFor(const QString &folder, Recorder &rec, int devices = 1, int parallel = 3)
{
    rec.folder = folder;
    ReferenceSaveContext c;
    c.integrationTimeUs = 123456;
    c.deviceCount = devices;
    c.specParallelMode = parallel;
    c.deviceKeys = QStringList{"A-1", "B-2", "C-3"};
    c.currentDeviceKey = "B-2";
    return c;
}

using Slot = QVector<double> ReferenceSlots::*;

struct SaveCase
{
    int code;
    QList<Slot> replaced;  // slots that become the spectrum
    int baseMode;          // -1: nothing stored
    const char *file;      // written with white-board saving on
    const char *key;
    bool times;
};

const QList<Slot> AllSlots = {
    &ReferenceSlots::transDark,  &ReferenceSlots::transWhite,  &ReferenceSlots::transWhiteDark,
    &ReferenceSlots::reflexDark, &ReferenceSlots::reflexWhite, &ReferenceSlots::reflexWhiteDark,
    &ReferenceSlots::radiaDark,  &ReferenceSlots::radiaWhite,  &ReferenceSlots::radiaWhiteDark,
    &ReferenceSlots::absorbDark, &ReferenceSlots::absorbWhite, &ReferenceSlots::absorbWhiteDark,
    &ReferenceSlots::concDark,   &ReferenceSlots::concWhite,   &ReferenceSlots::concWhiteDark,
    &ReferenceSlots::gaugeDark,  &ReferenceSlots::gaugeWhiteDark};

const SaveCase SaveCases[] = {
    {12, {&ReferenceSlots::transDark, &ReferenceSlots::transWhiteDark}, 11, "transDark-whiteboard.vt", "trans_refence_inttime", true},
    {13, {&ReferenceSlots::transWhite}, 11, "trans-whiteboard.vt", nullptr, false},
    {14, {&ReferenceSlots::transWhiteDark}, 11, nullptr, nullptr, false},
    {22, {&ReferenceSlots::reflexDark, &ReferenceSlots::reflexWhiteDark}, 21, "reflexDark-whiteboard.vt", "reflex_refence_inttime", true},
    {23, {&ReferenceSlots::reflexWhite}, 21, "reflex-whiteboard.vt", nullptr, false},
    {24, {&ReferenceSlots::reflexWhiteDark}, 21, nullptr, nullptr, false},
    {32, {&ReferenceSlots::radiaDark, &ReferenceSlots::radiaWhiteDark}, 31, "radiaDark-whiteboard.vt", nullptr, false},
    {33, {&ReferenceSlots::radiaWhite}, 31, "radia-whiteboard.vt", "radia_refence_inttime", false},
    {34, {&ReferenceSlots::radiaWhiteDark}, 31, nullptr, nullptr, false},
    {42, {&ReferenceSlots::absorbDark, &ReferenceSlots::absorbWhiteDark}, 41, nullptr, nullptr, false},
    {43, {&ReferenceSlots::absorbWhite}, 41, nullptr, nullptr, false},
    {44, {&ReferenceSlots::absorbWhiteDark}, 41, nullptr, nullptr, false},
    // Empty concentration slots: the ones a code fills "when empty" are filled too.
    {52, {&ReferenceSlots::concDark, &ReferenceSlots::concWhiteDark, &ReferenceSlots::concWhite}, 51, nullptr, nullptr, false},
    {53, {&ReferenceSlots::concWhite, &ReferenceSlots::concDark, &ReferenceSlots::concWhiteDark}, 51, nullptr, nullptr, false},
    {54, {&ReferenceSlots::concWhiteDark, &ReferenceSlots::concWhite}, 51, nullptr, nullptr, false},
    {62, {&ReferenceSlots::gaugeDark, &ReferenceSlots::gaugeWhiteDark}, 61, nullptr, nullptr, false},
    {11, {}, -1, nullptr, nullptr, false},
    {21, {}, -1, nullptr, nullptr, false},
    {31, {}, -1, nullptr, nullptr, false},
    {41, {}, -1, nullptr, nullptr, false},
    {51, {}, -1, nullptr, nullptr, false},
    {61, {}, -1, nullptr, nullptr, false},
    {63, {}, -1, nullptr, nullptr, false},
    {64, {}, -1, nullptr, nullptr, false},
    {0, {}, -1, nullptr, nullptr, false},
};
}

TEST(ReferenceSlots, EverySubCodeStoresItsSlots)
{
    const QVector<double> spectrum = {1.5, 2.5, 3.5};
    for (const SaveCase &c : SaveCases) {
        for (bool whiteboard : {false, true}) {
            const QString folder = TestSupport::makeTempDir("whiteboard");
            Recorder rec;
            ReferenceSlots refs;
            refs.whiteboardSaveEnabled = whiteboard;
            refs.referenceIntegrationTimes = {99};
            const ReferenceSaveResult r = refs.saveReference(c.code, spectrum, contextFor(folder, rec), rec);
            const std::string name = std::to_string(c.code) + (whiteboard ? " with files" : "");
            EXPECT_EQ(r.stored, c.baseMode >= 0) << name;
            EXPECT_EQ(r.baseMode, c.baseMode) << name;
            for (Slot slot : AllSlots)
                EXPECT_EQ(refs.*slot, c.replaced.contains(slot) ? spectrum : QVector<double>()) << name;
            const bool writes = whiteboard && c.file;
            EXPECT_EQ(QFile::exists(QDir(folder).filePath(c.file ? c.file : "none")), writes) << name;
            EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), writes ? 1 : 0) << name;
            if (whiteboard && c.key)
                EXPECT_EQ(rec.keys, (QMap<QString, quint64>{{c.key, 123456}})) << name;
            else
                EXPECT_TRUE(rec.keys.isEmpty()) << name;
            // Times of the selected device (one device), whether or not files are written.
            EXPECT_EQ(refs.referenceIntegrationTimes, c.times ? QVector<double>{2000} : QVector<double>{99}) << name;
        }
    }
}

TEST(ReferenceSlots, FollowUpCodesReplaceOnlyTheirSlot)
{
    Recorder rec;
    ReferenceSlots refs;
    const auto ctx = contextFor(TestSupport::makeTempDir("wb"), rec);
    refs.saveReference(12, {1, 1}, ctx, rec);
    refs.saveReference(14, {2, 2}, ctx, rec);
    EXPECT_EQ(refs.transDark, (QVector<double>{1, 1}));
    EXPECT_EQ(refs.transWhiteDark, (QVector<double>{2, 2}));

    refs.saveReference(53, {5, 5}, ctx, rec);
    refs.saveReference(52, {6, 6}, ctx, rec);
    EXPECT_EQ(refs.concWhite, (QVector<double>{5, 5}));
    EXPECT_EQ(refs.concDark, (QVector<double>{6, 6}));
    EXPECT_EQ(refs.concWhiteDark, (QVector<double>{6, 6}));
    refs.saveReference(62, {7}, ctx, rec);
    EXPECT_TRUE(refs.radiaDark.isEmpty());
}

TEST(ReferenceSlots, IntegrationTimesByDeviceCount)
{
    const struct { int devices; int parallel; QVector<double> times; int refreshes; } cases[] = {
        {2, 1, {1000, 2000}, 1}, {3, 0, {1000, 2000, 3000}, 1}, {2, 3, {2000}, 0},
        {1, 1, {2000}, 0},       {0, 3, {2000}, 0},             {0, 1, {}, 0}};
    for (const auto &c : cases) {
        Recorder rec;
        ReferenceSlots refs;
        refs.referenceIntegrationTimes = {42};
        refs.saveReference(22, {1}, contextFor(TestSupport::makeTempDir("wb"), rec, c.devices, c.parallel), rec);
        EXPECT_EQ(refs.referenceIntegrationTimes, c.times) << c.devices << " " << c.parallel;
        EXPECT_EQ(rec.rangeRefreshes, c.refreshes);
    }
}

TEST(ReferenceSlots, WhiteboardFileBytesAsPythonReadsThem)
{
    const QString folder = TestSupport::makeTempDir("wb");
    Recorder rec;
    ReferenceSlots refs;
    refs.whiteboardSaveEnabled = true;
    refs.saveReference(23, {0.5, -1.25, 65535}, contextFor(folder, rec), rec);
    bool ok = false;
    const QString out = TestSupport::runPython(
        "import struct, sys\n"
        "b = open(sys.argv[1], 'rb').read()\n"
        "n = struct.unpack_from('<i', b)[0]\n"
        "v = struct.unpack_from('<%dd' % n, b, 4)\n"
        "print(len(b), n, ' '.join(repr(x) for x in v))\n",
        {QDir(folder).filePath("reflex-whiteboard.vt")}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out.trimmed(), QString("28 3 0.5 -1.25 65535.0"));
}

TEST(ReferenceSlots, AFileThatCannotBeWrittenIsReportedAndItsKeyLeftAlone)
{
    const QString base = TestSupport::makeTempDir("wb");
    // The folder is a file: nothing can be written below it.
    const QString folder = QDir(base).filePath("blocked");
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Recorder rec;
    ReferenceSlots refs;
    refs.whiteboardSaveEnabled = true;
    const ReferenceSaveResult r = refs.saveReference(12, {1, 2}, contextFor(folder, rec), rec);
    EXPECT_TRUE(r.stored);
    EXPECT_EQ(r.failedFile, QDir(folder).filePath("transDark-whiteboard.vt"));
    EXPECT_TRUE(r.writtenFile.isEmpty());
    EXPECT_TRUE(rec.keys.isEmpty());
    EXPECT_EQ(refs.transDark, (QVector<double>{1, 2}));
}

TEST(ReferenceSlots, LoadingOnlyWithIndependentSpectrometers)
{
    const QString deviceDir = TestSupport::makeTempDir("device");
    const QString folder = QDir(deviceDir).filePath("adjustfiles");
    Recorder rec;
    ReferenceSlots writer;
    writer.whiteboardSaveEnabled = true;
    const auto ctx = contextFor(folder, rec);
    writer.saveReference(12, {1, 2}, ctx, rec);
    writer.saveReference(13, {3, 4}, ctx, rec);
    writer.saveReference(22, {5, 6}, ctx, rec);

    ReferenceSlots other;
    other.radiaDark = {9};
    other.radiaWhite = {8};
    other.transWhiteDark = {7};
    EXPECT_EQ(other.loadWhiteboardFiles(deviceDir, 1), 0);
    EXPECT_EQ(other.transWhiteDark, QVector<double>{7});

    ReferenceSlots reader;
    reader.radiaDark = {9};
    reader.radiaWhite = {8};
    reader.reflexWhite = {4};
    EXPECT_EQ(reader.loadWhiteboardFiles(deviceDir, 3), 3);
    EXPECT_EQ(reader.transDark, (QVector<double>{1, 2}));
    EXPECT_EQ(reader.transWhite, (QVector<double>{3, 4}));
    EXPECT_EQ(reader.transWhiteDark, (QVector<double>{1, 2}));
    EXPECT_EQ(reader.reflexDark, (QVector<double>{5, 6}));
    // Missing files keep their slots; the white-dark slots copy the dark ones.
    EXPECT_EQ(reader.reflexWhite, QVector<double>{4});
    EXPECT_EQ(reader.reflexWhiteDark, (QVector<double>{5, 6}));
    EXPECT_EQ(reader.radiaDark, QVector<double>{9});
    EXPECT_EQ(reader.radiaWhite, QVector<double>{8});
    EXPECT_EQ(reader.radiaWhiteDark, QVector<double>{9});
}

TEST(ReferenceSlots, WhiteboardSavingNeedsIndependentSpectrometers)
{
    ReferenceSlots refs;
    refs.setWhiteboardSave(true, 1);
    EXPECT_FALSE(refs.whiteboardSaveEnabled);
    refs.setWhiteboardSave(true, 3);
    EXPECT_TRUE(refs.whiteboardSaveEnabled);
    refs.setWhiteboardSave(false, 3);
    EXPECT_FALSE(refs.whiteboardSaveEnabled);
}

TEST(ReferenceSlots, WithTheDefaultHostTheSlotsStoreAndTheFileIsReportedNotWritten)
{
    ReferenceSaveHost none;
    ReferenceSlots refs;
    refs.whiteboardSaveEnabled = true;
    ReferenceSaveContext context;
    context.deviceCount = 1;
    context.currentDeviceKey = "B-2";
    const ReferenceSaveResult r = refs.saveReference(12, {1, 2}, context, none);
    EXPECT_TRUE(r.stored);
    EXPECT_EQ(refs.transDark, (QVector<double>{1, 2}));
    EXPECT_EQ(QFileInfo(r.failedFile).fileName(), QString("transDark-whiteboard.vt"));
    EXPECT_TRUE(r.writtenFile.isEmpty());
    EXPECT_TRUE(r.writtenKey.isEmpty());
    EXPECT_EQ(refs.referenceIntegrationTimes, QVector<double>{0});
}
