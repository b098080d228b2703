/*
 * These tests drive the record page's tree and its controls, then look at the results in the host:
 * store, plot, colour panel, stored configuration and prompts. A commit puts the live record in
 * position 0 of tree and store, and later records follow it in both. An item is tied to its record
 * by the id it carries, so tree position and store index part once an item without a record stands
 * between. Ticks decide what is listed and drawn together, while the current item decides what the
 * single-record calls work on. Controls are found by object name, so those names are held fixed
 * here too.
 */
#include "RecordTestHost.h"

#include "colour/ColourResultPanel.h"
#include "ChildWidget.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTreeWidget>

namespace {

// A colour panel that counts what reaches it.
class CountingColourPanel : public ColourResultPanel
{
public:
    bool isComputeEnabled() const override { return true; }
    void setXYZ(double, double, double) override { ++setterCalls; }
    void setxyY(double, double, double) override { ++setterCalls; }
    void setLab(double, double, double) override { ++setterCalls; }
    void setLCHab(double, double, double) override { ++setterCalls; }
    void setLuv(double, double, double) override { ++setterCalls; }
    void setLCHuv(double, double, double) override { ++setterCalls; }
    void setSRGB(double, double, double) override { ++setterCalls; }
    void setCctAndDominantWavelength(double, double) override { ++setterCalls; }
    void setReflectance(double, double) override { ++setterCalls; }
    void setSpectrumName(const QString &) override { ++setterCalls; }
    QString currentRecordName() const override { return QString(); }
    // One counter serves all setters: the tests ask whether it is above zero, not how many values
    // one evaluation sends.
    int setterCalls = 0;
};

// A reflectance rising from 30 to 70 % over the visible range, 2 nm apart.
SpectrumArraySet greyReflectance()
{
    SpectrumArraySet a;
    // Gives 226 points, 350 to 800 inclusive: steps of 2 are exact in a double, so the last one
    // lands on 800. The first value is 30, the one at 574 nm is 30 + 40 * 224 / 450 = 49.9, the
    // last is 70.
    for (double nm = 350; nm <= 800; nm += 2) {
        a.wavelengths.append(nm);
        a.processedWavelengths.append(nm);
        a.processedRamanShifts.append(nm);
        const double percent = 30.0 + 40.0 * (nm - 350) / 450;
        a.rawSpectra.append(percent);
        a.processedSpectra.append(percent);
        a.resampledSpectra.append(percent);
    }
    return a;
}

// Fixture with a known tree: after fillTree() item 0 is the live record, item 1 "alpha" and item 2
// "beta", at the same positions in the store. Tests that need another arrangement build it
// themselves and leave fillTree() out.
class RecordTreeTest : public RecordPageFixture
{
protected:
    // The live record and two stored records of 5 points.
    void fillTree()
    {
        // Must come first: the live record belongs in position 0, and the tests read top(1) and
        // top(2) as alpha and beta.
        commitLive();
        // The two curves share the x values 100 to 140 and differ in y, 10 to 50 here and 5 to 25
        // below, so the numbers alone tell which record a call returned.
        idA = addRecord(makeArrays(5, 100, 10, [](int i) { return 10.0 * (i + 1); }), makeRecord("alpha"));
        idB = addRecord(makeArrays(5, 100, 10, [](int i) { return 5.0 * (i + 1); }), makeRecord("beta"));
    }
    // Looks the item up afresh at each call, and gives a null pointer for an index beyond the last
    // item.
    QTreeWidgetItem *top(int i) const { return panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(i); }

    QUuid idA;
    QUuid idB;
};

} // namespace

