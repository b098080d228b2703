// The 3-D windows' adapter over the record store and the settings' folders.
#include "ui/plots3d/WindowVisualize3DHost.h"

#include "SettingsSandbox.h"
#include "app/WorkbenchState.h"
#include "records/DataSource.h"

#include <gtest/gtest.h>

namespace {

// The live record's arrays at one level, 4 points from 600 nm, every kind alike.
SpectrumArraySet flatArrays(double level)
{
    SpectrumArraySet a;
    for (int i = 0; i < 4; ++i) {
        const double x = 600.0 + i;
        a.wavelengths << x;
        a.processedWavelengths << x;
        a.ramanShifts << x;
        a.processedRamanShifts << x;
        a.wavenumbers << 1e7 / x;
        a.processedWavenumbers << 1e7 / x;
        a.rawSpectra << level;
        a.darkSpectra << level;
        a.darkSubtractedSpectra << level;
        a.resampledSpectra << level;
        a.resampledDarkSpectra << level;
        a.processedSpectra << level;
    }
    return a;
}

TEST(Visualize3DWindowLink, HasNoSpectrumWithoutARecordStore)
{
    WindowVisualize3DHost host(nullptr);
    QVector<double> x{1.0}, y{2.0};
    EXPECT_FALSE(host.latestSpectrum(x, y));
    EXPECT_EQ(x, QVector<double>({1.0}));
    EXPECT_EQ(y, QVector<double>({2.0}));
}

TEST(Visualize3DWindowLink, ReadsTheLiveRecordNotTheLaterOnes)
{
    // The store gives x on the axis of the settings: wavelengths here.
    SettingsSandbox sandbox("visualize3dlive");
    sandbox.store()->setXAxisType(1);
    WorkbenchState state;
    DataSource store(state);
    WindowVisualize3DHost host(&store);
    store.append(flatArrays(42.0), SpectrumRecord());
    store.append(flatArrays(7.0), SpectrumRecord());
    QVector<double> x, y;
    ASSERT_TRUE(host.latestSpectrum(x, y));
    EXPECT_EQ(x, QVector<double>({600.0, 601.0, 602.0, 603.0}));
    EXPECT_EQ(y, QVector<double>({42.0, 42.0, 42.0, 42.0}));
}

TEST(Visualize3DWindowLink, ReadsTheFoldersOfTheSettings)
{
    SettingsSandbox sandbox("visualize3dhost");
    sandbox.store()->setFastSavePath(sandbox.root() + "/fast");
    sandbox.store()->setLastExportPath(sandbox.root() + "/export");
    WindowVisualize3DHost host(nullptr);
    EXPECT_EQ(host.fastSavePath(), sandbox.root() + "/fast");
    EXPECT_EQ(host.lastExportPath(), sandbox.root() + "/export");
}

} // namespace
