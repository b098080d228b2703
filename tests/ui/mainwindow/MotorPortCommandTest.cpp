/*
 * Opens the window's motor port dialog twice, expecting a second instance beside the first, then
 * closes the first and expects only that one to go.
 */
#include "MainWindowFixture.h"
#include "ui/imaging/MotorComWidget.h"

#include <QPointer>

TEST_F(MainWindowTest, MotorPortDialogIsNotModalAndGoesWhenClosed)
{
    MainWindow *w = open();
    w->openMotorComWidget();
    const QList<MotorComWidget *> dialogs = TestSupport::liveWidgets<MotorComWidget>();
    ASSERT_EQ(dialogs.size(), 1);
    QPointer<MotorComWidget> dialog = dialogs.first();
    EXPECT_EQ(dialog->parentWidget(), w);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    w->openMotorComWidget();
    EXPECT_EQ(TestSupport::liveWidgets<MotorComWidget>().size(), 2);
    dialog->close();
    // The QPointer turns null on destruction, so a dialog that close() merely hid would fail here.
    EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
    EXPECT_EQ(TestSupport::liveWidgets<MotorComWidget>().size(), 1);
}
