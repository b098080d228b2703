// The remote set-up window of both roles, offscreen, with a scripted prompter: its forms, the
// address rule, a connection to an unreachable and to a listening peer on 127.0.0.1, listening
// on a free, a bad and a taken port.
#include "RemoteSettingWidgetProbe.h"
#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "RecordingRemoteHost.h"
#include "remote/RemoteManager.h"
#include "ui/remote/RemoteSettingWidget.h"
#include "RemoteTestSupport.h"
#include "ScriptedPrompter.h"
#include "remote/TcpClient.h"
#include "remote/TcpServer.h"
#include "TestSupport.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Clicks through the remote set-up panel in both roles and checks three things together: the words
// on the panel, the prompts recorded by the scripted prompter, and the client or server that
// RemoteManager holds. Real sockets on the local machine play the other side. The panel changes
// its text at once on a click but learns of later changes of the link by polling, so tests check
// directly after a click and wait for the rest with the event loop running. Prompter and
// configuration are shared by the process, so the fixture sets them again for each test.
QString zh(const char *text)
{
    return QString::fromUtf8(text);
}

// A port nobody listens on: the one a closed listener just had.
quint16 freePort()
{
    QTcpServer probe;
    // Port 0 asks the system for any free port; a result of 0 tells the caller that none was had.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    // The number is read while the probe still listens; the probe closes as it goes out of scope.
    return probe.serverPort();
}

// Finds the words beside a field by asking the form layout of its parent widget for the label
// paired with it. The field must have a parent; without a form layout or a label the result is
// empty and the comparison fails.
QString labelOf(QWidget *field)
{
    auto *form = qobject_cast<QFormLayout *>(field->parentWidget()->layout());
    if (!form)
        return QString();
    auto *label = qobject_cast<QLabel *>(form->labelForField(field));
    return label ? label->text() : QString();
}

// Owns the manager and the doubles around it. Panels are locals of the test bodies and refer to
// the manager, so they are gone before TearDown deletes it.
class RemoteSettingPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The configuration is one object for the whole process, and a test may leave another
        // address in it, as the test of the two forms does.
        ConfigManager::getInstance()->setRemoteListenAddress("127.0.0.1");
        ConfigManager::getInstance()->setRemoteAllowedPeers(QString());
        // The peers answer: the panel's links keep their full time-outs.
        FixedWaits::setScale(1.0);
        // Kept before the replacement, so TearDown can put it back; the scripted prompter dies
        // with the fixture and must not stay installed.
        previous = Prompter::instance();
        Prompter::setInstance(&prompter);
        manager = new RemoteManager;
        manager->setHosts(RemoteHosts::of(host));
    }
    void TearDown() override
    {
        // Deleted while the scripted prompter and the recording host are still in place.
        delete manager;
        manager = nullptr;
        Prompter::setInstance(previous);
        FixedWaits::setScale(1.0);
    }

    ScriptedPrompter prompter;
    Prompter *previous = nullptr;
    RecordingRemoteHost host;
    RemoteManager *manager = nullptr;
};

} // namespace

