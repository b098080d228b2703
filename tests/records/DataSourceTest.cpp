/*
 * Drives a DataSource, a store of records with a set of arrays for each, through its public calls
 * and compares what it hands back with expected values rebuilt from small tag numbers. A store
 * made on a WorkbenchState takes the axis unit and display mode from it at the time of each read;
 * one made without falls back to fixed defaults. Live frames need two calls in order:
 * setLastAcquisition fills a buffer outside the list, then replaceFirstWithLastAcquisition or
 * commitLiveAcquisition puts that buffer into the list. The later tests listen to the store's
 * change signals and send frames after many kinds of edits, with record ids rather than positions
 * as the measure of what must stay.
 */
#include "records/DataSource.h"

#include "app/ConfigManager.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QColor>
#include <QMap>
#include <QStringList>

namespace {

// An array set whose members are distinguishable: member m of "tag" holds n values tag*100 + m + i/1000.
SpectrumArraySet makeArrays(int tag, int n)
{
    SpectrumArraySet arrays;
    for (int m = 0; m < SpectrumArraySet::memberCount; ++m) {
        // The largest n used in these tests is 1000, so i / 1000 stays at or below 0.999 and no
        // value of one member can equal a value of the next. With n = 0 every member is an empty
        // vector.
        QVector<double> values(n);
        for (int i = 0; i < n; ++i)
            values[i] = tag * 100 + m + i / 1000.0;
        // Members are reached through the table of member pointers, so m follows the order of that
        // table. With tag 1 the tests count on wavenumbers starting at 100, ramanShifts at 103,
        // rawSpectra at 105 and processedSpectra at 111; reordering the table breaks those checks.
        arrays.*SpectrumArraySet::members()[m] = values;
    }
    return arrays;
}

// The id is what the tests follow a record by, and the name tells which version of it is stored.
// No group or grid keys are set, so a test that needs them adds them itself.
SpectrumRecord makeRecord(const QUuid &id, const QString &name)
{
    SpectrumRecord record;
    record[RecordKey::Id] = id;
    record[RecordKey::Name] = name;
    record[RecordKey::PlotColor] = QColor(0, 0, 255);
    return record;
}

// The expected pixel axis for n points: 0, 1, ... n-1, and an empty vector for n = 0.
QVector<double> pixels(int n)
{
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = i;
    return v;
}

class DataSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Made anew before each test body, so it is in place before any store, workbench or
        // ConfigManager call of that test.
        settings = std::make_unique<SettingsSandbox>("records");
        root = settings->root();
    }
    // The test body's own stores and workbenches have already been destroyed when this runs, so
    // the sandbox outlives them.
    void TearDown() override { settings.reset(); }

    // Every view of the store agrees on its length and on which arrays belong to which record.
    void expectParallel(const DataSource &store) const
    {
        EXPECT_EQ(store.recordList().size(), store.count());
        // Kind 1 and unit 1 are passed outright, so the result does not depend on a workbench's
        // display mode or unit: kind 1 reads the raw spectra, and unit 1 with kind 1 the
        // wavelengths.
        EXPECT_EQ(store.getYDataList(1).size(), store.count());
        EXPECT_EQ(store.getXAxisList(1, 1).size(), store.count());
        for (int i = 0; i < store.count(); ++i) {
            EXPECT_EQ(store.recordList().at(i), store.recordAt(i));
            // One member stands for the whole set here; expectEntries is the check that compares
            // every member.
            EXPECT_EQ(store.arraysAt(i).rawSpectra, store.arraysOf(i).rawSpectra);
            EXPECT_EQ(store.getYDataList(1).at(i), store.arraysOf(i).rawSpectra);
            EXPECT_EQ(store.getXAxisList(1, 1).at(i), store.arraysOf(i).wavelengths);
        }
    }

    // The store holds exactly these records, each with the arrays makeArrays(tag, n) made for it.
    void expectEntries(const DataSource &store, const QList<QPair<QUuid, int>> &expected, int n) const
    {
        // The loop below indexes both sides by the expected length, so a wrong count has to stop
        // here. A failed ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(store.count(), expected.size());
        expectParallel(store);
        for (int i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "entry " << i);
            EXPECT_EQ(store.recordAt(i).value(RecordKey::Id).toUuid(), expected[i].first);
            // The lookup by id has to lead back to the same position, which catches a change that
            // shifts entries without the lookup following.
            EXPECT_EQ(store.indexOfId(expected[i].first), i);
            // The arrays are made again from the tag instead of being kept by the test, so arrays
            // that ended up with the wrong record show as a wrong hundred: 205 instead of 105, for
            // instance.
            const SpectrumArraySet want = makeArrays(expected[i].second, n);
            for (int m = 0; m < SpectrumArraySet::memberCount; ++m)
                EXPECT_EQ(store.arraysOf(i).*SpectrumArraySet::members()[m], want.*SpectrumArraySet::members()[m]);
        }
    }

    std::unique_ptr<SettingsSandbox> settings;
    QString root;
};

} // namespace

TEST_F(DataSourceTest, emptyStore)
{
    DataSource store;
    EXPECT_EQ(store.count(), 0);
    // -1 is the answer for an id the store does not hold; other tests rely on it by comparing with
    // 0.
    EXPECT_EQ(store.indexOfId(QUuid::createUuid()), -1);
    // These are the four known units. With no records, a known unit also gives an empty list.
    for (int type : {0, 1, 2, 3}) {
        EXPECT_TRUE(store.getXAxisList(1, type).isEmpty());
        EXPECT_TRUE(store.getXAxisList(3, type).isEmpty());
    }
    EXPECT_TRUE(store.getYDataList(1).isEmpty());
    // Outside the store: empty arrays, an empty record.
    EXPECT_TRUE(store.recordAt(0).isEmpty());
    EXPECT_TRUE(store.arraysOf(-1).rawSpectra.isEmpty());
    EXPECT_TRUE(store.xAxisAt(0, 1, 1).isEmpty());
    EXPECT_TRUE(store.yDataAt(0, 1).isEmpty());
    EXPECT_TRUE(store.getYDataList().isEmpty());
    // Removing from an empty store must leave it usable, which the count and the parallel check
    // below confirm.
    store.removeAt(0);
    EXPECT_EQ(store.count(), 0);
    expectParallel(store);
}

