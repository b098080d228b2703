/*
 * Stores spectra under numeric sub-codes and checks which slots, files, host keys and times each
 * code changes, and which it leaves alone. A Recorder plays the host: contextFor gives it a
 * folder, saveReference calls back into it, and its map and counter show what arrived. The Slot
 * constants pair a running mode with a slot, so a test can also compare the slots that should stay
 * untouched. The loading tests write files with one ReferenceSlots and read them with another, so
 * nothing passes between the two except through the disk.
 */
#include "measurement/ReferenceSlots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace {
// Answers with fixed values and remembers what it is told. Keys and counter add up over its
// lifetime, so table tests make a new one for each case.
struct Recorder : ReferenceSaveHost
{
    QString whiteboardFolder() const override { return folder; }
    quint64 storedIntegrationUs(const QString &key) const override
    {
        // The times differ by key, so a result shows which devices were asked: {2000} is the
        // current device B-2 alone, {1000, 2000} the first two keys in order.
        return key == "A-1" ? 1000 : key == "B-2" ? 2000 : 3000;
    }
    // A repeated key overwrites its earlier value, so the map shows the last write and not how
    // many there were.
    void writeDeviceKey(const QString &key, quint64 v) override { keys[key] = v; }
    void refreshDeviceRanges() override { ++rangeRefreshes; }

    QString folder;
    QMap<QString, quint64> keys;
    int rangeRefreshes = 0;
};

// The values of the context; the recorder answers from the folder.
ReferenceSaveContext contextFor(const QString &folder, Recorder &rec, int devices = 1, int parallel = 3)
{
    // Set while the context is built, so even a call that builds its context in the argument list
    // finds the folder ready when saveReference runs.
    rec.folder = folder;
    ReferenceSaveContext c;
    // Differs from the 1000, 2000 and 3000 of the devices, so a stored value reveals whether it
    // came from the context or from a device.
    c.integrationTimeUs = 123456;
    c.deviceCount = devices;
    c.specParallelMode = parallel;
    // Three keys are listed whatever the device count, so the count alone decides how many are
    // used.
    c.deviceKeys = QStringList{"A-1", "B-2", "C-3"};
    // The second key, not the first: code that took the first device instead of the current one
    // would yield 1000, not 2000.
    c.currentDeviceKey = "B-2";
    return c;
}

// A reference slot as (running mode, slot).
struct Slot
{
    RUNNING_MODE mode;
    ReferenceSlot slot;
    // QList::contains needs this to look a slot up in a row of the table.
    bool operator==(const Slot &o) const { return mode == o.mode && slot == o.slot; }
};

// Returns a reference into refs, so tests also assign through it to fill a slot beforehand without
// going through a sub-code.
QVector<double> &spectrumAt(ReferenceSlots &refs, const Slot &s)
{
    return refs.references(s.mode).spectrum(s.slot);
}

const Slot TransDark{RUNNING_MODE_TRANSMISSION, REFERENCE_DARK}, TransWhite{RUNNING_MODE_TRANSMISSION, REFERENCE_WHITE},
    TransWhiteDark{RUNNING_MODE_TRANSMISSION, REFERENCE_WHITE_DARK};
const Slot ReflexDark{RUNNING_MODE_REFLECTION, REFERENCE_DARK}, ReflexWhite{RUNNING_MODE_REFLECTION, REFERENCE_WHITE},
    ReflexWhiteDark{RUNNING_MODE_REFLECTION, REFERENCE_WHITE_DARK};
const Slot RadiaDark{RUNNING_MODE_RADIOMETRY, REFERENCE_DARK}, RadiaWhite{RUNNING_MODE_RADIOMETRY, REFERENCE_WHITE},
    RadiaWhiteDark{RUNNING_MODE_RADIOMETRY, REFERENCE_WHITE_DARK};
const Slot AbsorbDark{RUNNING_MODE_ABSORBANCE, REFERENCE_DARK}, AbsorbWhite{RUNNING_MODE_ABSORBANCE, REFERENCE_WHITE},
    AbsorbWhiteDark{RUNNING_MODE_ABSORBANCE, REFERENCE_WHITE_DARK};
const Slot ConcDark{RUNNING_MODE_CONCENTRATION, REFERENCE_DARK}, ConcWhite{RUNNING_MODE_CONCENTRATION, REFERENCE_WHITE},
    ConcWhiteDark{RUNNING_MODE_CONCENTRATION, REFERENCE_WHITE_DARK};