// Role 2 builds the form of the controlling side. The other values tried, 1, 0 and 7, build that
// of the controlled side, so an unknown role ends up there too.
TEST_F(RemoteSettingPanel, TheTwoFormsWithTheirWordsAndDefaults)
{
    RemoteSettingWidget client(2, *manager);
    EXPECT_EQ(client.windowTitle(), zh("我控制其他设备"));
    EXPECT_EQ(RemoteSettingWidgetProbe::serverAddressEdit(client)->text(), "127.0.0.1");
    EXPECT_EQ(RemoteSettingWidgetProbe::serverPortEdit(client)->text(), "9235");
    EXPECT_EQ(labelOf(RemoteSettingWidgetProbe::serverAddressEdit(client)), zh("服务器IP:"));
    EXPECT_EQ(labelOf(RemoteSettingWidgetProbe::serverPortEdit(client)), zh("服务器端口"));
    EXPECT_EQ(RemoteSettingWidgetProbe::connectButton(client)->text(), zh("连接服务器"));
    // Widgets of the other role are not created, so the probe gives null for them.
    EXPECT_EQ(RemoteSettingWidgetProbe::listenButton(client), nullptr);

    // Changed before the server panels are built, to show that their label takes the configured
    // address and not a fixed one.
    ConfigManager::getInstance()->setRemoteListenAddress("10.1.2.3");
    for (int role : {1, 0, 7}) {
        SCOPED_TRACE(role);
        RemoteSettingWidget server(role, *manager);
        EXPECT_EQ(server.windowTitle(), zh("其他设备控制我"));
        EXPECT_EQ(RemoteSettingWidgetProbe::localAddressLabel(server)->text(), "10.1.2.3");
        EXPECT_EQ(labelOf(RemoteSettingWidgetProbe::localAddressLabel(server)), zh("本机IP:"));
        EXPECT_FALSE(RemoteSettingWidgetProbe::localAddressLabel(server)->toolTip().isEmpty());
        EXPECT_EQ(RemoteSettingWidgetProbe::listenPortEdit(server)->text(), "9235");
        EXPECT_EQ(labelOf(RemoteSettingWidgetProbe::listenPortEdit(server)), zh("监听端口"));
        EXPECT_EQ(RemoteSettingWidgetProbe::listenButton(server)->text(), zh("启动"));
        EXPECT_EQ(RemoteSettingWidgetProbe::connectButton(server), nullptr);
    }
    // The slots of both buttons, each with the flag of the clicked signal and without it.
    const QMetaObject *meta = client.metaObject();
    // indexOfSlot gives -1 for a signature the meta-object lacks. A slot whose bool has a default
    // value is listed in both forms.
    for (const char *slot : {"onListenBtn(bool)", "onListenBtn()", "onConnectServerBtn(bool)", "onConnectServerBtn()",
                             "onConnectServerFaild()"})
        EXPECT_GE(meta->indexOfSlot(slot), 0) << slot;
}

// The panel must stop at its own check: one prompt, the button text as before and no client made
// in the manager.
TEST_F(RemoteSettingPanel, AnAddressOrPortOutsideTheRuleIsRefusedWithNothingStarted)
{
    const struct
    {
        // The addresses fail by an octet above 255, by three or five groups and by letters. Ports
        // 0 and 65536 lie just outside the range 1 to 65535.
        const char *address;
        const char *port;
        const char *text;
    } cases[] = {
        {"256.0.0.1", "9235", "Wrong IP Address."}, {"1.2.3", "9235", "Wrong IP Address."},
        {"1.2.3.4.5", "9235", "Wrong IP Address."}, {"a.b.c.d", "9235", "Wrong IP Address."},
        {"127.0.0.1", "0", "Wrong Port Number."},   {"127.0.0.1", "65536", "Wrong Port Number."},
        {"127.0.0.1", "x", "Wrong Port Number."},
    };
    RemoteSettingWidget panel(2, *manager);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address + std::string(":") + c.port);
        // Cleared for each case so that the count of one belongs to this click.
        prompter.prompts.clear();
        RemoteSettingWidgetProbe::serverAddressEdit(panel)->setText(c.address);
        RemoteSettingWidgetProbe::serverPortEdit(panel)->setText(c.port);
        RemoteSettingWidgetProbe::connectButton(panel)->click();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, "critical");
        EXPECT_EQ(prompter.prompts[0].title, zh("我控制其他设备"));
        EXPECT_EQ(prompter.prompts[0].text, c.text);
        EXPECT_EQ(RemoteSettingWidgetProbe::connectButton(panel)->text(), zh("连接服务器"));
        EXPECT_EQ(manager->tcpClient(), nullptr);
    }
}

// Nobody listens on the chosen port, so the connection fails after the click has returned.
TEST_F(RemoteSettingPanel, AnUnreachableServerShowsConnectingUntilTheFailure)
{
    RemoteSettingWidget panel(2, *manager);
    RemoteSettingWidgetProbe::serverPortEdit(panel)->setText(QString::number(freePort()));
    RemoteSettingWidgetProbe::connectButton(panel)->click();
    // Read before the event loop runs again, while the attempt is still open; the wait below then
    // lets the failure arrive.
    EXPECT_EQ(RemoteSettingWidgetProbe::connectButton(panel)->text(), zh("连接中..."));
    ASSERT_TRUE(RemoteTest::waitFor([&] { return RemoteSettingWidgetProbe::connectButton(panel)->text() == zh("连接服务器"); }));
    // This failure is reported through the host, not the prompter, and is recorded as title and
    // text joined by '|'.
    EXPECT_EQ(host.criticalBoxes, QStringList{zh("错误|连接失败")});
    EXPECT_FALSE(manager->isConnected());
}