TEST_F(RecordTreeTest, pageIsBuiltWithItsControls)
{
    QTreeWidget *tree = panel->findChild<QTreeWidget *>("treeWidget");
    EXPECT_EQ(tree->columnCount(), 2);
    EXPECT_TRUE(tree->header()->isHidden());
    // Column 1 is the narrow colour swatch. If the last section were stretched, it would take up
    // the free width and not keep its 20 pixels.
    EXPECT_FALSE(tree->header()->stretchLastSection());
    EXPECT_EQ(tree->header()->sectionSize(1), 20);
    EXPECT_EQ(tree->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(tree->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(tree->contextMenuPolicy(), Qt::CustomContextMenu);

    const auto texts = [](QComboBox *box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items << box->itemText(i);
            EXPECT_FALSE(box->itemData(i).isValid());
        }
        return items;
    };
    EXPECT_EQ(texts(childNamed<QComboBox>(*panel, "autoSaveCombo")), QStringList({"不自动保存图谱", "自动保存"}));
    EXPECT_EQ(texts(panel->findChild<QComboBox *>("saveFileModeCombo")), QStringList({"保存独立文件", "保存一个文件"}));
    EXPECT_EQ(texts(childNamed<QComboBox>(*panel, "overlayCombo")), QStringList({"叠加显示", "不叠加图谱"}));
    EXPECT_EQ(panel->findChild<QLabel *>("savedFrameCountLabel")->text(), "0");
    EXPECT_TRUE(panel->findChild<QLineEdit *>("savePathEdit")->isReadOnly());
    EXPECT_EQ(panel->findChild<QLineEdit *>("savePathEdit")->toolTip(), panel->findChild<QLineEdit *>("savePathEdit")->text());
    EXPECT_EQ(panel->findChild<QPushButton *>("savePathButton")->text(), "修改保存路径");

    // The form's row labels, in order.
    auto *form = panel->findChild<QFormLayout *>();
    ASSERT_NE(form, nullptr);
    QStringList labels;
    for (int r = 0; r < form->rowCount(); ++r) {
        if (QLayoutItem *item = form->itemAt(r, QFormLayout::LabelRole))
            labels << qobject_cast<QLabel *>(item->widget())->text();
    }
    EXPECT_EQ(labels, QStringList({"自动采集设置", "自动保存设置", "叠加显示设置", "保存帧数:", "保存路径"}));

    panel->setButtonsEnabled(false);
    EXPECT_FALSE(childNamed<QComboBox>(*panel, "autoSaveCombo")->isEnabled());
    EXPECT_FALSE(panel->findChild<QComboBox *>("saveFileModeCombo")->isEnabled());
    EXPECT_FALSE(childNamed<QComboBox>(*panel, "overlayCombo")->isEnabled());
    panel->setButtonsEnabled(true);
    EXPECT_TRUE(childNamed<QComboBox>(*panel, "overlayCombo")->isEnabled());

    // What the device panel reads of the two switches.
    EXPECT_FALSE(panel->isAutoSaving());
    // The two boxes count in opposite senses: index 0 means no automatic saving but overlaying on,
    // and index 1 turns saving on and overlaying off.
    EXPECT_TRUE(panel->overlaysRecords());
    childNamed<QComboBox>(*panel, "autoSaveCombo")->setCurrentIndex(1);
    childNamed<QComboBox>(*panel, "overlayCombo")->setCurrentIndex(1);
    EXPECT_TRUE(panel->isAutoSaving());
    EXPECT_FALSE(panel->overlaysRecords());
}

TEST_F(RecordTreeTest, defaultFastSaveFolderIsCreatedAndStored)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             + "/LumenVale/Tarvex-PLUS/fastSave";
    // Guards the real home directory: the page creates this folder, so the documents location has
    // to be redirected into the sandbox.
    EXPECT_TRUE(expected.startsWith(TestSupport::sandboxDir()));
    EXPECT_EQ(ConfigManager::getInstance()->getFastSavePath(), expected);
    EXPECT_TRUE(QDir(expected).exists());
    EXPECT_EQ(panel->findChild<QLineEdit *>("savePathEdit")->text(), expected);

    // A stored folder is kept by the next page.
    ConfigManager::getInstance()->setFastSavePath(root + "/chosen");
    DataSourcePanel second(host.get());
    EXPECT_EQ(second.findChild<QLineEdit *>("savePathEdit")->text(), root + "/chosen");
}