const Slot GaugeDark{RUNNING_MODE_LASER_GAUGE, REFERENCE_DARK}, GaugeWhite{RUNNING_MODE_LASER_GAUGE, REFERENCE_WHITE},
    GaugeWhiteDark{RUNNING_MODE_LASER_GAUGE, REFERENCE_WHITE_DARK};

// What one sub-code must do when all slots start empty.
struct SaveCase
{
    int code;
    QList<Slot> replaced;  // slots that become the spectrum
    int baseMode;          // -1: nothing stored
    const char *file;      // written with white-board saving on
    // Host key that receives the context's integration time, only with white-board saving on; null
    // when the code writes none.
    const char *key;
    // Whether referenceIntegrationTimes is replaced, which does not depend on white-board saving.
    bool times;
};

// Six modes with three slots each. A slot left out here would escape the check that other slots
// stay empty.
const QList<Slot> AllSlots = {TransDark,  TransWhite,  TransWhiteDark, ReflexDark,  ReflexWhite, ReflexWhiteDark,
                               RadiaDark,  RadiaWhite,  RadiaWhiteDark, AbsorbDark,  AbsorbWhite, AbsorbWhiteDark,
                               ConcDark,   ConcWhite,   ConcWhiteDark,  GaugeDark,   GaugeWhite,  GaugeWhiteDark};

