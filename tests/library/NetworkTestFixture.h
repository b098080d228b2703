/*
 * Gives the network library tests a client wired to a fake server, with a recording view, a fixed
 * search source and scripted prompts in place of the real window. A test calls makeClient, logs in
 * with loginOk where it needs a session, then reads what the server received and what the views
 * noted. The view and the source also remember whether they were called on the GUI thread.
 */
#pragma once

#include "library/CloudSearchView.h"
#include "library/DbNetworkHelper.h"
#include "library/LibraryNetworkViews.h"
#include "FakeLibraryServer.h"
#include "app/FixedWaits.h"
#include "library/LibraryBrowserView.h"
#include "library/NetworkLibraryProtocol.h"
#include "ScriptedPrompter.h"
#include "library/SearchRequestSource.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <functional>
#include <memory>

// A search-results panel that records what the cloud search did to it, and on which thread.
class RecordingSearchView : public CloudSearchView
{
public:
    QStringList steps;
    QList<QList<QVariantMap>> shown;
    // Starts true and is only ever cleared, so a single call from another thread leaves it false
    // for good.
    bool allOnGuiThread = true;

    void setAutoDetect(bool on) override
    {
        note(on ? "tick" : "untick");
    }
    void selectFirstAlgorithm() override { note("first algorithm"); }
    void showSearchResults(const QList<QVariantMap> &results) override
    {
        note("show");
        shown << results;
    }

private:
    void note(const QString &step)
    {
        steps << step;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            allOnGuiThread = false;
    }
};

class FixedSearchSource : public SearchRequestSource
{
public:
    Inputs inputs;
    bool readOnGuiThread = true;
    Inputs readInputs() override
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            readOnGuiThread = false;
        return inputs;
    }
};

// A fake server, a client and a scripted prompter per test.
class NetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prompter::setInstance(&prompter);
        ASSERT_TRUE(server.isRunning());
    }
    void TearDown() override
    {
        // The client holds a pointer to views, so it is destroyed before the views are taken away.
        client.reset();
        Prompter::setInstance(nullptr);
        views.setCloudSearchView(nullptr);
        views.setSearchRequestSource(nullptr);
        views.setLibraryBrowser(nullptr);
        FixedWaits::setScale(1.0);
    }

    DbNetworkHelper &makeClient()
    {
        // Replaces an earlier client, so a reference from a previous call dangles after this.
        client = std::make_unique<DbNetworkHelper>(&views);
        return *client;
    }

    // Logs in against the fake server with token "tok-1"; the follow-up lists are empty.
    void loginOk(DbNetworkHelper &c, const QString &user = "u", const QString &password = "p")
    {
        server.answer("/api/login", QJsonObject{{"resultCode", 1}, {"data", "tok-1"}});
        server.answer("/api/categorysync", QJsonObject{{"resultCode", 1}, {"data", QJsonArray()}});
        server.answer("/api/getyunsearchlist", QJsonObject{{"resultCode", 1}, {"data", QJsonArray()}});
        // A failed ASSERT leaves only this helper; the calling test runs on unless it checks for
        // itself.
        ASSERT_TRUE(c.login(server.address(), user, password));
        // Drops the login's own requests, so a test sees only what it caused afterwards.
        server.clearRequests();
    }

    QString url(const QString &path) const { return NetworkLibraryProtocol::urlFor(server.address(), path); }

    static bool waitFor(const std::function<bool()> &condition, int ceilingMs = TestSupport::waitCeilingMs)
    {
        return TestSupport::waitFor(condition, ceilingMs);
    }

    FakeLibraryServer server;
    ScriptedPrompter prompter;
    // The views the client reaches, as the window hands them over.
    LibraryNetworkViews views;
    std::unique_ptr<DbNetworkHelper> client;
};
