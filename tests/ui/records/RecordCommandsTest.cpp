/*
 * Drives the record panel's commands through its menu actions and its methods, and checks the
 * tree, the store, the files on disk, the plot and the clipboard. The test loads answers into the
 * prompter, runs a command on the tree's current item, then reads the recorded prompts and the
 * host's notices. A command has to find its record by the item's id, because group and child items
 * make tree positions differ from store positions. Saved records point at real files in a
 * temporary folder, so renaming and removing can be checked on disk.
 */
#include "DataSourcePanelProbe.h"
#include "RecordTestHost.h"

#include "ui/plots/VisualizePanel.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeWidget>

namespace {

// WriteOnly truncates a file that is already there. The result is true only if the whole array was
// accepted, since write returns -1 on an error.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing file and an empty one both give an empty array, so callers compare with content that
// is not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString separator = QStringLiteral("-");

// The menu's entries in order: action texts, "-" for a separator.
QStringList entries(const QMenu *menu)
{
    QStringList out;
    // A submenu is listed through its menu action, whose text is the submenu's title; that is how
    // the batch menus show up in the expected lists.
    for (const QAction *action : menu->actions())
        out << (action->isSeparator() ? separator : action->text());
    return out;
}

QStringList utf8(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace

// Fixture for the command tests: a shown panel, a temporary folder for record files, and helpers
// that build records with or without a file and groups with member records.
class RecordCommands : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        dir = TestSupport::makeTempDir("commands");
        ConfigManager::getInstance()->setXAxisType(1);
        panel->resize(400, 700);
        // The panel is given a size and shown, and pending events are run, so that the tree is
        // laid out: the menu test takes click positions from item rectangles and needs free space
        // below the last row.
        panel->show();
        QCoreApplication::processEvents();
    }

    // A new window side and record page, as if the program started again.
    void freshPage()
    {
        // The order matters. The host lets go of the panel before it is deleted, and the panel
        // goes before the host it was built on is replaced. The prompter is not touched, so its
        // recorded prompts stay until the test clears them.
        host->panel = nullptr;
        delete panel;
        host = std::make_unique<RecordTestHost>();
        panel = new DataSourcePanel(host.get());
        host->panel = panel;
    }

    QTreeWidgetItem *top(int i) const { return panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(i); }
    // The point is in viewport coordinates, as the menu request expects. A child has a usable
    // rectangle only while its parent is expanded.
    QPoint centreOf(QTreeWidgetItem *item) const { return panel->findChild<QTreeWidget *>("treeWidget")->visualItemRect(item).center(); }
    // The id has to be in the store: indexOfId gives -1 for an unknown one, and that would go
    // straight into recordAt.
    const SpectrumRecord &recordOf(const QUuid &id) { return host->store.recordAt(host->store.indexOfId(id)); }

    // A record saved under a file of the test folder (the file is created with some bytes).
    QUuid addSavedRecord(const QString &name, const QString &fileName, bool checked = false)
    {
        // An empty fileName makes a record that was never saved. Otherwise the file holds "saved "
        // and its name, so a test can recognise the content after a move; a subfolder in the name
        // must exist beforehand.
        SpectrumRecord r = makeRecord(name);
        if (!fileName.isEmpty()) {
            const QString path = dir + "/" + fileName;
            writeFile(path, "saved " + fileName.toUtf8());
            r[RecordKey::SavedFileName] = path;
        }
        return addRecord(makeArrays(5, 500, 1, [](int i) { return 10.0 * i; }), r, checked);
    }

    // A mapping group item standing for member records, as a microscope scan leaves it: the
    // item's id is the group's, and no record carries it.
    QTreeWidgetItem *addGroup(const QString &name, int members, QList<QUuid> *memberIds)
    {
        SpectrumRecord group = makeRecord(name);
        QTreeWidgetItem *item = panel->addSpectrumItem(group, false);
        for (int m = 0; m < members; ++m) {
            SpectrumRecord r = makeRecord("DATA");
            // The group id ties the stored member to the item. The member gets a store entry and a
            // child item but no top-level item, so a group with two members adds two records and
            // one top-level row.
            r[RecordKey::GroupId] = group.value(RecordKey::Id);
            host->store.append(makeArrays(4, 500, 1, [m](int i) { return m * 10.0 + i; }), r);
            panel->addDataItem(item, r, Qt::Checked, "p", "q");
            if (memberIds)
                memberIds->append(r.value(RecordKey::Id).toUuid());
        }
        return item;
    }

    // The kinds in the order the prompts came, which lets a test check in one comparison that a
    // question was followed by a warning or by nothing.
    QStringList promptKinds() const
    {
        QStringList out;
        for (const auto &p : prompter.prompts)
            out << p.kind;
        return out;
    }

    // Base folder for addSavedRecord. The rename test points it at a new folder for each case.
    QString dir;
};

// ---- context menu ------------------------------------------------------------------------------

