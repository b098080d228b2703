// The search panel's wiring: algorithm lists and the stored choice, parameter
// rows, dispatch and remote forwarding, the result display, the plots and the
// progress timer.
#include "PanelFixture.h"

#include "ui/widgets/GradeProgressBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimerEvent>

namespace {

// Reads the whole list in display order, so one EXPECT_EQ covers texts, ids and order together.
// toInt() turns missing data into 0, so an entry without data looks like id 0 here; the mixture
// counts are therefore checked with isValid() in their own test.
QList<QPair<QString, int>> items(const QComboBox *combo)
{
    QList<QPair<QString, int>> out;
    for (int i = 0; i < combo->count(); ++i)
        out << qMakePair(combo->itemText(i), combo->itemData(i).toInt());
    return out;
}

// An invalid fcorr leaves the key out of the record instead of storing an empty value, and the
// "hqi without fcorr" case depends on that absence. A score of 0.0 would still be stored, because
// isValid() asks whether a value is held and not whether it is non-zero.
QVariantMap hit(const QString &name, const QVariant &purity, const QVariant &fcorr = QVariant())
{
    QVariantMap r{{"name", name}, {"purity", purity}};
    if (fcorr.isValid())
        r["fcorr"] = fcorr;
    return r;
}

// A library hit that can be drawn: a short processed spectrum.
QVariantMap drawable(const QString &name, const QVariant &purity)
{
    QVariantMap r = hit(name, purity);
    const QVector<double> x{100, 101, 102}, y{1, 5, 2};
    // Has to match the three points of x and y. The plot tests rely on a drawn hit having three
    // points, while the curves they place beforehand have two.
    r["prelength"] = 3;
    r["prewavelength"] = LibraryTestSupport::doubles(x);
    r["preintensity"] = LibraryTestSupport::doubles(y);
    return r;
}

// Turns an algorithm id into its list position, which is not the same number: with the feature
// database open, type 0 lists the ids 0, 1, 2, 4, 3, so id 4 sits at index 3 and id 3 at index 4.
// An id that is not listed gives -1, and setCurrentIndex(-1) would leave the combo without a
// choice.
int indexOfId(const QComboBox *combo, int id)
{
    return combo->findData(id);
}

} // namespace

TEST_F(PanelTest, BuiltWithItsFieldsAndTexts)
{
    SearchResultWidget panel(hosts(), 0);
    EXPECT_EQ(panel.findChild<QLineEdit *>("thresholdEdit")->text(), "80");
    EXPECT_EQ(panel.findChild<QLineEdit *>("maxResultsEdit")->text(), "1");
    EXPECT_EQ(panel.findChild<QLineEdit *>("toleranceEdit")->text(), "5");
    EXPECT_EQ(panel.findChild<QCheckBox *>("autoDetectCheck")->text(), QString::fromUtf8("自动检测"));
    EXPECT_FALSE(panel.findChild<QCheckBox *>("autoDetectCheck")->isChecked());
    EXPECT_EQ(panel.findChild<QGroupBox *>("algorithmGroup")->title(), QString::fromUtf8("算法模块"));
    QStringList counts;
    for (int i = 0; i < panel.findChild<QComboBox *>("mixtureCountCombo")->count(); ++i) {
        counts << panel.findChild<QComboBox *>("mixtureCountCombo")->itemText(i);
        // The entries carry their number as text alone, with no item data. The remote test picks
        // index 2, shown as "4", and expects the number 4 to be sent.
        EXPECT_FALSE(panel.findChild<QComboBox *>("mixtureCountCombo")->itemData(i).isValid());
    }
    EXPECT_EQ(counts, (QStringList{"2", "3", "4", "5"}));
    // isHidden() is used because the panel is not shown in this test: isVisible() would be false
    // for every child, while isHidden() still tells the rows that were switched off from those
    // that merely wait for their parent.
    EXPECT_TRUE(panel.findChild<QLineEdit *>("toleranceEdit")->isHidden());
    EXPECT_TRUE(panel.findChild<QLabel *>("toleranceLabel")->isHidden());
    EXPECT_EQ(panel.findChild<QTableWidget *>("resultTable")->columnCount(), 2);
    EXPECT_EQ(panel.findChild<QTableWidget *>("resultTable")->horizontalHeaderItem(0)->text(), QString::fromUtf8("物质名称"));
    EXPECT_EQ(panel.findChild<QTableWidget *>("resultTable")->horizontalHeaderItem(1)->text(), QString::fromUtf8("物质含量"));
    EXPECT_EQ(panel.findChild<GradeProgressBar *>("gradeBar")->caption(), QString::fromUtf8("光谱质量："));
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->font().pointSize(), 16);
    EXPECT_TRUE(panel.findChild<QLabel *>("resultLabel")->wordWrap());
    EXPECT_EQ(panel.searchType, 0);
    // 0 stands for "no timer running"; the timer test expects the same value again after
    // stopProgressTimer().
    EXPECT_EQ(panel.progressTimerId, 0);

    // Layout order: the algorithm box, "匹配物质列表", the table, "匹配结果", the result box.
    QLayout *layout = panel.layout();
    // An ASSERT, since itemAt() returns null past the end and the lines below use its result
    // without a check.
    ASSERT_EQ(layout->count(), 5);
    EXPECT_EQ(layout->itemAt(0)->widget(), panel.findChild<QGroupBox *>("algorithmGroup"));
    EXPECT_EQ(qobject_cast<QLabel *>(layout->itemAt(1)->widget())->text(), QString::fromUtf8("匹配物质列表"));
    EXPECT_EQ(layout->itemAt(2)->widget(), panel.findChild<QTableWidget *>("resultTable"));
    EXPECT_EQ(qobject_cast<QLabel *>(layout->itemAt(3)->widget())->text(), QString::fromUtf8("匹配结果"));
    EXPECT_EQ(layout->itemAt(4)->widget(), panel.findChild<QGroupBox *>("resultGroup"));
}