TEST_F(DataSourceTest, appendKeepsArrayOrderAndRecordLast)
{
    DataSource store;
    const QUuid id = QUuid::createUuid();
    const SpectrumArraySet a = makeArrays(1, 5);
    // All twelve arrays have the same type, so two swapped arguments would still compile. The
    // distinct value ranges of makeArrays are what reveals a swap.
    store.append(a.wavenumbers, a.processedWavenumbers, a.wavelengths, a.ramanShifts, a.darkSpectra, a.rawSpectra,
                 a.darkSubtractedSpectra, a.processedWavelengths, a.processedRamanShifts, a.resampledDarkSpectra,
                 a.resampledSpectra, a.processedSpectra, makeRecord(id, "one"));
    ASSERT_EQ(store.count(), 1);
    expectParallel(store);
    // Each first value is 100 plus the member's number, so 100, 103, 105 and 111 pin four of the
    // twelve positions, the first and the last among them.
    EXPECT_EQ(store.arraysOf(0).wavenumbers[0], 100.0);
    EXPECT_EQ(store.arraysOf(0).ramanShifts[0], 103.0);
    EXPECT_EQ(store.arraysOf(0).rawSpectra[0], 105.0);
    EXPECT_EQ(store.arraysOf(0).processedSpectra[0], 111.0);
    EXPECT_EQ(store.indexOfId(id), 0);
    EXPECT_EQ(store.recordAt(0).value(RecordKey::Name).toString(), "one");
}

TEST_F(DataSourceTest, xAxisFollowsTheWorkbenchUnitAndKind)
{
    WorkbenchState workbench;
    // Mode 2 decides what kind -1 means in the table below: the dark-subtracted data, which goes
    // with the unprocessed axes.
    workbench.setDisplayMode(2);
    DataSource store(workbench);
    store.append(makeArrays(1, 4), makeRecord(QUuid::createUuid(), "a"));
    store.append(makeArrays(2, 0), makeRecord(QUuid::createUuid(), "live before any acquisition"));
    // Only processedWavelengths is cut to 3 points while the other members keep 6, so the length
    // of a pixel axis shows where it was taken from: kind 3 gives 3 points, kinds 1 and 2 give 6.
    SpectrumArraySet mixed = makeArrays(3, 6);
    mixed.processedWavelengths = QVector<double>(3, 512.0);
    store.append(mixed, makeRecord(QUuid::createUuid(), "b"));

    struct Case {
        int type, kind;
        QList<QVector<double>> expected;
    };
    // Kinds 1 and 2 read the unprocessed axes, kinds 3, 4 and 5 the processed ones. A known unit
    // gives one entry per record, even an empty one for the record without data; the unknown units
    // 4 and -7 give a list with no entries at all.
    const std::vector<Case> cases = {
        // Pixel axis: 0 .. n-1 even though the arrays hold wavelengths; empty arrays stay empty.
        {0, 1, {pixels(4), pixels(0), pixels(6)}},
        {0, 2, {pixels(4), pixels(0), pixels(6)}},
        {0, 3, {pixels(4), pixels(0), pixels(3)}},
        {0, -1, {pixels(4), pixels(0), pixels(6)}},
        {1, 1, {makeArrays(1, 4).wavelengths, {}, mixed.wavelengths}},
        {1, 4, {makeArrays(1, 4).processedWavelengths, {}, mixed.processedWavelengths}},
        {2, 2, {makeArrays(1, 4).ramanShifts, {}, mixed.ramanShifts}},
        {2, 3, {makeArrays(1, 4).processedRamanShifts, {}, mixed.processedRamanShifts}},
        {3, 1, {makeArrays(1, 4).wavenumbers, {}, mixed.wavenumbers}},
        {3, 5, {makeArrays(1, 4).processedWavenumbers, {}, mixed.processedWavenumbers}},
        {3, -1, {makeArrays(1, 4).wavenumbers, {}, mixed.wavenumbers}},
        {4, 1, {}},
        {-7, 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "xaxis_type " << c.type << " kind " << c.kind);
        // The unit as an argument, and as the workbench's unit that -1 stands for.
        EXPECT_EQ(store.getXAxisList(c.kind, c.type), c.expected);
        // The unit changes after the store was built and filled, so each case also checks that the
        // store asks the workbench again at every read and keeps no unit of its own.
        workbench.setXAxisType(c.type);
        EXPECT_EQ(store.xAxisType(), c.type);
        EXPECT_EQ(store.getXAxisList(c.kind), c.expected);
        // Being known is a matter of the unit, not of the data: the second record has empty axes,
        // yet units 0 to 3 count as known.
        EXPECT_EQ(store.xAxisKnown(), !c.expected.isEmpty());
        // value(i) gives an empty vector when the expected list has no entry i, so the same check
        // covers unknown units, where each record must get an empty axis.
        for (int i = 0; i < store.count(); ++i)
            EXPECT_EQ(store.xAxisAt(i, c.kind), c.expected.value(i)) << "record " << i;
    }
}

TEST_F(DataSourceTest, xAxisUnitIsNotReadFromTheSettingsOnEachCall)
{
    // Set before the store exists, so a store that read the setting, even once when it is built,
    // would hand out 0, 1, 2 below instead of the wavelengths.
    ConfigManager::getInstance()->setXAxisType(XAXIS_PIXEL);
    DataSource alone;
    alone.append(makeArrays(1, 3), makeRecord(QUuid::createUuid(), "a"));
    // Without a workbench the axis is in nanometres, whatever the setting says.
    EXPECT_EQ(alone.xAxisType(), XAXIS_WAVELENGTH);
    EXPECT_EQ(alone.xAxisAt(0, 1), makeArrays(1, 3).wavelengths);

    WorkbenchState workbench;
    DataSource store(workbench);
    store.append(makeArrays(1, 3), makeRecord(QUuid::createUuid(), "a"));
    // From here the workbench and the setting differ: Raman shift in the workbench, pixels in the
    // setting. The store has to follow the workbench.
    workbench.setXAxisType(XAXIS_RAMAN_SHIFT);
    EXPECT_EQ(store.xAxisAt(0, 1), makeArrays(1, 3).ramanShifts);
    // A setting changed behind the workbench's back is not seen ...
    ConfigManager::getInstance()->setXAxisType(XAXIS_WAVENUMBER);
    EXPECT_EQ(store.xAxisAt(0, 1), makeArrays(1, 3).ramanShifts);
    // ... until the workbench mirrors the setting, as the window has it do from the start.
    ConfigManager::getInstance()->keepXAxisType(workbench);
    // keepXAxisType brings the current setting over at once: the workbench still stood at Raman
    // shift just before the call.
    EXPECT_EQ(store.xAxisAt(0, 1), makeArrays(1, 3).wavenumbers);
    // The link lasts beyond that first transfer: this later change reaches the workbench, and
    // through it the store, with no further call.
    ConfigManager::getInstance()->setXAxisType(XAXIS_PIXEL);
    EXPECT_EQ(workbench.xAxisType(), XAXIS_PIXEL);
    EXPECT_EQ(store.xAxisAt(0, 1), pixels(3));
}

