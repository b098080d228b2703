#pragma once

#include "ConfigManager.h"
#include "LibraryTestSupport.h"
#include "Prompter.h"
#include "PyMixtureDBHelper.h"
#include "SearchPanelHost.h"
#include "SearchResultWidget.h"
#include "SpectrumPlotter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QList>

#include <memory>
#include <qcustomplot.h>

// A search panel with a recording host: library, sample, plot, grade,
// progress, library-page switch and remote link are all fakes the test sets.
class PanelTest : public ::testing::Test
{
protected:
    struct RemoteCall
    {
        unsigned algorithm, threshold, maxResults, tolerance, mixtureCount;
    };

    void SetUp() override
    {
        Prompter::setInstance(&prompter);
        PyMixtureDBHelper::resetInstance();
        appDir = LibraryTestSupport::freshApplicationDir();
        ConfigManager::getInstance()->setIdentifyAlgorithm(0);
        plot = std::make_unique<QCustomPlot>();
        installHost();
    }
    void TearDown() override
    {
        SearchPanelHost::install(SearchPanelHost());
        Prompter::setInstance(nullptr);
        PyMixtureDBHelper::resetInstance();
    }

    // Makes the feature database present, so the service-mixture item is offered.
    void createFeatureDatabase()
    {
        PyMixtureDBHelper::resetInstance();
        QDir().mkpath(appDir + "/PyService/db");
        LibraryTestSupport::sqlite3(appDir + "/PyService/db/speclib-feature-mix.db",
                                    "CREATE TABLE substance (id INTEGER PRIMARY KEY, name TEXT);");
    }

    void installHost()
    {
        SearchPanelHost h;
        h.library = [this] { return library; };
        h.sample = [this](QVector<double> *x, QVector<double> *y) {
            *x = sampleX;
            *y = sampleY;
            return !sampleX.isEmpty();
        };
        h.plot = [this] { return plot.get(); };
        h.plotter = [this] { return &plotter; };
        h.qualityGrade = [this] { return grade; };
        h.updateProgress = [this](int p) { progress << p; };
        h.showLibraryResultsPage = [this] { ++libraryPageSwitches; };
        h.remoteIsClient = [this] { return remoteClient; };
        h.remoteIsServer = [this] { return remoteServer; };
        h.remoteIsConnected = [this] { return remoteConnected; };
        h.detectionSpectrum = [this](unsigned a, unsigned t, unsigned m, unsigned tol, unsigned mix) {
            // As the remote endpoint does: indices outside 0 to 3 send nothing.
            if (a > 3)
                return false;
            remoteCalls << RemoteCall{a, t, m, tol, mix};
            return true;
        };
        SearchPanelHost::install(h);
    }

    ScriptedPrompter prompter;
    QString appDir;
    class DbManager *library = nullptr;
    QVector<double> sampleX, sampleY;
    std::unique_ptr<QCustomPlot> plot;
    // Draws the library curves as overlays; no record store behind it.
    SpectrumPlotter plotter{nullptr, nullptr};
    double grade = 0.0;
    QVector<int> progress;
    int libraryPageSwitches = 0;
    bool remoteClient = false, remoteServer = false, remoteConnected = false;
    QList<RemoteCall> remoteCalls;
};
