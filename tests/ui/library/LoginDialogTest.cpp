// The login dialog against the fake library server: a real client, a real
// facade and the dialog offscreen with the scripted prompter.
#include "LoginDialogProbe.h"
#include "app/ConfigManager.h"
#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "library/LibraryNetworkViews.h"
#include "library/DbSQLiteHelper.h"
#include "FakeLibraryServer.h"
#include "app/FixedWaits.h"
#include "library/LibraryBrowserView.h"
#include "LibraryTestSupport.h"
#include "LocalLibraryDialogTest.h"
#include "ui/library/LoginDialog.h"
#include "library/RunningModeLibrary.h"
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class LoginDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning());
        Prompter::setInstance(&prompter);
        LibraryTestSupport::freshApplicationDir();
        library = std::make_unique<DbManager>("speclib.db", &views);
        library->open(1);
        ASSERT_TRUE(library->login(QString(), QString(), QString()));
        views.setLibraryBrowser(&browser);
    }
    void TearDown() override
    {
        views.setLibraryBrowser(nullptr);
        library.reset();
        Prompter::setInstance(nullptr);
        FixedWaits::setScale(1.0);
    }

    void fill(LoginDialog &dialog, const QString &server)
    {
        LoginDialogProbe::userEdit(dialog)->setText("operator");
        LoginDialogProbe::passwordEdit(dialog)->setText("s3cret");
        LoginDialogProbe::serverEdit(dialog)->setText(server);
    }

    FakeLibraryServer server;
    ScriptedPrompter prompter;
    LibraryNetworkViews views;
    std::unique_ptr<DbManager> library;
    // The window's answer: the fixture's library is the running mode's.
    HeldLibrary libraries{library};
    int browserCalls = 0;
    // Counts what the network library shows in the browser.
    struct CountingBrowser : LibraryBrowserView
    {
        explicit CountingBrowser(int &calls) : calls(calls) {}
        void showSpectra(const QList<QVariantMap> &) override { ++calls; }
        int &calls;
    } browser{browserCalls};
};

} // namespace

TEST_F(LoginDialogTest, BuiltAsTheLoginForm)
{
    ConfigManager::getInstance()->setDefaultServer("192.0.2.7:8080");
    LoginDialog dialog(libraries);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("登陆服务器"));
    EXPECT_EQ(LoginDialogProbe::loginButton(dialog)->text(), QString::fromUtf8("登  陆"));
    EXPECT_EQ(LoginDialogProbe::passwordEdit(dialog)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(LoginDialogProbe::serverEdit(dialog)->text(), "192.0.2.7:8080");
    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{QString::fromUtf8("用户名"), QString::fromUtf8("密  码"), QString::fromUtf8("服务器:")}));
    EXPECT_EQ(dialog.layout()->contentsMargins(), QMargins(40, 40, 40, 40));
    ConfigManager::getInstance()->setDefaultServer(QString());
    LoginDialog empty;
    EXPECT_EQ(LoginDialogProbe::serverEdit(empty)->text(), QString());
    // beforeShow changes nothing.
    fill(empty, "x");
    empty.beforeShow();
    EXPECT_EQ(LoginDialogProbe::userEdit(empty)->text(), "operator");
    EXPECT_EQ(LoginDialogProbe::serverEdit(empty)->text(), "x");
}