// What is stored is the list index and not the algorithm id. Stored 3 without the database selects
// index 3, which is the entry with id 4.
TEST_F(PanelTest, AlgorithmListByDatabaseAndStoredIndex)
{
    const QList<QPair<QString, int>> raman{{QString::fromUtf8("HQI相似度"), 0},
                                           {QString::fromUtf8("逆检索峰位匹配"), 1},
                                           {QString::fromUtf8("混合物谱析"), 2},
                                           {QString::fromUtf8("CNN识别"), 4}};
    // Appended behind the entry with id 4, and just for type 0 with an open feature database. Id 3
    // therefore comes last, and the indexes of the other four entries are the same with and
    // without it.
    const QList<QPair<QString, int>> service{{QString::fromUtf8("混合物定量(Python)"), 3}};
    const QList<QPair<QString, int>> nir{{QString::fromUtf8("余弦相似度"), 0}, {"SVM", 1}};
    struct Case
    {
        bool databaseOpened;
        int type;
        int stored;
        int expectedIndex;
    };
    // A stored index is kept if the list has such an entry and becomes 0 otherwise. Type 0 without
    // the database has four entries, so 3 stays while 4 and 7 fall back; with it there are five,
    // so 4 stays and 5 falls back. Type 1 has two entries either way: 1 stays, 2 and 4 fall back.
    const Case cases[] = {
        {false, 0, 0, 0}, {false, 0, 3, 3}, {false, 0, 4, 0}, {false, 0, 7, 0},
        {true, 0, 4, 4},  {true, 0, 5, 0},  {true, 0, 2, 2},  {false, 1, 1, 1},
        {false, 1, 2, 0}, {true, 1, 4, 0},
    };
    for (const Case &c : cases) {
        // The helper is one shared instance that outlives a pass of this loop, so it is reset
        // before each case decides whether a feature database exists.
        PyMixtureDBHelper::resetInstance();
        if (c.databaseOpened)
            createFeatureDatabase();
        else
            appDir = LibraryTestSupport::freshApplicationDir();
        // Must come before the panel is built: the constructor picks its index from this value and
        // then overwrites it with the index it settled on.
        ConfigManager::getInstance()->setIdentifyAlgorithm(c.stored);
        SearchResultWidget panel(hosts(), c.type);
        const QList<QPair<QString, int>> expected =
            c.type == 1 ? nir : (c.databaseOpened ? raman + service : raman);
        EXPECT_EQ(items(panel.findChild<QComboBox *>("algorithmCombo")), expected) << c.databaseOpened << c.type << c.stored;
        EXPECT_EQ(panel.findChild<QComboBox *>("algorithmCombo")->currentIndex(), c.expectedIndex) << c.databaseOpened << c.type << c.stored;
        // The chosen index is written back at once.
        EXPECT_EQ(ConfigManager::getInstance()->getIdentifyAlgorithm(), c.expectedIndex);
        EXPECT_EQ(panel.searchType, c.type);
    }
}

