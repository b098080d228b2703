// The library page follows the library of the running mode: Raman mode uses the Raman library,
// every other mode the near-infrared one; a mode switch refills the categories and the table. So
// does the add-to-library dialog.
#include "MainWindowFixture.h"
#include "AddToBaseDialogProbe.h"

#include "ui/library/AddToBaseDialog.h"
#include "library/DbManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/library/LibraryBrowserHosts.h"
#include "LibraryTestSupport.h"
#include "ui/library/ViewDatabaseWidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVariantMap>
#include <QVector>
#include "MainWindowProbe.h"
#include "ViewDatabaseWidgetProbe.h"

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
    QComboBox *box = browserWidgets(panelsOf(w).viewDatabaseWidget).categoryBox;
    QTableWidget *table = browserWidgets(panelsOf(w).viewDatabaseWidget).table;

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
    LibraryViewHost view;
    LibraryRecordsHost records;
    LibrarySearchHost search;
    LibraryWindowHost window;
    ViewDatabaseWidget page({view, records, search, window}, RunningModeLibrary::none());
    page.loadCategories();
    EXPECT_EQ(items(browserWidgets(&page).categoryBox), QStringList{"所有类别"});
}

} // namespace

// The add-to-library dialog the window made stores into the library of the running mode (here the
// near-infrared one), with the device panel's excitation wavelength, and the library page searches
// again afterwards.
TEST_F(LibraryPageModeTest, AnAdditionGoesToTheLibraryOfTheModeAndThePageSearchesAgain)
{
    store->setRunningMode(21);
    MainWindow *w = open();
    DbManager *nir = w->dbManager(1), *raman = w->dbManager(0);
    ASSERT_EQ(nir->databaseName(), "speclibNIR.db");
    ASSERT_EQ(raman->databaseName(), "speclib.db");
    ASSERT_EQ(w->dbManager(2), nir);
    panelsOf(w).devicePanel->findChild<QLineEdit *>("laserWavelengthEdit")->setText("531");
    AddToBaseDialog *dialog = w->libraryEntryDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->prepareForMode(true);
    const QVector<double> nm{900.0, 901.0, 902.0}, y{10.0, 20.0, 15.0}, zeros(3, 0.0);
    dialog->setSpectrum(nm, zeros, zeros, y, y, nm, zeros, zeros, y, y, QVariantMap{{"intgrtime", "100"}});
    dialog->setSpectrumName("nir entry");
    dialog->show();
    prompter.prompts.clear();
    AddToBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("成功加入数据库当中"));
    EXPECT_FALSE(dialog->isVisible());
    // The library page searched again: its table lists the new entry.
    QStringList names;
    for (int r = 0; r < browserWidgets(panelsOf(w).viewDatabaseWidget).table->rowCount(); ++r)
        names << browserWidgets(panelsOf(w).viewDatabaseWidget).table->item(r, 0)->text();
    EXPECT_TRUE(names.contains("nir entry")) << names.join(", ").toStdString();
    const QList<QVariantMap> rows =
        nir->query("select laserlength, intgrtime from spectra where name = ?", {"nir entry"});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("laserlength").toDouble(), 532.0);
    EXPECT_EQ(rows[0].value("intgrtime").toDouble(), 100.0);
    EXPECT_TRUE(raman->query("select id from spectra where name = ?", {"nir entry"}).isEmpty());
}