TEST_F(RecordTreeTest, commitsAppendOnceThenReplaceRecordZero)
{
    QSignalSpy changes(panel, &DataSourcePanel::lastDataChange);
    commitLive();
    ASSERT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 1);
    EXPECT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->currentItem(), top(0));
    EXPECT_EQ(host->store.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    // The live item carries the two switches, unticked.
    ASSERT_EQ(top(0)->childCount(), 2);
    EXPECT_EQ(top(0)->child(0)->text(0), "原始谱图");
    EXPECT_EQ(top(0)->child(1)->text(0), "扣除背景");
    EXPECT_EQ(top(0)->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(top(0)->child(0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);

    SpectrumRecord next;
    // The new acquisition comes under the live id, and the commit puts its data into record 0
    // instead of appending a second record.
    next[RecordKey::Id] = host->liveId;
    next[RecordKey::Name] = "second acquisition";
    host->store.setLastAcquisition(makeArrays(4, 500, 1, [](int i) { return i * 2.0; }), next);
    panel->commitLastAcquisition();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 1);
    EXPECT_EQ(host->store.count(), 1);
    // makeArrays() was given 0, 2, 4, 6 and its raw values lie 100 above that, so raw and
    // processed data cannot be mistaken for each other.
    EXPECT_EQ(host->store.arraysOf(0).rawSpectra, QVector<double>({100, 102, 104, 106}));
    // The item keeps its name, colour and switches.
    EXPECT_EQ(top(0)->text(0), "采集图谱");
    EXPECT_EQ(top(0)->childCount(), 2);
}

TEST_F(RecordTreeTest, itemsCarryRolesColoursAndChildren)
{
    fillTree();
    QTreeWidgetItem *a = top(1);
    EXPECT_EQ(a->data(0, RecordItemRole::Id).toUuid(), idA);
    EXPECT_EQ(a->data(0, RecordItemRole::PlotColor).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(a->background(1).color(), QColor(Qt::red));
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(0)->text(0), "激光功率：300");
    EXPECT_EQ(a->child(1)->text(0), "积分时间：100ms");
    // Laser power and integration time are plain information: without flags the user can neither
    // select nor tick them, unlike the two switches under the live item.
    EXPECT_EQ(a->child(0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(a->child(1)->flags(), Qt::NoItemFlags);

    // No "plot_color": no swatch and no role 359.
    QTreeWidgetItem *plain = panel->addSpectrumItem(makeRecord("plain", QVariant()), false);
    EXPECT_FALSE(plain->data(0, RecordItemRole::PlotColor).isValid());
    // The style is asked for and not the colour, since an unset brush still reports a colour,
    // black.
    EXPECT_EQ(plain->background(1).style(), Qt::NoBrush);
}

TEST_F(RecordTreeTest, checkRuleOfNewItems)
{
    fillTree();
    // Record item current: a new item follows the flag.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));
    EXPECT_EQ(panel->addSpectrumItem(makeRecord("unticked"), false)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(panel->addSpectrumItem(makeRecord("ticked"), true)->checkState(0), Qt::Checked);
    // A child current ("原始谱图"): ticked whatever the flag.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(0)->child(0));
    EXPECT_EQ(panel->addSpectrumItem(makeRecord("under switch"), false)->checkState(0), Qt::Checked);
}

// A group is an item whose id is repeated as the group id of its points. A click on it passes its
// tick on to the point items; drawing then goes through the ticked points, and each of them brings
// in every record of the same group.
TEST_F(RecordTreeTest, groupClickTicksMembersAndOneTickedMemberDrawsTheGroup)
{
    commitLive();
    // Unticked so that the curve counts below are those of the group alone.
    top(0)->setCheckState(0, Qt::Unchecked);
    const QUuid groupId = QUuid::createUuid();
    SpectrumRecord group = makeRecord("map");
    group[RecordKey::Id] = groupId;
    QTreeWidgetItem *groupItem = panel->addSpectrumItem(group, false);
    QList<QTreeWidgetItem *> members;
    for (int p = 0; p < 3; ++p) {
        SpectrumRecord point = makeRecord(QString("point %1").arg(p));
        point[RecordKey::GroupId] = groupId;
        // The point goes into the store and into the tree by two separate calls, since its item
        // belongs under the group item and not at the top level.
        host->store.append(makeArrays(5, 100, 10, [p](int i) { return p * 10.0 + i; }), point);
        members << panel->addDataItem(groupItem, point, Qt::Unchecked, "r", "c");
    }
    // The two information children come first, then the three points.
    ASSERT_EQ(groupItem->childCount(), 5);
    EXPECT_EQ(members[1]->text(0), "DATA");
    EXPECT_EQ(members[1]->data(0, RecordItemRole::PointText1).toString(), "r");
    EXPECT_EQ(members[1]->data(0, RecordItemRole::PointText2).toString(), "c");

    groupItem->setCheckState(0, Qt::Checked);
    panel->itemChanged(groupItem, 0);
    for (QTreeWidgetItem *m : members)
        EXPECT_EQ(m->checkState(0), Qt::Checked);
    // Each ticked member adds the whole group once.
    EXPECT_EQ(host->plot.graphCount(), 9);

    groupItem->setCheckState(0, Qt::Unchecked);
    panel->itemChanged(groupItem, 0);
    EXPECT_EQ(host->plot.graphCount(), 0);
    members[2]->setCheckState(0, Qt::Checked);
    panel->viewSelSpectrum();
    EXPECT_EQ(host->plot.graphCount(), 3);
    EXPECT_EQ(graphNames(), QStringList({"point 0", "point 1", "point 2"}));
}

// Both calls make an item current. itemChanged() also emits itemSelectedChange with the item's id,
// while setSelectItem() moves the current item without that signal, so the count stays at 1.
TEST_F(RecordTreeTest, itemChangedAnnouncesTheSelectionAndSetSelectItemStaysQuiet)
{
    fillTree();
    QSignalSpy selections(panel, &DataSourcePanel::itemSelectedChange);
    panel->itemChanged(top(2), 0);
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.at(0).at(0).toUuid(), idB);
    EXPECT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->currentItem(), top(2));

    panel->setSelectItem(idA);
    EXPECT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->currentItem(), top(1));
    EXPECT_EQ(selections.count(), 1);
    // An unknown id changes nothing.
    panel->setSelectItem(QUuid::createUuid());
    EXPECT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->currentItem(), top(1));
}