// The configuration is set to 3 behind the panel's back while the combo stands at 2. A refill of
// the list would write through the connected signal and lose the 3, so finding it unchanged shows
// that the call returned without touching the list.
TEST_F(PanelTest, SetSearchTypeWithTheCurrentTypeStoresNothing)
{
    SearchResultWidget panel(hosts(), 0);
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(2);
    ConfigManager::getInstance()->setIdentifyAlgorithm(3);
    panel.setSearchType(0);
    EXPECT_EQ(ConfigManager::getInstance()->getIdentifyAlgorithm(), 3);
    EXPECT_EQ(panel.findChild<QComboBox *>("algorithmCombo")->currentIndex(), 2);
}

TEST_F(PanelTest, ChangingTheTypeWritesThroughWhileTheListIsRefilled)
{
    SearchResultWidget panel(hosts(), 0);
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(1); // stored as 1 through the connected signal
    EXPECT_EQ(ConfigManager::getInstance()->getIdentifyAlgorithm(), 1);
    // Clearing writes -1, the first inserted item writes 0: the new list starts at its first item.
    panel.setSearchType(1);
    // The 1 chosen for type 0 is not carried over, although the new list has an entry at index 1
    // as well. A caller that wants to keep a choice across a type change has to set it again
    // afterwards.
    EXPECT_EQ(panel.findChild<QComboBox *>("algorithmCombo")->currentIndex(), 0);
    EXPECT_EQ(ConfigManager::getInstance()->getIdentifyAlgorithm(), 0);
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(1);
    panel.setSearchType(0);
    EXPECT_EQ(panel.findChild<QComboBox *>("algorithmCombo")->currentIndex(), 0);
    // Four entries and not five, because this test opens no feature database.
    EXPECT_EQ(items(panel.findChild<QComboBox *>("algorithmCombo")).size(), 4);
}

// Each case names an algorithm by id and states which of the four parameter rows it shows. The
// edit or combo and its label are checked separately, so a row that is switched half way fails.
TEST_F(PanelTest, ParameterRowsPerAlgorithm)
{
    createFeatureDatabase();
    struct Case
    {
        int type, id;
        bool tolerance, threshold, mixture, maximum;
    };
    // The flags follow the order tolerance, threshold, mixture, maximum. Type 0 with id 1, for
    // example, shows tolerance and maximum and hides the other two, while id 3 shows no row at
    // all. The type matters too: id 1 of type 1 shows nothing.
    const Case cases[] = {
        {0, 0, false, true, false, true},   {0, 1, true, false, false, true},  {0, 2, false, false, true, false},
        {0, 4, false, true, false, false},  {0, 3, false, false, false, false}, {1, 0, false, true, false, true},
        {1, 1, false, false, false, false},
    };
    for (const Case &c : cases) {
        SearchResultWidget panel(hosts(), c.type);
        const int index = indexOfId(panel.findChild<QComboBox *>("algorithmCombo"), c.id);
        ASSERT_GE(index, 0);
        panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(index);
        // Called directly as well, because setCurrentIndex() emits no change signal when the index
        // is already the current one, and the rows must be right in that case too.
        panel.algoComboChanged(index);
        EXPECT_EQ(!panel.findChild<QLineEdit *>("toleranceEdit")->isHidden(), c.tolerance) << c.type << c.id;
        EXPECT_EQ(!panel.findChild<QLabel *>("toleranceLabel")->isHidden(), c.tolerance) << c.type << c.id;
        EXPECT_EQ(!panel.findChild<QLineEdit *>("thresholdEdit")->isHidden(), c.threshold) << c.type << c.id;
        EXPECT_EQ(!panel.findChild<QLabel *>("thresholdLabel")->isHidden(), c.threshold) << c.type << c.id;
        EXPECT_EQ(!panel.findChild<QComboBox *>("mixtureCountCombo")->isHidden(), c.mixture) << c.type << c.id;
        EXPECT_EQ(!panel.findChild<QLabel *>("mixtureCountLabel")->isHidden(), c.mixture) << c.type << c.id;
        EXPECT_EQ(!panel.findChild<QLineEdit *>("maxResultsEdit")->isHidden(), c.maximum) << c.type << c.id;
        EXPECT_EQ(!panel.findChild<QLabel *>("maxResultsLabel")->isHidden(), c.maximum) << c.type << c.id;
        // Again the index and not the id: the case with id 4 stores 3, and the one with id 3
        // stores 4.
        EXPECT_EQ(ConfigManager::getInstance()->getIdentifyAlgorithm(), index);
    }
}