TEST_F(RecordCommands, actionsSubmenusAndTheMenuItself)
{
    const QList<QAction *> actions{DataSourcePanelProbe::renameAct(*panel), DataSourcePanelProbe::modifyColorAct(*panel), DataSourcePanelProbe::viewAllAct(*panel),
                                   DataSourcePanelProbe::viewNoneAct(*panel), DataSourcePanelProbe::saveAmbientBackgroundAct(*panel),
                                   DataSourcePanelProbe::clearAmbientBackgroundAct(*panel), DataSourcePanelProbe::addToDatabaseAct(*panel),
                                   DataSourcePanelProbe::librarySearchAct(*panel), DataSourcePanelProbe::deleteCurAct(*panel), DataSourcePanelProbe::exportOrgAct(*panel),
                                   DataSourcePanelProbe::exportOrgReduceAct(*panel), DataSourcePanelProbe::exportCurAct(*panel), DataSourcePanelProbe::export1nmAction(*panel),
                                   DataSourcePanelProbe::preHandlingAllAct(*panel), DataSourcePanelProbe::preHandlingSingleAct(*panel), DataSourcePanelProbe::deleteAllAct(*panel)};
    // The actions are children of the panel and so are deleted with it.
    for (QAction *action : actions) {
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->parent(), panel);
        EXPECT_TRUE(action->icon().isNull()) << action->text().toStdString();
    }
    // Texts at construction.
    EXPECT_EQ(DataSourcePanelProbe::exportOrgReduceAct(*panel)->text(), QString::fromUtf8("导出扣背景后数据"));
    EXPECT_EQ(DataSourcePanelProbe::exportCurAct(*panel)->text(), QString::fromUtf8("导出扣背景插值且处理后数据"));
    EXPECT_EQ(DataSourcePanelProbe::export1nmAction(*panel)->text(), QString::fromUtf8("导出1间隔插值后原始数据"));
    EXPECT_EQ(DataSourcePanelProbe::librarySearchAct(*panel)->text(), QString::fromUtf8("检测识别"));
    // The order of the file types counts: another test triggers these entries by position, 0 for
    // CSV and 3 for SPC.
    for (QMenu *menu : {DataSourcePanelProbe::batchOriginalMenu(*panel), DataSourcePanelProbe::batchOffDarkMenu(*panel), DataSourcePanelProbe::batchProcessedMenu(*panel)})
        EXPECT_EQ(entries(menu), QStringList({"CSV", "TXT", "JCAMP-DX", "SPC"}));
    EXPECT_EQ(DataSourcePanelProbe::batchOriginalMenu(*panel)->title(), QString::fromUtf8("批量导出不插值的原始数据"));
    EXPECT_EQ(DataSourcePanelProbe::batchOffDarkMenu(*panel)->title(), QString::fromUtf8("批量导出扣背景后数据"));
    EXPECT_EQ(DataSourcePanelProbe::batchProcessedMenu(*panel)->title(), QString::fromUtf8("批量导出处理后数据"));
    ASSERT_NE(DataSourcePanelProbe::contextMenu(*panel), nullptr);
    // With no parent, the context menu is not deleted along with the panel's children and needs an
    // owner of its own.
    EXPECT_EQ(DataSourcePanelProbe::contextMenu(*panel)->parent(), nullptr);
    // Under this policy the tree emits a signal with the position instead of opening a menu
    // itself.
    EXPECT_TRUE(panel->findChild<QTreeWidget *>("treeWidget")->contextMenuPolicy() == Qt::CustomContextMenu);
}

// The menu depends on what lies under the position and on the running mode. Empty space and child
// items give no menu, the live item gets one without rename and colour, and the mode picks the
// texts of three export entries.
TEST_F(RecordCommands, menuContentsByItemAndRunningMode)
{
    commitLive();
    addSavedRecord("r", QString());
    const QStringList head = utf8({"加入数据库", "检测识别", "-", "仅对当前光谱使用数据处理算法", "批量使用数据处理算法", "-"});
    const QStringList renameColour = utf8({"修改谱图名称", "修改曲线颜色", "-"});
    const QStringList tail = utf8({"-", "批量导出不插值的原始数据", "批量导出扣背景后数据", "批量导出处理后数据", "-",
                                   "移除当前数据(不删除磁盘上的数据)", "清空列表", "-", "全选所有谱图", "不选所有谱图", "-",
                                   "保存光谱为环境背景", "清除环境背景"});
    struct Case
    {
        const char *what;
        int item; // top-level position; -1 empty space, -2 a child
        int mode;
        QStringList exports; // the three texts after "导出不插值的原始数据"
    };
    const QStringList others = utf8({"导出扣背景不进行插值且处理后数据", "导出扣背景插值且处理后数据", "导出1nm间隔插值后透射率"});
    // An empty export list marks a position where no menu may appear. Modes 11, 21, 31 and 51 have
    // texts of their own; 0, 1 and 41 share the general ones, so 41 does not get the absorbance
    // texts of 51.
    const QList<Case> cases{
        {"empty space", -1, 0, {}},
        {"child", -2, 0, {}},
        {"live item", 0, 0, others},
        {"transmission", 1, 11, utf8({"导出不插值透射率", "导出插值后透射率", "导出1nm间隔插值后透射率"})},
        {"reflection", 1, 21, utf8({"导出反射率", "导出插值后反射率", "导出1nm间隔插值后反透射率"})},
        {"radiometry", 1, 31, utf8({"导出辐照度", "导出插值后辐照度", "导出1nm间隔插值后辐照度"})},
        {"mode 51", 1, 51, utf8({"导出不插值吸光度", "导出插值后吸光度", "导出1nm间隔插值后吸光度"})},
        {"raman", 1, 1, others},
        {"absorbance mode", 1, 41, others},
    };
    // Without this the child would have no visible rectangle to aim at.
    top(1)->setExpanded(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        host->runningMode = c.mode;
        prompter.prompts.clear();
        QPoint pos;
        if (c.item == -1) {
            // The last child's row is the lowest one in the tree, so a point 3 pixels above the
            // viewport's bottom edge is empty space; the assertion below catches a layout where
            // the rows reach that far.
            const QRect last = panel->findChild<QTreeWidget *>("treeWidget")->visualItemRect(top(1)->child(1));
            pos = QPoint(last.center().x(), panel->findChild<QTreeWidget *>("treeWidget")->viewport()->height() - 3);
            ASSERT_GT(pos.y(), last.bottom());
        } else {
            pos = centreOf(c.item == -2 ? top(1)->child(0) : top(c.item));
        }
        // The menu is filled directly and then requested at the same point. The entries are
        // compared after both calls, so filling again must replace the old entries and not add to
        // them.
        const bool filled = panel->fillContextMenu(pos);
        panel->showContextmenu(pos);
        if (c.exports.isEmpty()) {
            EXPECT_FALSE(filled);
            EXPECT_TRUE(DataSourcePanelProbe::contextMenu(*panel)->actions().isEmpty());
            EXPECT_TRUE(prompter.prompts.isEmpty());
            continue;
        }
        ASSERT_TRUE(filled);
        QStringList want = head;
        // The live item can be neither renamed nor recoloured, so its menu goes straight from the
        // processing entries to the exports.
        if (c.item != 0)
            want += renameColour;
        want += QString::fromUtf8("导出不插值的原始数据");
        want += c.exports;
        want += tail;
        EXPECT_EQ(entries(DataSourcePanelProbe::contextMenu(*panel)), want);
        // The request hands the same menu to be shown at the cursor.
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, "menu");
        // The prompter records the menu's entries joined by "|", so the number of parts has to
        // equal the number of expected entries.
        EXPECT_EQ(prompter.prompts[0].text.split('|').size(), want.size());
    }
}