TEST_F(RecordTreeTest, currentItemByNameIgnoresCaseAndTakesTheLast)
{
    fillTree();
    // Becomes item 3, beside "alpha" at item 1: both match "ALPHA" when case is ignored, so the
    // result shows which of two equal names is taken.
    panel->addSpectrumItem(makeRecord("Alpha"), false);
    panel->setCurrentItemByName("ALPHA");
    EXPECT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->currentItem(), top(3));
    panel->setCurrentItemByName("nothing of that name");
    EXPECT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->currentItem(), top(3));
}

TEST_F(RecordTreeTest, viewCurrentDrawsTheOnlyItemButNotOneOfTwo)
{
    const QUuid only = addRecord(makeArrays(5, 100, 10, [](int i) { return i; }), makeRecord("only"));
    // With no current item the page falls back on the single record, where there is no doubt which
    // one is meant; with two records it draws nothing.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(nullptr);
    panel->viewCurSpectrum();
    ASSERT_EQ(host->plot.graphCount(), 1);
    EXPECT_EQ(host->plot.graph(0)->property("id").toUuid(), only);

    // Cleared first, so that a curve left from the call above is not counted for the second one.
    host->plot.clearGraphs();
    addRecord(makeArrays(5, 100, 10, [](int i) { return i; }), makeRecord("second"));
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(nullptr);
    panel->viewCurSpectrum();
    EXPECT_EQ(host->plot.graphCount(), 0);
}

