// The library page follows the library of the running mode: Raman mode uses the Raman library,
// every other mode the near-infrared one; a mode switch refills the categories and the table.
#include "MainWindowFixture.h"

#include "DbManager.h"
#include "LibraryBrowserHost.h"
#include "LibraryTestSupport.h"
#include "ViewDatabaseWidget.h"

#include <QComboBox>
#include <QTableWidget>
#include <QVariantMap>

namespace {

class LibraryPageModeTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // Fresh library files for each test.
        previousAppDir = qgetenv("TARVEX_APP_DIR");
        qputenv("TARVEX_APP_DIR", TestSupport::makeTempDir("app").toLocal8Bit());
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        qputenv("TARVEX_APP_DIR", previousAppDir);
    }

    static void addCategory(DbManager *library, const QString &name)
    {
        QVariantMap record;
        record["name"] = name;
        record["desc"] = "d";
        record["modifydate"] = "2026-01-01 00:00:00 Thu";
        record["createdate"] = "2026-01-01 00:00:00 Thu";
        ASSERT_TRUE(library->insertCategory(record));
    }

    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    QByteArray previousAppDir;
};

// The categories a new library file starts with, in id order.
const QStringList Presets = {"未知", "毒品", "爆炸物", "塑料", "珠宝", "矿石", "有机物", "药品"};

TEST_F(LibraryPageModeTest, TheCategoryFilterFollowsTheLibraryOfEachNewMode)
{
    store->setRunningMode(0);
    MainWindow *w = open();
    addCategory(w->dbManager(0), "拉曼用户");
    addCategory(w->dbManager(1), "近红外用户");
    ASSERT_TRUE(w->dbManager(0)->insertSpectrum(LibraryTestSupport::storedSpectrum("raman spectrum", 1)));
    ASSERT_TRUE(w->dbManager(1)->insertSpectrum(LibraryTestSupport::storedSpectrum("nir spectrum", 2)));
    ASSERT_TRUE(w->dbManager(1)->insertSpectrum(LibraryTestSupport::storedSpectrum("nir spectrum 2", 2)));
    QComboBox *box = w->viewDatabaseWidget->categoryBox;
    QTableWidget *table = w->viewDatabaseWidget->table;

    const struct { int mode; const char *own; QStringList names; int columns; } cases[] = {
        {1, "拉曼用户", {"raman spectrum"}, 5},
        {21, "近红外用户", {"nir spectrum 2", "nir spectrum"}, 4},
        {1, "拉曼用户", {"raman spectrum"}, 5},
        {11, "近红外用户", {"nir spectrum 2", "nir spectrum"}, 5},
        {0, "近红外用户", {"nir spectrum 2", "nir spectrum"}, 5},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(triggerRunningModeAction(w, c.mode));
        EXPECT_EQ(items(box), QStringList{"所有类别"} + Presets + QStringList{QString::fromUtf8(c.own)}) << c.mode;
        EXPECT_EQ(box->currentIndex(), 0) << c.mode;
        // The page's search after the refill shows the new library, newest first.
        QStringList names;
        for (int r = 0; r < table->rowCount(); ++r)
            names << table->item(r, 0)->text();
        EXPECT_EQ(names, c.names) << c.mode;
        EXPECT_EQ(table->columnCount(), c.columns) << c.mode;
    }
}

TEST_F(LibraryPageModeTest, WithoutALibraryOnlyAllCategoriesIsOffered)
{
    LibraryBrowserHost host;
    ViewDatabaseWidget page(host, RunningModeLibrary::none());
    page.loadCategories();
    EXPECT_EQ(items(page.categoryBox), QStringList{"所有类别"});
}

} // namespace