// Triggers the actions themselves, so a wrong or missing connection shows up: a command is
// recognised by its first prompt, by a host counter, by check marks or by the files it writes.
TEST_F(RecordCommands, menuEntriesReachTheirCommands)
{
    commitLive();
    const QUuid id = addSavedRecord("r", "r.csv", true);
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));
    const QString folder = TestSupport::makeTempDir("batch");

    struct Case
    {
        QAction *action;
        QString kind;
        QString title;
    };
    const QList<Case> cases{
        {DataSourcePanelProbe::renameAct(*panel), "text", QString::fromUtf8("更改名称")},
        {DataSourcePanelProbe::modifyColorAct(*panel), "color", QString::fromUtf8("选择颜色")},
        {DataSourcePanelProbe::deleteCurAct(*panel), "question", QString::fromUtf8("移除数据")},
        {DataSourcePanelProbe::deleteAllAct(*panel), "question", QString::fromUtf8("移除数据")},
        {DataSourcePanelProbe::exportOrgAct(*panel), "save", QString()},
        {DataSourcePanelProbe::exportOrgReduceAct(*panel), "save", QString()},
        {DataSourcePanelProbe::exportCurAct(*panel), "save", QString()},
        {DataSourcePanelProbe::export1nmAction(*panel), "save", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action->text().toStdString());
        prompter.prompts.clear();
        // Questions are answered with No, and the name, colour and save prompts get no answer, so
        // the commands stop there and the same record serves all the cases.
        prompter.buttonAnswers = {QMessageBox::No};
        c.action->trigger();
        ASSERT_FALSE(prompter.prompts.isEmpty());
        EXPECT_EQ(prompter.prompts[0].kind, c.kind);
        // The save cases leave the title empty, which means it is not compared.
        if (!c.title.isEmpty()) {
            EXPECT_EQ(prompter.prompts[0].title, c.title);
        }
    }
    // Nothing was answered: the record and its item are still there.
    EXPECT_EQ(host->store.indexOfId(id), 1);
    ASSERT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 2);

    DataSourcePanelProbe::addToDatabaseAct(*panel)->trigger();
    DataSourcePanelProbe::librarySearchAct(*panel)->trigger();
    EXPECT_EQ(host->libraryAdds, 1);
    EXPECT_EQ(host->librarySearches, 1);

    DataSourcePanelProbe::viewNoneAct(*panel)->trigger();
    EXPECT_EQ(top(1)->checkState(0), Qt::Unchecked);
    DataSourcePanelProbe::viewAllAct(*panel)->trigger();
    EXPECT_EQ(top(1)->checkState(0), Qt::Checked);

    // The batch entries name their file type.
    prompter.prompts.clear();
    for (QMenu *menu : {DataSourcePanelProbe::batchOriginalMenu(*panel), DataSourcePanelProbe::batchOffDarkMenu(*panel), DataSourcePanelProbe::batchProcessedMenu(*panel)}) {
        // The folder answer is loaded anew for each batch entry, since each of them asks for its
        // own.
        prompter.pathAnswers = QStringList{folder};
        menu->actions().at(0)->trigger(); // "CSV"
    }
    QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
    // The three exports do not overwrite each other because the suffix differs. The live record
    // leaves no file. The capital O sorts "r_OffDark" before "r_org" in this case-sensitive order.
    EXPECT_EQ(written, QStringList({"r_OffDark.csv", "r_org.csv", "r_processed.csv"}));
    prompter.pathAnswers = QStringList{folder};
    DataSourcePanelProbe::batchProcessedMenu(*panel)->actions().at(3)->trigger(); // "SPC"
    EXPECT_TRUE(QFileInfo::exists(folder + "/r_processed.spc"));
}

// ---- rename ------------------------------------------------------------------------------------