TEST_F(PanelTest, DispatchByModeAndAlgorithmId)
{
    createFeatureDatabase();
    struct Case
    {
        int type, mode, id;
        bool result;
        QString ran;
    };
    // Mode 61 and mode 0 have no handler here and give false. The last row differs: for type 0 in
    // mode 21 with id 2, search() answers true although the handler registered for that pair is
    // not called. A true result alone is therefore no proof that a handler ran.
    const Case cases[] = {
        {0, 1, 0, true, "1/0"},  {0, 1, 1, true, "1/1"},  {0, 1, 2, true, "1/2"}, {0, 1, 3, true, "1/3"},
        {0, 1, 4, true, "1/4"},  {1, 21, 0, true, "21/0"}, {1, 21, 1, true, "21/1"}, {1, 61, 0, false, ""},
        {0, 0, 0, false, ""},    {0, 21, 2, true, ""},
    };
    for (const Case &c : cases) {
        SearchResultWidget panel(hosts(), c.type);
        QStringList ran;
        // Handlers are set for all ten pairs of modes 1 and 21 with ids 0 to 4, even those the
        // panel's list does not offer. For these modes an empty record thus means that the panel
        // chose not to call one, not that none was there. Mode and id are captured by value, since
        // the loop variables are gone when a handler runs.
        for (int mode : {1, 21})
            for (int id = 0; id <= 4; ++id)
                panel.setSearchHandler(mode, id, [&ran, mode, id] { ran << QString("%1/%2").arg(mode).arg(id); });
        panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(indexOfId(panel.findChild<QComboBox *>("algorithmCombo"), c.id));
        EXPECT_EQ(panel.search(c.mode), c.result) << c.mode << " " << c.id;
        EXPECT_EQ(ran, c.ran.isEmpty() ? QStringList() : QStringList{c.ran}) << c.mode << " " << c.id;
    }
}

// search() returns false when the request goes to the remote side, as no search was started here.
// Forwarding needs both a client role and a live link; with either one absent the local handler
// runs and the result is true.
TEST_F(PanelTest, ConnectedRemoteClientForwardsTheFiveNumbers)
{
    createFeatureDatabase();
    SearchResultWidget panel(hosts(), 0);
    int localRuns = 0;
    for (int id = 0; id <= 4; ++id)
        panel.setSearchHandler(1, id, [&localRuns] { ++localRuns; });
    panel.findChild<QLineEdit *>("thresholdEdit")->setText("70");
    panel.findChild<QLineEdit *>("maxResultsEdit")->setText("3");
    panel.findChild<QLineEdit *>("toleranceEdit")->setText("7");
    panel.findChild<QComboBox *>("mixtureCountCombo")->setCurrentIndex(2); // "4"
    // Id 1 shows just the tolerance and maximum rows, yet the threshold and the mixture count are
    // sent too: all five numbers travel, whichever rows are visible.
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(1);

    // Set after the panel was built, so the panel has to ask for the connection state at each
    // search rather than remember it from construction.
    remoteClient = true;
    remoteConnected = true;
    EXPECT_FALSE(panel.search(1));
    EXPECT_EQ(localRuns, 0);
    ASSERT_EQ(remoteCalls.size(), 1);
    EXPECT_EQ(remoteCalls[0].algorithm, 1u);
    EXPECT_EQ(remoteCalls[0].threshold, 70u);
    EXPECT_EQ(remoteCalls[0].maxResults, 3u);
    EXPECT_EQ(remoteCalls[0].tolerance, 7u);
    EXPECT_EQ(remoteCalls[0].mixtureCount, 4u);

    // Texts that are no numbers travel as 0.
    panel.findChild<QLineEdit *>("thresholdEdit")->setText("abc");
    // A fraction is rejected as a whole number and is not cut down to 5, so it arrives as 0 just
    // like "abc".
    panel.findChild<QLineEdit *>("toleranceEdit")->setText("5.5");
    EXPECT_FALSE(panel.search(1));
    ASSERT_EQ(remoteCalls.size(), 2);
    EXPECT_EQ(remoteCalls[1].threshold, 0u);
    EXPECT_EQ(remoteCalls[1].tolerance, 0u);

    // The service-mixture item (index 4) has no remote algorithm: nothing is sent, nothing runs.
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(4);
    EXPECT_FALSE(panel.search(1));
    EXPECT_EQ(remoteCalls.size(), 2);
    EXPECT_EQ(localRuns, 0);

    // Link down: the search runs here.
    remoteConnected = false;
    // Index 4 is still selected, so the algorithm that could not be sent over the link does run
    // locally once the link is down.
    EXPECT_TRUE(panel.search(1));
    EXPECT_EQ(localRuns, 1);
    EXPECT_EQ(remoteCalls.size(), 2);

    // A connected server searches locally too.
    remoteClient = false;
    // The link is up again, so the role alone makes the difference from the forwarded searches
    // above.
    remoteServer = true;
    remoteConnected = true;
    EXPECT_TRUE(panel.search(1));
    EXPECT_EQ(localRuns, 2);
}

