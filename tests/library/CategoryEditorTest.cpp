// The category editor over a real library file (read back with the sqlite3 tool) and, in network
// mode, over the fake library server; boxes through the scripted prompter.
#include "AddCategoryDialogProbe.h"
#include "ui/library/AddCategoryDialog.h"
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "FakeLibraryServer.h"
#include "LibraryTestSupport.h"
#include "LocalLibraryDialogTest.h"
#include "ui/widgets/Prompter.h"
#include "library/RunningModeLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDateTime>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

namespace {

// Test literals are decoded explicitly as UTF-8, so the Chinese texts compare by character
// whatever 8-bit encoding the locale uses.
QString categoryText(const char *text)
{
    return QString::fromUtf8(text);
}

// Holds the one dialog under test. The tests drive its widgets through the probe, then check both
// the table and the library file, so a list that merely looks right does not pass.
class CategoryEditorTest : public LocalLibraryDialogTest
{
protected:
    void TearDown() override
    {
        // The dialog goes before the base class tears down the libraries it was built on. After a
        // test that closed it the pointer is null, and deleting null does nothing.
        delete dialog.data();
        LocalLibraryDialogTest::TearDown();
    }

    // Allocated on the heap because the dialog deletes itself on close; a stack object would be
    // destroyed twice. Call it once per test, since a second call would overwrite the only pointer
    // TearDown has.
    AddCategoryDialog *openDialog()
    {
        dialog = new AddCategoryDialog(libraries);
        dialog->show();
        return dialog;
    }
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < AddCategoryDialogProbe::table(*dialog)->rowCount(); ++r)
            texts << (AddCategoryDialogProbe::table(*dialog)->item(r, c) ? AddCategoryDialogProbe::table(*dialog)->item(r, c)->text() : QString("<none>"));
        return texts;
    }
    // The ASSERT leaves only this helper, not the calling test, though the test is still marked
    // failed. Names restart at s0 on each call, so two calls in one test store equal names.
    void storeSpectra(int cateid, int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(library->insertSpectrum(LibraryTestSupport::storedSpectrum(QString("s%1").arg(i), cateid)));
    }
    // Finds the row through the dialog's category model, so it relies on table and model having
    // the same row order. An id that is not listed leaves the selection as it was.
    void selectRowOfId(int id)
    {
        for (int r = 0; r < dialog->categories().rowCount(); ++r)
            if (dialog->categories().idAt(r) == id)
                AddCategoryDialogProbe::table(*dialog)->selectRow(r);
    }

    // Turns null by itself when the dialog is destroyed, which is how ClosingDeletesTheDialog sees
    // the deletion.
    QPointer<AddCategoryDialog> dialog;
};

// Expected order by falling id: index 3 is id 3 and the last entry, index 7, is id -1. The count
// checks below depend on these positions.
const QStringList presetsNewestFirst = {categoryText("药品"), categoryText("有机物"), categoryText("矿石"), categoryText("珠宝"),
                                        categoryText("塑料"), categoryText("爆炸物"), categoryText("毒品"), categoryText("未知")};

} // namespace