TEST_F(RecordCommands, renameMovesTheFileAndTheRecordTogether)
{
    struct Case
    {
        const char *what;
        QString fileName;   // the record's file in the test folder
        QStringList blockers; // files already in the folder
        QString answer;
        QString name;       // the record's name afterwards
        QString newFile;    // its file afterwards
    };
    // A taken name gets "(1)" appended until it is free, so with b and b(1) taken the result is
    // b(1)(1) and not b(2). The extension comes from the old file's name, not from the whole path:
    // in "v1.2/a" the dot belongs to the folder, and the file gets .csv.
    const QList<Case> cases{
        {"taken name gets (1)", "a.csv", {"b.csv"}, "b", "b(1)", "b(1).csv"},
        {"taken twice", "a.csv", {"b.csv", "b(1).csv"}, "b", "b(1)(1)", "b(1)(1).csv"},
        {"csv ending is cut", "a.csv", {}, "c.csv", "c", "c.csv"},
        {"extension kept", "a.txt", {}, "c", "c", "c.txt"},
        {"no extension gets csv", "a", {}, "c", "c", "c.csv"},
        {"dotted folder keeps its dot", "v1.2/a", {}, "c", "c", "v1.2/c.csv"},
        {"unicode", "a.csv", {}, QString::fromUtf8("拉曼-1"), QString::fromUtf8("拉曼-1"), QString::fromUtf8("拉曼-1.csv")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dir = TestSupport::makeTempDir("rename");
        // Creates the subfolder for the "v1.2/a" case; writeFile cannot make folders, and
        // addSavedRecord ignores its result.
        QDir(dir).mkpath(QFileInfo(dir + "/" + c.fileName).absolutePath());
        commitLive();
        for (const QString &b : c.blockers)
            ASSERT_TRUE(writeFile(dir + "/" + b, "other"));
        const QUuid id = addSavedRecord("a", c.fileName, true);
        // The curve has to be drawn before the rename, or the check on the graph names would not
        // show that an existing curve is renamed.
        panel->viewSelSpectrum();
        panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));
        prompter.textAnswers = QStringList{c.answer};
        panel->renameSpectrum();

        const QString newPath = dir + "/" + c.newFile;
        EXPECT_EQ(recordOf(id).value(RecordKey::Name).toString(), c.name);
        EXPECT_EQ(recordOf(id).value(RecordKey::SavedFileName).toString(), newPath);
        EXPECT_EQ(top(1)->text(0), c.name);
        // Comparing the bytes shows that the file was moved and not created anew: they still hold
        // the old file name.
        EXPECT_EQ(readAll(newPath), "saved " + c.fileName.toUtf8());
        EXPECT_FALSE(QFileInfo::exists(dir + "/" + c.fileName));
        for (const QString &b : c.blockers)
            EXPECT_EQ(readAll(dir + "/" + b), "other");
        // The drawn curve takes the new name from the store's change signal.
        EXPECT_TRUE(graphNames().contains(c.name));
        // One prompt in total, so a taken name is resolved without telling the user.
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("更改名称"));
        EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("输入新名称："));

        // The prompter outlives the page, so the prompts are cleared here to keep the count of one
        // right for the next case.
        prompter.prompts.clear();
        freshPage();
    }
}

TEST_F(RecordCommands, renameRefusesNamesThatAreNoPlainFileNameThenTakesAValidOne)
{
    commitLive();
    const QUuid id = addSavedRecord("a", "a.csv");
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));
    // Path separators of both kinds, a colon, book-title marks, a tab, the empty text and names
    // that lead to the parent folder. An empty answer given here counts as a bad name, while
    // having no answer at all is a cancel.
    const QStringList bad{"a/b", "x:y", QString::fromUtf8("《a》"), "..", "a\tb", "", "../up", "c\\d"};
    prompter.textAnswers = bad;
    // A refused name leads to a new question, so this valid answer is what ends the loop, after
    // eight refusals.
    prompter.textAnswers << "ok";
    panel->renameSpectrum();
    int refusals = 0;
    for (const auto &p : prompter.prompts) {
        if (p.kind == "information") {
            EXPECT_EQ(p.title, QString::fromUtf8("问题"));
            EXPECT_EQ(p.text, QString::fromUtf8("名称不合法"));
            ++refusals;
        }
    }
    EXPECT_EQ(refusals, bad.size());
    EXPECT_EQ(recordOf(id).value(RecordKey::Name).toString(), "ok");
    EXPECT_TRUE(QFileInfo::exists(dir + "/ok.csv"));
    // Nothing was created outside the folder or beside it.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"ok.csv"}));
    // "../up" with the ending .csv would land in the parent folder, outside the listing above.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(dir).absolutePath() + "/up.csv"));
}

