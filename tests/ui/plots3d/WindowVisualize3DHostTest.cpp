// The 3-D windows' adapter over the record store and the settings' folders.
#include "ui/mainwindow/wiring/WindowVisualize3DHost.h"

#include "SettingsSandbox.h"
#include "app/WorkbenchState.h"
#include "records/DataSource.h"
#include "LiveArrays.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {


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
    store.append(flatLiveArrays(4, 600.0, 42.0), SpectrumRecord());
    store.append(flatLiveArrays(4, 600.0, 7.0), SpectrumRecord());
    QVector<double> x, y;
    ASSERT_TRUE(host.latestSpectrum(x, y));
    EXPECT_EQ(x, QVector<double>({600.0, 601.0, 602.0, 603.0}));
    EXPECT_EQ(y, QVector<double>({42.0, 42.0, 42.0, 42.0}));
}

TEST(Visualize3DWindowLink, ReadsTheFoldersOfTheSettings)
{
    SettingsSandbox sandbox("visualize3dhost");
    sandbox.store()->setFastSavePath(sandbox.root() + "/fast");
    // The export folder as the file dialogs start in it: one that is there.
    ASSERT_TRUE(QDir().mkpath(sandbox.root() + "/export"));
    sandbox.store()->setLastExportPath(sandbox.root() + "/export");
    WindowVisualize3DHost host(nullptr);
    EXPECT_EQ(host.fastSavePath(), sandbox.root() + "/fast");
    EXPECT_EQ(host.lastExportPath(), sandbox.root() + "/export");
}

} // namespace
