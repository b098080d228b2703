/*
 * Checks that repeated network logins, each cancelled from a timer, reuse one parentless dialog
 * that still holds the typed user name.
 */
#include "LoginDialogProbe.h"
#include "MainWindowFixture.h"

#include "library/DbManager.h"
#include "ui/library/LoginDialog.h"

#include <QLineEdit>
#include <QTimer>
#include "MainWindowProbe.h"

TEST_F(MainWindowTest, LoginNetworkDbKeepsOneDialogWithoutParent)
{
    MainWindow *w = open();
    // The dialog logs in to the library of the running mode, as the window tells it.
    EXPECT_EQ(w->runningModeLibrary(), w->dbManager(2));
    QList<LoginDialog *> shown;
    for (int i = 0; i < 2; ++i) {
        // Queued before the login call because that call returns only after the dialog closes; the
        // zero timer fires inside it and rejects the dialog.
        QTimer::singleShot(0, [w, &shown] {
            shown << MainWindowProbe(w).loginDialog();
            if (MainWindowProbe(w).loginDialog()) {
                LoginDialogProbe::userEdit(*MainWindowProbe(w).loginDialog())->setText("kept");
                MainWindowProbe(w).loginDialog()->reject();
            }
        });
        EXPECT_EQ(w->loginNetworkDB(), int(QDialog::Rejected));
    }
    // Fatal, since the checks below index both entries.
    ASSERT_EQ(shown.size(), 2);
    ASSERT_NE(shown[0], nullptr);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[0]->parent(), nullptr);
    EXPECT_EQ(LoginDialogProbe::userEdit(*MainWindowProbe(w).loginDialog())->text(), "kept");
}