// A rename that cannot be carried through must leave the record, the item and the disk as they
// were. Covered are a record without a file, a cancel, a file that has vanished, a folder in place
// of the file, the live item and a child item.
TEST_F(RecordCommands, renameDoesNothingItCannotDoCompletely)
{
    commitLive();
    const QUuid unsaved = addSavedRecord("u", QString());
    const QUuid saved = addSavedRecord("a", "a.csv");
    // A real folder whose name looks like a record file; a record points at it below.
    QDir(dir).mkpath("folder.csv");
    SpectrumRecord onFolder = makeRecord("f");
    onFolder[RecordKey::SavedFileName] = dir + "/folder.csv";
    const QUuid folderId = addRecord(makeArrays(3, 1, 1, [](int) { return 1.0; }), onFolder);

    // No file: no question, no message.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));
    // An answer is ready although none should be asked for, so an unwanted prompt would change the
    // name and be noticed.
    prompter.textAnswers = QStringList{"x"};
    panel->renameSpectrum();
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(recordOf(unsaved).value(RecordKey::Name).toString(), "u");

    // Cancelled.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(2));
    prompter.textAnswers.clear();
    panel->renameSpectrum();
    EXPECT_EQ(promptKinds(), QStringList({"text"}));
    EXPECT_TRUE(QFileInfo::exists(dir + "/a.csv"));

    // The file went meanwhile: the failure is told and nothing changes.
    prompter.prompts.clear();
    QFile::remove(dir + "/a.csv");
    prompter.textAnswers = QStringList{"b"};
    // A copy of all records, so the comparison after the failure also catches changes in fields
    // that no check names.
    const QList<SpectrumRecord> before = host->store.recordList();
    panel->renameSpectrum();
    EXPECT_EQ(promptKinds(), QStringList({"text", "warning"}));
    EXPECT_EQ(prompter.prompts.last().title, QString::fromUtf8("警告"));
    EXPECT_EQ(prompter.prompts.last().text, QString::fromUtf8("修改名称失败!"));
    EXPECT_EQ(host->store.recordList(), before);
    EXPECT_EQ(top(2)->text(0), "a");
    EXPECT_FALSE(QFileInfo::exists(dir + "/b.csv"));
    EXPECT_EQ(recordOf(saved).value(RecordKey::SavedFileName).toString(), dir + "/a.csv");

    // A folder is no record file.
    prompter.prompts.clear();
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(3));
    prompter.textAnswers = QStringList{"g"};
    panel->renameSpectrum();
    EXPECT_EQ(prompter.prompts.last().text, QString::fromUtf8("修改名称失败!"));
    // Renaming on disk can work on folders too, so the command has to check that the path is a
    // file before it moves anything.
    EXPECT_TRUE(QFileInfo(dir + "/folder.csv").isDir());
    EXPECT_EQ(recordOf(folderId).value(RecordKey::Name).toString(), "f");

    // The live item keeps its name; a child is no record.
    prompter.prompts.clear();
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(0));
    panel->renameSpectrum();
    ASSERT_EQ(promptKinds(), QStringList({"information"}));
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("问题"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("置顶条目，不能修改"));
    prompter.prompts.clear();
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(0)->child(0));
    panel->renameSpectrum();
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

// ---- colour ------------------------------------------------------------------------------------

// The curve follows the store: the colour is written through the store, whose change signal the
// spectrum plotter answers on the plot it shows.
TEST_F(RecordCommands, colourReachesRecordItemAndTheCurveThroughTheStore)
{
    commitLive(makeArrays(5, 500, 1, [](int i) { return 1.0 * i; }));
    const QUuid first = addSavedRecord("one", QString(), true);
    const QUuid second = addSavedRecord("two", QString(), true);
    for (int t = 0; t < 3; ++t)
        top(t)->setCheckState(0, Qt::Checked);
    panel->viewSelSpectrum();
    ASSERT_EQ(host->plot.graphCount(), 3);
    // The spy counts store signals, so the steps that must change nothing can be told from one
    // that writes the same colour again.
    QSignalSpy changes(&host->store, &DataSource::recordChanged);
    // Gives an invalid colour when the record has no curve, so a missing curve fails the
    // comparison instead of crashing the test.
    auto penOf = [this](const QUuid &id) {
        QCPGraph *graph = SpectrumPlotter::recordGraph(&host->plot, id);
        return graph ? graph->pen().color() : QColor();
    };

    // Cancelled, or the same colour: nothing.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(2));
    panel->modifycolor();
    // Red is the colour the record already has. The dialog is shown, but picking the same colour
    // sends no signal and no notice.
    prompter.colorAnswers = {QColor(Qt::red)};
    panel->modifycolor();
    EXPECT_TRUE(host->notices.isEmpty());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(penOf(second), QColor(Qt::red));
    EXPECT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("选择颜色"));

    // The first record keeps its colour; the swatch shows the choice.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(0));
    prompter.colorAnswers = {QColor(Qt::green)};
    panel->modifycolor();
    EXPECT_EQ(host->notices, QStringList({QString::fromUtf8("颜色修改失败")}));
    // For the live item the swatch and the record part on purpose: the swatch turns green while
    // the record and its curve stay blue, and the notice reports a failure.
    EXPECT_EQ(top(0)->background(1).color(), QColor(Qt::green));
    EXPECT_EQ(host->store.recordAt(0).value(RecordKey::PlotColor).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(penOf(host->liveId), QColor(Qt::blue));
    EXPECT_TRUE(changes.isEmpty());

    // Another record: record, role 359, swatch and curve.
    host->notices.clear();
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(2));
    prompter.colorAnswers = {QColor(10, 20, 30)};
    panel->modifycolor();
    EXPECT_EQ(host->notices, QStringList({QString::fromUtf8("颜色已修改")}));
    EXPECT_EQ(host->noticeDurations.last(), 500);
    EXPECT_EQ(recordOf(second).value(RecordKey::PlotColor).value<QColor>(), QColor(10, 20, 30));
    EXPECT_EQ(top(2)->data(0, RecordItemRole::PlotColor).value<QColor>(), QColor(10, 20, 30));
    EXPECT_EQ(top(2)->background(1).color(), QColor(10, 20, 30));
    EXPECT_EQ(penOf(second), QColor(10, 20, 30));
    EXPECT_EQ(penOf(first), QColor(Qt::red));
    // One signal carrying the changed record's id: the plotter needs no more to find the curve,
    // and the other curves are left alone.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().first().toUuid(), second);
}

// ---- removal -----------------------------------------------------------------------------------