TEST_F(RecordTreeTest, viewAllAndNoneTickEveryLevel)
{
    fillTree();
    panel->viewAllSpectrum();
    EXPECT_TRUE(panel->isRawChecked());
    EXPECT_TRUE(panel->isDarkSubtractedChecked());
    // The information children are ticked as well: missing item flags hold back the user, not
    // setCheckState(). They add nothing to the list of ids below, which has the three records in
    // tree order.
    EXPECT_EQ(top(1)->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(panel->getCheckedSpectrumIds(), QList<QUuid>({host->liveId, idA, idB}));
    panel->viewNoneSpectrum();
    EXPECT_FALSE(panel->isRawChecked());
    EXPECT_TRUE(panel->getCheckedSpectrumIds().isEmpty());
    EXPECT_EQ(host->plot.graphCount(), 0);
}

TEST_F(RecordTreeTest, liveSwitchesNeedTheLiveItemTicked)
{
    fillTree();
    top(0)->child(0)->setCheckState(0, Qt::Checked);
    // The switch keeps its own tick while its parent is unticked, so ticking the parent again is
    // enough to make it count.
    top(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(panel->isRawChecked());
    top(0)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(panel->isRawChecked());
    EXPECT_FALSE(panel->isDarkSubtractedChecked());

    panel->disableChildItems();
    EXPECT_FALSE(panel->isRawChecked());
    EXPECT_TRUE(top(0)->child(0)->isDisabled());
    top(0)->child(1)->setCheckState(0, Qt::Checked);
    panel->enableChildItems();
    EXPECT_FALSE(top(0)->child(1)->isDisabled());
    EXPECT_EQ(top(0)->child(1)->checkState(0), Qt::Checked);
}

TEST_F(RecordTreeTest, selectFirstOnly)
{
    fillTree();
    panel->viewAllSpectrum();
    panel->selectFirstOnly();
    EXPECT_TRUE(top(0)->isSelected());
    EXPECT_FALSE(top(1)->isSelected());
    EXPECT_EQ(panel->getCheckedSpectrumIds(), QList<QUuid>({host->liveId}));
}

TEST_F(RecordTreeTest, currentSpectrumOfTheEmptyLiveRecordShowsABox)
{
    fillTree();
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(0));
    QVector<double> x{1, 2};
    QVector<double> y{3, 4};
    panel->getCurrentSpectrum(x, y);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "错误");
    EXPECT_EQ(prompter.prompts[0].text, "当前选中的光谱没有任何数据");
    // On failure the output vectors keep what the caller had in them, so empty vectors are not the
    // sign of a failed call.
    EXPECT_EQ(x, QVector<double>({1, 2}));
    EXPECT_EQ(y, QVector<double>({3, 4}));

    // No current record: the other box.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(0)->child(0));
    panel->getCurrentSpectrum(x, y);
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].title, "失败");
    EXPECT_EQ(prompter.prompts[1].text, "当前没有选中的光谱数据或者当前视图没有任何数据");

    ConfigManager::getInstance()->setXAxisType(1);
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(2));
    panel->getCurrentSpectrum(x, y);
    EXPECT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(x, QVector<double>({100, 110, 120, 130, 140}));
    EXPECT_EQ(y, QVector<double>({5, 10, 15, 20, 25}));
}

TEST_F(RecordTreeTest, currentIndexAndText)
{
    EXPECT_EQ(panel->getCurrentIndex(), -1);
    EXPECT_TRUE(panel->getCurrentId().isNull());
    EXPECT_TRUE(panel->getCurrentItemText().isEmpty());
    fillTree();
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(2));
    EXPECT_EQ(panel->getCurrentIndex(), 2);
    EXPECT_EQ(panel->getCurrentId(), idB);
    EXPECT_EQ(panel->getCurrentItemText(), "beta");
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(0)->child(1));
    // A child is not a record: index and id report none, while the text is still that of the
    // child.
    EXPECT_EQ(panel->getCurrentIndex(), -1);
    EXPECT_TRUE(panel->getCurrentId().isNull());
    EXPECT_EQ(panel->getCurrentItemText(), "扣除背景");
}

TEST_F(RecordTreeTest, colourIsEvaluatedOnlyForTickedRecordsInTransmissionAndReflection)
{
    CountingColourPanel colours;
    host->colours = &colours;
    commitLive();
    addRecord(greyReflectance(), makeRecord("grey"));
    QTreeWidgetItem *grey = top(1);
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(grey);

    // Running mode, tick, and whether the colour panel must hear of it. The unticked row in mode
    // 21 shows that the mode alone is not enough, and the ticked rows in modes 1 and 0 show the
    // same for the tick.
    struct Case {
        int mode;
        Qt::CheckState state;
        bool reached;
    };
    for (const Case &c : {Case{1, Qt::Checked, false}, Case{21, Qt::Unchecked, false}, Case{21, Qt::Checked, true},
                          Case{11, Qt::Checked, true}, Case{0, Qt::Checked, false}}) {
        SCOPED_TRACE(c.mode);
        // Reset for each case, or one that must not reach the panel would inherit the calls of the
        // case before it.
        colours.setterCalls = 0;
        host->runningMode = c.mode;
        grey->setCheckState(0, c.state);
        panel->showCurrentColorResult();
        EXPECT_EQ(colours.setterCalls > 0, c.reached);
    }
    // The panel is a local of this test while the host lives on in the fixture, so the pointer is
    // taken back before it dangles.
    host->colours = nullptr;
}