TEST_F(DataSourceTest, readersShareTheStoredArrays)
{
    WorkbenchState workbench;
    DataSource store(workbench);
    store.append(makeArrays(1, 5), makeRecord(QUuid::createUuid(), "a"));
    store.append(makeArrays(2, 5), makeRecord(QUuid::createUuid(), "b"));
    // The intensities are the entry's own vectors; an axis is handed out shared, not copied.
    EXPECT_EQ(&store.yDataAt(1, 1), &store.arraysOf(1).rawSpectra);
    // Comparing addresses proves that a reference to the stored vector comes back; comparing
    // values would also pass for a copy.
    EXPECT_EQ(&store.yDataAt(1, 2), &store.arraysOf(1).darkSubtractedSpectra);
    EXPECT_EQ(&store.yDataAt(1, 3), &store.arraysOf(1).processedSpectra);
    // QVector shares its data between copies until one of them is written to. isSharedWith tells
    // such a cheap copy from a rebuilt vector with equal values.
    EXPECT_TRUE(store.xAxisAt(1, 1, XAXIS_WAVELENGTH).isSharedWith(store.arraysOf(1).wavelengths));
    EXPECT_TRUE(store.xAxisAt(0, 3, XAXIS_RAMAN_SHIFT).isSharedWith(store.arraysOf(0).processedRamanShifts));
    EXPECT_TRUE(store.getYDataList(2).at(0).isSharedWith(store.arraysOf(0).darkSubtractedSpectra));
    // A pixel axis of one length is made once and shared by later calls.
    const QVector<double> first = store.xAxisAt(0, 1, XAXIS_PIXEL);
    EXPECT_EQ(first, pixels(5));
    // Both records have 5 points, so the axis first made for record 0 also serves record 1. The
    // sharing depends on the length, not on the record.
    EXPECT_TRUE(store.xAxisAt(1, 1, XAXIS_PIXEL).isSharedWith(first));
    // Another length makes another axis; the one handed out before keeps its values.
    SpectrumArraySet shorter = makeArrays(3, 2);
    store.append(shorter, makeRecord(QUuid::createUuid(), "c"));
    EXPECT_EQ(store.xAxisAt(2, 1, XAXIS_PIXEL), pixels(2));
    // The reader's vector holds its own share of the data, so whatever the store does to make the
    // 2-point axis must not write into the 5-point one.
    EXPECT_EQ(first, pixels(5));
    // Two calls giving one address show that the record, and on the next line the buffer, come
    // back by reference and not as temporaries.
    EXPECT_EQ(&store.recordAt(1), &store.recordAt(1));
    EXPECT_EQ(&store.lastAcquisitionArrays(), &store.lastAcquisitionArrays());
}

TEST_F(DataSourceTest, yDataListFollowsKindAndDisplayMode)
{
    WorkbenchState workbench;
    DataSource store(workbench);
    store.append(makeArrays(1, 3), makeRecord(QUuid::createUuid(), "a"));
    store.append(makeArrays(2, 3), makeRecord(QUuid::createUuid(), "b"));
    const SpectrumArraySet a = makeArrays(1, 3);
    const SpectrumArraySet b = makeArrays(2, 3);
    struct Case {
        int mode, kind;
        // A pointer to member lets one case name the array expected from both records.
        QVector<double> SpectrumArraySet::*expected;
    };
    // Kinds 1, 2, 3 and 5 give the same array in whichever mode they are tried: 1 raw, 2
    // dark-subtracted, 3 and 5 processed. Only kind -1 follows the mode, where 1 means raw, 2
    // dark-subtracted and 3 processed.
    const std::vector<Case> cases = {
        {1, 2, &SpectrumArraySet::darkSubtractedSpectra}, {3, 2, &SpectrumArraySet::darkSubtractedSpectra},
        {1, 5, &SpectrumArraySet::processedSpectra},      {2, 5, &SpectrumArraySet::processedSpectra},
        {2, 1, &SpectrumArraySet::rawSpectra},            {1, -1, &SpectrumArraySet::rawSpectra},
        {2, -1, &SpectrumArraySet::darkSubtractedSpectra}, {3, -1, &SpectrumArraySet::processedSpectra},
        {1, 3, &SpectrumArraySet::processedSpectra}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
        // The mode is changed after the records went in, so the choice has to be made at each read
        // and not when a record is appended.
        workbench.setDisplayMode(c.mode);
        EXPECT_EQ(store.getYDataList(c.kind), (QList<QVector<double>>{a.*c.expected, b.*c.expected}));
        EXPECT_EQ(store.yDataAt(1, c.kind), b.*c.expected);
    }
}

TEST_F(DataSourceTest, withoutAWorkbenchKindMinusOneReadsProcessedData)
{
    DataSource alone;
    alone.append(makeArrays(1, 3), makeRecord(QUuid::createUuid(), "a"));
    // With no argument the kind is -1, and with no workbench to give a mode it falls back to the
    // processed data.
    EXPECT_EQ(alone.yDataAt(0), makeArrays(1, 3).processedSpectra);

    // Kept on the heap so that it can be destroyed while the store built on it is still in use.
    auto workbench = std::make_unique<WorkbenchState>();
    workbench->setDisplayMode(1);
    DataSource store(*workbench);
    store.append(makeArrays(1, 3), makeRecord(QUuid::createUuid(), "a"));
    workbench->setXAxisType(XAXIS_RAMAN_SHIFT);
    // Mode 1 makes kind -1 mean raw data, so the matching axis on the next line is the unprocessed
    // Raman shift.
    EXPECT_EQ(store.getYDataList(), QList<QVector<double>>{makeArrays(1, 3).rawSpectra});
    EXPECT_EQ(store.xAxisAt(0), makeArrays(1, 3).ramanShifts);
    // The store outlives the window's workbench: processed data in nanometres.
    workbench.reset();
    // Neither the raw mode nor the Raman unit set earlier survives the workbench: the store
    // returns to its own defaults for both, and must not reach into the destroyed object to find
    // that out.
    EXPECT_EQ(store.getYDataList(), QList<QVector<double>>{makeArrays(1, 3).processedSpectra});
    EXPECT_EQ(store.xAxisAt(0), makeArrays(1, 3).processedWavelengths);
}

