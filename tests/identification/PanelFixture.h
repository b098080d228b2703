#pragma once

#include "app/ConfigManager.h"
#include "library/DbManager.h"
#include "LibraryTestSupport.h"
#include "identification/service/PyMixtureDBHelper.h"
#include "ScriptedPrompter.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/identification/SearchPanelHosts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QList>

#include <memory>
#include "ui/plots/QcpInclude.h"

// A search panel with a recording host: library, sample, plot, grade,
// progress, library-page switch and remote link are all fakes the test sets.
// The panels take `host`.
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
        plotter.setPlot(plot.get());
    }
    void TearDown() override
    {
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

    // The fixture's fields as the panel's neighbours, one fake each.
    class FakeLibrary : public LibraryRecordSource
    {
    public:
        explicit FakeLibrary(PanelTest &test) : t(test) {}
        QList<QVariantMap> libraryRecords() const override
        {
            return t.library ? t.library->getAllSpectra() : QList<QVariantMap>();
        }

    private:
        PanelTest &t;
    };
    class FakeRecords : public SearchRecordsHost
    {
    public:
        explicit FakeRecords(PanelTest &test) : t(test) {}
        bool sample(QVector<double> *x, QVector<double> *y) const override
        {
            *x = t.sampleX;
            *y = t.sampleY;
            return !t.sampleX.isEmpty();
        }
        int currentRecordIndex() const override { return t.recordIndex; }
        bool rawSample(int, QVector<double> *x, QVector<double> *y) const override
        {
            *x = t.rawX;
            *y = t.rawY;
            return !t.rawX.isEmpty();
        }

    private:
        PanelTest &t;
    };
    class FakeProcessing : public SearchProcessingHost
    {
    public:
        explicit FakeProcessing(PanelTest &test) : t(test) {}
        bool displayedBaselineFree() const override { return t.baselineFree; }

    private:
        PanelTest &t;
    };
    class FakeDevice : public SearchDeviceHost
    {
    public:
        explicit FakeDevice(PanelTest &test) : t(test) {}
        double qualityGrade() const override { return t.grade; }
        quint16 laserPowerLevel() const override { return t.laserPower; }
        quint64 integrationTimeUs() const override { return t.integrationUs; }

    private:
        PanelTest &t;
    };
    class FakeWindow : public SearchWindowHost
    {
    public:
        explicit FakeWindow(PanelTest &test) : t(test) {}
        SpectrumPlotter *plotter() const override { return t.withPlotter ? &t.plotter : nullptr; }
        void updateProgress(int p) override { t.progress << p; }
        void showLibraryResultsPage() override { ++t.libraryPageSwitches; }
        void showToast(const QString &text, int ms) override { t.toasts << QString("%1/%2").arg(text).arg(ms); }

    private:
        PanelTest &t;
    };
    class FakeRemote : public SearchRemoteHost
    {
    public:
        explicit FakeRemote(PanelTest &test) : t(test) {}
        bool remoteIsClient() const override { return t.remoteClient; }
        bool remoteIsServer() const override { return t.remoteServer; }
        bool remoteIsConnected() const override { return t.remoteConnected; }
        bool detectionSpectrum(unsigned a, unsigned th, unsigned m, unsigned tol, unsigned mix) override
        {
            // As the remote endpoint does: indices outside 0 to 3 send nothing.
            if (a > 3)
                return false;
            t.remoteCalls << RemoteCall{a, th, m, tol, mix};
            return true;
        }

    private:
        PanelTest &t;
    };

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
    // The record list's selection and the raw spectrum of that record (none when rawX is empty).
    int recordIndex = 0;
    QVector<double> rawX, rawY;
    QStringList toasts;
    // The processing and device settings a service search sends.
    bool baselineFree = false;
    quint16 laserPower = 0;
    quint64 integrationUs = 0;
    // False: the window has no plotter to draw with.
    bool withPlotter = true;
    FakeLibrary libraryHost{*this};
    FakeRecords recordsHost{*this};
    FakeProcessing processingHost{*this};
    FakeDevice deviceHost{*this};
    FakeWindow windowHost{*this};
    FakeRemote remoteHost{*this};
    SearchPanelHosts hosts() { return {libraryHost, recordsHost, processingHost, deviceHost, windowHost, remoteHost}; }
};