// The peer just listens and sends nothing: an open TCP connection is enough to count as connected.
TEST_F(RemoteSettingPanel, AConnectedServerIsShownAndAFurtherClickDoesNothing)
{
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    RemoteSettingWidget panel(2, *manager);
    RemoteSettingWidgetProbe::serverPortEdit(panel)->setText(QString::number(peer.serverPort()));
    RemoteSettingWidgetProbe::connectButton(panel)->click();
    // The manager knows of the link before the panel shows it, hence two waits in a row.
    ASSERT_TRUE(RemoteTest::waitFor([&] { return manager->isClient() && manager->isConnected(); }));
    // The poll shows it at its next tick.
    ASSERT_TRUE(RemoteTest::waitFor([&] { return RemoteSettingWidgetProbe::connectButton(panel)->text() == zh("已连接"); }));
    // Kept to compare after the second click: the same pointer means that no new client replaced
    // the running one.
    TcpClient *first = manager->tcpClient();
    RemoteSettingWidgetProbe::connectButton(panel)->click();
    EXPECT_EQ(manager->tcpClient(), first);
    EXPECT_EQ(RemoteSettingWidgetProbe::connectButton(panel)->text(), zh("已连接"));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // A panel opened later shows the connection at once.
    RemoteSettingWidget later(2, *manager);
    EXPECT_EQ(RemoteSettingWidgetProbe::connectButton(later)->text(), zh("已连接"));
    // The link ends: the next tick offers the connection again.
    manager->tcpClient()->disconnectFromServer();
    ASSERT_TRUE(RemoteTest::waitFor([&] { return RemoteSettingWidgetProbe::connectButton(panel)->text() == zh("连接服务器"); }));
}