TEST_F(DataSourceTest, removeAtIsBoundedByTheStore)
{
    DataSource store;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    store.append(makeArrays(1, 2), makeRecord(a, "a"));
    store.append(makeArrays(2, 2), makeRecord(b, "b"));
    store.append(makeArrays(3, 2), makeRecord(c, "c"));
    // The cases run one after another on the same store. The three indexes that must do nothing
    // come first, so the count is still 3 when index 1 takes out b.
    struct Case {
        int index;
        int countAfter;
    };
    // At the length of the store and beyond, and below 0: nothing happens.
    for (const Case &k : std::vector<Case>{{3, 3}, {4, 3}, {-1, 3}, {1, 2}}) {
        store.removeAt(k.index);
        EXPECT_EQ(store.count(), k.countAfter) << "index " << k.index;
    }
    expectEntries(store, {{a, 1}, {c, 3}}, 2);
    // c has moved from position 2 to 1 and brought its arrays along: 3 * 100 + 5 = 305.
    EXPECT_EQ(store.arraysOf(1).rawSpectra[0], 305.0);
}

TEST_F(DataSourceTest, entriesStayWholeThroughEveryChange)
{
    DataSource store;
    QList<QUuid> ids;
    for (int k = 0; k < 5; ++k)
        ids << QUuid::createUuid();
    // ids[k] gets the arrays of tag k + 1. ids[4] is held back for the replacement further down.
    for (int k = 0; k < 4; ++k)
        store.append(makeArrays(k + 1, 3), makeRecord(ids[k], QString("r%1").arg(k)));
    expectEntries(store, {{ids[0], 1}, {ids[1], 2}, {ids[2], 3}, {ids[3], 4}}, 3);

    // The second index is the position the entry has once the move is done: moving 0 to 2 turns 0
    // 1 2 3 into 1 2 0 3, with record and arrays going together.
    store.move(0, 2);
    expectEntries(store, {{ids[1], 2}, {ids[2], 3}, {ids[0], 1}, {ids[3], 4}}, 3);
    store.move(3, 0);
    expectEntries(store, {{ids[3], 4}, {ids[1], 2}, {ids[2], 3}, {ids[0], 1}}, 3);
    // The store has 4 entries, so 4 is the first index past the end. A move with either index
    // outside, or with both equal, leaves the order as it was.
    for (const auto &outside : std::vector<std::pair<int, int>>{{-1, 0}, {0, 4}, {4, 0}, {1, 1}})
        store.move(outside.first, outside.second);
    expectEntries(store, {{ids[3], 4}, {ids[1], 2}, {ids[2], 3}, {ids[0], 1}}, 3);

    // A replacement changes the id along with the arrays: ids[1] leaves the store here, which the
    // live frame further down depends on.
    store.replaceAt(1, makeArrays(9, 3), makeRecord(ids[4], "new"));
    expectEntries(store, {{ids[3], 4}, {ids[4], 9}, {ids[2], 3}, {ids[0], 1}}, 3);
    store.replaceAt(4, makeArrays(8, 3), makeRecord(QUuid::createUuid(), "outside"));
    expectEntries(store, {{ids[3], 4}, {ids[4], 9}, {ids[2], 3}, {ids[0], 1}}, 3);

    // Only the arrays are exchanged; the record at this position keeps its id and its name.
    store.setArraysAt(2, makeArrays(7, 3));
    expectEntries(store, {{ids[3], 4}, {ids[4], 9}, {ids[2], 7}, {ids[0], 1}}, 3);
    EXPECT_EQ(store.recordAt(2).value(RecordKey::Name).toString(), "r2");
    // This is a copy, so the new name reaches the store only through setRecordAt, which in turn
    // leaves the arrays alone.
    SpectrumRecord renamed = store.recordAt(0);
    renamed[RecordKey::Name] = "renamed";
    store.setRecordAt(0, renamed);
    expectEntries(store, {{ids[3], 4}, {ids[4], 9}, {ids[2], 7}, {ids[0], 1}}, 3);
    EXPECT_EQ(store.recordAt(0).value(RecordKey::Name).toString(), "renamed");
    // Both setters ignore an index outside the store, one tried below it and the other just past
    // its end.
    store.setArraysAt(-1, makeArrays(6, 3));
    store.setRecordAt(4, renamed);
    expectEntries(store, {{ids[3], 4}, {ids[4], 9}, {ids[2], 7}, {ids[0], 1}}, 3);

    store.removeAt(0);
    expectEntries(store, {{ids[4], 9}, {ids[2], 7}, {ids[0], 1}}, 3);
    // A live frame whose id the store does not hold takes no other record's place.
    store.setLastAcquisition(makeArrays(5, 3), makeRecord(ids[1], "live"));
    // The place is found by id, not by position. ids[1] is no longer in the store, so the frame is
    // added as a fourth entry and record 0 stays untouched.
    store.replaceFirstWithLastAcquisition();
    expectEntries(store, {{ids[4], 9}, {ids[2], 7}, {ids[0], 1}, {ids[1], 5}}, 3);
    store.clear();
    expectEntries(store, {}, 3);
    // An id that was in the store before the clear can be used again, and nothing of its old entry
    // shows.
    store.append(makeArrays(2, 3), makeRecord(ids[2], "again"));
    expectEntries(store, {{ids[2], 2}}, 3);
}