TEST_F(CategoryEditorTest, ANewFileListsThePresetsNewestFirstWithTheirCounts)
{
    storeSpectra(3, 2); // "珠宝"
    storeSpectra(-1, 1);
    openDialog();
    EXPECT_EQ(column(0), presetsNewestFirst);
    // The two spectra of id 3 show at index 3 and the one of id -1 at index 7; the rest must read
    // "0", not blank.
    EXPECT_EQ(column(1), (QStringList{"0", "0", "0", "2", "0", "0", "0", "1"}));
    EXPECT_EQ(column(3), QStringList(QVector<QString>(8).toList()));
    QStringList headers;
    for (int c = 0; c < AddCategoryDialogProbe::table(*dialog)->columnCount(); ++c)
        headers << AddCategoryDialogProbe::table(*dialog)->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{categoryText("名称"), categoryText("数量"), categoryText("描述"), categoryText("创建时间")}));
    EXPECT_EQ(AddCategoryDialogProbe::table(*dialog)->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(AddCategoryDialogProbe::table(*dialog)->item(0, 2)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(AddCategoryDialogProbe::table(*dialog)->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(AddCategoryDialogProbe::table(*dialog)->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(AddCategoryDialogProbe::table(*dialog)->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(AddCategoryDialogProbe::table(*dialog)->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(dialog->minimumWidth(), 450);
    EXPECT_LE(AddCategoryDialogProbe::descriptionEdit(*dialog)->maximumHeight(), 80);
    EXPECT_EQ(AddCategoryDialogProbe::addButton(*dialog)->text(), categoryText("增加"));
    EXPECT_EQ(AddCategoryDialogProbe::deleteButton(*dialog)->text(), categoryText("删除"));
    EXPECT_EQ(AddCategoryDialogProbe::closeButton(*dialog)->text(), categoryText("关闭"));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(CategoryEditorTest, ABlankNameIsRefused)
{
    openDialog();
    for (const QString &blank : {QString(), QString("   ")}) {
        // Cleared in each round so that the size check counts this click's box alone.
        prompter.prompts.clear();
        AddCategoryDialogProbe::nameEdit(*dialog)->setText(blank);
        AddCategoryDialogProbe::addButton(*dialog)->click();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, "information");
        EXPECT_EQ(prompter.prompts[0].title, categoryText("错误"));
        EXPECT_EQ(prompter.prompts[0].text, categoryText("类别名称不能为空，请输入类别名称"));
    }
    EXPECT_EQ(cli("select count(*) from category;"), "8");
}

TEST_F(CategoryEditorTest, TheFirstAddedCategoryGetsId7AndIsListedFirst)
{
    openDialog();
    // The leading blank is deliberate: a name of blanks alone is refused, but an accepted name is
    // stored and listed untrimmed.
    AddCategoryDialogProbe::nameEdit(*dialog)->setText(categoryText(" 用户类"));
    AddCategoryDialogProbe::descriptionEdit(*dialog)->setPlainText("made by a test");
    AddCategoryDialogProbe::addButton(*dialog)->click();
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(cli("select id || '|' || name || '|' || desc from category where id = 7;"), categoryText("7| 用户类|made by a test"));
    EXPECT_EQ(column(0).value(0), categoryText(" 用户类"));
    EXPECT_EQ(column(0).mid(1), presetsNewestFirst);
    // "yyyy-MM-dd hh:mm:ss" then a blank and the weekday as the system locale abbreviates it.
    const QString created = cli("select createdate from category where id = 7;");
    EXPECT_EQ(column(3).value(0), created);
    // The date and time take 10 + 1 + 8 = 19 characters; whatever follows is the weekday part,
    // checked separately.
    const QDateTime when = QDateTime::fromString(created.left(19), "yyyy-MM-dd hh:mm:ss");
    ASSERT_TRUE(when.isValid()) << created.toStdString();
    EXPECT_EQ(created.mid(19), " " + QLocale::system().dayName(when.date().dayOfWeek(), QLocale::ShortFormat));
    // A new category starts with both dates equal.
    EXPECT_EQ(cli("select modifydate from category where id = 7;"), created);
    // The fields keep their text.
    EXPECT_EQ(AddCategoryDialogProbe::nameEdit(*dialog)->text(), categoryText(" 用户类"));
}

TEST_F(CategoryEditorTest, PresetsCannotBeDeleted)
{
    openDialog();
    // Covers the lowest id, one in the middle, and 6, the last before 7, which the first user
    // category gets.
    for (int id : {-1, 3, 6}) {
        prompter.prompts.clear();
        selectRowOfId(id);
        AddCategoryDialogProbe::deleteButton(*dialog)->click();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, categoryText("删除"));
        EXPECT_EQ(prompter.prompts[0].text, categoryText("默认项不可删除"));
    }
    EXPECT_EQ(cli("select count(*) from category;"), "8");
    // Nothing selected: nothing happens.
    AddCategoryDialogProbe::table(*dialog)->clearSelection();
    prompter.prompts.clear();
    AddCategoryDialogProbe::deleteButton(*dialog)->click();
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(CategoryEditorTest, DeletingAUserCategoryMovesItsSpectraToUnknown)
{
    openDialog();
    AddCategoryDialogProbe::nameEdit(*dialog)->setText("user");
    AddCategoryDialogProbe::addButton(*dialog)->click();
    // Stored only after the click has created category 7. The row order 7, 7, 7, 3 is what the
    // queries below expect.
    storeSpectra(7, 3);
    storeSpectra(3, 1);
    // The answer is queued before the click, because the box is answered while the click is still
    // being handled.
    prompter.buttonAnswers = {QMessageBox::Ok};
    selectRowOfId(7);
    AddCategoryDialogProbe::deleteButton(*dialog)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, categoryText("删除类别"));
    EXPECT_EQ(prompter.prompts[0].text, categoryText("删除类别后，此类别中的数据将归入“未知”类别，是否继续？"));
    // The inner select fixes the order, as group_concat by itself promises none.
    EXPECT_EQ(cli("select group_concat(cateid, ',') from (select cateid from spectra order by id);"), "-1,-1,-1,3");
    EXPECT_EQ(cli("select count(*) from category where id = 7;"), "0");
    // No spectrum keeps the deleted category's name: the moved ones are named as "未知" is.
    EXPECT_EQ(cli("select group_concat(catename, ',') from (select catename from spectra order by id);"),
              categoryText("未知") + "," + categoryText("未知") + "," + categoryText("未知") + ",stored-3");
    EXPECT_EQ(cli("select name from category where id = -1;"), categoryText("未知"));
    // Listed again oldest first, "未知" holding the moved spectra.
    QStringList ascending = presetsNewestFirst;
    // Reversed, "未知" comes to index 0, so its count of 3 is read from the first row.
    std::reverse(ascending.begin(), ascending.end());
    EXPECT_EQ(column(0), ascending);
    EXPECT_EQ(column(1).value(0), "3");
}

TEST_F(CategoryEditorTest, CancelChangesNothing)
{
    openDialog();
    AddCategoryDialogProbe::nameEdit(*dialog)->setText("user");
    AddCategoryDialogProbe::addButton(*dialog)->click();
    storeSpectra(7, 2);
    // The dump holds the whole file as SQL text, so a change in any table would show.
    const QString before = cli(".dump");
    prompter.buttonAnswers = {QMessageBox::Cancel};
    selectRowOfId(7);
    AddCategoryDialogProbe::deleteButton(*dialog)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(cli(".dump"), before);
    EXPECT_EQ(column(0).value(0), "user");
}

TEST_F(CategoryEditorTest, ClosingDeletesTheDialog)
{
    openDialog();
    AddCategoryDialogProbe::closeButton(*dialog)->click();
    // Deletion on close is deferred to the event loop, so the pointer is not yet null right after
    // the click and has to be waited for.
    EXPECT_TRUE(TestSupport::waitFor([&] { return dialog.isNull(); }));
}

TEST_F(CategoryEditorTest, ANetworkLibraryShowsTheServersCategoriesAndChangesNothing)
{
    FakeLibraryServer server;
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(logInToServer(server, QJsonArray{QJsonObject{{"id", 12}, {"name", categoryText("云类别")}, {"description", "cloud"}},
                                                 QJsonObject{{"id", -1}, {"name", categoryText("未知")}, {"description", ""}}}));
    // Drops the login's requests, so the final check covers opening the dialog as well as both
    // clicks.
    server.clearRequests();

    openDialog();
    EXPECT_EQ(column(0), (QStringList{categoryText("云类别"), categoryText("未知")}));
    // Counts are blank here rather than "0", unlike in a local library.
    EXPECT_EQ(column(1), (QStringList{QString(), QString()}));
    EXPECT_EQ(column(2), (QStringList{"cloud", QString()}));
    EXPECT_EQ(column(3), (QStringList{QString(), QString()}));

    AddCategoryDialogProbe::nameEdit(*dialog)->setText("new");
    AddCategoryDialogProbe::addButton(*dialog)->click();
    // Row 0 is id 12, no preset, so the refusal comes from network mode and not from the rule
    // protecting presets.
    AddCategoryDialogProbe::table(*dialog)->selectRow(0);
    AddCategoryDialogProbe::deleteButton(*dialog)->click();
    EXPECT_EQ(prompter.titles(), (QStringList{categoryText("错误"), categoryText("删除")}));
    EXPECT_EQ(prompter.texts(), (QStringList{categoryText("网络数据库模式下无法新增类别"), categoryText("网络数据库同步类别无法删除")}));
    EXPECT_TRUE(server.requests().isEmpty());
    library->open(1);
    // Still the eight presets: "new" did not reach the local file either.
    EXPECT_EQ(cli("select count(*) from category;"), "8");
}