TEST_F(RecordCommands, removingTheCurrentRecordAsksAndLeavesFilesAlone)
{
    commitLive();
    const QUuid a = addSavedRecord("a", "a.csv");
    const QUuid b = addSavedRecord("b", "b.csv");
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(2));

    prompter.buttonAnswers = {QMessageBox::No};
    panel->deleteCurSpectrum();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "question");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("移除数据"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("是否确认移除当前数据。移除操作并不会删除硬盘中的文件"));
    EXPECT_EQ(host->store.count(), 3);
    EXPECT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 3);

    prompter.buttonAnswers = {QMessageBox::Yes};
    panel->deleteCurSpectrum();
    EXPECT_EQ(host->store.count(), 2);
    EXPECT_EQ(host->store.indexOfId(b), -1);
    // Only the last record went, so the first saved one keeps store position 1 behind the live
    // record.
    EXPECT_EQ(host->store.indexOfId(a), 1);
    ASSERT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 2);
    EXPECT_EQ(top(1)->text(0), "a");
    EXPECT_TRUE(QFileInfo::exists(dir + "/a.csv"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/b.csv"));

    // The live item stays; a child is nothing to remove.
    prompter.prompts.clear();
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(0));
    panel->deleteCurSpectrum();
    ASSERT_EQ(promptKinds(), QStringList({"information"}));
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("问题"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("置顶条目，不能删除"));
    prompter.prompts.clear();
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(0)->child(1));
    panel->deleteCurSpectrum();
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(host->store.count(), 2);
}

// A group is removed through its member records. The store starts with 6 records (live, two
// members in each of two groups, and one more) while the tree has 4 top-level items.
TEST_F(RecordCommands, removingAGroupTakesItsMemberRecordsAndTheItemOnce)
{
    commitLive();
    QList<QUuid> members;
    addGroup("scan", 2, &members);
    QList<QUuid> gone;
    addGroup("old scan", 2, &gone);
    const QUuid after = addSavedRecord("after", QString());
    ASSERT_EQ(host->store.count(), 6);

    // A group whose member records are no longer stored stays.
    for (const QUuid &id : gone)
        host->store.removeAt(host->store.indexOfId(id));
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(2));
    prompter.buttonAnswers = {QMessageBox::Yes};
    panel->deleteCurSpectrum();
    EXPECT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 4);

    // One member id no longer stored: the other goes and the item with it.
    host->store.removeAt(host->store.indexOfId(members[1]));
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));
    prompter.buttonAnswers = {QMessageBox::Yes};
    panel->deleteCurSpectrum();
    EXPECT_EQ(host->store.indexOfId(members[0]), -1);
    ASSERT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 3);
    EXPECT_EQ(top(1)->text(0), "old scan");
    EXPECT_EQ(host->store.count(), 2);
    EXPECT_EQ(host->store.indexOfId(after), 1);
}

// Without arguments, clearing asks first and keeps the live record. The first argument includes
// the live record, and passing false as the second leaves out the question.
TEST_F(RecordCommands, clearingTheListKeepsTheLiveRecordUnlessAllAreAsked)
{
    commitLive(makeArrays(5, 500, 1, [](int i) { return 1.0 * i; }));
    QList<QUuid> ids;
    for (int i = 1; i <= 4; ++i)
        ids << addSavedRecord(QString("r%1").arg(i), QString("r%1.csv").arg(i), true);
    top(0)->setCheckState(0, Qt::Checked);
    panel->viewSelSpectrum();
    ASSERT_EQ(host->plot.graphCount(), 5);

    prompter.buttonAnswers = {QMessageBox::No};
    panel->deleteAllSpectrum();
    EXPECT_EQ(host->store.count(), 5);

    prompter.buttonAnswers = {QMessageBox::Yes};
    DataSourcePanelProbe::deleteAllAct(*panel)->trigger();
    ASSERT_EQ(host->store.count(), 1);
    EXPECT_EQ(host->store.recordAt(0).value(RecordKey::Id).toUuid(), host->liveId);
    ASSERT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 1);
    EXPECT_EQ(top(0)->data(0, RecordItemRole::Id).toUuid(), host->liveId);
    // The plot is emptied completely: the live record stays in the store and in the tree, but its
    // curve goes as well.
    EXPECT_EQ(host->plot.graphCount(), 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(QFileInfo::exists(dir + QString("/r%1.csv").arg(i)));

    // Everything, without a question.
    addSavedRecord("late", QString());
    prompter.prompts.clear();
    panel->deleteAllSpectrum(true, false);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(host->store.count(), 0);
    EXPECT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 0);
    EXPECT_TRUE(host->store.isEmpty());

    // The next acquisition brings the live record back with its item.
    host->store.setLastAcquisition(makeArrays(5, 500, 1, [](int i) { return 2.0 * i; }), host->store.lastAcquisitionRecord());
    panel->commitLastAcquisition();
    ASSERT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 1);
    EXPECT_EQ(top(0)->data(0, RecordItemRole::Id).toUuid(), host->liveId);
    EXPECT_EQ(top(0)->childCount(), 2);
    EXPECT_EQ(host->store.count(), 1);

    // The one-argument form asks too.
    addSavedRecord("x", QString());
    prompter.prompts.clear();
    prompter.buttonAnswers = {QMessageBox::No};
    panel->deleteAllSpectrum(true);
    EXPECT_EQ(promptKinds(), QStringList({"question"}));
    EXPECT_EQ(host->store.count(), 2);
}