TEST_F(PanelTest, ShowSearchResultsTable)
{
    createFeatureDatabase();
    struct Case
    {
        const char *what;
        int id;
        QList<QVariantMap> records;
        QString label;
        QStringList cells;
        int graphsAdded;
    };
    // The label takes its number from fcorr for id 0 and from purity for ids 2 and 4, with up to
    // two decimals and no trailing zeros: 87.456 gives "87.46%", 99.999 gives "100%". The cells
    // show purity with one decimal, so 60.25 reads "60.3%" there. With id 0 the label names the
    // first hit alone. Two mixture components each end in a line break, a single one does not.
    const QList<Case> cases = {
        {"empty", 0, {}, QString::fromUtf8("未知"), {}, 0},
        {"hqi", 0, {hit("A", 100, 87.456), hit("B", 100, 81.0)}, "A 87.46%", {"A", "100.0%", "B", "100.0%"}, 0},
        // A hit without a score (a classifier's answer) shows its name alone.
        {"hqi without fcorr", 1, {hit("A", 100)}, "A", {"A", "100.0%"}, 0},
        {"cosine score", 0, {hit("A", 100, 99.999)}, "A 100%", {"A", "100.0%"}, 0},
        {"mixture, one", 2, {drawable("A", 60.25)}, "A 60.25%", {"A", "60.3%"}, 1},
        {"mixture, two", 2, {drawable("A", 60.5), drawable("B", 39.5)}, "A 60.5%\nB 39.5%\n",
         {"A", "60.5%", "B", "39.5%"}, 2},
        {"network", 4, {drawable("A", 100)}, "A 100%", {"A", "100.0%"}, 1},
        {"service mixture, two", 3, {hit("A", 50.0), hit("B", 50.0)}, QString::fromUtf8("A、B混合物"),
         {"A", "50.0%", "B", "50.0%"}, 0},
        {"service mixture, one", 3, {hit("A", 100.0)}, QString::fromUtf8("A混合物"), {"A", "100.0%"}, 0},
    };
    for (const Case &c : cases) {
        SearchResultWidget panel(hosts(), 0);
        plot->clearGraphs();
        // Stands at index 0 as the curve that was there before, which is why one is subtracted
        // from the graph count below and the record curves start at graph 1.
        plot->addGraph()->setName(QString::fromUtf8("采集图谱"));
        panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(indexOfId(panel.findChild<QComboBox *>("algorithmCombo"), c.id));
        // Rows without items. If one survived, item() would return null in the loop below, so the
        // table must be resized to the new records, down to zero rows for the empty case.
        panel.findChild<QTableWidget *>("resultTable")->setRowCount(3); // left over from an earlier search
        // Expected on the bar in every case, even with no hit: the grade belongs to the sample and
        // does not depend on the results.
        grade = 6.5;
        // The member is filled as well as the argument, because plotResultComponents() and
        // itemChanged() take their records from results.
        panel.results = c.records;
        panel.showSearchResults(panel.results);
        EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), c.label) << c.what;
        EXPECT_EQ(panel.findChild<GradeProgressBar *>("gradeBar")->grade(), 6.5) << c.what;
        QStringList cells;
        for (int r = 0; r < panel.findChild<QTableWidget *>("resultTable")->rowCount(); ++r)
            for (int col = 0; col < 2; ++col) {
                QTableWidgetItem *item = panel.findChild<QTableWidget *>("resultTable")->item(r, col);
                cells << item->text();
                EXPECT_EQ(item->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
                EXPECT_EQ(item->font().family(), "Tahoma");
                EXPECT_EQ(item->font().pointSize(), 8);
            }
        EXPECT_EQ(cells, c.cells) << c.what;
        EXPECT_EQ(plot->graphCount() - 1, c.graphsAdded) << c.what;
        // Graph g belongs to record g - 1 and takes colour g - 1. Two colours are enough as no
        // case here draws more than two curves; a case with three would need a third entry.
        const QList<QColor> colours{QColor(Qt::darkRed), QColor(Qt::darkGreen)};
        for (int g = 1; g < plot->graphCount(); ++g) {
            EXPECT_EQ(plot->graph(g)->pen().color(), colours[g - 1]) << c.what;
            EXPECT_EQ(plot->graph(g)->name(),
                      QString::fromUtf8("数据库") + c.records[g - 1]["name"].toString() + QString::fromUtf8("图谱"));
        }
    }
}

