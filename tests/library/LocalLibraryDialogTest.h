#pragma once

#include "library/DbManager.h"
#include "library/LibraryNetworkViews.h"
#include "library/DbSQLiteHelper.h"
#include "FakeLibraryServer.h"
#include "LibraryTestSupport.h"
#include "library/RunningModeLibrary.h"
#include "ScriptedPrompter.h"
#include "ui/widgets/Toast.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QStringList>

#include <memory>

// Answers the library a test holds as the running mode's library.
struct HeldLibrary : RunningModeLibrary
{
    explicit HeldLibrary(const std::unique_ptr<DbManager> &library) : library(library) {}
    DbManager *runningModeLibrary() const override { return library.get(); }
    const std::unique_ptr<DbManager> &library;
};

// The fixture of the library's dialogs: a new local library file in a fresh application folder,
// answered to the dialogs as the running mode's library, and the scripted prompter.
class LocalLibraryDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prompter::setInstance(&prompter);
        LibraryTestSupport::freshApplicationDir();
        library = std::make_unique<DbManager>("speclib.db", &views);
        library->open(1);
        ASSERT_TRUE(library->login(QString(), QString(), QString()));
    }
    void TearDown() override
    {
        library.reset();
        Prompter::setInstance(nullptr);
    }

    // The file as the sqlite3 tool reads it.
    QString cli(const QString &sql)
    {
        return LibraryTestSupport::sqlite3(library->localStore()->filePath(), sql).trimmed();
    }

    // The texts of the toasts shown and not yet gone, and their removal.
    static QStringList toasts()
    {
        QStringList texts;
        for (Toast *t : TestSupport::liveWidgets<Toast>())
            texts << t->label()->text();
        return texts;
    }
    static void dropToasts()
    {
        for (Toast *t : TestSupport::liveWidgets<Toast>())
            delete t;
    }

    // Switches the library to the network library of the server, which knows these categories;
    // false when the login failed.
    bool logInToServer(FakeLibraryServer &server, const QJsonArray &categories)
    {
        server.answer("/api/login", QJsonObject{{"resultCode", 1}, {"data", "tok"}});
        server.answer("/api/categorysync", QJsonObject{{"resultCode", 1}, {"data", categories}});
        server.answer("/api/getyunsearchlist", QJsonObject{{"resultCode", 1}, {"data", QJsonArray()}});
        library->open(2);
        return library->login(server.address(), "operator", "pw");
    }

    ScriptedPrompter prompter;
    // The views the library's network client reaches, as the window hands them over.
    LibraryNetworkViews views;
    std::unique_ptr<DbManager> library;
    HeldLibrary libraries{library};
};