TEST_F(DataSourceTest, groupMembers)
{
    DataSource store;
    const QUuid group = QUuid::createUuid();
    const QUuid otherGroup = QUuid::createUuid();
    struct Point {
        QUuid id;
        // A QVariant, so that a point can go without a group by leaving this invalid.
        QVariant groupId;
        QString row, column;
        int x, y;
    };
    const std::vector<Point> points = {
        {group, group, "0", "0", 0, 0},              // carries the group's own id: never a member
        {QUuid::createUuid(), group, "3", "4", 3, 4},
        {QUuid::createUuid(), group, "03", "4", 3, 4},
        {QUuid::createUuid(), otherGroup, "3", "4", 3, 4},
        {QUuid::createUuid(), group, "1", "2", 1, 2},
        {QUuid::createUuid(), QVariant(), "3", "4", 9, 9}, // no "groupid" at all
    };
    for (size_t i = 0; i < points.size(); ++i) {
        SpectrumRecord record = makeRecord(points[i].id, "DATA");
        // For a point without a group the key is left out of the record altogether, not stored
        // with an invalid value.
        if (points[i].groupId.isValid())
            record[RecordKey::GroupId] = points[i].groupId;
        // Each point carries its place twice: as text in Row and Column, and as numbers in IndexX
        // and IndexY. Points 1 and 2 differ as text, "3" and "03", but share the numbers 3 and 4,
        // which separates the two ways of looking them up.
        record[RecordKey::Row] = points[i].row;
        record[RecordKey::Column] = points[i].column;
        record[RecordKey::IndexX] = points[i].x;
        record[RecordKey::IndexY] = points[i].y;
        // The tag is the point's index, so the first raw value names the point: point 2 gives 205.
        store.append(makeArrays(static_cast<int>(i), 2), record);
    }
    struct Case {
        QUuid group;
        QString row, column;
        QList<QUuid> expected;
    };
    // An empty row asks for the whole group, and the column then plays no part. Otherwise row and
    // column must both match as text, so "3" does not find "03". The ids come in store order, and
    // an unknown group gives an empty list.
    const std::vector<Case> cases = {
        {group, "", "", {points[1].id, points[2].id, points[4].id}},
        {group, "", "ignored", {points[1].id, points[2].id, points[4].id}},
        {group, "3", "4", {points[1].id}},
        {group, "03", "4", {points[2].id}},
        {group, "3", "5", {}},
        {otherGroup, "", "", {points[3].id}},
        {QUuid::createUuid(), "", "", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(store.getGroupMemberIds(c.group, c.row, c.column), c.expected) << c.row.toStdString();

    QList<SpectrumArraySet> arrays;
    store.collectGroupArrays(group, &arrays);
    ASSERT_EQ(arrays.size(), 4); // the lookup by group alone also takes the record with the group's id
    // Points 0, 1, 2 and 4 are collected, in store order, so entry 1 is point 1.
    EXPECT_EQ(arrays[1].rawSpectra[0], 105.0);
    // Emptied first, so the size checked next counts the second lookup alone.
    arrays.clear();
    store.collectGroupPointArrays(group, 3, 4, &arrays);
    // This lookup compares the numeric indexes, so "3" and "03" both count as row 3. The point of
    // the other group at the same place is left out.
    ASSERT_EQ(arrays.size(), 2);
    EXPECT_EQ(arrays[0].rawSpectra[0], 105.0);
    EXPECT_EQ(arrays[1].rawSpectra[0], 205.0);
}

TEST_F(DataSourceTest, setRecordsOnlyTakesAnEditOfTheSameLength)
{
    DataSource store;
    store.append(makeArrays(1, 1), makeRecord(QUuid::createUuid(), "a"));
    store.append(makeArrays(2, 1), makeRecord(QUuid::createUuid(), "b"));
    QList<SpectrumRecord> shorter = store.recordList();
    // The list is one record short, as an edit would be that was begun before the store changed;
    // its entries can no longer be matched to the store by position.
    shorter.removeLast();
    shorter[0][RecordKey::Name] = "renamed";
    store.setRecords(shorter);
    // The edit is refused as a whole: the first record, which does have a counterpart in the
    // store, keeps its name too.
    EXPECT_EQ(store.recordAt(0).value(RecordKey::Name).toString(), "a");
    EXPECT_EQ(store.count(), 2);

    QList<SpectrumRecord> edited = store.recordList();
    edited[1][RecordKey::Name] = "renamed";
    store.setRecords(edited);
    EXPECT_EQ(store.recordAt(1).value(RecordKey::Name).toString(), "renamed");
    expectParallel(store);
}

TEST_F(DataSourceTest, twoAcquisitionsLeaveOneLiveRecord)
{
    DataSource store;
    const QUuid liveId = QUuid::createUuid();
    // Start-up: an empty live record committed by appending.
    store.setLastAcquisition(SpectrumArraySet(), makeRecord(liveId, "live"));
    store.append(store.lastAcquisitionArrays(), store.lastAcquisitionRecord());
    store.append(makeArrays(9, 3), makeRecord(QUuid::createUuid(), "import"));

    // Both rounds use liveId again, so each frame has to find the record already in the store.
    for (int acquisition : {1, 2}) {
        const SpectrumArraySet a = makeArrays(acquisition, 4);
        store.setLastAcquisition(a.wavenumbers, a.processedWavenumbers, a.wavelengths, a.ramanShifts, a.darkSpectra,
                                 a.rawSpectra, a.darkSubtractedSpectra, a.processedWavelengths, a.processedRamanShifts,
                                 a.resampledDarkSpectra, a.resampledSpectra, a.processedSpectra,
                                 makeRecord(liveId, QString("acquisition %1").arg(acquisition)));
        store.replaceFirstWithLastAcquisition();
    }
    // Two records, the live one and the import, and not four: neither frame was appended or took
    // the import's place.
    ASSERT_EQ(store.count(), 2);
    expectParallel(store);
    EXPECT_EQ(store.indexOfId(liveId), 0);
    EXPECT_EQ(store.recordAt(0).value(RecordKey::Name).toString(), "acquisition 2");
    for (int m = 0; m < SpectrumArraySet::memberCount; ++m)
        EXPECT_EQ(store.arraysAt(0).*SpectrumArraySet::members()[m], makeArrays(2, 4).*SpectrumArraySet::members()[m]);
    EXPECT_EQ(store.recordAt(1).value(RecordKey::Name).toString(), "import");
}

TEST_F(DataSourceTest, lastAcquisitionIsADeepCopyThatKeepsCapacity)
{
    DataSource store;
    const SpectrumArraySet big = makeArrays(1, 1000);
    store.setLastAcquisition(big, makeRecord(QUuid::createUuid(), "a"));
    // The buffer has its own memory, so a caller may write over its arrays after handing them in
    // without changing the buffer.
    EXPECT_FALSE(store.lastAcquisitionArrays().rawSpectra.isSharedWith(big.rawSpectra));
    store.append(store.lastAcquisitionArrays(), store.lastAcquisitionRecord());
    // The buffer is committed a second time under the same id, so record 0 holds the first frame
    // before the buffer is filled again below.
    store.replaceFirstWithLastAcquisition();

    const SpectrumArraySet small = makeArrays(2, 10);
    store.setLastAcquisition(small, makeRecord(QUuid::createUuid(), "b"));
    EXPECT_FALSE(store.lastAcquisitionArrays().rawSpectra.isSharedWith(small.rawSpectra));
    // The stored record 0 still holds the first acquisition.
    EXPECT_EQ(store.arraysOf(0).rawSpectra, big.rawSpectra);
    EXPECT_EQ(store.lastAcquisitionArrays().rawSpectra, small.rawSpectra);

    const SpectrumArraySet smaller = makeArrays(3, 5);
    store.setLastAcquisition(smaller, makeRecord(QUuid::createUuid(), "c"));
    // The buffer held 10 values before and 5 now. Its capacity has not shrunk, so frames that vary
    // in length do not each cost a new allocation.
    EXPECT_GE(store.lastAcquisitionArrays().rawSpectra.capacity(), 10);
    EXPECT_EQ(store.lastAcquisitionArrays().processedSpectra, smaller.processedSpectra);
}

// A frame's clipped pixels and quantity belong to that frame: the next frame handed over starts
// without them, through either form of the hand-over.
TEST_F(DataSourceTest, aFramesFactsGoWithTheNextFrame)
{
    DataSource store;
    EXPECT_TRUE(store.lastClippedPixels().isEmpty());
    EXPECT_EQ(store.lastQuantity(), 0);
    // setLastAcquisition has two forms, one taking an array set and one taking twelve arrays. Both
    // must reset the facts, so each gets its turn.
    const std::function<void(DataSource &)> handOvers[] = {
        [](DataSource &s) { s.setLastAcquisition(makeArrays(1, 8), makeRecord(QUuid::createUuid(), "a")); },
        [](DataSource &s) {
            const SpectrumArraySet a = makeArrays(2, 8);
            s.setLastAcquisition(a.wavenumbers, a.processedWavenumbers, a.wavelengths, a.ramanShifts, a.darkSpectra,
                                 a.rawSpectra, a.darkSubtractedSpectra, a.processedWavelengths, a.processedRamanShifts,
                                 a.resampledDarkSpectra, a.resampledSpectra, a.processedSpectra,
                                 makeRecord(QUuid::createUuid(), "b"));
        },
    };
    for (const auto &handOver : handOvers) {
        // Facts have to be set after the frame they describe, since the hand-over itself wipes
        // them. The second round also shows that they can be set again after such a wipe.
        store.setLastAcquisitionFacts({2, 5}, 22);
        EXPECT_EQ(store.lastClippedPixels(), (QVector<int>{2, 5}));
        EXPECT_EQ(store.lastQuantity(), 22);
        handOver(store);
        EXPECT_TRUE(store.lastClippedPixels().isEmpty());
        EXPECT_EQ(store.lastQuantity(), 0);
    }
}

TEST_F(DataSourceTest, clearKeepsLastAcquisitionAndReplaceOnEmptyAppends)
{
    DataSource store;
    const QUuid liveId = QUuid::createUuid();
    store.setLastAcquisition(makeArrays(4, 3), makeRecord(liveId, "live"));
    store.append(store.lastAcquisitionArrays(), store.lastAcquisitionRecord());
    store.append(makeArrays(5, 3), makeRecord(QUuid::createUuid(), "other"));
    // Only the list is emptied. The buffer is separate, so the frame last handed over can still be
    // read.
    store.clear();
    EXPECT_EQ(store.count(), 0);
    expectParallel(store);
    EXPECT_EQ(store.lastAcquisitionRecord().value(RecordKey::Id).toUuid(), liveId);
    EXPECT_EQ(store.lastAcquisitionArrays().rawSpectra, makeArrays(4, 3).rawSpectra);

    // The next acquisition after a clear puts the live record back at index 0.
    store.setLastAcquisition(makeArrays(6, 3), makeRecord(liveId, "live"));
    store.replaceFirstWithLastAcquisition();
    ASSERT_EQ(store.count(), 1);
    expectParallel(store);
    EXPECT_EQ(store.indexOfId(liveId), 0);
    EXPECT_EQ(store.arraysOf(0).rawSpectra, makeArrays(6, 3).rawSpectra);
    // The id is found this time, so committing the same buffer again replaces the record and the
    // count stays at 1.
    store.replaceFirstWithLastAcquisition();
    EXPECT_EQ(store.count(), 1);
}

TEST(RecordKeys, spelledAsFilesExpect)
{
    // The spellings are written out here, so changing the text of a constant fails this test
    // instead of passing unnoticed. Some differ only slightly: "filePath", "filename" and
    // "file_path" are three separate keys.
    const std::vector<std::pair<const char *, const char *>> keys = {
        {RecordKey::Id, "id"}, {RecordKey::Name, "name"}, {RecordKey::PlotColor, "plot_color"},
        {RecordKey::Title, "title"}, {RecordKey::ImportedFilePath, "filePath"}, {RecordKey::SavedFileName, "filename"},
        {RecordKey::ExportFilePath, "file_path"}, {RecordKey::Version, "version"}, {RecordKey::DataLength, "datalength"},
        {RecordKey::MinVal, "minval"}, {RecordKey::MaxVal, "maxval"}, {RecordKey::OrgLength, "orglength"},
        {RecordKey::PreLength, "prelength"}, {RecordKey::AverageNumber, "averagenumber"},
        {RecordKey::LaserLength, "laserlength"}, {RecordKey::LaserLevel, "laserlevel"},
        {RecordKey::IntgrTime, "intgrtime"}, {RecordKey::CreateDate, "createdate"},
        {RecordKey::ModifyDate, "modifydate"}, {RecordKey::OffDark, "off_dark"}, {RecordKey::GroupId, "groupid"},
        {RecordKey::Row, "row"}, {RecordKey::Column, "column"}, {RecordKey::IndexX, "indexx"},
        {RecordKey::IndexY, "indexy"}};
    // Compares the characters; a plain comparison of the two pointers would compare addresses.
    for (const auto &key : keys)
        EXPECT_STREQ(key.first, key.second);
}

namespace {
// Every change signal of a store, in order, as "signal name" (the record's name, looked up by id
// among the ids the case made).
class ChangeLog
{
public:
    ChangeLog(DataSource &store, const QMap<QUuid, QString> &names)
    {
        // The map is captured by value, so the log does not depend on the caller's copy. A null id
        // reads "null" and an id missing from the map reads "?", which makes an unexpected signal
        // visible in the list instead of blank.
        const auto named = [names](const QUuid &id) { return names.value(id, id.isNull() ? "null" : "?"); };
        // Store and context live in the same thread, so each slot runs during the emit and the
        // entries keep the order of the signals. The context object ends the connections when it
        // is destroyed.
        QObject::connect(&store, &DataSource::recordAppended, &context,
                         [this, named](const QUuid &id) { entries << "appended " + named(id); });
        QObject::connect(&store, &DataSource::recordRemoved, &context,
                         [this, named](const QUuid &id) { entries << "removed " + named(id); });
        QObject::connect(&store, &DataSource::recordChanged, &context,
                         [this, named](const QUuid &id) { entries << "changed " + named(id); });
        QObject::connect(&store, &DataSource::recordMoved, &context, [this, named](const QUuid &id, int from, int to) {
            entries << QString("moved %1 %2 %3").arg(named(id)).arg(from).arg(to);
        });
        QObject::connect(&store, &DataSource::cleared, &context, [this] { entries << "cleared"; });
        QObject::connect(&store, &DataSource::lastAcquisitionChanged, &context, [this] { entries << "last"; });
    }
    QStringList entries;

private:
    // Declared after entries and therefore destroyed before it, so no signal can reach a list that
    // is already gone.
    QObject context;
};
} // namespace

// What each change of the store signals, on a bare store: no window, no plot, no widget.
TEST_F(DataSourceTest, changesAreSignalled)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid live = QUuid::createUuid();
    const QMap<QUuid, QString> names{{a, "a"}, {b, "b"}, {live, "live"}};
    struct Case {
        const char *name;
        std::function<void(DataSource &)> change;
        QStringList expected;
    };
    // Each case starts from a at 0 and b at 1. The append cases add b a second time, which the
    // store accepts. When a position gets a record with another id, the old id is reported as
    // removed and then the new one as changed; with the same id there is only a change. Calls that
    // change nothing stay silent.
    const QList<Case> cases{
        {"append", [&](DataSource &s) { s.append(makeArrays(3, 4), makeRecord(b, "b")); }, {"appended b"}},
        {"append of twelve arrays",
         [&](DataSource &s) {
             const SpectrumArraySet x = makeArrays(3, 4);
             s.append(x.wavenumbers, x.processedWavenumbers, x.wavelengths, x.ramanShifts, x.darkSpectra,
                      x.rawSpectra, x.darkSubtractedSpectra, x.processedWavelengths, x.processedRamanShifts,
                      x.resampledDarkSpectra, x.resampledSpectra, x.processedSpectra, makeRecord(b, "b"));
         },
         {"appended b"}},
        {"remove", [&](DataSource &s) { s.removeAt(0); }, {"removed a"}},
        {"remove outside the store", [&](DataSource &s) { s.removeAt(5); }, {}},
        {"clear", [&](DataSource &s) { s.clear(); }, {"cleared"}},
        {"last acquisition", [&](DataSource &s) { s.setLastAcquisition(makeArrays(4, 4), makeRecord(live, "live")); },
         {"last"}},
        {"live record not in the store",
         [&](DataSource &s) {
             s.setLastAcquisition(makeArrays(4, 4), makeRecord(live, "live"));
             s.replaceFirstWithLastAcquisition();
         },
         {"last", "appended live"}},
        {"live record replaced by its id",
         [&](DataSource &s) {
             // b sits at position 1, yet it is the one replaced, because the match is by id. The
             // log still prints "b" for the record named "b2", since it looks names up by id.
             s.setLastAcquisition(makeArrays(4, 4), makeRecord(b, "b2"));
             s.replaceFirstWithLastAcquisition();
         },
         {"last", "changed b"}},
        {"live record into an empty store",
         [&](DataSource &s) {
             s.clear();
             s.setLastAcquisition(makeArrays(4, 4), makeRecord(live, "live"));
             s.replaceFirstWithLastAcquisition();
         },
         {"cleared", "last", "appended live"}},
        {"edited record",
         [&](DataSource &s) {
             // Only the record whose values differ is reported: a is edited, and b, handed back as
             // it was, gives no signal.
             QList<SpectrumRecord> edited = s.recordList();
             edited[0][RecordKey::Name] = "renamed";
             s.setRecords(edited);
         },
         {"changed a"}},
        {"edit of another length is refused",
         [&](DataSource &s) { s.setRecords({}); },
         {}},
        {"unchanged edit", [&](DataSource &s) { s.setRecords(s.recordList()); }, {}},
        {"replace", [&](DataSource &s) { s.replaceAt(0, makeArrays(5, 4), makeRecord(b, "b")); },
         {"removed a", "changed b"}},
        {"replace keeping the id", [&](DataSource &s) { s.replaceAt(1, makeArrays(5, 4), makeRecord(b, "b2")); },
         {"changed b"}},
        {"replace outside the store", [&](DataSource &s) { s.replaceAt(2, makeArrays(5, 4), makeRecord(live, "x")); },
         {}},
        {"new arrays", [&](DataSource &s) { s.setArraysAt(1, makeArrays(6, 4)); }, {"changed b"}},
        {"new arrays outside the store", [&](DataSource &s) { s.setArraysAt(-1, makeArrays(6, 4)); }, {}},
        {"new values", [&](DataSource &s) { s.setRecordAt(0, makeRecord(a, "a2")); }, {"changed a"}},
        {"new values of another id", [&](DataSource &s) { s.setRecordAt(0, makeRecord(live, "live")); },
         {"removed a", "changed live"}},
        {"new values outside the store", [&](DataSource &s) { s.setRecordAt(2, makeRecord(a, "a2")); }, {}},
        {"move", [&](DataSource &s) { s.move(0, 1); }, {"moved a 0 1"}},
        {"move back", [&](DataSource &s) { s.move(1, 0); }, {"moved b 1 0"}},
        {"move in place", [&](DataSource &s) { s.move(1, 1); }, {}},
        {"move outside the store", [&](DataSource &s) { s.move(0, 2); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataSource store;
        store.append(makeArrays(1, 4), makeRecord(a, "a"));
        store.append(makeArrays(2, 4), makeRecord(b, "b"));
        // Connected after the two appends, so the log holds only what the case itself causes.
        ChangeLog log(store, names);
        c.change(store);
        EXPECT_EQ(log.entries, c.expected);
        expectParallel(store);
    }
}


namespace {
// The records of a store by id: their values and the arrays' raw counts and axes.
struct Snapshot
{
    QMap<QUuid, SpectrumRecord> records;
    QMap<QUuid, SpectrumArraySet> arrays;
};

// Entries are keyed by id, so two snapshots can be compared even when positions have changed.
// Records that share an id would merge into one entry, so the number of live records has to be
// counted on the store itself.
Snapshot snapshotOf(const DataSource &store)
{
    Snapshot snapshot;
    for (int i = 0; i < store.count(); ++i) {
        const QUuid id = store.recordAt(i).value(RecordKey::Id).toUuid();
        snapshot.records.insert(id, store.recordAt(i));
        snapshot.arrays.insert(id, store.arraysAt(i));
    }
    return snapshot;
}
} // namespace

// Whatever removes, clears, imports, replaces or reorders records before them, the frames that
// follow land in the live record alone: every other record keeps its values and arrays, and the
// live record is there once, holding the last frame.
TEST_F(DataSourceTest, framesLandInTheLiveRecordWhateverCameBefore)
{
    const QUuid live = QUuid::createUuid();
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid imported = QUuid::createUuid();
    const QUuid importedToo = QUuid::createUuid();
    // One whole frame: fill the buffer, then commit it. The live id is the same each time, and the
    // tag goes into both name and arrays, so the last frame can be told from earlier ones.
    const auto frame = [&](DataSource &s, int tag) {
        s.setLastAcquisition(makeArrays(tag, 4), makeRecord(live, QString("frame %1").arg(tag)));
        s.commitLiveAcquisition();
    };
    const auto importTwo = [&](DataSource &s) {
        s.append(makeArrays(31, 4), makeRecord(imported, "imported"));
        s.append(makeArrays(32, 4), makeRecord(importedToo, "imported too"));
    };
    struct Case {
        const char *name;
        std::function<void(DataSource &)> commands;
        bool liveKept; // the live record is still in the store after the commands
    };
    // Every case starts from the live record at 0, a at 1 and b at 2; the fixed indexes in the
    // commands refer to that order.
    const QList<Case> cases{
        {"nothing", [](DataSource &) {}, true},
        {"remove the live record", [](DataSource &s) { s.removeAt(0); }, false},
        {"remove another record", [](DataSource &s) { s.removeAt(1); }, true},
        {"remove the live record and import",
         [&](DataSource &s) {
             s.removeAt(s.indexOfId(live));
             importTwo(s);
         },
         false},
        {"clear", [](DataSource &s) { s.clear(); }, false},
        {"clear and import (the quantification dialog's import)",
         [&](DataSource &s) {
             s.clear();
             importTwo(s);
         },
         false},
        {"import", [&](DataSource &s) { importTwo(s); }, true},
        {"move the live record down", [](DataSource &s) { s.move(0, 2); }, true},
        {"move a record above the live record", [](DataSource &s) { s.move(2, 0); }, true},
        {"import and move the imports first",
         [&](DataSource &s) {
             // The imports are now at 3 and 4. After move(3, 0) the second one is still at 4, so
             // move(4, 0) brings it to the front as well and the live record ends up at 2.
             importTwo(s);
             s.move(3, 0);
             s.move(4, 0);
         },
         true},
        {"replace the live record by another", [&](DataSource &s) { s.replaceAt(0, makeArrays(33, 4), makeRecord(imported, "in its place")); },
         false},
        {"give the live record's place new values of another id",
         [&](DataSource &s) { s.setRecordAt(0, makeRecord(importedToo, "renamed away")); }, false},
        {"edit the names",
         [](DataSource &s) {
             QList<SpectrumRecord> edited = s.recordList();
             for (SpectrumRecord &record : edited)
                 record[RecordKey::Name] = record.value(RecordKey::Name).toString() + " edited";
             s.setRecords(edited);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataSource store;
        frame(store, 1); // the live record, appended as record 0
        store.append(makeArrays(11, 4), makeRecord(a, "a"));
        store.append(makeArrays(12, 4), makeRecord(b, "b"));
        // A second frame while the live record is at 0, so the commands start from a live record
        // that has already been replaced once.
        frame(store, 2);
        c.commands(store);
        // Confirms the table's own claim before the count and position checks below build on it.
        ASSERT_EQ(store.indexOfId(live) >= 0, c.liveKept);
        const Snapshot before = snapshotOf(store);
        const int countBefore = store.count();
        // Two frames, because they can take different paths: if the live record was gone, the
        // first frame appends it and the second has to find that one instead of appending another.
        frame(store, 3);
        frame(store, 4);

        // At most one record is added over both frames, and only where the commands had taken the
        // live record out.
        EXPECT_EQ(store.count(), countBefore + (c.liveKept ? 0 : 1));
        expectParallel(store);
        const Snapshot after = snapshotOf(store);
        // The live record is skipped because the frames are meant to change it. The others are
        // looked up by id, wherever they stand now.
        for (const QUuid &id : before.records.keys()) {
            if (id == live)
                continue;
            SCOPED_TRACE(before.records[id].value(RecordKey::Name).toString().toStdString());
            ASSERT_TRUE(after.records.contains(id));
            EXPECT_EQ(after.records[id], before.records[id]);
            for (auto member : SpectrumArraySet::members())
                EXPECT_EQ(after.arrays[id].*member, before.arrays[id].*member);
        }
        int liveRecords = 0;
        for (int i = 0; i < store.count(); ++i)
            liveRecords += store.recordAt(i).value(RecordKey::Id).toUuid() == live ? 1 : 0;
        EXPECT_EQ(liveRecords, 1);
        // indexOfLive has to find the record without being given an id; the name and arrays
        // checked next show that it is the right one and holds the last frame.
        const int at = store.indexOfLive();
        ASSERT_GE(at, 0);
        EXPECT_EQ(store.recordAt(at).value(RecordKey::Name).toString(), "frame 4");
        EXPECT_EQ(store.arraysOf(at).rawSpectra, makeArrays(4, 4).rawSpectra);
        // A live record brought back comes last; one kept stays where the commands put it.
        if (!c.liveKept)
            EXPECT_EQ(at, store.count() - 1);
    }
}

// Frames without an id (no window made the live record) replace the record the last of them left,
// never a record that has an id, and the store does not grow frame by frame.
TEST_F(DataSourceTest, FramesWithoutAnIdReplaceOneAnotherOnly)
{
    DataSource store;
    const QUuid imported = QUuid::createUuid();
    store.append(makeArrays(7, 3), makeRecord(imported, "imported"));
    for (int tag : {1, 2, 3}) {
        // No id is set, so an ordinary lookup by id cannot tell the store which record the
        // previous frame left.
        SpectrumRecord record;
        record[RecordKey::Name] = QString("frame %1").arg(tag);
        store.setLastAcquisition(makeArrays(tag, 3), record);
        store.commitLiveAcquisition();
    }
    // The first frame is appended after the import, and frames 2 and 3 each replace it at position
    // 1: two records after three frames.
    ASSERT_EQ(store.count(), 2);
    // The import has an id, so no frame may take its place even though it stands first in the
    // store.
    EXPECT_EQ(store.recordAt(0).value(RecordKey::Id).toUuid(), imported);
    EXPECT_EQ(store.arraysOf(0).rawSpectra, makeArrays(7, 3).rawSpectra);
    EXPECT_EQ(store.recordAt(1).value(RecordKey::Name).toString(), "frame 3");
    EXPECT_EQ(store.arraysOf(1).rawSpectra, makeArrays(3, 3).rawSpectra);
}