TEST_F(PanelTest, ClearResultsKeepsResultsAndPlots)
{
    SearchResultWidget panel(hosts(), 0);
    panel.results = {hit("A", 100, 90.0)};
    panel.showSearchResults(panel.results);
    // Empties the table and the label but leaves the records in place. Code that wants to drop the
    // hits themselves has to clear results on its own.
    panel.clearResults();
    EXPECT_EQ(panel.findChild<QTableWidget *>("resultTable")->rowCount(), 0);
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), QString());
    EXPECT_EQ(panel.results.size(), 1);
    panel.setSampleData({1, 2}, {3, 4});
    EXPECT_EQ(panel.sampleX, (QVector<double>{1, 2}));
    EXPECT_EQ(panel.sampleY, (QVector<double>{3, 4}));
}

// The library hit is one curve beside the record curves: the next hit takes its place, and no
// curve already on the plot (the acquired spectrum, another record) is overwritten or removed.
TEST_F(PanelTest, TheLibraryHitReplacesTheLastHitAndLeavesTheRecordCurves)
{
    // The starting curves vary in number, name and order, with the acquired spectrum first, second
    // or absent. The hit's curve can therefore not be found by a fixed index or by counting; in
    // each case two plotted hits must add exactly one graph.
    const QStringList befores[] = {
        {},
        {QString::fromUtf8("采集图谱")},
        {QString::fromUtf8("采集图谱"), "record two"},
        {"raw", QString::fromUtf8("采集图谱")},
        {"raw", "line"},
    };
    for (const QStringList &before : befores) {
        plot->clearGraphs();
        for (const QString &name : before) {
            QCPGraph *curve = plot->addGraph();
            curve->setName(name);
            // Two points, against the three of a drawable hit, so the point count below reveals a
            // curve that kept its name but had its data replaced.
            curve->setData({1, 2}, {10, 20});
        }
        SearchResultWidget panel(hosts(), 0);
        panel.plotLibraryRecord(drawable("A", 100));
        panel.plotLibraryRecord(drawable("B", 100));
        const std::string what = before.join(",").toStdString();
        ASSERT_EQ(plot->graphCount(), before.size() + 1) << what;
        for (int g = 0; g < before.size(); ++g) {
            EXPECT_EQ(plot->graph(g)->name(), before[g]) << what;
            EXPECT_EQ(plot->graph(g)->dataCount(), 2) << what;
        }
        // The first call adds the curve for A and the second puts B in its place, so the last
        // graph carries B's name, colour and points.
        QCPGraph *last = plot->graph(plot->graphCount() - 1);
        EXPECT_EQ(last->name(), QString::fromUtf8("数据库B图谱"));
        EXPECT_EQ(last->pen().color(), QColor(Qt::darkRed));
        EXPECT_EQ(last->dataCount(), 3);
    }
    // Without a plotter to ask, nothing is drawn.
    plot->clearGraphs();
    withPlotter = false;
    SearchResultWidget panel(hosts(), 0);
    panel.plotLibraryRecord(drawable("A", 100));
    EXPECT_EQ(plot->graphCount(), 0);
}