// The operator ends the link from the panel: the peer sees the socket close, no role is left and
// no failure is reported; the panel offers the connection again.
TEST_F(RemoteSettingPanel, TheDisconnectButtonEndsTheLinkWithoutAFailure)
{
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    RemoteSettingWidget panel(2, *manager);
    EXPECT_EQ(RemoteSettingWidgetProbe::disconnectButton(panel)->text(), zh("断开连接"));
    // There is nothing to end yet; the button becomes usable once the panel has noticed the link.
    EXPECT_FALSE(RemoteSettingWidgetProbe::disconnectButton(panel)->isEnabled());
    RemoteSettingWidgetProbe::serverPortEdit(panel)->setText(QString::number(peer.serverPort()));
    RemoteSettingWidgetProbe::connectButton(panel)->click();
    ASSERT_TRUE(RemoteTest::waitFor([&] { return manager->isClient() && manager->isConnected(); }));
    ASSERT_TRUE(RemoteTest::waitFor([&] { return RemoteSettingWidgetProbe::disconnectButton(panel)->isEnabled(); }));
    // The peer takes the connection in its own turn of the event loop, which may come after the
    // client is connected.
    ASSERT_TRUE(RemoteTest::waitFor([&] { return peer.hasPendingConnections(); }));
    // The socket belongs to the peer server, which deletes it, so the test does not.
    QTcpSocket *accepted = peer.nextPendingConnection();
    ASSERT_NE(accepted, nullptr);
    // Emptied so that the search for a failure message below covers just what the disconnect
    // causes.
    host.calls.clear();

    RemoteSettingWidgetProbe::disconnectButton(panel)->click();
    // Checked without waiting: the manager has dropped the client and the panel has changed by the
    // time the click returns. The close on the peer's side does need a wait.
    EXPECT_FALSE(manager->isClient());
    EXPECT_FALSE(manager->isConnected());
    EXPECT_EQ(manager->tcpClient(), nullptr);
    EXPECT_EQ(RemoteSettingWidgetProbe::connectButton(panel)->text(), zh("连接服务器"));
    EXPECT_FALSE(RemoteSettingWidgetProbe::disconnectButton(panel)->isEnabled());
    EXPECT_TRUE(RemoteTest::waitFor([&] { return accepted->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_FALSE(host.calls.join('\n').contains(zh("连接失败"))) << host.calls.join('\n').toStdString();
    // Connecting again works as the first time.
    RemoteSettingWidgetProbe::connectButton(panel)->click();
    ASSERT_TRUE(RemoteTest::waitFor([&] { return manager->isClient() && manager->isConnected(); }));
}

// The listening state belongs to the manager, so a second panel shows it from the start and its
// button must leave the running server alone.
TEST_F(RemoteSettingPanel, ListeningIsShownOnTheButtonAndTheStatusAndASecondPanelDoesNothing)
{
    RemoteSettingWidget panel(1, *manager);
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    RemoteSettingWidgetProbe::listenPortEdit(panel)->setText(QString::number(port));
    RemoteSettingWidgetProbe::listenButton(panel)->click();
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(RemoteSettingWidgetProbe::listenButton(panel)->text(), zh("等待连接中"));
    ASSERT_FALSE(host.statusTexts.isEmpty());
    EXPECT_EQ(host.statusTexts.last(), zh("等待连接中"));
    ASSERT_TRUE(manager->isServer());
    TcpServer *listening = manager->tcpServer();
    EXPECT_EQ(listening->serverPort(), port);

    RemoteSettingWidget second(1, *manager);
    EXPECT_EQ(RemoteSettingWidgetProbe::listenButton(second)->text(), zh("等待连接中"));
    // A different port, so a server restarted from this panel would not go unnoticed.
    RemoteSettingWidgetProbe::listenPortEdit(second)->setText(QString::number(freePort()));
    // Emptied so that a status text set by the second click would show.
    host.statusTexts.clear();
    RemoteSettingWidgetProbe::listenButton(second)->click();
    EXPECT_EQ(manager->tcpServer(), listening);
    EXPECT_TRUE(host.statusTexts.isEmpty());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

// Bad text is refused before any server exists; a taken port fails when listening is tried. Both
// end with one critical prompt and the start button as it was.
TEST_F(RemoteSettingPanel, ABadOrTakenListenPortStartsNothing)
{
    RemoteSettingWidget panel(1, *manager);
    // Letters, both values next to the valid range, and an empty field.
    for (const char *port : {"x", "0", "65536", ""}) {
        SCOPED_TRACE(port);
        prompter.prompts.clear();
        RemoteSettingWidgetProbe::listenPortEdit(panel)->setText(port);
        RemoteSettingWidgetProbe::listenButton(panel)->click();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, "critical");
        EXPECT_EQ(prompter.prompts[0].text, "Wrong Port Number.");
        EXPECT_EQ(RemoteSettingWidgetProbe::listenButton(panel)->text(), zh("启动"));
        EXPECT_FALSE(manager->isServer());
        EXPECT_EQ(manager->tcpServer(), nullptr);
    }

    // Holds its port open through the click, so the manager cannot listen there.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    prompter.prompts.clear();
    RemoteSettingWidgetProbe::listenPortEdit(panel)->setText(QString::number(taken.serverPort()));
    RemoteSettingWidgetProbe::listenButton(panel)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "critical");
    EXPECT_EQ(prompter.prompts[0].title, zh("其他设备控制我"));
    // The wording is left open here, as the cause is a failed listen and not the panel's own rule.
    EXPECT_FALSE(prompter.prompts[0].text.isEmpty());
    EXPECT_EQ(RemoteSettingWidgetProbe::listenButton(panel)->text(), zh("启动"));
    EXPECT_FALSE(host.statusTexts.contains(zh("等待连接中")));
    EXPECT_FALSE(manager->isServer());
    // Once the port is free the same panel starts.
    const quint16 port = taken.serverPort();
    // The port number is read before this, since a closed server reports port 0. The panel's field
    // still holds it, so a plain second click is enough.
    taken.close();
    RemoteSettingWidgetProbe::listenButton(panel)->click();
    EXPECT_EQ(RemoteSettingWidgetProbe::listenButton(panel)->text(), zh("等待连接中"));
    ASSERT_TRUE(manager->isServer());
    EXPECT_EQ(manager->tcpServer()->serverPort(), port);
}