// The tens digit picks the mode and the units digit the slot: 2 is the dark, 3 the white, 4 the
// white's dark. The base mode ends in 1, so 23 gives 21. Storing a dark also fills the white's
// dark. Two places break the pattern: radiometry writes its key with the white (33) instead of the
// dark, and the gauge stores under 62 alone, so 63 and 64 store nothing.
const SaveCase SaveCases[] = {
    {12, {TransDark, TransWhiteDark}, 11, "transDark-whiteboard.vt", "trans_refence_inttime", true},
    {13, {TransWhite}, 11, "trans-whiteboard.vt", nullptr, false},
    {14, {TransWhiteDark}, 11, nullptr, nullptr, false},
    {22, {ReflexDark, ReflexWhiteDark}, 21, "reflexDark-whiteboard.vt", "reflex_refence_inttime", true},
    {23, {ReflexWhite}, 21, "reflex-whiteboard.vt", nullptr, false},
    {24, {ReflexWhiteDark}, 21, nullptr, nullptr, false},
    {32, {RadiaDark, RadiaWhiteDark}, 31, "radiaDark-whiteboard.vt", nullptr, false},
    {33, {RadiaWhite}, 31, "radia-whiteboard.vt", "radia_refence_inttime", false},
    {34, {RadiaWhiteDark}, 31, nullptr, nullptr, false},
    {42, {AbsorbDark, AbsorbWhiteDark}, 41, nullptr, nullptr, false},
    {43, {AbsorbWhite}, 41, nullptr, nullptr, false},
    {44, {AbsorbWhiteDark}, 41, nullptr, nullptr, false},
    // Empty concentration slots: the ones a code fills "when empty" are filled too.
    {52, {ConcDark, ConcWhiteDark, ConcWhite}, 51, nullptr, nullptr, false},
    {53, {ConcWhite, ConcDark, ConcWhiteDark}, 51, nullptr, nullptr, false},
    {54, {ConcWhiteDark, ConcWhite}, 51, nullptr, nullptr, false},
    {62, {GaugeDark, GaugeWhiteDark}, 61, nullptr, nullptr, false},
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
            // A marker value: rows without times must leave the 99 in place, the others must
            // replace it with B-2's 2000.
            refs.referenceIntegrationTimes = {99};
            const ReferenceSaveResult r = refs.saveReference(c.code, spectrum, contextFor(folder, rec), rec);
            const std::string name = std::to_string(c.code) + (whiteboard ? " with files" : "");
            EXPECT_EQ(r.stored, c.baseMode >= 0) << name;
            EXPECT_EQ(r.baseMode, c.baseMode) << name;
            for (Slot slot : AllSlots)
                EXPECT_EQ(spectrumAt(refs, slot), c.replaced.contains(slot) ? spectrum : QVector<double>()) << name;
            const bool writes = whiteboard && c.file;
            // A row without a file looks for the placeholder name "none"; the count below is what
            // catches a file written under an unexpected name.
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

// Several saves into the same slots, where the order of the codes decides the result.
TEST(ReferenceSlots, FollowUpCodesReplaceOnlyTheirSlot)
{
    Recorder rec;
    ReferenceSlots refs;
    const auto ctx = contextFor(TestSupport::makeTempDir("wb"), rec);
    refs.saveReference(12, {1, 1}, ctx, rec);
    // Code 12 filled both darks with {1, 1}; 14 then replaces the white's dark and must not reach
    // back to the sample dark.
    refs.saveReference(14, {2, 2}, ctx, rec);
    EXPECT_EQ(spectrumAt(refs, TransDark), (QVector<double>{1, 1}));
    EXPECT_EQ(spectrumAt(refs, TransWhiteDark), (QVector<double>{2, 2}));

    // On empty slots 53 fills all three with {5, 5}. The following 52 replaces both darks with {6,
    // 6}, but the white is no longer empty and keeps {5, 5}.
    refs.saveReference(53, {5, 5}, ctx, rec);
    refs.saveReference(52, {6, 6}, ctx, rec);
    EXPECT_EQ(spectrumAt(refs, ConcWhite), (QVector<double>{5, 5}));
    EXPECT_EQ(spectrumAt(refs, ConcDark), (QVector<double>{6, 6}));
    EXPECT_EQ(spectrumAt(refs, ConcWhiteDark), (QVector<double>{6, 6}));
    refs.saveReference(62, {7}, ctx, rec);
    EXPECT_TRUE(spectrumAt(refs, RadiaDark).isEmpty());
}

// In parallel mode 3 the current device's time is stored whatever the count. In the other modes
// shown, one device also gives the current device's time, while several give one time per key and
// refresh the ranges once.
TEST(ReferenceSlots, IntegrationTimesByDeviceCount)
{
    // Two devices in mode 1 give A-1's 1000 and B-2's 2000. No device in mode 1 gives an empty
    // list, so the earlier 42 is cleared rather than kept.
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

// Fixes the byte layout from outside: a little-endian 32-bit count, then the doubles without
// padding. Three values take 4 + 3 * 8 = 28 bytes.
TEST(ReferenceSlots, WhiteboardFileBytesAsPythonReadsThem)
{
    const QString folder = TestSupport::makeTempDir("wb");
    Recorder rec;
    ReferenceSlots refs;
    refs.whiteboardSaveEnabled = true;
    // Each value is exact in binary, so the text Python prints can be compared literally.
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

// The slots are stored even when the file fails, and the result carries the path that failed. The
// key stays unwritten, so the host never records a time for a file that is not there.
TEST(ReferenceSlots, AFileThatCannotBeWrittenIsReportedAndItsKeyLeftAlone)
{
    const QString base = TestSupport::makeTempDir("wb");
    // The folder is a file: nothing can be written below it.
    const QString folder = QDir(base).filePath("blocked");
    // Opening for writing creates the empty file. A path below a plain file cannot be created
    // whatever the user's rights, which a read-only folder would not guarantee.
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
    EXPECT_EQ(spectrumAt(refs, TransDark), (QVector<double>{1, 2}));
}

TEST(ReferenceSlots, LoadingOnlyWithIndependentSpectrometers)
{
    const QString deviceDir = TestSupport::makeTempDir("device");
    // Saving takes this folder itself, loading takes its parent and looks in "adjustfiles" below
    // it, so the name has to match.
    const QString folder = QDir(deviceDir).filePath("adjustfiles");
    Recorder rec;
    ReferenceSlots writer;
    writer.whiteboardSaveEnabled = true;
    const auto ctx = contextFor(folder, rec);
    // These write three of the six files: the transmission dark and white, and the reflection
    // dark.
    writer.saveReference(12, {1, 2}, ctx, rec);
    writer.saveReference(13, {3, 4}, ctx, rec);
    writer.saveReference(22, {5, 6}, ctx, rec);

    ReferenceSlots other;
    spectrumAt(other, RadiaDark) = {9};
    spectrumAt(other, RadiaWhite) = {8};
    spectrumAt(other, TransWhiteDark) = {7};
    // Outside mode 3 neither the files nor the copy from dark to white dark may touch a slot, so
    // the 7 stays.
    EXPECT_EQ(other.loadWhiteboardFiles(deviceDir, 1), 0);
    EXPECT_EQ(spectrumAt(other, TransWhiteDark), QVector<double>{7});

    ReferenceSlots reader;
    spectrumAt(reader, RadiaDark) = {9};
    spectrumAt(reader, RadiaWhite) = {8};
    spectrumAt(reader, ReflexWhite) = {4};
    // The result counts files read, not slots changed: three files here, yet six slots change
    // through the copies.
    EXPECT_EQ(reader.loadWhiteboardFiles(deviceDir, 3), 3);
    EXPECT_EQ(spectrumAt(reader, TransDark), (QVector<double>{1, 2}));
    EXPECT_EQ(spectrumAt(reader, TransWhite), (QVector<double>{3, 4}));
    EXPECT_EQ(spectrumAt(reader, TransWhiteDark), (QVector<double>{1, 2}));
    EXPECT_EQ(spectrumAt(reader, ReflexDark), (QVector<double>{5, 6}));
    // Missing files keep their slots; the white-dark slots copy the dark ones.
    EXPECT_EQ(spectrumAt(reader, ReflexWhite), QVector<double>{4});
    EXPECT_EQ(spectrumAt(reader, ReflexWhiteDark), (QVector<double>{5, 6}));
    EXPECT_EQ(spectrumAt(reader, RadiaDark), QVector<double>{9});
    EXPECT_EQ(spectrumAt(reader, RadiaWhite), QVector<double>{8});
    // No radiometry file exists, so this 9 comes from the dark already in memory: the copy runs
    // whether or not a file was loaded.
    EXPECT_EQ(spectrumAt(reader, RadiaWhiteDark), QVector<double>{9});
}

TEST(ReferenceSlots, WhiteboardSavingNeedsIndependentSpectrometers)
{
    ReferenceSlots refs;
    // Asking for saving is not enough: in mode 1 the request leaves the switch off.
    refs.setWhiteboardSave(true, 1);
    EXPECT_FALSE(refs.whiteboardSaveEnabled);
    refs.setWhiteboardSave(true, 3);
    EXPECT_TRUE(refs.whiteboardSaveEnabled);
    refs.setWhiteboardSave(false, 3);
    EXPECT_FALSE(refs.whiteboardSaveEnabled);
}

// The base host can be used as it stands when a caller only needs the slots. With saving on, the
// file then counts as failed.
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
    EXPECT_EQ(spectrumAt(refs, TransDark), (QVector<double>{1, 2}));
    EXPECT_EQ(QFileInfo(r.failedFile).fileName(), QString("transDark-whiteboard.vt"));
    EXPECT_TRUE(r.writtenFile.isEmpty());
    EXPECT_TRUE(r.writtenKey.isEmpty());
    // The base host answers 0 for a device's time. The list is still replaced, with one entry for
    // the one device.
    EXPECT_EQ(refs.referenceIntegrationTimes, QVector<double>{0});
}

TEST(ReferenceSlots, EveryReferenceSubCodeNamesItsModeAndSlot)
{
    // Written out rather than derived: the command codes as the panel's menus send them.
    const struct { int code; Slot slot; } expected[] = {
        {12, TransDark},  {13, TransWhite},  {14, TransWhiteDark}, {22, ReflexDark}, {23, ReflexWhite},
        {24, ReflexWhiteDark}, {32, RadiaDark}, {33, RadiaWhite}, {34, RadiaWhiteDark}, {42, AbsorbDark},
        {43, AbsorbWhite}, {44, AbsorbWhiteDark}, {52, ConcDark}, {53, ConcWhite}, {54, ConcWhiteDark},
        {62, GaugeDark}};
    // Gathers the valid codes so that the sweep below can demand a refusal for every other code
    // from -1 to 99.
    QSet<int> codes;
    for (const auto &e : expected) {
        ReferenceAddress a;
        ASSERT_TRUE(ReferenceSlots::addressOf(e.code, &a)) << e.code;
        EXPECT_EQ(a.mode, e.slot.mode) << e.code;
        EXPECT_EQ(a.slot, e.slot.slot) << e.code;
        codes.insert(e.code);
    }
    for (int code = -1; code < 100; ++code) {
        if (!codes.contains(code)) {
            // Only the return value matters for a refused code, so no address is passed.
            EXPECT_FALSE(ReferenceSlots::addressOf(code, nullptr)) << code;
        }
    }
}

TEST(ReferenceSlots, ASubCodeKeepsTheTimingOfItsOwnSlots)
{
    Recorder rec;
    ReferenceSlots refs;
    const auto ctx = contextFor(TestSupport::makeTempDir("wb"), rec);
    // The frame's values win over the context's, so 4000 is stored here and not 123456.
    refs.currentFrame.integrationUs = 4000;
    refs.currentFrame.averages = 2;
    refs.saveReference(22, {1}, ctx, rec);
    // A later frame with another time shows that each slot keeps its own copy: code 22 must still
    // answer 4000 afterwards.
    refs.currentFrame.integrationUs = 9000;
    refs.saveReference(43, {2}, ctx, rec);
    EXPECT_EQ(refs.timingOf(22).integrationUs, 4000u);
    // The sample dark is the white's dark too.
    EXPECT_EQ(refs.timingOf(24).integrationUs, 4000u);
    EXPECT_EQ(refs.references(RUNNING_MODE_REFLECTION).darkTiming.averages, 2);
    EXPECT_FALSE(refs.timingOf(23).known());
    EXPECT_EQ(refs.timingOf(43).integrationUs, 9000u);
    EXPECT_EQ(refs.references(RUNNING_MODE_ABSORBANCE).whiteTiming.integrationUs, 9000u);
    // Timing spreads from a dark to the white's dark but not from a white to its darks, so 42
    // stays unknown after 43.
    EXPECT_FALSE(refs.timingOf(42).known());
    EXPECT_FALSE(refs.timingOf(12).known());
    // The gauge's dark also fills its white dark, which has no code of its own to store it.
    refs.saveReference(62, {3}, ctx, rec);
    // 64 can be asked for its timing although saving under it stores nothing. The 9000 is still
    // the current frame's time.
    EXPECT_EQ(refs.timingOf(64).integrationUs, 9000u);
    EXPECT_FALSE(refs.timingOf(63).known());
}

TEST(ReferenceSlots, SavedWhiteboardFilesReadBackIntoTheSameSlots)
{
    const QString deviceDir = TestSupport::makeTempDir("device");
    Recorder rec;
    ReferenceSlots writer;
    writer.whiteboardSaveEnabled = true;
    const auto ctx = contextFor(QDir(deviceDir).filePath("adjustfiles"), rec);
    // Lengths and values differ from file to file, so swapped files or a wrong count would show.
    // Values such as 8e-5 compare exactly because the raw doubles are stored, not text.
    const QVector<double> transDark{1, 2, 3}, transWhite{40.5, 50.25, 60}, reflexDark{-1, 0},
        reflexWhite{7e5, 8e-5}, radiaDark{0.125}, radiaWhite{65535, 1, 2, 3};
    writer.saveReference(12, transDark, ctx, rec);
    writer.saveReference(13, transWhite, ctx, rec);
    writer.saveReference(22, reflexDark, ctx, rec);
    writer.saveReference(23, reflexWhite, ctx, rec);
    writer.saveReference(32, radiaDark, ctx, rec);
    writer.saveReference(33, radiaWhite, ctx, rec);

    ReferenceSlots reader;
    EXPECT_EQ(reader.loadWhiteboardFiles(deviceDir, 3), 6);
    EXPECT_EQ(spectrumAt(reader, TransDark), transDark);
    EXPECT_EQ(spectrumAt(reader, TransWhite), transWhite);
    EXPECT_EQ(spectrumAt(reader, TransWhiteDark), transDark);
    EXPECT_EQ(spectrumAt(reader, ReflexDark), reflexDark);
    EXPECT_EQ(spectrumAt(reader, ReflexWhite), reflexWhite);
    EXPECT_EQ(spectrumAt(reader, ReflexWhiteDark), reflexDark);
    EXPECT_EQ(spectrumAt(reader, RadiaDark), radiaDark);
    EXPECT_EQ(spectrumAt(reader, RadiaWhite), radiaWhite);
    EXPECT_EQ(spectrumAt(reader, RadiaWhiteDark), radiaDark);
    // Every slot the files do not hold stays empty, as in the writer only what was saved.
    for (const Slot &slot : {AbsorbDark, AbsorbWhite, AbsorbWhiteDark, ConcDark, ConcWhite, ConcWhiteDark, GaugeDark,
                             GaugeWhiteDark})
        EXPECT_TRUE(spectrumAt(reader, slot).isEmpty());
    // The writer's white darks were filled while saving and the reader's while loading; both ways
    // must end in the same slots.
    for (const Slot &slot : AllSlots)
        EXPECT_EQ(spectrumAt(reader, slot), spectrumAt(writer, slot));
}

TEST(ReferenceSlots, ModesWithoutReferencesReadEmpty)
{
    // Being const, it can only be read: asking for a mode without references must give empty
    // spectra without adding an entry.
    const ReferenceSlots refs;
    EXPECT_TRUE(refs.references(RUNNING_MODE_SPECTROMETER).dark.isEmpty());
    EXPECT_TRUE(refs.references(RUNNING_MODE_RAMAN).white.isEmpty());
    // Matches the six modes of AllSlots, which is written by hand and has to grow with this
    // number.
    EXPECT_EQ(ReferenceSlots::referenceModes().size(), 6);
}