// The group item takes tree place 1 without a record, so "a" is item 2 but store position 1, and
// "b" is item 3 but store position 2. A command using the tree position as a store index would hit
// "b" in place of "a".
TEST_F(RecordCommands, aGroupItemBeforeRecordsLeavesEveryCommandOnItsOwnRecord)
{
    commitLive(makeArrays(5, 500, 1, [](int i) { return 1.0 * i; }));
    // A scan's group item without any record of its own, standing before two records.
    SpectrumRecord scan = makeRecord("scan");
    panel->addSpectrumItem(scan, false);
    const QUuid a = addSavedRecord("a", "a.csv");
    const QUuid b = addSavedRecord("b", "b.csv");
    ASSERT_EQ(host->store.count(), 3);

    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(2));
    prompter.textAnswers = QStringList{"a2"};
    panel->renameSpectrum();
    EXPECT_EQ(recordOf(a).value(RecordKey::Name).toString(), "a2");
    EXPECT_EQ(recordOf(b).value(RecordKey::Name).toString(), "b");
    EXPECT_TRUE(QFileInfo::exists(dir + "/a2.csv"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/b.csv"));

    QSignalSpy changes(&host->store, &DataSource::recordChanged);
    // The store holds three records at positions 0 to 2, so this item's place, 3, would not even
    // be a valid index.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(3));
    prompter.colorAnswers = {QColor(1, 2, 3)};
    panel->modifycolor();
    EXPECT_EQ(recordOf(b).value(RecordKey::PlotColor).value<QColor>(), QColor(1, 2, 3));
    EXPECT_EQ(recordOf(a).value(RecordKey::PlotColor).value<QColor>(), QColor(Qt::red));
    ASSERT_EQ(changes.size(), 1) << "the store announces the one record that changed";
    EXPECT_EQ(changes.first().first().toUuid(), b);

    prompter.buttonAnswers = {QMessageBox::Yes};
    panel->deleteCurSpectrum();
    EXPECT_EQ(host->store.indexOfId(b), -1);
    EXPECT_EQ(host->store.indexOfId(a), 1);
    ASSERT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 3);
    EXPECT_EQ(top(2)->text(0), "a2");

    // The group item stands for no record: removing it takes nothing else.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));
    prompter.buttonAnswers = {QMessageBox::Yes};
    panel->deleteCurSpectrum();
    EXPECT_EQ(host->store.count(), 2);
    ASSERT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 2);
    EXPECT_EQ(top(1)->text(0), "a2");

    // Clearing the list with the scan item among the items takes each item's own record.
    panel->addSpectrumItem(scan, false);
    const QUuid c = addSavedRecord("c", QString());
    panel->deleteAllSpectrum(false, false);
    EXPECT_EQ(host->store.count(), 1);
    EXPECT_EQ(host->store.indexOfId(host->liveId), 0);
    EXPECT_EQ(host->store.indexOfId(c), -1);
}

// ---- copy --------------------------------------------------------------------------------------

TEST_F(RecordCommands, copyPutsTheShownSpectrumOnTheClipboard)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    commitLive();
    // Chosen for the edges of -log10(|T| / 100): zero, where the logarithm does not exist, a
    // negative value, 100, which gives 0, and a number with more digits than %g prints.
    const QVector<double> t{0.0, 10.0, 1.0, -10.0, 50.0, 100.0, 0.001234567};
    SpectrumArraySet arrays = makeArrays(t.size(), 400.5, 0.25, [&t](int i) { return t[i]; });
    const QUuid id = addRecord(arrays, makeRecord("t"));
    const int i = host->store.indexOfId(id);
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));

    // Independent values: Beer-Lambert with Python's math.log10, printed as '%g'; the value for
    // 0 is one count in 65535 held in single precision; T = 100 gives 0.
    const QString oracle = TestSupport::runPython(R"PY(
import math, sys, numpy as np
ts = [float(v) for v in sys.argv[1:]]
for k, t in enumerate(ts):
    a = float(np.float32(-math.log10(1/65535))) if t == 0 else -math.log10(abs(t) / 100)
    print('%g\t%g' % (400.5 + 0.25 * k, a + 0.0))  # Qt writes negative zero as 0
)PY",
                                                  {"0", "10", "1", "-10", "50", "100", "0.001234567"});
    ASSERT_FALSE(oracle.isEmpty());
    // log10(65535) is 4.81647, the value used for T = 0; checking it here makes sure the reference
    // itself has the expected line format.
    EXPECT_TRUE(oracle.contains("\t4.81647\n"));

    struct Case
    {
        int mode;
        bool absorbance;
        bool converted;
    };
    // Conversion needs both the absorbance flag and one of the modes 41, 11 or 51. Mode 41 without
    // the flag copies the plain values, and so do modes 0, 1 and 21 with it.
    for (const Case &c : {Case{41, true, true}, Case{11, true, true}, Case{51, true, true}, Case{41, false, false},
                          Case{0, true, false}, Case{1, true, false}, Case{21, true, false}}) {
        SCOPED_TRACE(c.mode);
        host->runningMode = c.mode;
        host->absorbance = c.absorbance;
        // Emptied before each case, so text left by the case before cannot pass for a new copy.
        clipboard->clear();
        panel->copyCurSpectrum();
        QString want;
        if (c.converted) {
            want = oracle;
        } else {
            for (int k = 0; k < t.size(); ++k)
                want += QString::asprintf("%g\t%g\n", 400.5 + 0.25 * k, t[k]);
        }
        EXPECT_EQ(clipboard->text().toStdString(), want.toStdString());
    }
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // The lines run over the points present in both lists.
    host->runningMode = 0;
    SpectrumArraySet shortened = host->store.arraysOf(i);
    // Three values against seven wavelengths give three lines. Cutting the wavelengths to two
    // below then makes the axis the shorter list, so both directions are covered.
    shortened.processedSpectra.resize(3);
    host->store.setArraysAt(i, shortened);
    panel->copyCurSpectrum();
    EXPECT_EQ(clipboard->text(), "400.5\t0\n400.75\t10\n401\t1\n");
    shortened.processedWavelengths.resize(2);
    host->store.setArraysAt(i, shortened);
    panel->copyCurSpectrum();
    EXPECT_EQ(clipboard->text(), "400.5\t0\n400.75\t10\n");

    // The raw display mode reads the raw list.
    host->workbench.setDisplayMode(1);
    panel->copyCurSpectrum();
    // The raw list starts at 100 where the processed one starts at 0, so the first line shows
    // which list was read.
    EXPECT_EQ(clipboard->text().section('\n', 0, 0), "400.5\t100");

    // Nothing current, or a child: told, clipboard untouched.
    clipboard->setText("kept");
    // The cast gives the null pointer the same type as the item; without it the braced list would
    // have no single element type to loop over.
    for (QTreeWidgetItem *item : {static_cast<QTreeWidgetItem *>(nullptr), top(0)->child(0)}) {
        prompter.prompts.clear();
        panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(item);
        panel->copyCurSpectrum();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("导出失败"));
        EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("当前没有选中的光谱数据"));
        EXPECT_EQ(clipboard->text(), "kept");
    }
}