TEST_F(RecordTreeTest, cancelledFolderChoiceChangesNothing)
{
    const QString before = ConfigManager::getInstance()->getFastSavePath();
    const QString shown = panel->findChild<QLineEdit *>("savePathEdit")->text();
    const QString answer = panel->dirSelectFun();
    // Without a scripted answer the prompter stands for a cancelled dialog, and that comes back as
    // a null string.
    EXPECT_TRUE(answer.isNull());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "请选择保存路径...");
    EXPECT_EQ(ConfigManager::getInstance()->getFastSavePath(), before);
    EXPECT_EQ(panel->findChild<QLineEdit *>("savePathEdit")->text(), shown);
    EXPECT_EQ(panel->findChild<QLineEdit *>("savePathEdit")->toolTip(), shown);

    prompter.pathAnswers << root + "/other";
    EXPECT_EQ(panel->dirSelectFun(), root + "/other");
    EXPECT_EQ(ConfigManager::getInstance()->getFastSavePath(), root + "/other");
    EXPECT_EQ(panel->findChild<QLineEdit *>("savePathEdit")->toolTip(), root + "/other");
}

TEST_F(RecordTreeTest, saveOptionChoosesTheDevicePanelsFile)
{
    panel->saveOptionClick(false);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    prompter.pathAnswers << root + "/frames.csv";
    panel->saveOptionClick(true);
    EXPECT_EQ(host->saveFileName, root + "/frames.csv");

    ConfigManager::getInstance()->setFastSavePath("   ");
    panel->saveOptionClick(true);
    EXPECT_EQ(prompter.prompts.last().title, "保存失败");
    EXPECT_EQ(prompter.prompts.last().text, "文件名为空");
}

// A microscope scan adds its group item without a record of its own; records after it are still
// addressed by the id their item holds.
TEST_F(RecordTreeTest, groupItemBeforeRecordsDoesNotShiftTheCurrentRecord)
{
    CountingColourPanel colours;
    host->colours = &colours;
    commitLive();
    SpectrumRecord group = makeRecord("scan");
    // From here the two countings part: the group takes item 1 but no place in the store, so
    // "first" is item 2 and record 1, and "second" is item 3 and record 2.
    panel->addSpectrumItem(group, false);
    const QUuid first = addRecord(makeArrays(5, 100, 10, [](int i) { return 1.0 + i; }), makeRecord("first"));
    const QUuid second = addRecord(greyReflectance(), makeRecord("second"));
    ASSERT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 4);

    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));
    EXPECT_EQ(panel->getCurrentIndex(), -1);

    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(3));
    EXPECT_EQ(panel->getCurrentIndex(), host->store.indexOfId(second));
    // The item's position is 3; an index taken from the tree would point past the store's last
    // record.
    EXPECT_EQ(panel->getCurrentIndex(), 2);
    QVector<double> x, y;
    panel->getCurrentSpectrum(x, y);
    EXPECT_EQ(y, host->store.arraysOf(2).processedSpectra);

    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(2));
    panel->viewCurSpectrum();
    ASSERT_EQ(host->plot.graphCount(), 1);
    EXPECT_EQ(host->plot.graph(0)->property("id").toUuid(), first);
    // The curve and the marked values must both come from record 1; going by the item's position
    // would give record 2.
    EXPECT_EQ(host->spectrumPlotter().markedY, host->store.arraysOf(1).processedSpectra);

    host->runningMode = 21;
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(3));
    top(3)->setCheckState(0, Qt::Checked);
    panel->showCurrentColorResult();
    EXPECT_GT(colours.setterCalls, 0);
    host->colours = nullptr;
}