TEST_F(LoginDialogTest, OutcomeByServerAnswer)
{
    struct Case
    {
        const char *what;
        QJsonArray loginAnswers; // empty: a closed port
        bool accepted;
        QString message;
    };
    const QList<Case> cases = {
        {"accepted", QJsonArray{QJsonObject{{"json", QJsonObject{{"resultCode", 1}, {"data", "tok"}}}}}, true, {}},
        {"wrong password",
         QJsonArray{QJsonObject{{"json", QJsonObject{{"resultCode", 0}, {"resultMsg", QString::fromUtf8("密码不正确")}}}}},
         false, QString::fromUtf8("用户名或密码错误！")},
        {"refused", QJsonArray(), false, QString::fromUtf8("连接服务器失败！")},
        {"silent", QJsonArray{QJsonObject{{"silent", true}}}, false, QString::fromUtf8("连接服务器超时！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DbManager::setNetworkSideFactory({});
        library = std::make_unique<DbManager>("speclib.db", &views);
        library->open(1);
        ASSERT_TRUE(library->login(QString(), QString(), QString()));
        server.clearAnswers();
        server.answer("/api/categorysync", QJsonObject{{"resultCode", 1}, {"data", QJsonArray()}});
        server.answer("/api/getyunsearchlist", QJsonObject{{"resultCode", 1}, {"data", QJsonArray()}});
        if (!c.loginAnswers.isEmpty())
            server.answerSequence("/api/login", c.loginAnswers);
        // Only the waiting client's time-out is shortened.
        FixedWaits::setScale(QString(c.what) == "silent" ? 0.02 : 1.0);
        prompter.prompts.clear();
        browserCalls = 0;

        LoginDialog dialog(libraries);
        fill(dialog, c.loginAnswers.isEmpty() ? FakeLibraryServer::closedPortAddress() : server.address());
        dialog.show();
        LoginDialogProbe::loginButton(dialog)->click();
        EXPECT_EQ(dialog.library, library.get());
        EXPECT_TRUE(LoginDialogProbe::serverEdit(dialog)->isEnabled());
        EXPECT_TRUE(LoginDialogProbe::loginButton(dialog)->isEnabled());
        if (c.accepted) {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
            EXPECT_EQ(library->mode(), 2);
            EXPECT_EQ(browserCalls, 1);
            EXPECT_TRUE(prompter.prompts.isEmpty());
            const QList<FakeLibraryServer::Request> logins = server.requestsTo("/api/login");
            ASSERT_FALSE(logins.isEmpty());
            EXPECT_EQ(logins.last().formValue("username"), "operator");
            EXPECT_EQ(logins.last().formValue("password"), "s3cret");
        } else {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(library->mode(), 1);
            EXPECT_EQ(browserCalls, 0);
            EXPECT_EQ(prompter.texts(), QStringList{c.message});
        }
        dialog.hide();
        server.clearRequests();
    }
}

TEST_F(LoginDialogTest, ControlsStayDisabledAndEscapeIsIgnoredWhileWaiting)
{
    server.answerSequence("/api/login", QJsonArray{QJsonObject{{"silent", true}}});
    FixedWaits::setScale(0.1); // the client's 10 s login time-out becomes 1 s
    LoginDialog dialog(libraries);
    fill(dialog, server.address());
    dialog.show();
    bool checked = false, serverDisabled = false, buttonDisabled = false, waiting = false;
    QTimer::singleShot(200, &dialog, [&] {
        checked = true;
        waiting = dialog.isLoggingIn();
        serverDisabled = !LoginDialogProbe::serverEdit(dialog)->isEnabled();
        buttonDisabled = !LoginDialogProbe::loginButton(dialog)->isEnabled();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.close();
    });
    LoginDialogProbe::loginButton(dialog)->click();
    ASSERT_TRUE(checked);
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(serverDisabled);
    EXPECT_TRUE(buttonDisabled);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(LoginDialogProbe::serverEdit(dialog)->isEnabled());
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8("连接服务器超时！")});
    // Once the wait is over, Escape closes the dialog as usual.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LoginDialogTest, ASecondShowingKeepsTheTexts)
{
    server.answer("/api/login", QJsonObject{{"resultCode", 1}, {"data", "tok"}});
    server.answer("/api/categorysync", QJsonObject{{"resultCode", 1}, {"data", QJsonArray()}});
    server.answer("/api/getyunsearchlist", QJsonObject{{"resultCode", 1}, {"data", QJsonArray()}});
    LoginDialog dialog(libraries);
    fill(dialog, server.address());
    dialog.show();
    LoginDialogProbe::loginButton(dialog)->click();
    ASSERT_FALSE(dialog.isVisible());
    dialog.beforeShow();
    dialog.show();
    EXPECT_EQ(LoginDialogProbe::userEdit(dialog)->text(), "operator");
    EXPECT_EQ(LoginDialogProbe::passwordEdit(dialog)->text(), "s3cret");
    EXPECT_EQ(LoginDialogProbe::serverEdit(dialog)->text(), server.address());
    // The password went nowhere but the request: not into the settings.
    EXPECT_FALSE(LibraryTestSupport::sqlite3(library->localStore()->filePath(), ".dump").contains("s3cret"));
}

TEST_F(LoginDialogTest, WithoutALibraryTheDialogStaysOpen)
{
    LoginDialog dialog(RunningModeLibrary::none());
    fill(dialog, server.address());
    dialog.show();
    LoginDialogProbe::loginButton(dialog)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(LoginDialogProbe::loginButton(dialog)->isEnabled());
    EXPECT_TRUE(server.requests().isEmpty());
}
