#include "MainWindowFixture.h"

#include "ui/library/AddCategoryDialog.h"
#include "library/DbManager.h"

#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include "MainWindowProbe.h"

TEST_F(MainWindowTest, AddCategoryRunsTheCategoryEditorModallyWithoutParent)
{
    MainWindow *w = open();
    ASSERT_NE(w->dbManager(2), nullptr);
    const QStringList expectedNames = w->dbManager(2)->getCategoryNames();
    QPointer<AddCategoryDialog> shown;
    bool modal = false;
    QObject *parent = w;
    int rows = -1;
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<AddCategoryDialog *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        modal = shown->isModal();
        parent = shown->parent();
        rows = shown->table->rowCount();
        shown->close();
    });
    w->action("addCategoryAct")->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(parent, nullptr);
    // The running mode's library, every category listed.
    EXPECT_EQ(rows, expectedNames.size());
    EXPECT_GE(rows, 8);
    // Closed means deleted; no notice that the command is missing.
    EXPECT_TRUE(waitFor([&] { return shown.isNull(); }));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_FALSE(MainWindowProbe(w).statusLine().statusTextLabel()->text().contains(QString::fromUtf8("本版本暂不可用")));
}