// ---- library -----------------------------------------------------------------------------------

TEST_F(RecordCommands, libraryCommandsNeedACurrentTopLevelItem)
{
    commitLive();
    addSavedRecord("a", QString());
    for (QTreeWidgetItem *item : {static_cast<QTreeWidgetItem *>(nullptr), top(0)->child(0)}) {
        panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(item);
        prompter.prompts.clear();
        panel->addToDatabase();
        panel->librarySearch();
        // Two prompts, one from each command.
        ASSERT_EQ(prompter.prompts.size(), 2);
        for (const auto &p : prompter.prompts) {
            EXPECT_EQ(p.title, QString::fromUtf8("导出失败"));
            EXPECT_EQ(p.text, QString::fromUtf8("当前没有选中的光谱数据"));
        }
    }
    EXPECT_EQ(host->libraryAdds, 0);
    EXPECT_EQ(host->librarySearches, 0);
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));
    panel->addToDatabase();
    panel->librarySearch();
    EXPECT_EQ(host->libraryAdds, 1);
    EXPECT_EQ(host->librarySearches, 1);
}

// ---- ambient background ------------------------------------------------------------------------

TEST_F(RecordCommands, ambientBackgroundFromARecordsOffDarkSpectrum)
{
    commitLive();
    // One stored off-dark value and what saving it should do. The background starts as {7, 8} each
    // time, so a refused save is seen by those numbers staying.
    struct Case
    {
        const char *what;
        bool hasKey;
        QVariant stored;
        QVector<double> background; // afterwards, from {7, 8}
        QStringList notices;
    };
    // A text that reads as a number is converted, so this list becomes {1, 2.5, 3}. In the next
    // one "abc" cannot be converted, and the whole list is refused, not just that element.
    QVariantList mixed{1, QString("2.5"), 3.0};
    QVariantList letters{1, QString("abc")};
    // A record without the key is passed over without a notice, while a value that gives no
    // numbers reports empty data. The text "1,2" is not split into a list.
    const QList<Case> cases{
        {"no off_dark", false, QVariant(), {7, 8}, {}},
        {"vector", true, QVariant::fromValue(QVector<double>{1.5, -2, 3}), {1.5, -2, 3}, utf8({"保存成功"})},
        {"list of numbers", true, mixed, {1, 2.5, 3}, utf8({"保存成功"})},
        {"list with text", true, letters, {7, 8}, utf8({"数据为空"})},
        {"empty vector", true, QVariant::fromValue(QVector<double>()), {7, 8}, utf8({"数据为空"})},
        {"plain text", true, QString("1,2"), {7, 8}, utf8({"数据为空"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SpectrumRecord r = makeRecord(c.what);
        if (c.hasKey)
            r[RecordKey::OffDark] = c.stored;
        addRecord(makeArrays(3, 1, 1, [](int) { return 0.0; }), r);
        // The record just added has the last top-level item.
        panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount() - 1));
        host->ambient = {7, 8};
        host->notices.clear();
        DataSourcePanelProbe::saveAmbientBackgroundAct(*panel)->trigger();
        EXPECT_EQ(host->ambient, c.background);
        EXPECT_EQ(host->notices, c.notices);
    }
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // The clearing entry empties it and keeps its room.
    host->ambient = QVector<double>(4096, 1.0);
    // The capacity is noted first, so that replacing the background by a new empty vector would be
    // noticed although its size is right.
    const int room = host->ambient.capacity();
    DataSourcePanelProbe::clearAmbientBackgroundAct(*panel)->trigger();
    EXPECT_TRUE(host->ambient.isEmpty());
    EXPECT_EQ(host->ambient.capacity(), room);

    // An item without a record, or a window without a device panel: not saved.
    SpectrumRecord scan = makeRecord("scan");
    // The new item has no record behind its id, so there is nothing to take an off-dark spectrum
    // from, and saving reports failure.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(panel->addSpectrumItem(scan, false));
    host->notices.clear();
    panel->saveSpecToAmbientBackground();
    EXPECT_EQ(host->notices, utf8({"保存失败"}));
    // This record saved without trouble in the loop, so the failure below can only come from the
    // missing background.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(2)); // the vector record
    host->hasAmbientBackground = false;
    host->notices.clear();
    panel->saveSpecToAmbientBackground();
    EXPECT_EQ(host->notices, utf8({"保存失败"}));
    // No expectation follows: clearing without a background just has to return.
    panel->clearAmbientBackground();
    // Nothing current: nothing at all.
    host->hasAmbientBackground = true;
    host->notices.clear();
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(nullptr);
    panel->saveSpecToAmbientBackground();
    EXPECT_TRUE(host->notices.isEmpty());
}