// A mixture's components replace those of the search before, however many there were.
TEST_F(PanelTest, MixtureComponentsReplaceTheLastSearchsComponents)
{
    plot->clearGraphs();
    plot->addGraph()->setName(QString::fromUtf8("采集图谱"));
    SearchResultWidget panel(hosts(), 0);
    panel.results = {drawable("A", 50), drawable("B", 30), drawable("C", 20)};
    panel.plotResultComponents();
    ASSERT_EQ(plot->graphCount(), 4);
    // Two components after three: overwriting curves in place would leave C behind. The count has
    // to fall from 1 + 3 to 1 + 2, and the colours start again at dark red.
    panel.results = {drawable("D", 60), drawable("E", 40)};
    panel.plotResultComponents();
    QStringList names;
    for (int g = 0; g < plot->graphCount(); ++g)
        names << plot->graph(g)->name();
    EXPECT_EQ(names, (QStringList{QString::fromUtf8("采集图谱"), QString::fromUtf8("数据库D图谱"),
                                  QString::fromUtf8("数据库E图谱")}));
    EXPECT_EQ(plot->graph(1)->pen().color(), QColor(Qt::darkRed));
    EXPECT_EQ(plot->graph(2)->pen().color(), QColor(Qt::darkGreen));
}

TEST_F(PanelTest, ClickingARowPlotsItUnlessServiceMixture)
{
    // Needed for id 3 to be in the list at all; without the database the lookup below would give
    // -1.
    createFeatureDatabase();
    SearchResultWidget panel(hosts(), 0);
    plot->clearGraphs();
    plot->addGraph()->setName(QString::fromUtf8("采集图谱"));
    panel.results = {drawable("A", 100), drawable("B", 100)};
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(indexOfId(panel.findChild<QComboBox *>("algorithmCombo"), 3));
    // Row 1 is a valid record that could be drawn, so it is the selected algorithm that keeps the
    // plot unchanged.
    panel.itemChanged(1, 0);
    EXPECT_EQ(plot->graphCount(), 1);
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(indexOfId(panel.findChild<QComboBox *>("algorithmCombo"), 0));
    // Row 5 lies beyond the two records and is ignored. Rows count from 0, so row 1 further down
    // is B.
    panel.itemChanged(5, 0);
    EXPECT_EQ(plot->graphCount(), 1);
    panel.itemChanged(1, 0);
    ASSERT_EQ(plot->graphCount(), 2);
    EXPECT_EQ(plot->graph(1)->name(), QString::fromUtf8("数据库B图谱"));
}

TEST_F(PanelTest, ProgressTimerTicks)
{
    SearchResultWidget panel(hosts(), 0);
    struct Case
    {
        int ticks;
        int shown;
    };
    // Each tick adds 4 and the value stops at 99: 24 ticks give 96, the 25th would give 100 and
    // shows 99, and 40 ticks still show 99. The cases share one panel, so startProgressTimer()
    // must also begin again from zero.
    const Case cases[] = {{1, 4}, {5, 20}, {24, 96}, {25, 99}, {40, 99}};
    for (const Case &c : cases) {
        panel.startProgressTimer();
        ASSERT_NE(panel.progressTimerId, 0);
        progress.clear();
        // The ticks are sent by hand and handled before sendEvent() returns, so the test waits for
        // no real time. Every tick reports a value, including those after the limit is reached,
        // hence the size check.
        for (int i = 0; i < c.ticks; ++i) {
            QTimerEvent tick(panel.progressTimerId);
            QCoreApplication::sendEvent(&panel, &tick);
        }
        ASSERT_EQ(progress.size(), c.ticks);
        EXPECT_EQ(progress.last(), c.shown) << c.ticks;
        panel.stopProgressTimer();
        EXPECT_EQ(panel.progressTimerId, 0);
    }
    // Another timer's events do not count.
    progress.clear();
    QTimerEvent other(12345);
    QCoreApplication::sendEvent(&panel, &other);
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(PanelTest, CloudSearchViewControls)
{
    SearchResultWidget panel(hosts(), 0);
    // Moved away from the first entry so that selectFirstAlgorithm() has something to change.
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(2);
    panel.setAutoDetect(true);
    EXPECT_TRUE(panel.findChild<QCheckBox *>("autoDetectCheck")->isChecked());
    panel.selectFirstAlgorithm();
    EXPECT_EQ(panel.findChild<QComboBox *>("algorithmCombo")->currentIndex(), 0);
    panel.setAutoDetect(false);
    EXPECT_FALSE(panel.findChild<QCheckBox *>("autoDetectCheck")->isChecked());
}
