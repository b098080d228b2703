/*
 * Pins down how DataSource keeps twelve lists of arrays and one list of records in step, index by
 * index. The tests fill a store with numbered arrays, so a value read back tells which acquisition
 * and which list it came from. They cover appending, removing, editing, choosing the axis and data
 * lists, group lookup, and the path by which the last acquisition is held apart and then moved
 * into record 0. The final part listens to the change signals. The axis type lives in the shared
 * ConfigManager instance and the display mode in a WorkbenchState, so tests set these before they
 * query.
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
        QVector<double> values(n);
        for (int i = 0; i < n; ++i)
            values[i] = tag * 100 + m + i / 1000.0;
        // The members are reached through a table of pointers to members, so the order of that
        // table fixes the numbers expected below. The raw spectra are member 5: tag 2 makes them
        // start at 2 * 100 + 5 = 205. With n = 0 the members are assigned empty vectors.
        arrays.*SpectrumArraySet::members()[m] = values;
    }
    return arrays;
}

SpectrumRecord makeRecord(const QUuid &id, const QString &name)
{
    SpectrumRecord record;
    record[RecordKey::Id] = id;
    record[RecordKey::Name] = name;
    record[RecordKey::PlotColor] = QColor(0, 0, 255);
    return record;
}

// The expected pixel axis for n points: pixels(3) is 0, 1, 2 and pixels(0) is empty.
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
        settings = std::make_unique<SettingsSandbox>("records");
        root = settings->root();
    }
    void TearDown() override { settings.reset(); }

    // Compares lengths only, not contents. A test that deliberately makes the records longer than
    // the lists must not call it. EXPECT rather than ASSERT lets one run report all lists that are
    // out of step.
    void expectParallel(const DataSource &store) const
    {
        for (auto member : {&DataSource::wavenumbers, &DataSource::processedWavenumbers, &DataSource::wavelengths,
                            &DataSource::ramanShifts, &DataSource::darkSpectra, &DataSource::rawSpectra,
                            &DataSource::darkSubtractedSpectra, &DataSource::processedWavelengths,
                            &DataSource::processedRamanShifts, &DataSource::resampledDarkSpectra,
                            &DataSource::resampledSpectra, &DataSource::processedSpectra})
            EXPECT_EQ((store.*member).size(), store.records.size());
    }

    std::unique_ptr<SettingsSandbox> settings;
    QString root;
};

} // namespace

TEST_F(DataSourceTest, emptyStore)
{
    DataSource store;
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(store.indexOfId(QUuid::createUuid()), -1);
    // These four types are the ones that select an axis; an empty store must give an empty list
    // for them, for an unprocessed kind (1) and a processed one (3) alike.
    for (int type : {0, 1, 2, 3}) {
        ConfigManager::getInstance()->setXAxisType(type);
        EXPECT_TRUE(store.getXAxisList(1).isEmpty());
        EXPECT_TRUE(store.getXAxisList(3).isEmpty());
    }
    EXPECT_TRUE(store.getYDataList(1).isEmpty());
    EXPECT_TRUE(store.getYDataList().isEmpty());
    // Index 0 is already out of range here, so the call must leave the store as it is.
    store.removeAt(0);
    EXPECT_EQ(store.count(), 0);
    expectParallel(store);
}

TEST_F(DataSourceTest, appendKeepsArrayOrderAndRecordLast)
{
    DataSource store;
    const QUuid id = QUuid::createUuid();
    const SpectrumArraySet a = makeArrays(1, 5);
    store.append(a.wavenumbers, a.processedWavenumbers, a.wavelengths, a.ramanShifts, a.darkSpectra, a.rawSpectra,
                 a.darkSubtractedSpectra, a.processedWavelengths, a.processedRamanShifts, a.resampledDarkSpectra,
                 a.resampledSpectra, a.processedSpectra, makeRecord(id, "one"));
    ASSERT_EQ(store.count(), 1);
    expectParallel(store);
    // The twelve arguments share one type, so swapping two would still compile. The last two
    // digits of a first value give the position: 103 is the fourth list and 111 the twelfth.
    EXPECT_EQ(store.wavenumbers[0][0], 100.0);
    EXPECT_EQ(store.ramanShifts[0][0], 103.0);
    EXPECT_EQ(store.rawSpectra[0][0], 105.0);
    EXPECT_EQ(store.processedSpectra[0][0], 111.0);
    EXPECT_EQ(store.indexOfId(id), 0);
    EXPECT_EQ(store.records[0].value(RecordKey::Name).toString(), "one");
}

TEST_F(DataSourceTest, xAxisFollowsSettingAndKind)
{
    WorkbenchState workbench;
    // Kind -1 leaves the choice to the display mode. With mode 2 the cases below expect the
    // unprocessed axis, which is why the third entry is pixels(6) and not pixels(3).
    workbench.setDisplayMode(2);
    DataSource store(workbench);
    store.append(makeArrays(1, 4), makeRecord(QUuid::createUuid(), "a"));
    store.append(makeArrays(2, 0), makeRecord(QUuid::createUuid(), "live before any acquisition"));
    SpectrumArraySet mixed = makeArrays(3, 6);
    // Just this one list gets a different length. A pixel axis of 3 points for kind 3 therefore
    // shows that the length is taken from the processed wavelengths, as the other lists of this
    // entry hold 6 values.
    mixed.processedWavelengths = QVector<double>(3, 512.0);
    store.append(mixed, makeRecord(QUuid::createUuid(), "b"));

    struct Case {
        int type, kind;
        QList<QVector<double>> expected;
    };
    // Built after the appends because the expected lists are copied out of the store at this
    // point. For types 4 and -1 the expected result is a list without entries, which differs from
    // a list of three empty arrays.
    const std::vector<Case> cases = {
        // Pixel axis: 0 .. n-1 even though the arrays hold wavelengths; empty arrays stay empty.
        {0, 1, {pixels(4), pixels(0), pixels(6)}},
        {0, 2, {pixels(4), pixels(0), pixels(6)}},
        {0, 3, {pixels(4), pixels(0), pixels(3)}},
        {0, -1, {pixels(4), pixels(0), pixels(6)}},
        {1, 1, store.wavelengths},
        {1, 4, store.processedWavelengths},
        {2, 2, store.ramanShifts},
        {2, 3, store.processedRamanShifts},
        {3, 1, store.wavenumbers},
        {3, 5, store.processedWavenumbers},
        {3, -1, store.wavenumbers},
        {4, 1, {}},
        {-1, 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "xaxis_type " << c.type << " kind " << c.kind);
        ConfigManager::getInstance()->setXAxisType(c.type);
        EXPECT_EQ(store.getXAxisList(c.kind), c.expected);
    }
}

TEST_F(DataSourceTest, yDataListIsTheStoresOwnList)
{
    WorkbenchState workbench;
    DataSource store(workbench);
    store.append(makeArrays(1, 3), makeRecord(QUuid::createUuid(), "a"));
    struct Case {
        int mode, kind;
        QList<QVector<double>> DataSource::*expected;
    };
    // A positive kind wins over the display mode: kind 2 gives the same list in modes 1 and 3.
    // Kind -1 follows the mode instead, with 1 for raw, 2 for dark-subtracted and 3 for processed
    // data.
    const std::vector<Case> cases = {
        {1, 2, &DataSource::darkSubtractedSpectra}, {3, 2, &DataSource::darkSubtractedSpectra},
        {1, 5, &DataSource::processedSpectra},      {2, 5, &DataSource::processedSpectra},
        {2, 1, &DataSource::rawSpectra},            {1, -1, &DataSource::rawSpectra},
        {2, -1, &DataSource::darkSubtractedSpectra}, {3, -1, &DataSource::processedSpectra},
        {1, 3, &DataSource::processedSpectra}};
    for (const Case &c : cases) {
        workbench.setDisplayMode(c.mode);
        // Comparing addresses rather than values makes an equal copy fail, since callers may write
        // through the returned reference.
        EXPECT_EQ(&store.getYDataList(c.kind), &(store.*c.expected)) << "mode " << c.mode << " kind " << c.kind;
    }
    const DataSource &reader = store;
    workbench.setDisplayMode(2);
    // Reading through a const store must reach the same list, and leaving out the argument acts
    // like kind -1, so mode 2 selects the dark-subtracted data.
    EXPECT_EQ(&reader.getYDataList(), &store.darkSubtractedSpectra);
    // A reference: writing through it changes the store.
    store.getYDataList(1)[0][0] = -7.0;
    EXPECT_EQ(store.rawSpectra[0][0], -7.0);
}

TEST_F(DataSourceTest, withoutAWorkbenchKindMinusOneReadsProcessedData)
{
    DataSource alone;
    EXPECT_EQ(&alone.getYDataList(), &alone.processedSpectra);

    auto workbench = std::make_unique<WorkbenchState>();
    workbench->setDisplayMode(1);
    DataSource store(*workbench);
    store.append(makeArrays(1, 3), makeRecord(QUuid::createUuid(), "a"));
    // Mode 1 selects raw data, so the later change to processed data can only come from the
    // workbench going away.
    EXPECT_EQ(&store.getYDataList(), &store.rawSpectra);
    // The store outlives the window's workbench.
    workbench.reset();
    // The store must notice that the workbench was destroyed instead of reading its mode through a
    // dangling reference. It then answers like a store that was built without one.
    EXPECT_EQ(&store.getYDataList(), &store.processedSpectra);
}

TEST_F(DataSourceTest, removeAtIsBoundedByResampledSpectra)
{
    DataSource store;
    store.append(makeArrays(1, 2), makeRecord(QUuid::createUuid(), "a"));
    store.append(makeArrays(2, 2), makeRecord(QUuid::createUuid(), "b"));
    store.records.append(makeRecord(QUuid::createUuid(), "stray")); // records longer than the lists
    // The cases share one store, so the index that really removes something has to come last.
    // Index 2 is valid for the three records but not for the lists of two, and there the shorter
    // length decides. Removing index 0 then leaves two records and one entry in the lists.
    struct Case {
        int index;
        int countAfter;
    };
    // At the length of resampledSpectra (2) and beyond, and below 0: nothing happens.
    for (const Case &c : std::vector<Case>{{2, 3}, {3, 3}, {-1, 3}, {0, 2}}) {
        store.removeAt(c.index);
        EXPECT_EQ(store.count(), c.countAfter) << "index " << c.index;
    }
    EXPECT_EQ(store.records[0].value(RecordKey::Name).toString(), "b");
    EXPECT_EQ(store.rawSpectra.size(), 1);
    EXPECT_EQ(store.rawSpectra[0][0], 205.0);
}

TEST_F(DataSourceTest, groupMembers)
{
    DataSource store;
    const QUuid group = QUuid::createUuid();
    const QUuid otherGroup = QUuid::createUuid();
    struct Point {
        QUuid id;
        QVariant groupId;
        QString row, column;
        int x, y;
    };
    // The position in this table becomes the tag of the arrays, so point 2 has raw data starting
    // at 205. Points 1 and 2 differ only in the spelling of the row, "3" against "03", while their
    // numeric index is the same.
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
        // The key is left out altogether for an invalid group, so that the lookup also meets a
        // record without it.
        if (points[i].groupId.isValid())
            record[RecordKey::GroupId] = points[i].groupId;
        record[RecordKey::Row] = points[i].row;
        record[RecordKey::Column] = points[i].column;
        record[RecordKey::IndexX] = points[i].x;
        record[RecordKey::IndexY] = points[i].y;
        store.append(makeArrays(static_cast<int>(i), 2), record);
    }
    struct Case {
        QUuid group;
        QString row, column;
        QList<QUuid> expected;
    };
    // An empty row asks for the whole group and makes the column irrelevant, as the "ignored" case
    // shows. Otherwise row and column are matched as text: "3" finds point 1 and "03" finds point
    // 2. An unknown group gives an empty list.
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
    EXPECT_EQ(arrays[1].rawSpectra[0], 105.0);
    arrays.clear();
    store.collectGroupPointArrays(group, 3, 4, &arrays);
    // This lookup matches the numeric indexes, so both spellings of row 3 are found. Point 3 has
    // the same position but belongs to the other group.
    ASSERT_EQ(arrays.size(), 2);
    EXPECT_EQ(arrays[0].rawSpectra[0], 105.0);
    EXPECT_EQ(arrays[1].rawSpectra[0], 205.0);
}

TEST_F(DataSourceTest, setRecordsOnlyTakesAnEditOfTheSameLength)
{
    DataSource store;
    store.append(makeArrays(1, 1), makeRecord(QUuid::createUuid(), "a"));
    store.append(makeArrays(2, 1), makeRecord(QUuid::createUuid(), "b"));
    QList<SpectrumRecord> shorter = store.records;
    shorter.removeLast();
    // The shortened list also carries a changed name, so a store that copied the entries it could
    // match would be caught, not just one that changed its length.
    shorter[0][RecordKey::Name] = "renamed";
    store.setRecords(shorter);
    EXPECT_EQ(store.records[0].value(RecordKey::Name).toString(), "a");
    EXPECT_EQ(store.count(), 2);

    // A Qt list copy detaches when it is written to, so the new name reaches the store only
    // through setRecords.
    QList<SpectrumRecord> edited = store.records;
    edited[1][RecordKey::Name] = "renamed";
    store.setRecords(edited);
    EXPECT_EQ(store.records[1].value(RecordKey::Name).toString(), "renamed");
    expectParallel(store);
}

TEST_F(DataSourceTest, twoAcquisitionsLeaveOneLiveRecord)
{
    DataSource store;
    const QUuid liveId = QUuid::createUuid();
    // Start-up: an empty live record committed by appending.
    store.setLastAcquisition(SpectrumArraySet(), makeRecord(liveId, "live"));
    // The live record goes in first because later acquisitions replace index 0. The import behind
    // it must keep index 1.
    store.append(store.lastArrays, store.lastRecord);
    store.append(makeArrays(9, 3), makeRecord(QUuid::createUuid(), "import"));

    // Two rounds with the same id show that the live record is replaced each time and does not
    // pile up.
    for (int acquisition : {1, 2}) {
        const SpectrumArraySet a = makeArrays(acquisition, 4);
        store.setLastAcquisition(a.wavenumbers, a.processedWavenumbers, a.wavelengths, a.ramanShifts, a.darkSpectra,
                                 a.rawSpectra, a.darkSubtractedSpectra, a.processedWavelengths, a.processedRamanShifts,
                                 a.resampledDarkSpectra, a.resampledSpectra, a.processedSpectra,
                                 makeRecord(liveId, QString("acquisition %1").arg(acquisition)));
        store.replaceFirstWithLastAcquisition();
    }
    ASSERT_EQ(store.count(), 2);
    expectParallel(store);
    EXPECT_EQ(store.indexOfId(liveId), 0);
    EXPECT_EQ(store.records[0].value(RecordKey::Name).toString(), "acquisition 2");
    // Checks all members against tag 2, so a list still holding round 1 (tag 1) or the import (tag
    // 9) would show up.
    for (int m = 0; m < SpectrumArraySet::memberCount; ++m)
        EXPECT_EQ(store.arraysAt(0).*SpectrumArraySet::members()[m], makeArrays(2, 4).*SpectrumArraySet::members()[m]);
    EXPECT_EQ(store.records[1].value(RecordKey::Name).toString(), "import");
}

TEST_F(DataSourceTest, lastAcquisitionIsADeepCopyThatKeepsCapacity)
{
    DataSource store;
    const SpectrumArraySet big = makeArrays(1, 1000);
    store.setLastAcquisition(big, makeRecord(QUuid::createUuid(), "a"));
    // Assigning a QVector normally shares its buffer until one side is written to. Not being
    // shared right after the call shows that the values were copied.
    EXPECT_FALSE(store.lastArrays.rawSpectra.isSharedWith(big.rawSpectra));
    store.append(store.lastArrays, store.lastRecord);
    store.replaceFirstWithLastAcquisition();

    const SpectrumArraySet small = makeArrays(2, 10);
    // Overwrites the held arrays after they went into the store, so any buffer still used by both
    // would corrupt record 0.
    store.setLastAcquisition(small, makeRecord(QUuid::createUuid(), "b"));
    EXPECT_FALSE(store.lastArrays.rawSpectra.isSharedWith(small.rawSpectra));
    // The stored record 0 still holds the first acquisition.
    EXPECT_EQ(store.rawSpectra[0], big.rawSpectra);
    EXPECT_EQ(store.lastArrays.rawSpectra, small.rawSpectra);

    const SpectrumArraySet smaller = makeArrays(3, 5);
    store.setLastAcquisition(smaller, makeRecord(QUuid::createUuid(), "c"));
    // The held arrays had 10 values before and now have 5. A capacity of at least 10 shows that
    // the buffer was reused rather than allocated anew for the smaller data.
    EXPECT_GE(store.lastArrays.rawSpectra.capacity(), 10);
    EXPECT_EQ(store.lastArrays.processedSpectra, smaller.processedSpectra);
}

TEST_F(DataSourceTest, clearKeepsLastAcquisitionAndReplaceOnEmptyAppends)
{
    DataSource store;
    const QUuid liveId = QUuid::createUuid();
    store.setLastAcquisition(makeArrays(4, 3), makeRecord(liveId, "live"));
    store.append(store.lastArrays, store.lastRecord);
    store.append(makeArrays(5, 3), makeRecord(QUuid::createUuid(), "other"));
    // Empties the lists and records but leaves the held acquisition alone, so the arrays with tag
    // 4 and the live id are still there afterwards.
    store.clear();
    EXPECT_EQ(store.count(), 0);
    expectParallel(store);
    EXPECT_EQ(store.lastRecord.value(RecordKey::Id).toUuid(), liveId);
    EXPECT_EQ(store.lastArrays.rawSpectra, makeArrays(4, 3).rawSpectra);

    // The next acquisition after a clear puts the live record back at index 0.
    store.setLastAcquisition(makeArrays(6, 3), makeRecord(liveId, "live"));
    store.replaceFirstWithLastAcquisition();
    ASSERT_EQ(store.count(), 1);
    expectParallel(store);
    EXPECT_EQ(store.indexOfId(liveId), 0);
    EXPECT_EQ(store.rawSpectra[0], makeArrays(6, 3).rawSpectra);
    // The store now has a record 0, so the same call replaces it where the previous one appended;
    // the count stays at 1.
    store.replaceFirstWithLastAcquisition();
    EXPECT_EQ(store.count(), 1);
}

TEST(RecordKeys, spelledAsFilesExpect)
{
    // Compares the characters, not the pointers. Several spellings are close but distinct:
    // "filePath" for an imported file, "file_path" for an export and "filename" for a saved name.
    // Making them uniform would change the keys.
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
        // The lambda holds its own copy of the names, so it does not depend on the caller's map.
        // An id missing from the map is logged as "?", or as "null" for a null id, which makes a
        // signal with a wrong id visible in the comparison.
        const auto named = [names](const QUuid &id) { return names.value(id, id.isNull() ? "null" : "?"); };
        QObject::connect(&store, &DataSource::recordAppended, &context,
                         [this, named](const QUuid &id) { entries << "appended " + named(id); });
        QObject::connect(&store, &DataSource::recordRemoved, &context,
                         [this, named](const QUuid &id) { entries << "removed " + named(id); });
        QObject::connect(&store, &DataSource::recordChanged, &context,
                         [this, named](const QUuid &id) { entries << "changed " + named(id); });
        QObject::connect(&store, &DataSource::cleared, &context, [this] { entries << "cleared"; });
        QObject::connect(&store, &DataSource::lastAcquisitionChanged, &context, [this] { entries << "last"; });
    }
    QStringList entries;

private:
    // Serves as receiver for the connections, so they end with the log. Being declared after
    // entries, it is destroyed first, and no slot can write to a list that is already gone.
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
    // The changes run on a store that already holds record a. Replacing it with a live record of
    // another id is expected to announce both the loss of a and the change to live, in that order;
    // on an empty store the same call announces an append. Refused or ineffective changes must
    // stay silent.
    const QList<Case> cases{
        {"append", [&](DataSource &s) { s.append(makeArrays(3, 4), makeRecord(b, "b")); }, {"appended b"}},
        {"append of twelve lists",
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
        {"live record replaces record 0",
         [&](DataSource &s) {
             s.setLastAcquisition(makeArrays(4, 4), makeRecord(live, "live"));
             s.replaceFirstWithLastAcquisition();
         },
         {"last", "removed a", "changed live"}},
        {"live record into an empty store",
         [&](DataSource &s) {
             s.clear();
             s.setLastAcquisition(makeArrays(4, 4), makeRecord(live, "live"));
             s.replaceFirstWithLastAcquisition();
         },
         {"cleared", "last", "appended live"}},
        {"edited record",
         [&](DataSource &s) {
             QList<SpectrumRecord> edited = s.records;
             edited[0][RecordKey::Name] = "renamed";
             s.setRecords(edited);
         },
         {"changed a"}},
        {"edit of another length is refused",
         [&](DataSource &s) { s.setRecords({}); },
         {}},
        {"unchanged edit", [&](DataSource &s) { s.setRecords(s.records); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataSource store;
        store.append(makeArrays(1, 4), makeRecord(a, "a"));
        // Attached after the first append, so "appended a" does not appear in the expected lists.
        // A fresh store and log per case keep the entries of one change out of the next.
        ChangeLog log(store, names);
        c.change(store);
        EXPECT_EQ(log.entries, c.expected);
        expectParallel(store);
    }
}

