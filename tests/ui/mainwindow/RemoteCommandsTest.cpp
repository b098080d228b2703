// The "远程控制" commands: the remote set-up window of the role of the action that fired and the
// LIMS upload dialog, each parentless, not modal and gone when closed.
#include "HttpConnectSettingProbe.h"
#include "ui/remote/HttpConnectSetting.h"
#include "MainWindowFixture.h"
#include "ui/remote/RemoteSettingWidget.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include "MainWindowProbe.h"

// Drives the remote-control actions through a freshly opened main window and checks the top-level
// widgets they leave alive. The menu test fixes the order of the entries as well as their texts
// and object names, so inserting or reordering an action fails it. The later tests look actions up
// by those same names, trigger them and count the live windows, which is why each closes what it
// opened.
TEST_F(MainWindowTest, TheRemoteMenuHoldsTheTwoRolesAndTheUpload)
{
    MainWindow *w = open();
    const QList<QAction *> entries = w->menu("remoteControlMenu")->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0], w->action("tcpClientRemoteAct"));
    EXPECT_EQ(entries[1], w->action("tcpServerRemoteAct"));
    EXPECT_EQ(entries[2], w->action("limsUploadAct"));
    EXPECT_EQ(w->action("tcpClientRemoteAct")->text(), QString::fromUtf8("TCP 我控制其他设备"));
    EXPECT_EQ(w->action("tcpServerRemoteAct")->text(), QString::fromUtf8("TCP 其他设备控制我"));
    EXPECT_EQ(w->action("limsUploadAct")->text(), QString::fromUtf8("LIMS上传"));
    EXPECT_EQ(w->action("tcpClientRemoteAct")->objectName(), "tcpClientRemoteAct");
    EXPECT_EQ(w->action("tcpServerRemoteAct")->objectName(), "tcpServerRemoteAct");
}

TEST_F(MainWindowTest, EachRoleActionOpensItsOwnSetUpWindow)
{
    MainWindow *w = open();
    // The window titles lack the "TCP " prefix that the menu texts carry, so the two sets of
    // strings are checked separately.
    const struct
    {
        const char *action;
        const char *title;
    } cases[] = {
        {"tcpClientRemoteAct", "我控制其他设备"},
        {"tcpServerRemoteAct", "其他设备控制我"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        w->action(c.action)->trigger();
        const QList<RemoteSettingWidget *> panels = TestSupport::liveWidgets<RemoteSettingWidget>();
        // A count of 1 on the second pass also depends on the first role's window being gone by
        // then.
        ASSERT_EQ(panels.size(), 1);
        // QPointer turns null when the widget is destroyed, so the wait below can detect deletion
        // without touching a dangling pointer.
        QPointer<RemoteSettingWidget> panel = panels.first();
        EXPECT_EQ(panel->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(panel->parentWidget(), nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->isModal());
        panel->close();
        EXPECT_TRUE(waitFor([&] { return panel.isNull(); }));
    }
    // Called from elsewhere, the slot opens nothing.
    w->onTcpRemoteSetting();
    EXPECT_TRUE(TestSupport::liveWidgets<RemoteSettingWidget>().isEmpty());
}

TEST_F(MainWindowTest, TheUploadOpensANewDialogEachTime)
{
    MainWindow *w = open();
    w->action("limsUploadAct")->trigger();
    const QList<HttpConnectSetting *> dialogs = TestSupport::liveWidgets<HttpConnectSetting>();
    ASSERT_EQ(dialogs.size(), 1);
    QPointer<HttpConnectSetting> dialog = dialogs.first();
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    // Compared with the device panel's current key, not a literal, so the check holds whichever
    // device is selected.
    EXPECT_EQ(HttpConnectSettingProbe::equipmentEdit(*dialog)->text(), panelsOf(w).devicePanel->selectedDeviceKey());
    // The first dialog is still open here, so a count of 2 shows that the command neither reuses
    // nor replaces it.
    w->httpControlFunc();
    EXPECT_EQ(TestSupport::liveWidgets<HttpConnectSetting>().size(), 2);
    for (HttpConnectSetting *d : TestSupport::liveWidgets<HttpConnectSetting>())
        d->close();
    EXPECT_TRUE(waitFor([&] { return TestSupport::liveWidgets<HttpConnectSetting>().isEmpty(); }));
}
