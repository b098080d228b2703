/*
 * Checks that a category change made through the editor dialog, or directly on the library, shows
 * up in the library pages' category filters. The dialog tests queue a zero-delay timer and then
 * trigger the menu action; the timer's callback drives the dialog from inside its modal loop and
 * closes it, which lets the trigger return. Expectations on the window then run against what the
 * callback captured. The last test bypasses the dialog and edits the library object that the
 * window itself holds.
 */
#include "AddCategoryDialogProbe.h"
#include "MainWindowFixture.h"

#include "ui/library/AddCategoryDialog.h"
#include "library/DbManager.h"
#include "app/Translation.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/library/DatabasePanel.h"
#include "library/LibraryCategoryEdit.h"

#include <QDateTime>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTranslator>
#include <QComboBox>
#include "MainWindowProbe.h"
#include "ViewDatabaseWidgetProbe.h"

TEST_F(MainWindowTest, AddCategoryRunsTheCategoryEditorModallyWithoutParent)
{
    MainWindow *w = open();
    ASSERT_NE(w->dbManager(2), nullptr);
    const QStringList expectedNames = w->dbManager(2)->getCategoryNames();
    QPointer<AddCategoryDialog> shown;
    bool modal = false;
    // Starts as the window, and rows as -1, so that a callback which found no dialog fails the
    // checks below instead of passing on defaults.
    QObject *parent = w;
    int rows = -1;
    // Must be queued before the trigger, which blocks until the dialog closes; without the close()
    // in here the test would hang.
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<AddCategoryDialog *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        modal = shown->isModal();
        parent = shown->parent();
        rows = AddCategoryDialogProbe::table(*shown)->rowCount();
        shown->close();
    });
    w->action("addCategoryAct")->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(parent, nullptr);
    // The running mode's library, every category listed.
    EXPECT_EQ(rows, expectedNames.size());
    // Equality alone would also hold for two empty lists.
    EXPECT_GE(rows, 8);
    // Closed means deleted; no notice that the command is missing.
    EXPECT_TRUE(waitFor([&] { return shown.isNull(); }));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_FALSE(MainWindowProbe(w).statusLine().statusTextLabel()->text().contains(QString::fromUtf8("本版本暂不可用")));
}

// The resource initialiser must sit outside any namespace.
static void initCategoryTranslations()
{
    Q_INIT_RESOURCE(translations);
}

namespace {

// Installs the English translator before a test calls open(), so the window's texts are built
// translated. It is removed again before the base teardown, while the member still exists.
class EnglishCategoryTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        initCategoryTranslations();
        ASSERT_TRUE(Translation::load(translator, 3));
        QApplication::installTranslator(&translator);
    }
    void TearDown() override
    {
        QApplication::removeTranslator(&translator);
        MainWindowTest::TearDown();
    }
    QTranslator translator;
};

QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

TEST_F(EnglishCategoryTest, BuiltInCategoriesAreTranslatedAndANewOneReachesTheBrowserAtOnce)
{
    store->setRunningMode(1);
    MainWindow *w = open();
    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto *shown = qobject_cast<AddCategoryDialog *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        // The names are read before the addition, so the list holds what the editor showed on
        // opening.
        for (int row = 0; row < AddCategoryDialogProbe::table(*shown)->rowCount(); ++row)
            listed << AddCategoryDialogProbe::table(*shown)->item(row, 0)->text();
        AddCategoryDialogProbe::nameEdit(*shown)->setText("Pigments");
        AddCategoryDialogProbe::addButton(*shown)->click();
        shown->close();
    });
    w->action("addCategoryAct")->trigger();
    EXPECT_TRUE(listed.contains("Minerals")) << listed.join(',').toStdString();
    EXPECT_FALSE(listed.contains(QString::fromUtf8("矿石"))) << listed.join(',').toStdString();
    // The library page lists the new category without a restart, the built-in ones translated.
    const QStringList browser = comboTexts(browserWidgets(panelsOf(w).viewDatabaseWidget).categoryBox);
    EXPECT_TRUE(browser.contains("Pigments")) << browser.join(',').toStdString();
    EXPECT_TRUE(browser.contains("Minerals")) << browser.join(',').toStdString();
}

// A category added or removed anywhere, not only through the menu's editor (a remote peer, the
// network's synchronisation), stands at once in every category filter of the library pages.
TEST_F(MainWindowTest, ACategoryAddedOrRemovedReachesEveryCategoryFilterAtOnce)
{
    store->setRunningMode(1);
    MainWindow *w = open();
    DbManager *library = w->dbManager(2);
    ASSERT_NE(library, nullptr);
    ViewDatabaseWidget *pages[] = {panelsOf(w).viewDatabaseWidget, panelsOf(w).databasePanel->browserPage()};
    // The name must be absent beforehand, or finding it after the addition would prove nothing.
    for (ViewDatabaseWidget *page : pages)
        ASSERT_FALSE(comboTexts(browserWidgets(page).categoryBox).contains("Pigments"));
    LibraryCategoryEdit edit(library);
    ASSERT_TRUE(edit.add("Pigments", "mineral and organic colourants", QDateTime::currentDateTime()));
    // No event loop runs between the edit and this check, so a refresh deferred to a later event
    // would fail here.
    for (ViewDatabaseWidget *page : pages)
        EXPECT_TRUE(comboTexts(browserWidgets(page).categoryBox).contains("Pigments")) << comboTexts(browserWidgets(page).categoryBox).join(',').toStdString();
    // The filter set on the new category, then the category removed: the filter lists all again.
    browserWidgets(pages[0]).categoryBox->setCurrentIndex(browserWidgets(pages[0]).categoryBox->findText("Pigments"));
    edit.load(LibraryCategoryEdit::Order::OldestFirst);
    int row = -1;
    // Removal takes a row index, not a name, so the row is looked up after loading. With nine rows
    // and the name in the last, row becomes 8; if it is not found, row stays -1 and the assertion
    // stops the test before remove().
    for (int r = 0; r < edit.rowCount(); ++r)
        if (edit.rows().at(r).value("name").toString() == "Pigments")
            row = r;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(edit.remove(row));
    for (ViewDatabaseWidget *page : pages)
        EXPECT_FALSE(comboTexts(browserWidgets(page).categoryBox).contains("Pigments")) << comboTexts(browserWidgets(page).categoryBox).join(',').toStdString();
    // Only the first page had the removed category selected, so only its filter has to fall back
    // to the first entry.
    EXPECT_EQ(browserWidgets(pages[0]).categoryBox->currentIndex(), 0);
}
